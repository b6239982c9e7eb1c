/*
 * Checks a web address and hands it to whatever can show it. OpenURL refuses what IsOpenableURL
 * rejects, then lets HasDesktopSession choose the way: the web page view without a session, the
 * installed opener or else xdg-open with one. Both function pointers sit in shared platform state
 * and may be null.
 */
#include "PlatformDependent/iPhonePlayer/URLOpener.h"

#include "PlatformDependent/iPhonePlayer/PhonePlatformSeams.h"

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/SeamRegistry.h"

#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace Mirel
{

namespace
{

bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    size_t i = 0;
    for (; prefix[i]; ++i)
    {
        if (i >= text.size())
            return false;
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

// The address is one argument of the opener, never shell text; the child is
// reaped by a thread of its own so that it leaves no zombie behind.
bool SpawnDesktopOpener(const std::string& url)
{
    // Local copies, because posix_spawnp takes its arguments as pointers to non-const characters.
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {&program[0], &argument[0], nullptr};
    pid_t child = 0;
    // Success means that the process was started; its exit status is not looked at afterwards.
    if (posix_spawnp(&child, "xdg-open", nullptr, nullptr, argv, environ) != 0)
    {
        ErrorString("Application.OpenURL: the desktop's opener (xdg-open) could not be started for " + url);
        return false;
    }
    std::thread(
        [child]()
        {
            int status = 0;
            // The child's number is captured by value, since the function can return long before
            // this wait ends.
            waitpid(child, &status, 0);
        })
        .detach();
    return true;
}

} // namespace

bool IsOpenableURL(const std::string& url)
{
    size_t hostStart = 0;
    if (StartsWithNoCase(url, "http://"))
        hostStart = 7;
    else if (StartsWithNoCase(url, "https://"))
        hostStart = 8;
    else
        return false;
    if (hostStart >= url.size() || url[hostStart] == '/')
        return false;
    for (const char c : url)
    {
        // Made unsigned so that bytes from 0x80 up, as in UTF-8 text, do not turn negative and
        // fail the test below.
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7f)
            return false;
    }
    return true;
}

bool HasDesktopSession()
{
    const char* x11 = getenv("DISPLAY");
    const char* wayland = getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no session.
    return (x11 && *x11) || (wayland && *wayland);
}

bool OpenURL(const std::string& url)
{
    if (!IsOpenableURL(url))
    {
        ErrorString("Application.OpenURL: only http and https addresses can be opened, not '" + url + "'");
        return false;
    }
    if (!HasDesktopSession())
    {
        if (gPhonePlatformSeams.webPageView)
            return gPhonePlatformSeams.webPageView(url);
        LogString("Application.OpenURL: there is no desktop to open " + url + " on; nothing was opened");
        return false;
    }
    return gPhonePlatformSeams.urlOpener ? gPhonePlatformSeams.urlOpener(url) : SpawnDesktopOpener(url);
}

void SetURLOpener(URLOpenerFunction opener)
{
    gPhonePlatformSeams.urlOpener = opener;
}

void SetWebPageView(URLOpenerFunction openPage)
{
    gPhonePlatformSeams.webPageView = openPage;
    SeamRegistry::Note("SetWebPageView", openPage);
}

} // namespace Mirel
