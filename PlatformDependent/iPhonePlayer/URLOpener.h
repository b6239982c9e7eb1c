#pragma once

// Opening a web address, as the phone hands a link to its browser. Only http
// and https addresses are opened: on a desktop session by its browser;
// without one, in the player's own web page view over the game.

#include <string>

namespace Mirel
{

// An absolute http or https address (scheme in any letter case) with a host,
// and no space or control character.
bool IsOpenableURL(const std::string& url);
// True when a graphical session is there to open addresses on (DISPLAY or
// WAYLAND_DISPLAY is set).
bool HasDesktopSession();
// Refuses other addresses with an error line. Without a desktop session the
// address opens in the web page view (SetWebPageView); without that too it
// opens nothing and says so in a log line. Returns whether the address was
// handed on.
bool OpenURL(const std::string& url);

// What hands the address on: by default the desktop's opener program
// ("xdg-open"), started without a shell. Tests install their own; null
// brings back the default.
typedef bool (*URLOpenerFunction)(const std::string& url);
void SetURLOpener(URLOpenerFunction opener);

// The player's web page view, which shows an address over the game when
// there is no desktop to open it on: the application shell's.
void SetWebPageView(URLOpenerFunction openPage);

} // namespace Mirel
