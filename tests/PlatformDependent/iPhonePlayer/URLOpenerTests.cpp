// Which addresses a script may open outside the player.

#include "PlatformDependent/iPhonePlayer/URLOpener.h"

#include <gtest/gtest.h>

namespace Mirel
{
namespace
{

TEST(URLOpenerTest, OnlyAbsoluteWebAddressesCanBeOpened)
{
    struct Case
    {
        std::string url;
        bool openable;
    };
    // The scheme is matched whatever its case, and something must stand between the slashes and
    // the path. The NUL row passes its length, 19 + 1 + 4 = 24, because a string built from the
    // literal alone would end at the NUL and leave a plain https address.
    const Case cases[] = {
        {"http://example.com", true},
        {"https://example.com/path?q=1#top", true},
        {"HTTPS://EXAMPLE.COM", true},
        {"http://user@example.com:8080/", true},
        {"http://", false},
        {"https:///path", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com", false},
        {"mailto:someone@example.com", false},
        {"example.com", false},
        {"", false},
        {"-https://example.com", false},
        {" https://example.com", false},
        {"https://exa mple.com", false},
        {"https://example.com/\nline", false},
        {std::string("https://example.com\0evil", 24), false},
        {"https://example.com/\x7f", false},
    };
    // The quotes around the address make a leading space or an empty text visible in a failure.
    for (const Case& c : cases)
        EXPECT_EQ(c.openable, IsOpenableURL(c.url)) << "'" << c.url << "'";
}

} // namespace
} // namespace Mirel
