/*
 * Splits addresses with libcurl's URL parser and decides from the parts which redirects a transfer
 * may follow. For a response header that names a new location, the location is resolved against
 * the transfer's current address, and the pair is then judged by scheme, host and port. An https
 * target passes the scheme test, while plain http passes only between loopback hosts. Refusals
 * travel as text, an empty string meaning that the redirect may go ahead.
 */
#include "Platform/os/OSUrl.h"
#include "Platform/os/CurlLibrary.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace Mirel
{

namespace
{

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// One part of a parsed address; empty when it has none.
std::string UrlPart(const CurlLibrary& curl, CURLU* url, CURLUPart part)
{
    char* text = nullptr;
    if (curl.url_get(url, part, &text, 0) != CURLUE_OK || text == nullptr)
        return "";
    std::string value = text;
    // libcurl allocated the text, so it is copied and then given back through libcurl's own free.
    curl.free(text);
    return value;
}

bool IsPlainHttpOnLoopback(const std::string& url)
{
    OSUrlParts parts;
    std::string error;
    return OSParseUrl(url, parts, error) && parts.scheme == "http" && OSIsLoopbackHost(parts.host);
}

} // namespace

bool OSParseUrl(const std::string& url, OSUrlParts& parts, std::string& error)
{
    // Cleared first, so that nothing of an earlier address survives a failed parse.
    parts = OSUrlParts();
    const CurlLibrary* curl = CurlLibrary::Get(error);
    if (curl == nullptr)
        return false;
    CURLU* handle = curl->url();
    if (handle == nullptr)
    {
        error = "out of memory";
        return false;
    }
    const CURLUcode result = curl->url_set(handle, CURLUPART_URL, url.c_str(), 0);
    if (result != CURLUE_OK)
    {
        error = "not an address";
        curl->url_cleanup(handle);
        return false;
    }
    parts.scheme = Lower(UrlPart(*curl, handle, CURLUPART_SCHEME));
    parts.host = Lower(UrlPart(*curl, handle, CURLUPART_HOST));
    parts.port = UrlPart(*curl, handle, CURLUPART_PORT);
    parts.hasUserInfo =
        !UrlPart(*curl, handle, CURLUPART_USER).empty() || !UrlPart(*curl, handle, CURLUPART_PASSWORD).empty();
    curl->url_cleanup(handle);
    if (parts.host.empty())
    {
        error = "not an address with a host";
        return false;
    }
    return true;
}

bool OSIsLoopbackHost(const std::string& host)
{
    // The IPv6 form keeps its brackets, as libcurl returns it.
    if (host == "localhost" || host == "[::1]")
        return true;
    // Four decimal numbers, the first 127: libcurl gives IPv4 hosts in this
    // normalised form whatever the address spelt.
    if (host.compare(0, 4, "127.") != 0)
        return false;
    int parts = 0, digits = 0;
    for (char c : host)
    {
        if (c == '.')
        {
            if (digits == 0)
                return false;
            ++parts;
            digits = 0;
        }
        else if (c >= '0' && c <= '9' && digits < 3)
            ++digits;
        else
            return false;
    }
    return parts == 3 && digits > 0;
}

std::string OSCheckRedirect(const std::string& from, const std::string& to, bool resendsPost)
{
    OSUrlParts source, target;
    std::string error;
    if (!OSParseUrl(from, source, error) || !OSParseUrl(to, target, error))
        return "Redirect refused: not an address";
    const auto port = [](const OSUrlParts& parts) {
        return !parts.port.empty() ? parts.port : parts.scheme == "https" ? "443" : "80";
    };
    if (target.scheme == "https")
    {
    }
    else if (target.scheme == "http")
    {
        if (!OSIsLoopbackHost(target.host) || !OSIsLoopbackHost(source.host))
            return "Redirect refused: plain http:// to " + target.host;
    }
    else
    {
        return "Redirect refused: not an http(s) address";
    }
    // A repeated POST carries the form's data along, so scheme, host and port must all stay the
    // same, even when the target is https.
    if (resendsPost && (source.scheme != target.scheme || source.host != target.host || port(source) != port(target)))
        return "Redirect refused: a form sent again to another host";
    return "";
}

const char* OSRedirectProtocols(const std::string& url)
{
    // An address that does not parse gets https alone.
    return IsPlainHttpOnLoopback(url) ? "http,https" : "https";
}

// Returns an empty string on failure, which OSCheckRedirect then refuses as not an address.
std::string OSResolveUrl(const std::string& base, const std::string& location)
{
    std::string error;
    const CurlLibrary* curl = CurlLibrary::Get(error);
    if (curl == nullptr)
        return "";
    CURLU* handle = curl->url();
    if (handle == nullptr)
        return "";
    std::string resolved;
    // A relative reference is resolved against the address already set.
    if (curl->url_set(handle, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK &&
        curl->url_set(handle, CURLUPART_URL, location.c_str(), 0) == CURLUE_OK)
        resolved = UrlPart(*curl, handle, CURLUPART_URL);
    curl->url_cleanup(handle);
    return resolved;
}

bool CurlRedirectCheck::OnHeaderLine(const CurlLibrary& curl, CURL* easy, const char* line, size_t length)
{
    const std::string text(line, length);
    if (text.compare(0, 5, "HTTP/") == 0)
    {
        // "HTTP/1.1 302 Found" gives 302. Each response's status line replaces the last, so a
        // Location header is judged by its own response.
        const size_t space = text.find(' ');
        status = space == std::string::npos ? 0 : std::strtol(text.c_str() + space + 1, nullptr, 10);
        return true;
    }
    if (status < 300 || status > 399 || length < 9 || Lower(text.substr(0, 9)) != "location:")
        return true;
    const size_t begin = text.find_first_not_of(" \t", 9);
    // For a blank value this search stops at the header's colon, before begin, and the line is
    // ignored.
    const size_t end = text.find_last_not_of(" \t\r\n");
    if (begin == std::string::npos || end < begin)
        return true;
    char* current = nullptr;
    // The string belongs to the easy handle, so it is copied and not freed.
    curl.easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &current);
    const std::string from = current != nullptr ? current : "";
    const std::string to = OSResolveUrl(from, text.substr(begin, end - begin + 1));
    // 307 and 308 make the client repeat the method and body, so only they count as sending the
    // form again.
    refused = OSCheckRedirect(from, to, post && (status == 307 || status == 308));
    return refused.empty();
}

} // namespace Mirel
