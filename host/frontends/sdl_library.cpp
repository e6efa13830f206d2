// SDL2 loaded when a window opens, so that a headless run maps none of its libraries.
#include "host/frontends/sdl_library.h"

#include <dlfcn.h>

namespace vpc {

namespace {

// The library's run-time name, which the package depends on by hand.
constexpr const char* kLibrary = "libSDL2-2.0.so.0";

template <typename Function>
bool find(void* library, const char* name, Function& out, std::string& error) {
    out = reinterpret_cast<Function>(dlsym(library, name));
    if (!out) error = std::string(kLibrary) + " has no " + name;
    return out != nullptr;
}

bool findAll(void* library, SdlLibrary& sdl, std::string& error) {
    return find(library, "SDL_SetHint", sdl.SetHint, error) && find(library, "SDL_Init", sdl.Init, error) &&
           find(library, "SDL_Quit", sdl.Quit, error) && find(library, "SDL_GetError", sdl.GetError, error) &&
           find(library, "SDL_GetCurrentVideoDriver", sdl.GetCurrentVideoDriver, error) &&
           find(library, "SDL_GetDisplayUsableBounds", sdl.GetDisplayUsableBounds, error) &&
           find(library, "SDL_CreateWindow", sdl.CreateWindow, error) &&
           find(library, "SDL_DestroyWindow", sdl.DestroyWindow, error) &&
           find(library, "SDL_CreateRenderer", sdl.CreateRenderer, error) &&
           find(library, "SDL_DestroyRenderer", sdl.DestroyRenderer, error) &&
           find(library, "SDL_CreateTexture", sdl.CreateTexture, error) &&
           find(library, "SDL_DestroyTexture", sdl.DestroyTexture, error) &&
           find(library, "SDL_UpdateTexture", sdl.UpdateTexture, error) &&
           find(library, "SDL_RenderSetLogicalSize", sdl.RenderSetLogicalSize, error) &&
           find(library, "SDL_SetRenderDrawColor", sdl.SetRenderDrawColor, error) &&
           find(library, "SDL_RenderClear", sdl.RenderClear, error) &&
           find(library, "SDL_RenderCopy", sdl.RenderCopy, error) &&
           find(library, "SDL_RenderPresent", sdl.RenderPresent, error) &&
           find(library, "SDL_StartTextInput", sdl.StartTextInput, error) &&
           find(library, "SDL_PollEvent", sdl.PollEvent, error) &&
           find(library, "SDL_GetTicks64", sdl.GetTicks64, error) && find(library, "SDL_Delay", sdl.Delay, error);
}

}  // namespace

const SdlLibrary* loadSdl(std::string& error) {
    static SdlLibrary sdl;
    static bool loaded = false;
    if (loaded) return &sdl;
    void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* reason = dlerror();
        error = reason ? reason : kLibrary;
        return nullptr;
    }
    if (!findAll(library, sdl, error)) {
        dlclose(library);
        return nullptr;
    }
    loaded = true;
    return &sdl;
}

}  // namespace vpc
