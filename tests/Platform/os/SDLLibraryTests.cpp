#include "Platform/os/SDLLibrary.h"

#include <gtest/gtest.h>

#include <string>

using namespace Mirel;

TEST(SDLLibrary, AFileThatCannotServeFailsWithOneLineNamingItAndTheReason)
{
    struct Case
    {
        const char* fileName;
        std::string expectedStart;
        bool reasonFollows;
    };
    const Case cases[] = {
        // No such library: the loader's own reason follows.
        {"libmirel-no-such-library.so.0", "libmirel-no-such-library.so.0 cannot be loaded: ", true},
        // A library that loads but is not SDL: the first function it lacks.
        {"libc.so.6", "libc.so.6 has no SDL_InitSubSystem", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fileName);
        std::string error = "left over";
        EXPECT_EQ(SDLLibrary::Open(c.fileName, error), nullptr);
        EXPECT_EQ(error.compare(0, c.expectedStart.size(), c.expectedStart), 0) << error;
        EXPECT_EQ(error.size() > c.expectedStart.size(), c.reasonFollows) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

// This program links SDL itself, as the windowed tests do: the window
// stand-ins must then use that same SDL, whose video the test may have
// started, not find it missing.
TEST(SDLLibrary, ALinkedSDLIsTheOneTheStandInsUse)
{
    const SDLLibrary* linked = SDLLibrary::IfLoaded();
    ASSERT_NE(linked, nullptr);
    std::string error;
    EXPECT_EQ(SDLLibrary::Get(error), linked);
    EXPECT_EQ(error, "");
    // One SDL: what the program's own calls set, the stand-ins' calls read.
    SDL_SetError("set through the program's link");
    EXPECT_STREQ(linked->GetError(), "set through the program's link");
}
