// libpng loaded for the first screenshot, so that a run without --shots maps neither it nor zlib.
#include "platform/vpc/png_library.h"

#include <dlfcn.h>

namespace vpc {

namespace {

// The library's run-time name, which the package depends on by hand.
constexpr const char* kLibrary = "libpng16.so.16";

template <typename Function>
bool find(void* library, const char* name, Function& out, std::string& error) {
    out = reinterpret_cast<Function>(dlsym(library, name));
    if (!out) error = std::string(kLibrary) + " has no " + name;
    return out != nullptr;
}

bool findAll(void* library, PngLibrary& png, std::string& error) {
    return find(library, "png_create_write_struct", png.create_write_struct, error) &&
           find(library, "png_create_info_struct", png.create_info_struct, error) &&
           find(library, "png_set_longjmp_fn", png.set_longjmp_fn, error) &&
           find(library, "png_init_io", png.init_io, error) && find(library, "png_set_IHDR", png.set_IHDR, error) &&
           find(library, "png_set_PLTE", png.set_PLTE, error) &&
           find(library, "png_write_info", png.write_info, error) &&
           find(library, "png_write_row", png.write_row, error) &&
           find(library, "png_write_end", png.write_end, error) &&
           find(library, "png_destroy_write_struct", png.destroy_write_struct, error);
}

}  // namespace

const PngLibrary* loadPng(std::string& error) {
    static PngLibrary png;
    static bool loaded = false;
    if (loaded) return &png;
    void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* reason = dlerror();
        error = reason ? reason : kLibrary;
        return nullptr;
    }
    if (!findAll(library, png, error)) {
        dlclose(library);
        return nullptr;
    }
    loaded = true;
    return &png;
}

}  // namespace vpc
