#pragma once

// Opening a web address outside the player, as the phone hands a link to its
// browser. Only http and https addresses are opened, and only when the player
// runs on a desktop session that has a browser to show them.

#include <string>

namespace Mirel
{

// An absolute http or https address (scheme in any letter case) with a host,
// and no space or control character.
bool IsOpenableURL(const std::string& url);
// True when a graphical session is there to open addresses on (DISPLAY or
// WAYLAND_DISPLAY is set).
bool HasDesktopSession();
// Refuses other addresses with an error line; without a desktop session it
// opens nothing and says so in a log line. Returns whether the address was
// handed on.
bool OpenURL(const std::string& url);

// What hands the address on: by default the desktop's opener program
// ("xdg-open"), started without a shell. Tests install their own; null
// brings back the default.
typedef bool (*URLOpenerFunction)(const std::string& url);
void SetURLOpener(URLOpenerFunction opener);

} // namespace Mirel
