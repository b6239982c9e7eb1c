#include "Platform/os/SDLLibrary.h"
#include "Platform/os/LibraryFunctions.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>

namespace Mirel
{

namespace
{

// The library's name carries the version of its interface that the headers
// describe.
const char kSDLLibraryName[] = "libSDL2-2.0.so.0";

struct LoadedSDL
{
    std::unique_ptr<SDLLibrary> library;
    std::string error;
};

// Set once Get has the library: asked on every frame, without the once's
// bookkeeping.
std::atomic<bool> g_SDLLibraryOpened{false};

LoadedSDL& LoadSDLOnce()
{
    // Never destroyed: a window may still be closed while static objects go
    // at exit.
    static LoadedSDL* sdl = new LoadedSDL;
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       sdl->library = SDLLibrary::Open(kSDLLibraryName, sdl->error);
                       g_SDLLibraryOpened.store(sdl->library != nullptr, std::memory_order_release);
                   });
    return *sdl;
}

} // namespace

std::unique_ptr<SDLLibrary> SDLLibrary::Open(const char* fileName, std::string& error)
{
    error.clear();
    // Never closed: SDL keeps threads and handlers of its own, and the
    // window system's libraries it opens, until the process ends.
    void* handle = OpenLibrary(fileName, error);
    if (handle == nullptr)
        return nullptr;
    std::unique_ptr<SDLLibrary> library(new SDLLibrary);
    SDLLibrary& l = *library;
    const char* f = fileName;
    bool ok = ResolveLibraryFunction(handle, f, "SDL_InitSubSystem", l.InitSubSystem, error);
    ok = ResolveLibraryFunction(handle, f, "SDL_QuitSubSystem", l.QuitSubSystem, error) && ok;
    ok = ResolveLibraryFunction(handle, f, "SDL_WasInit", l.WasInit, error) && ok;
    ok = ResolveLibraryFunction(handle, f, "SDL_GetError", l.GetError, error) && ok;
    ok = ResolveLibraryFunction(handle, f, "SDL_PollEvent", l.PollEvent, error) && ok;
    ok = ResolveLibraryFunction(handle, f, "SDL_StartTextInput", l.StartTextInput, error) && ok;
    ok = ResolveLibraryFunction(handle, f, "SDL_StopTextInput", l.StopTextInput, error) && ok;
    ok = ResolveLibraryFunction(handle, f, "SDL_CreateWindow", l.CreateWindow, error) && ok;
    ok = ResolveLibraryFunction(handle, f, "SDL_DestroyWindow", l.DestroyWindow, error) && ok;
    ok = ResolveLibraryFunction(handle, f, "SDL_ShowWindow", l.ShowWindow, error) && ok;
    ok = ResolveLibraryFunction(handle, f, "SDL_SetWindowSize", l.SetWindowSize, error) && ok;
    ok = ResolveLibraryFunction(handle, f, "SDL_GetWindowWMInfo", l.GetWindowWMInfo, error) && ok;
    ok = ResolveLibraryFunction(handle, f, "SDL_GL_SetAttribute", l.GL_SetAttribute, error) && ok;
    ok = ResolveLibraryFunction(handle, f, "SDL_GL_CreateContext", l.GL_CreateContext, error) && ok;
    ok = ResolveLibraryFunction(handle, f, "SDL_GL_DeleteContext", l.GL_DeleteContext, error) && ok;
    ok = ResolveLibraryFunction(handle, f, "SDL_GL_MakeCurrent", l.GL_MakeCurrent, error) && ok;
    ok = ResolveLibraryFunction(handle, f, "SDL_GL_GetCurrentContext", l.GL_GetCurrentContext, error) && ok;
    ok = ResolveLibraryFunction(handle, f, "SDL_GL_GetDrawableSize", l.GL_GetDrawableSize, error) && ok;
    ok = ResolveLibraryFunction(handle, f, "SDL_GL_SwapWindow", l.GL_SwapWindow, error) && ok;
    if (!ok)
    {
        dlclose(handle);
        return nullptr;
    }
    return library;
}

const SDLLibrary* SDLLibrary::Get(std::string& error)
{
    LoadedSDL& sdl = LoadSDLOnce();
    if (sdl.library == nullptr)
        error = sdl.error;
    return sdl.library.get();
}

const SDLLibrary* SDLLibrary::IfLoaded()
{
    // A program that links SDL has it from the start; otherwise it comes
    // into the process only through Get.
    static const bool linked = []
    {
        void* present = dlopen(kSDLLibraryName, RTLD_LAZY | RTLD_NOLOAD);
        if (present != nullptr)
            dlclose(present);
        return present != nullptr;
    }();
    if (!linked && !g_SDLLibraryOpened.load(std::memory_order_acquire))
        return nullptr;
    std::string error;
    return Get(error);
}

} // namespace Mirel
