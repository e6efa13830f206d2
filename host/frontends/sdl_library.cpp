// SDL2 loaded when a window opens, so that a headless run maps none of its libraries.
#include "host/frontends/sdl_library.h"

#include <dlfcn.h>

namespace vpc {

namespace {

// The library's run-time name, which the package depends on by hand.
constexpr const char* LIBRARY = "libSDL2-2.0.so.0";

// The pointer type is deduced from the field passed as out, so each looked-up address is cast to
// the signature that field declares. A missing name leaves null in out and its name in error.
template <typename Function>
bool Find(void* library, const char* name, Function& out, std::string& error) {
    out = reinterpret_cast<Function>(dlsym(library, name));
    if (!out) error = std::string(LIBRARY) + " has no " + name;
    return out != nullptr;
}

// The chain stops at the first missing function, so error names that one and the fields after it
// stay unset. A field added to SdlLibrary needs its own lookup here, or its pointer stays null.
bool FindAll(void* library, SdlLibrary& sdl, std::string& error) {
    return Find(library, "SDL_SetHint", sdl.setHint, error) && Find(library, "SDL_Init", sdl.init, error) &&
           Find(library, "SDL_Quit", sdl.quit, error) && Find(library, "SDL_GetError", sdl.getError, error) &&
           Find(library, "SDL_GetCurrentVideoDriver", sdl.getCurrentVideoDriver, error) &&
           Find(library, "SDL_GetDisplayUsableBounds", sdl.getDisplayUsableBounds, error) &&
           Find(library, "SDL_CreateWindow", sdl.createWindow, error) &&
           Find(library, "SDL_DestroyWindow", sdl.destroyWindow, error) &&
           Find(library, "SDL_CreateRenderer", sdl.createRenderer, error) &&
           Find(library, "SDL_DestroyRenderer", sdl.destroyRenderer, error) &&
           Find(library, "SDL_CreateTexture", sdl.createTexture, error) &&
           Find(library, "SDL_DestroyTexture", sdl.destroyTexture, error) &&
           Find(library, "SDL_UpdateTexture", sdl.updateTexture, error) &&
           Find(library, "SDL_RenderSetLogicalSize", sdl.renderSetLogicalSize, error) &&
           Find(library, "SDL_SetRenderDrawColor", sdl.setRenderDrawColor, error) &&
           Find(library, "SDL_RenderClear", sdl.renderClear, error) &&
           Find(library, "SDL_RenderCopy", sdl.renderCopy, error) &&
           Find(library, "SDL_RenderPresent", sdl.renderPresent, error) &&
           Find(library, "SDL_StartTextInput", sdl.startTextInput, error) &&
           Find(library, "SDL_PollEvent", sdl.pollEvent, error) &&
           Find(library, "SDL_GetTicks64", sdl.getTicks64, error) && Find(library, "SDL_Delay", sdl.delay, error);
}

}  // namespace

const SdlLibrary* LoadSdl(std::string& error) {
    static SdlLibrary sdl;
    static bool loaded = false;
    // Only a complete load sets this flag, so a call after a failure tries again from the start.
    if (loaded) return &sdl;
    // RTLD_NOW resolves the library's own function references here, so a broken dependency shows
    // up as a load error rather than during a later call.
    void* library = dlopen(LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* reason = dlerror();
        // dlerror may return null, from which no string can be built; the library's name stands
        // in.
        error = reason ? reason : LIBRARY;
        return nullptr;
    }
    if (!FindAll(library, sdl, error)) {
        // Pointers already stored in sdl dangle after this, but loaded is still false, so no
        // caller receives them.
        dlclose(library);
        return nullptr;
    }
    loaded = true;
    return &sdl;
}

}  // namespace vpc
