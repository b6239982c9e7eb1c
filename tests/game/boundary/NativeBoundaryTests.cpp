// The scripts' side of the native boundary: a script calls all 168 entry
// points through their bindings, against the player's own modules, with a
// few modules' answers replaced where the real ones never give the form
// under test: a flag of 2, a picture copied into the caller's array, a text
// that is not UTF-8, a null text.

#include "../SaveFixtureCalls.h"

#include "Classes/RegisterMonoModules.h"
#include "Runtime/Misc/StartupRegistry.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>

using namespace SaveFixtureCalls;

namespace
{

int TwoForYes()
{
    return 2;
}

int CopyPicture(int, unsigned char* buffer)
{
    const unsigned char picture[4] = {0x89, 'P', 'N', 'G'};
    std::memcpy(buffer, picture, sizeof(picture));
    return 1;
}

char* NotUTF8()
{
    return strdup("caf\xe9");
}

char* Alias()
{
    return strdup("Grüße");
}

std::map<std::string, std::string> CallAll()
{
    std::map<std::string, std::string> answers;
    std::istringstream lines(CallText("NativeBoundaryFixtures.CallAll", {}));
    for (std::string line; std::getline(lines, line);)
    {
        const size_t split = line.find_first_of("=!");
        if (split != std::string::npos)
            answers[line.substr(0, split)] = line.substr(split);
    }
    return answers;
}

TEST(NativeBoundary, AScriptCallsAll168EntryPointsThroughTheirBindings)
{
    Mirel::ScratchFolder folder;
    setenv("XDG_DATA_HOME", folder.File("data").c_str(), 1);
    setenv("XDG_CACHE_HOME", folder.File("cache").c_str(), 1);

    Mirel::StartupRegistry& registry = Mirel::GetStartupRegistry();
    registry.Clear();
    const std::pair<const char*, Mirel::NativeEntryPoint> replaced[] = {
        {"SL_HaveFacebookFriends", reinterpret_cast<Mirel::NativeEntryPoint>(&TwoForYes)},
        {"SL_GetFacebookFriendProfilePicPNG", reinterpret_cast<Mirel::NativeEntryPoint>(&CopyPicture)},
        {"SL_GetFacebookName", reinterpret_cast<Mirel::NativeEntryPoint>(&NotUTF8)},
        {"GCLib_GetLocalPlayerAlias", reinterpret_cast<Mirel::NativeEntryPoint>(&Alias)},
    };
    for (auto [name, function] : replaced)
        ASSERT_TRUE(registry.RegisterNativeEntryPoint(name, function)) << name;
    {
        // The player's modules take every other place (the replaced names
        // are refused, with a line each).
        Mirel::LogCapture log;
        Mirel::RegisterMonoModules();
    }
    ASSERT_EQ(registry.FirstMissingNativeEntryPoint(), "");

    const std::map<std::string, std::string> answers = CallAll();
    ASSERT_EQ(answers.size(), 169u) << "168 entry points and the picture's bytes";
    for (size_t i = 0; i < Mirel::kNativeEntryPointCount; ++i)
    {
        const std::string name = Mirel::kNativeEntryPointNames[i];
        const auto answer = answers.find(name);
        ASSERT_NE(answer, answers.end()) << name << " was called";
        if (name != "SL_GetFacebookName")
        {
            EXPECT_EQ(answer->second[0], '=') << name << answer->second;
        }
    }

    EXPECT_EQ(answers.at("SL_HaveFacebookFriends"), "=False") << "a flag of 2 reads as no";
    EXPECT_EQ(answers.at("SL_GetFacebookFriendProfilePicPNG"), "=True");
    EXPECT_EQ(answers.at("picture"), "=137,80,78,71") << "the native side wrote into the script's array";
    EXPECT_EQ(answers.at("SL_GetFacebookName"),
              "!InvalidOperationException: SL_GetFacebookName returned a text that is not UTF-8");
    EXPECT_EQ(answers.at("GCLib_GetLocalPlayerAlias"), "=Grüße");
    EXPECT_EQ(answers.at("SI_GetOpenURLReq"), "=null") << "a null text arrives as null, not empty";
    EXPECT_EQ(answers.at("GCLib_GetLocalPlayerPlayerID"), "=null");
    EXPECT_EQ(answers.at("CL_IsComposeMailSupported"), "=False");
    EXPECT_EQ(answers.at("GCLib_GetAuthenticationResult"), "=6");
    EXPECT_EQ(answers.at("GCLib_AddLeaderboardDefinition"), "=0");
    EXPECT_EQ(answers.at("GCLib_GetAchievementProgress"), "=0");
    EXPECT_EQ(answers.at("SL_GetRankMeDialogShowCount"), "=0");
    EXPECT_EQ(answers.at("SI_GetPlatform"), "=8");
    EXPECT_EQ(answers.at("SI_GetHardwareTypeString"), "=IPHONE_4");
    EXPECT_EQ(answers.at("SI_GetHardwareIDSHA1HashDigest").size(), 41u);
    EXPECT_EQ(answers.at("SI_ScreenshotRequested"), "=True") << "requested just before";
    EXPECT_EQ(answers.at("MotLib_IsAccelSupported"), "=True");
    EXPECT_EQ(answers.at("MotLib_GetRotation"), "=16:0,0") << "sixteen floats, all zero before a sample";
    EXPECT_EQ(answers.at("MotLib_GetAccel"), "=0,0,0");
    EXPECT_EQ(answers.at("PN_GetNotificationAlert"), "=null");

    // What the binding derives: the keyboard types of the kinds, the test
    // groups (bits 0, 8, 16, 24 of the identifier's 31-multiplier hash, the
    // same when asked again) and the family labels.
    const std::string derived = CallText("NativeBoundaryFixtures.Derived", {});
    const size_t idAt = derived.find("| id ") + 5;
    const std::string id = derived.substr(idAt, 40);
    uint32_t hash = 0;
    for (char c : id)
        hash = hash * 31u + uint32_t(static_cast<unsigned char>(c));
    std::string groups, again;
    for (int i = 0; i < 4; ++i)
    {
        const int bit = int((hash >> (8 * i)) & 1u);
        groups += " " + std::to_string(bit) + (bit ? "B" : "A");
        again += " " + std::to_string(bit);
    }
    EXPECT_EQ(derived, "kinds 1,0,7,6,4,2,5,3,0 | id " + id + " | groups" + groups + " | again" + again +
                           " | labels Unknown iPod iPod iPod iPod iPhone iPhone iPhone iPhone iPhone iPad iPad Android "
                           "PC Mac");
    registry.Clear();
}

} // namespace
