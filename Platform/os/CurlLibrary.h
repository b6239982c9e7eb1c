#pragma once

// libcurl, loaded when the first HTTP request is made rather than with the
// program: a run that sends none (the usual one) does not map libcurl and the
// two dozen libraries it brings (TLS, LDAP, Kerberos, SSH...), which the
// dynamic loader would otherwise relocate before main. Only the shell's HTTP
// stand-ins (OSHttp, OSHttpTransfer) use it.

#include <curl/curl.h>

#include <string>

namespace Mirel
{

class CurlLibrary
{
public:
    // The library with its global set-up done, loaded on the first call
    // (from any thread; later calls wait for the first). Null when it cannot
    // be loaded, with the reason in error: every call then fails the same
    // way, and no request is sent.
    static const CurlLibrary* Get(std::string& error);

    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_perform) easy_perform = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
    decltype(&::curl_multi_init) multi_init = nullptr;
    decltype(&::curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&::curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&::curl_multi_perform) multi_perform = nullptr;
    decltype(&::curl_multi_info_read) multi_info_read = nullptr;
    decltype(&::curl_multi_poll) multi_poll = nullptr;
    decltype(&::curl_multi_wakeup) multi_wakeup = nullptr;
    decltype(&::curl_easy_pause) easy_pause = nullptr;
    decltype(&::curl_slist_append) slist_append = nullptr;
    decltype(&::curl_slist_free_all) slist_free_all = nullptr;
    decltype(&::curl_url) url = nullptr;
    decltype(&::curl_url_set) url_set = nullptr;
    decltype(&::curl_url_get) url_get = nullptr;
    decltype(&::curl_url_cleanup) url_cleanup = nullptr;
    decltype(&::curl_free) free = nullptr;
};

// Every redirect a transfer is told of, checked before libcurl follows it
// (OSCheckRedirect's rule): fed each header line of each response.
struct CurlRedirectCheck
{
    // The request is a POST (sent again as one by a 307 or 308).
    bool post = false;
    // The status of the response whose header lines come in.
    long status = 0;
    // Why the transfer was stopped; empty while it goes on.
    std::string refused;

    // False stops the transfer (the header callback returns 0).
    bool OnHeaderLine(const CurlLibrary& curl, CURL* easy, const char* line, size_t length);
};

} // namespace Mirel
