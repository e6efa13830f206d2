// SDL2 loaded when a window opens, so that a headless run maps none of its libraries.
#pragma once
#include <SDL2/SDL.h>

#include <string>

namespace vpc {

// The SDL functions the window calls, looked up in libSDL2 at run time.
struct SdlLibrary {
    decltype(&SDL_SetHint) setHint;
    decltype(&SDL_Init) init;
    decltype(&SDL_Quit) quit;
    decltype(&SDL_GetError) getError;
    decltype(&SDL_GetCurrentVideoDriver) getCurrentVideoDriver;
    decltype(&SDL_GetDisplayUsableBounds) getDisplayUsableBounds;
    decltype(&SDL_CreateWindow) createWindow;
    decltype(&SDL_DestroyWindow) destroyWindow;
    decltype(&SDL_CreateRenderer) createRenderer;
    decltype(&SDL_DestroyRenderer) destroyRenderer;
    decltype(&SDL_CreateTexture) createTexture;
    decltype(&SDL_DestroyTexture) destroyTexture;
    decltype(&SDL_UpdateTexture) updateTexture;
    decltype(&SDL_RenderSetLogicalSize) renderSetLogicalSize;
    decltype(&SDL_SetRenderDrawColor) setRenderDrawColor;
    decltype(&SDL_RenderClear) renderClear;
    decltype(&SDL_RenderCopy) renderCopy;
    decltype(&SDL_RenderPresent) renderPresent;
    decltype(&SDL_StartTextInput) startTextInput;
    decltype(&SDL_PollEvent) pollEvent;
    decltype(&SDL_GetTicks64) getTicks64;
    decltype(&SDL_Delay) delay;
};

// libSDL2, loaded on the first call and kept; null, with the reason, when
// it or one of its functions is missing.
const SdlLibrary* LoadSdl(std::string& error);

}  // namespace vpc
