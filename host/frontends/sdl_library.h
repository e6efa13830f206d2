// SDL2 loaded when a window opens, so that a headless run maps none of its libraries.
#pragma once
#include <SDL2/SDL.h>

#include <string>

namespace vpc {

// The SDL functions the window calls, looked up in libSDL2 at run time.
struct SdlLibrary {
    decltype(&SDL_SetHint) SetHint;
    decltype(&SDL_Init) Init;
    decltype(&SDL_Quit) Quit;
    decltype(&SDL_GetError) GetError;
    decltype(&SDL_GetCurrentVideoDriver) GetCurrentVideoDriver;
    decltype(&SDL_GetDisplayUsableBounds) GetDisplayUsableBounds;
    decltype(&SDL_CreateWindow) CreateWindow;
    decltype(&SDL_DestroyWindow) DestroyWindow;
    decltype(&SDL_CreateRenderer) CreateRenderer;
    decltype(&SDL_DestroyRenderer) DestroyRenderer;
    decltype(&SDL_CreateTexture) CreateTexture;
    decltype(&SDL_DestroyTexture) DestroyTexture;
    decltype(&SDL_UpdateTexture) UpdateTexture;
    decltype(&SDL_RenderSetLogicalSize) RenderSetLogicalSize;
    decltype(&SDL_SetRenderDrawColor) SetRenderDrawColor;
    decltype(&SDL_RenderClear) RenderClear;
    decltype(&SDL_RenderCopy) RenderCopy;
    decltype(&SDL_RenderPresent) RenderPresent;
    decltype(&SDL_StartTextInput) StartTextInput;
    decltype(&SDL_PollEvent) PollEvent;
    decltype(&SDL_GetTicks64) GetTicks64;
    decltype(&SDL_Delay) Delay;
};

// libSDL2, loaded on the first call and kept; null, with the reason, when
// it or one of its functions is missing.
const SdlLibrary* loadSdl(std::string& error);

}  // namespace vpc
