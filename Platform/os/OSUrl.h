#pragma once

// Addresses taken apart by libcurl's own URL parser, the one the transfers
// use, so that what a check reads as the host is the host a request goes
// to (user information, odd ports and dotted look-alikes included), and the
// rule every redirect of the player's requests keeps to.

#include <string>

namespace Mirel
{

struct OSUrlParts
{
    std::string scheme; // lower case
    std::string host;   // lower case; an IPv6 address in brackets
    std::string port;   // empty when the address names none
    bool hasUserInfo = false;
};

// False when the text is not an absolute address libcurl would fetch (or
// libcurl cannot be loaded), with the reason in error.
bool OSParseUrl(const std::string& url, OSUrlParts& parts, std::string& error);

// 127.0.0.0/8, [::1] and localhost: this machine.
bool OSIsLoopbackHost(const std::string& host);

// Whether a request at from may follow a redirect to to: HTTPS anywhere,
// plain HTTP only from this machine to this machine; a POST that is sent
// again as a POST (307, 308) stays on the same scheme, host and port. Empty
// when it may; else the reason, for the transfer's error.
std::string OSCheckRedirect(const std::string& from, const std::string& to, bool resendsPost);

// The protocols libcurl may follow redirects to from this address ("https",
// or "http,https" from plain HTTP on this machine).
const char* OSRedirectProtocols(const std::string& url);

// The absolute address a Location header's value names, resolved against
// the address it answered; empty when it names none.
std::string OSResolveUrl(const std::string& base, const std::string& location);

} // namespace Mirel
