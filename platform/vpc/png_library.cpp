// libpng loaded for the first screenshot, so that a run without --shots maps neither it nor zlib.
#include "platform/vpc/png_library.h"

#include <dlfcn.h>

namespace vpc {

namespace {

// The library's run-time name, which the package depends on by hand.
constexpr const char* LIBRARY = "libpng16.so.16";

// The type of out is deduced from the member passed in, and the cast goes unchecked, so a name
// paired with the wrong member still compiles.
template <typename Function>
bool Find(void* library, const char* name, Function& out, std::string& error) {
    out = reinterpret_cast<Function>(dlsym(library, name));
    if (!out) error = std::string(LIBRARY) + " has no " + name;
    return out != nullptr;
}

// The && chain stops at the first missing function, so error names that one and the members after
// it are not looked up.
bool FindAll(void* library, PngLibrary& png, std::string& error) {
    return Find(library, "png_create_write_struct", png.createWriteStruct, error) &&
           Find(library, "png_create_info_struct", png.createInfoStruct, error) &&
           Find(library, "png_set_longjmp_fn", png.setLongjmpFn, error) &&
           Find(library, "png_init_io", png.initIo, error) && Find(library, "png_set_IHDR", png.setIhdr, error) &&
           Find(library, "png_set_PLTE", png.setPlte, error) && Find(library, "png_write_info", png.writeInfo, error) &&
           Find(library, "png_write_row", png.writeRow, error) && Find(library, "png_write_end", png.writeEnd, error) &&
           Find(library, "png_destroy_write_struct", png.destroyWriteStruct, error);
}

}  // namespace

const PngLibrary* LoadPng(std::string& error) {
    static PngLibrary png;
    static bool loaded = false;
    if (loaded) return &png;
    // RTLD_NOW binds the library's own undefined symbols here, so a broken install fails at this
    // point and not in the middle of a picture.
    void* library = dlopen(LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        // dlerror may return null, and a std::string must not be assigned from null.
        const char* reason = dlerror();
        error = reason ? reason : LIBRARY;
        return nullptr;
    }
    if (!FindAll(library, png, error)) {
        // The pointers found so far now dangle in png; loaded stays false, so no caller gets them
        // and the next call looks everything up again.
        dlclose(library);
        return nullptr;
    }
    loaded = true;
    return &png;
}

}  // namespace vpc
