// libpng loaded for the first screenshot, so that a run without --shots maps neither it nor zlib.
#pragma once
#include <png.h>

#include <string>

namespace vpc {

// The libpng functions the screenshots call, looked up at run time.
struct PngLibrary {
    decltype(&png_create_write_struct) create_write_struct;
    decltype(&png_create_info_struct) create_info_struct;
    decltype(&png_set_longjmp_fn) set_longjmp_fn;
    decltype(&png_init_io) init_io;
    decltype(&png_set_IHDR) set_IHDR;
    decltype(&png_set_PLTE) set_PLTE;
    decltype(&png_write_info) write_info;
    decltype(&png_write_row) write_row;
    decltype(&png_write_end) write_end;
    decltype(&png_destroy_write_struct) destroy_write_struct;
};

// libpng, loaded on the first call and kept; null, with the reason, when it
// or one of its functions is missing.
const PngLibrary* loadPng(std::string& error);

}  // namespace vpc
