/*
 * Opens FFmpeg's shared libraries and fills a table of function pointers from them, through which
 * the decoder makes its calls. LoadMovieLibraries runs Load once and keeps the outcome, either the
 * table or the error text, in one static object that later calls only read. Loading is all or
 * nothing: a single missing library or function empties the table and closes what was opened.
 */
#include "Classes/Movie/MovieLibraries.h"

#include <libavcodec/version_major.h>
#include <libavformat/version_major.h>
#include <libavutil/macros.h>
#include <libavutil/version.h>
#include <libswresample/version_major.h>
#include <libswscale/version_major.h>

#include <dlfcn.h>

namespace Mirel
{

namespace
{
struct LoadedMovieLibraries
{
    MovieLibraries functions;
    bool loaded = false;
    std::string error;
};

// The sonames of the major versions the decoder was built against, in the
// order they depend on each other.
enum MovieLibrary
{
    kAvutil,
    kSwresample,
    kSwscale,
    kAvcodec,
    kAvformat,
    kMovieLibraryCount
};
// Indexed by MovieLibrary, so both lists must keep the same order.
const char* const kMovieLibraryNames[kMovieLibraryCount] = {
    "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
    "libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR),
    "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR), "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
    "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR)};
// The lookup macro below uses the first column of MIREL_MOVIE_FUNCTIONS as an index into handles;
// these constants give its lower-case names their values.
const MovieLibrary avutil = kAvutil, swresample = kSwresample, swscale = kSwscale, avcodec = kAvcodec,
                   avformat = kAvformat;

std::string LastLoaderError()
{
    // dlerror clears its message when read, so it is called once, straight after the failure. It
    // may return null, which a std::string cannot be built from.
    const char* text = dlerror();
    return text ? text : "unknown error";
}

void Load(LoadedMovieLibraries& libraries)
{
    void* handles[kMovieLibraryCount] = {};
    bool found = true;
    for (int i = 0; i < kMovieLibraryCount && found; ++i)
    {
        // RTLD_NOW makes an unresolved function fail here instead of in the middle of a movie.
        handles[i] = dlopen(kMovieLibraryNames[i], RTLD_NOW | RTLD_LOCAL);
        if (handles[i] == nullptr)
        {
            libraries.error = LastLoaderError();
            found = false;
        }
    }
    MovieLibraries& table = libraries.functions;
// Each expansion tests found first, so after a failure the remaining lookups are skipped and the
// first error text survives.
#define MIREL_MOVIE_FUNCTION_LOOKUP(library, name)                                                                     \
    if (found)                                                                                                         \
    {                                                                                                                  \
        table.name = reinterpret_cast<decltype(table.name)>(dlsym(handles[library], #name));                           \
        if (table.name == nullptr)                                                                                     \
        {                                                                                                              \
            libraries.error = LastLoaderError();                                                                       \
            found = false;                                                                                             \
        }                                                                                                              \
    }
    MIREL_MOVIE_FUNCTIONS(MIREL_MOVIE_FUNCTION_LOOKUP)
#undef MIREL_MOVIE_FUNCTION_LOOKUP
    if (!found)
    {
        table = MovieLibraries();
        for (void* handle : handles)
            if (handle)
                dlclose(handle);
        libraries.error = "the movie libraries could not be loaded: " + libraries.error;
        return;
    }
    // What goes wrong is reported by the decoder's caller, once: the
    // libraries' own lines about each damaged packet would only bury it.
    table.av_log_set_level(AV_LOG_QUIET);
    // The handles are dropped without dlclose, which keeps the table's pointers valid.
    libraries.loaded = true;
}
} // namespace

const MovieLibraries* LoadMovieLibraries(std::string& error)
{
    // A failed load is kept too and not tried again until the process restarts.
    static LoadedMovieLibraries libraries = []
    {
        LoadedMovieLibraries loading;
        Load(loading);
        return loading;
    }();
    if (!libraries.loaded)
    {
        error = libraries.error;
        return nullptr;
    }
    return &libraries.functions;
}

} // namespace Mirel
