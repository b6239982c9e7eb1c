/*
 * Opens libcurl at run time, fills a table of its functions and runs its global set-up, once for
 * the whole process. Get triggers that load on its first call and then gives out the same table,
 * or the same stored error, to each caller. The load has three stages, opening, lookup and set-up,
 * and loaded turns true only when all three succeed.
 */
#include "Platform/os/CurlLibrary.h"
#include "Platform/os/LibraryFunctions.h"

#include <dlfcn.h>

#include <cstdio>
#include <mutex>

namespace Mirel
{

namespace
{

// The library's name carries the version of its interface that the headers
// describe.
const char kCurlLibraryName[] = "libcurl.so.4";

// The outcome of the single load attempt. Load writes these fields inside Get's call_once and
// nothing changes them later, so Get reads them without a lock.
struct LoadedCurl
{
    CurlLibrary library;
    std::string error;
    bool loaded = false;

    void Load()
    {
        // Never closed: transfers and the library's global state live until
        // the process ends.
        void* handle = OpenLibrary(kCurlLibraryName, error);
        if (handle == nullptr)
            return;
        // Kept local because only Load calls it. decltype does not evaluate its operand, so naming
        // the function here creates no link-time need for libcurl.
        decltype(&::curl_global_init) globalInit = nullptr;
        CurlLibrary& l = library;
        bool ok = ResolveLibraryFunction(handle, kCurlLibraryName, "curl_global_init", globalInit, error);
        // The lookup stands left of && so that it runs even after an earlier one failed. error
        // keeps the first failure: with curl_multi_poll and curl_url both missing, it names
        // curl_multi_poll.
        ok = ResolveLibraryFunction(handle, kCurlLibraryName, "curl_easy_init", l.easy_init, error) && ok;
        ok = ResolveLibraryFunction(handle, kCurlLibraryName, "curl_easy_setopt", l.easy_setopt, error) && ok;
        ok = ResolveLibraryFunction(handle, kCurlLibraryName, "curl_easy_perform", l.easy_perform, error) && ok;
        ok = ResolveLibraryFunction(handle, kCurlLibraryName, "curl_easy_getinfo", l.easy_getinfo, error) && ok;
        ok = ResolveLibraryFunction(handle, kCurlLibraryName, "curl_easy_cleanup", l.easy_cleanup, error) && ok;
        ok = ResolveLibraryFunction(handle, kCurlLibraryName, "curl_easy_strerror", l.easy_strerror, error) && ok;
        ok = ResolveLibraryFunction(handle, kCurlLibraryName, "curl_multi_init", l.multi_init, error) && ok;
        ok = ResolveLibraryFunction(handle, kCurlLibraryName, "curl_multi_add_handle", l.multi_add_handle, error) && ok;
        ok = ResolveLibraryFunction(handle, kCurlLibraryName, "curl_multi_remove_handle", l.multi_remove_handle,
                                    error) &&
             ok;
        ok = ResolveLibraryFunction(handle, kCurlLibraryName, "curl_multi_perform", l.multi_perform, error) && ok;
        ok = ResolveLibraryFunction(handle, kCurlLibraryName, "curl_multi_info_read", l.multi_info_read, error) && ok;
        ok = ResolveLibraryFunction(handle, kCurlLibraryName, "curl_multi_poll", l.multi_poll, error) && ok;
        ok = ResolveLibraryFunction(handle, kCurlLibraryName, "curl_multi_wakeup", l.multi_wakeup, error) && ok;
        ok = ResolveLibraryFunction(handle, kCurlLibraryName, "curl_easy_pause", l.easy_pause, error) && ok;
        ok = ResolveLibraryFunction(handle, kCurlLibraryName, "curl_slist_append", l.slist_append, error) && ok;
        ok = ResolveLibraryFunction(handle, kCurlLibraryName, "curl_slist_free_all", l.slist_free_all, error) && ok;
        ok = ResolveLibraryFunction(handle, kCurlLibraryName, "curl_url", l.url, error) && ok;
        ok = ResolveLibraryFunction(handle, kCurlLibraryName, "curl_url_set", l.url_set, error) && ok;
        ok = ResolveLibraryFunction(handle, kCurlLibraryName, "curl_url_get", l.url_get, error) && ok;
        ok = ResolveLibraryFunction(handle, kCurlLibraryName, "curl_url_cleanup", l.url_cleanup, error) && ok;
        ok = ResolveLibraryFunction(handle, kCurlLibraryName, "curl_free", l.free, error) && ok;
        // One missing function fails the whole load, before libcurl's set-up runs, so callers
        // given a non-null table need not test its pointers one by one.
        if (!ok)
            return;
        const CURLcode init = globalInit(CURL_GLOBAL_DEFAULT);
        if (init != CURLE_OK)
        {
            // easy_strerror can be called here because the check above proved that every lookup
            // succeeded.
            error = std::string(kCurlLibraryName) + " cannot start: " + l.easy_strerror(init);
            return;
        }
        loaded = true;
    }
};

} // namespace

const CurlLibrary* CurlLibrary::Get(std::string& error)
{
    // Never destroyed: a transfer may still be cleaned up while static
    // objects go at exit.
    static LoadedCurl* curl = new LoadedCurl;
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       curl->Load();
                       // Said once: every request after this fails the same way.
                       if (!curl->loaded)
                           std::fprintf(stderr, "HTTP: %s\n", curl->error.c_str());
                   });
    if (!curl->loaded)
    {
        // The caller's string is written only on failure; on success it keeps what it held.
        error = curl->error;
        return nullptr;
    }
    return &curl->library;
}

} // namespace Mirel
