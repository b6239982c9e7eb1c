// Finding the file and line of the project's frame in a post-processed trace.

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"

#include <gtest/gtest.h>

namespace
{

using namespace Mirel;

// One trace with the location expected from it. Where no frame is found, the expected values are
// the ones the loop starts with, "unchanged" and -1.
struct LocationCase
{
    const char* trace;
    const char* file;
    int line;
    const char* why;
};

// The first frame wins if its path is relative or lies under the base folder. Otherwise the first
// relative frame after it is taken, and if there is none the first frame stays.
TEST(StackTraceLocation, TheProjectsFrameNamesTheLocation)
{
    // Set before the cases run: "/game/Scripts/Player.cs" counts as the project's own only because
    // of this folder.
    SetPlayerBaseFolder("/game");
    const LocationCase cases[] = {
        {"A:B() (at Assets/Player.cs:12)\nC:D() (at Assets/Other.cs:3)\n", "Assets/Player.cs", 12,
         "a relative first frame wins"},
        {"A:B() (at /usr/src/Engine.cs:5)\nC:D() (at Assets/Player.cs:40)\n", "Assets/Player.cs", 40,
         "an absolute first frame outside the base folder gives way to the first relative one"},
        {"A:B() (at /usr/src/Engine.cs:5)\nC:D() (at /usr/src/More.cs:6)\n", "/usr/src/Engine.cs", 5,
         "all absolute: the first frame stays"},
        {"A:B() (at /game/Scripts/Player.cs:7)\nC:D() (at Assets/Other.cs:3)\n", "/game/Scripts/Player.cs", 7,
         "a first frame under the base folder wins over later relative ones"},
        {"A:B()\nC:D()\n", "unchanged", -1, "no frame leaves line and file unchanged"},
        {"A:B() (at broken\n", "unchanged", -1, "a frame without ':' is no frame"},
        {"", "unchanged", -1, "an empty trace"},
    };
    for (const LocationCase& c : cases)
    {
        // Set anew for each case, so a result cannot carry over into a case that expects no
        // change.
        int line = -1;
        std::string file = "unchanged";
        ExtractFileAndLineFromStackTrace(c.trace, line, file);
        EXPECT_EQ(c.file, file) << c.why;
        EXPECT_EQ(c.line, line) << c.why;
    }
    int line = 3;
    std::string file = "kept";
    ExtractFileAndLineFromStackTrace(nullptr, line, file);
    EXPECT_EQ(3, line) << "a null trace changes nothing";
}

// The output keeps what it held before; it does not even receive the input text.
TEST(StackTraceLocation, WithoutAScriptManagerPostprocessingLeavesTheTextAlone)
{
    std::string out = "unchanged";
    PostprocessStackTrace("A:B() (at x.cs:1)", out);
    EXPECT_EQ("unchanged", out);
}

// Refuses names that could lead out of a folder: separators of either kind, an absolute path and
// the bare dot names. Dots inside a plain name are fine, as in "MirelScript.Lang.dll".
TEST(AssemblyNames, OnlyPlainFileNamesAreAccepted)
{
    const char* const refused[] = {"", ".", "..", "../x.dll", "a/b.dll", "a\\b.dll", "/abs/x.dll", "x..dll/"};
    for (const char* name : refused)
        EXPECT_FALSE(MonoManager::IsSafeAssemblyName(name)) << "'" << name << "'";
    // The explicit length of 7 keeps the NUL and the text behind it; built from the literal alone,
    // the string would end after "a".
    EXPECT_FALSE(MonoManager::IsSafeAssemblyName(std::string("a\0b.dll", 7))) << "an embedded NUL";
    EXPECT_TRUE(MonoManager::IsSafeAssemblyName("Assembly-CSharp.dll"));
    EXPECT_TRUE(MonoManager::IsSafeAssemblyName("MirelScript.Lang.dll"));
}

} // namespace
