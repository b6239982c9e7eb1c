#pragma once

// Looking up the entry points of a library opened at run time (dlopen):
// libcurl, SDL2 and Xlib are opened where they are first needed rather than
// linked, so that a run that needs none of them does not map them before
// main.

#include <dlfcn.h>

#include <string>

namespace Mirel
{

// Opens the library (RTLD_NOW | RTLD_LOCAL); when it cannot be, null, and
// the first such failure is kept in error ("<fileName> cannot be loaded:
// <the loader's reason>").
inline void* OpenLibrary(const char* fileName, std::string& error)
{
    void* handle = dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr && error.empty())
    {
        const char* reason = dlerror();
        error = std::string(fileName) + " cannot be loaded: " + (reason ? reason : "unknown reason");
    }
    return handle;
}

// Sets function to the library's entry point of that name; when there is
// none, the first such failure is kept in error ("<fileName> has no <name>").
template <typename Function>
bool ResolveLibraryFunction(void* handle, const char* fileName, const char* name, Function& function,
                            std::string& error)
{
    function = reinterpret_cast<Function>(dlsym(handle, name));
    if (function == nullptr && error.empty())
        error = std::string(fileName) + " has no " + name;
    return function != nullptr;
}

} // namespace Mirel
