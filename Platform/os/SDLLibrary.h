#pragma once

// SDL2, loaded when the first window is opened rather than with the program:
// a headless run (the usual one) does not map SDL and the fifty libraries it
// brings (sound servers, D-Bus, Wayland, X, codecs...), which the dynamic
// loader would otherwise relocate before main. Only the window stand-ins
// (the window's GL context, the event pump, the window's text input) call it;
// its headers still give them the types and constants.

#include <SDL2/SDL.h>

#include <memory>
#include <string>

// Declared here so that the window-manager header, which brings the X
// headers and their short macros, stays in the files that need it.
struct SDL_SysWMinfo;

namespace Mirel
{

class SDLLibrary
{
public:
    // The library, loaded on the first call (from any thread; later calls
    // wait for the first). Null when it cannot be loaded, with the reason in
    // error, which names the library; every later call fails the same way.
    static const SDLLibrary* Get(std::string& error);

    // The library only where it is already part of the process (opened by
    // Get, or linked by the program): asking whether SDL's video runs must
    // not load it in a run without a window.
    static const SDLLibrary* IfLoaded();

    // The functions looked up in the library of that file name, or null with
    // the reason; Get opens SDL's own name once.
    static std::unique_ptr<SDLLibrary> Open(const char* fileName, std::string& error);

    decltype(&::SDL_InitSubSystem) InitSubSystem = nullptr;
    decltype(&::SDL_QuitSubSystem) QuitSubSystem = nullptr;
    decltype(&::SDL_WasInit) WasInit = nullptr;
    decltype(&::SDL_GetError) GetError = nullptr;
    decltype(&::SDL_PollEvent) PollEvent = nullptr;
    decltype(&::SDL_StartTextInput) StartTextInput = nullptr;
    decltype(&::SDL_StopTextInput) StopTextInput = nullptr;
    decltype(&::SDL_CreateWindow) CreateWindow = nullptr;
    decltype(&::SDL_DestroyWindow) DestroyWindow = nullptr;
    decltype(&::SDL_ShowWindow) ShowWindow = nullptr;
    decltype(&::SDL_SetWindowSize) SetWindowSize = nullptr;
    SDL_bool(SDLCALL* GetWindowWMInfo)(SDL_Window* window, SDL_SysWMinfo* info) = nullptr;
    decltype(&::SDL_GL_SetAttribute) GL_SetAttribute = nullptr;
    decltype(&::SDL_GL_CreateContext) GL_CreateContext = nullptr;
    decltype(&::SDL_GL_DeleteContext) GL_DeleteContext = nullptr;
    decltype(&::SDL_GL_MakeCurrent) GL_MakeCurrent = nullptr;
    decltype(&::SDL_GL_GetCurrentContext) GL_GetCurrentContext = nullptr;
    decltype(&::SDL_GL_GetDrawableSize) GL_GetDrawableSize = nullptr;
    decltype(&::SDL_GL_SwapWindow) GL_SwapWindow = nullptr;
};

} // namespace Mirel
