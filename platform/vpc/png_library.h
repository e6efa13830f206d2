// libpng loaded for the first screenshot, so that a run without --shots maps neither it nor zlib.
#pragma once
#include <png.h>

#include <string>

namespace vpc {

// The libpng functions the screenshots call, looked up at run time.
struct PngLibrary {
    decltype(&png_create_write_struct) createWriteStruct;
    decltype(&png_create_info_struct) createInfoStruct;
    decltype(&png_set_longjmp_fn) setLongjmpFn;
    decltype(&png_init_io) initIo;
    decltype(&png_set_IHDR) setIhdr;
    decltype(&png_set_PLTE) setPlte;
    decltype(&png_write_info) writeInfo;
    decltype(&png_write_row) writeRow;
    decltype(&png_write_end) writeEnd;
    decltype(&png_destroy_write_struct) destroyWriteStruct;
};

// libpng, loaded on the first call and kept; null, with the reason, when it
// or one of its functions is missing.
const PngLibrary* LoadPng(std::string& error);

}  // namespace vpc
