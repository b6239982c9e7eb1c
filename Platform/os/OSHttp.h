#pragma once

// A synchronous HTTP GET (libcurl): for the few requests the shell sends
// itself. Hosts come from settings; nothing is built in.

#include <string>

namespace Mirel
{

struct OSHttpResponse
{
    bool ok = false; // the transfer completed (whatever the status)
    long status = 0;
    std::string body;
    std::string error;
};

OSHttpResponse OSHttpGet(const std::string& url, long timeoutSeconds = 30);
// Percent-encodes a query value.
std::string OSUrlEscape(const std::string& value);

} // namespace Mirel
