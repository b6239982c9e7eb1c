/*
 * Fetches a URL with libcurl in one blocking call, and percent-encodes text for use in URLs.
 * OSHttpGet sets up a handle whose callbacks append the body to the response and pass each header
 * line to a redirect check that can stop the transfer.
 */
#include "Platform/os/OSHttp.h"
#include "Platform/os/CurlLibrary.h"
#include "Platform/os/OSUrl.h"

namespace Mirel
{

namespace
{

// Curl takes any count other than the full one as a failed write and aborts.
size_t AppendBody(char* data, size_t size, size_t count, void* user)
{
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

struct HeaderCheck
{
    const CurlLibrary* lib;
    CURL* curl;
    CurlRedirectCheck redirects;
};

size_t CheckHeader(char* data, size_t size, size_t count, void* user)
{
    auto& check = *static_cast<HeaderCheck*>(user);
    // Returning 0 for a refused header makes curl end the transfer with an error.
    return check.redirects.OnHeaderLine(*check.lib, check.curl, data, size * count) ? size * count : 0;
}

} // namespace

OSHttpResponse OSHttpGet(const std::string& url, long timeoutSeconds)
{
    OSHttpResponse response;
    const CurlLibrary* lib = CurlLibrary::Get(response.error);
    if (lib == nullptr)
        return response;
    CURL* curl = lib->easy_init();
    if (curl == nullptr)
    {
        response.error = "no HTTP client";
        return response;
    }
    lib->easy_setopt(curl, CURLOPT_URL, url.c_str());
    lib->easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    lib->easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, OSRedirectProtocols(url));
    lib->easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    lib->easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    // Curl keeps only a pointer to this, so it must live until easy_perform returns.
    HeaderCheck check{lib, curl, {}};
    lib->easy_setopt(curl, CURLOPT_HEADERFUNCTION, CheckHeader);
    lib->easy_setopt(curl, CURLOPT_HEADERDATA, &check);
    lib->easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    lib->easy_setopt(curl, CURLOPT_TIMEOUT, timeoutSeconds);
    lib->easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendBody);
    lib->easy_setopt(curl, CURLOPT_WRITEDATA, &response.body);
    const CURLcode result = lib->easy_perform(curl);
    if (result == CURLE_OK)
    {
        // This means the transfer finished, not that the server agreed: a 404 page gives ok with
        // status 404.
        response.ok = true;
        lib->easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    }
    else
    {
        // The check's own reason comes first, as curl would report just a failed write.
        response.error = !check.redirects.refused.empty() ? check.redirects.refused : lib->easy_strerror(result);
    }
    lib->easy_cleanup(curl);
    return response;
}

std::string OSUrlEscape(const std::string& value)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    // Unsigned bytes keep the table index in range: 0xC3 gives 12 and 3, so "%C3".
    for (unsigned char c : value)
    {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~')
        {
            escaped += char(c);
        }
        else
        {
            escaped += '%';
            escaped += kHex[c >> 4];
            escaped += kHex[c & 15];
        }
    }
    return escaped;
}

} // namespace Mirel
