/*
 * Checks what the phone layer reports about the system around it: language, folders, network,
 * processors and whether text is valid UTF-8. Many answers come from environment variables or from
 * a value set at start-up, so the tests change those and read the answer back. Environment undoes
 * the variables when it goes out of scope, but a list given to SetPreferredLanguages stays until
 * it is replaced, even across a reset of the layer state. The system language is cached after the
 * first read, so the order of setting, reading and resetting matters.
 */
#include "PlatformDependent/iPhonePlayer/PhoneSystemServices.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/PlatformServices.h"
#include "tests/support/EngineTestReset.h"
#include "tests/support/ScratchFolder.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <unistd.h>

using namespace Mirel;

namespace
{

// Sets environment variables for one test and restores them afterwards.
class Environment
{
public:
    // Also runs when a failed ASSERT leaves the test early, so later tests see the old
    // environment. A variable that did not exist is removed again and not left behind as an empty
    // one.
    ~Environment()
    {
        for (const auto& saved : m_Saved)
        {
            if (saved.second.first)
                setenv(saved.first.c_str(), saved.second.second.c_str(), 1);
            else
                unsetenv(saved.first.c_str());
        }
    }
    // Null removes the variable, which differs from setting it to an empty string. The old value
    // is saved only on the first call for a name: when a test sets HOME twice, the second call
    // does not overwrite the saved original.
    void Set(const char* name, const char* value)
    {
        if (!m_Saved.count(name))
        {
            const char* old = getenv(name);
            // Copied into a string before the change, because the pointer from getenv may no
            // longer be valid after setenv or unsetenv.
            m_Saved[name] = {old != nullptr, old ? old : ""};
        }
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }

private:
    // For each name, whether it existed and its old value. The flag is needed because a missing
    // variable is also saved with an empty string.
    std::map<std::string, std::pair<bool, std::string>> m_Saved;
};

TEST(SystemLanguage, EveryCodeOfTheTableGivesItsNumber)
{
    // The table is not one to one: the older codes iw and in give the same numbers as he and id,
    // and hr shares 31 with sr.
    const std::pair<const char*, int> table[] = {
        {"af", 0},  {"ar", 1},  {"eu", 2},  {"be", 3},  {"bg", 4},  {"ca", 5},  {"zh", 6},  {"hr", 31}, {"cs", 7},
        {"da", 8},  {"nl", 9},  {"en", 10}, {"et", 11}, {"fo", 12}, {"fi", 13}, {"fr", 14}, {"de", 15}, {"el", 16},
        {"he", 17}, {"iw", 17}, {"hu", 18}, {"is", 19}, {"id", 20}, {"in", 20}, {"it", 21}, {"ja", 22}, {"ko", 23},
        {"lv", 24}, {"lt", 25}, {"no", 26}, {"pl", 27}, {"pt", 28}, {"ro", 29}, {"ru", 30}, {"sr", 31}, {"sk", 32},
        {"sl", 33}, {"es", 34}, {"sv", 35}, {"th", 36}, {"tr", 37}, {"uk", 38}, {"vi", 39},
    };
    for (const auto& entry : table)
        EXPECT_EQ(SystemLanguageFromCode(entry.first), entry.second) << "language code " << entry.first;
}

TEST(SystemLanguage, CaseRegionsAndUnknownCodes)
{
    // Letter case is ignored, but the code has to be exactly two letters: DE gives 15, while de-AT
    // and deu give 40, the answer for anything unknown.
    const std::pair<const char*, int> cases[] = {
        {"DE", 15}, {"De", 15}, {"dE", 15}, {"de-AT", 40}, {"de_AT", 40}, {"zh-Hans", 40},
        {"xx", 40}, {"", 40},   {"d", 40},  {"deu", 40},   {"PT", 28},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SystemLanguageFromCode(c.first), c.second) << "language code \"" << c.first << "\"";
}

TEST(SystemLanguage, FirstPreferredLanguageDecidesOnceForALifeOfThePlatform)
{
    ResetLayerStateForTests("phone platform");
    SetPreferredLanguages({"DE", "en"});
    EXPECT_EQ(GetSystemLanguage(), 15) << "the first entry counts, in any letter case";
    SetPreferredLanguages({"fr"});
    EXPECT_EQ(GetSystemLanguage(), 15) << "the first answer is kept";
    // The reset drops the cached answer but keeps the preferred list, so the next read works from
    // "fr" and gives 14.
    ResetLayerStateForTests("phone platform");
    EXPECT_EQ(GetSystemLanguage(), 14) << "a new life asks again";
    // An empty list counts as no setting, so the tests that follow read the locale again.
    SetPreferredLanguages({});
}

TEST(SystemLanguage, PreferredLanguagesComeFromTheLocaleWithoutASetting)
{
    SetPreferredLanguages({});
    // LANGUAGE goes before LANG, and an empty LANGUAGE is passed over so that LC_ALL decides. Only
    // the language part of the first entry is kept: pt_BR:en gives pt, and fr_FR@euro gives fr. C
    // and POSIX name no language and give an empty list.
    const struct
    {
        const char* language;
        const char* lcAll;
        const char* lang;
        std::vector<std::string> expected;
    } cases[] = {
        {nullptr, nullptr, "de_DE.UTF-8", {"de"}}, {"pt_BR:en", nullptr, "de_DE.UTF-8", {"pt"}},
        {"", "fr_FR@euro", "de_DE.UTF-8", {"fr"}}, {nullptr, nullptr, "C.UTF-8", {}},
        {nullptr, nullptr, "POSIX", {}},           {nullptr, nullptr, nullptr, {}},
        {nullptr, nullptr, "ja", {"ja"}},
    };
    for (const auto& c : cases)
    {
        // Created inside the loop, so one row's variables are restored before the next row sets
        // its own.
        Environment environment;
        environment.Set("LANGUAGE", c.language);
        environment.Set("LC_ALL", c.lcAll);
        // A value inherited from the machine that runs the test must not decide the language.
        environment.Set("LC_MESSAGES", nullptr);
        environment.Set("LANG", c.lang);
        EXPECT_EQ(GetPreferredLanguages(), c.expected)
            << "LANGUAGE=" << (c.language ? c.language : "(unset)") << " LC_ALL=" << (c.lcAll ? c.lcAll : "(unset)")
            << " LANG=" << (c.lang ? c.lang : "(unset)");
    }
    SetPreferredLanguages({"sv"});
    EXPECT_EQ(GetPreferredLanguages(), std::vector<std::string>{"sv"}) << "a setting wins over the locale";
    SetPreferredLanguages({});
}

TEST(PhoneFolders, DocumentsAndCachesFollowTheUserFolders)
{
    Environment environment;
    SetApplicationName("game");
    environment.Set("XDG_DATA_HOME", "/data/home");
    environment.Set("XDG_CACHE_HOME", "/cache/home");
    EXPECT_EQ(GetDocumentsPath(), "/data/home/game/Documents");
    EXPECT_EQ(GetCachesPath(), "/cache/home/game");

    // The data folder is now unset and the cache folder relative, so both paths fall back to HOME,
    // each with its own default folder below it.
    environment.Set("HOME", "/home/player");
    environment.Set("XDG_DATA_HOME", nullptr);
    environment.Set("XDG_CACHE_HOME", "relative/ignored");
    EXPECT_EQ(GetDocumentsPath(), "/home/player/.local/share/game/Documents") << "the usual default";
    EXPECT_EQ(GetCachesPath(), "/home/player/.cache/game") << "a relative folder is ignored";

    // A relative HOME names no folder of the user's: it would follow the
    // working folder. Only an absolute XDG folder is left.
    environment.Set("HOME", "relative-home");
    EXPECT_EQ(GetDocumentsPath(), "") << "no user folder";
    EXPECT_EQ(GetCachesPath(), "");
    environment.Set("XDG_DATA_HOME", "/data/home");
    EXPECT_EQ(GetDocumentsPath(), "/data/home/game/Documents");

    SetApplicationName("");
    EXPECT_EQ(GetApplicationName(), "test_iPhonePlayer") << "the program's name by default";
}

TEST(PhoneFolders, EngineFoldersAreMadeOnFirstUse)
{
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.Path().empty());
    const std::string root = scratch.Path();
    Environment environment;
    environment.Set("XDG_DATA_HOME", (root + "/data").c_str());
    environment.Set("XDG_CACHE_HOME", (root + "/cache").c_str());
    SetApplicationName("game");
    SetBundlePath(root + "/bundle");
    // From here the engine's general folder functions answer with the phone's paths, which the
    // checks below compare with the scratch folder.
    InstallPhoneSystemServices();

    // The folder has to be missing at first; otherwise the later check could not show that the
    // getter made it.
    EXPECT_FALSE(IsDirectoryCreated(root + "/data/game/Documents"));
    EXPECT_EQ(GetPersistentDataFolder(), root + "/data/game/Documents");
    EXPECT_TRUE(IsDirectoryCreated(root + "/data/game/Documents")) << "made with its missing parents";
    EXPECT_EQ(GetTemporaryCacheFolder(), root + "/cache/game");
    EXPECT_TRUE(IsDirectoryCreated(root + "/cache/game"));
    EXPECT_EQ(GetAppDataFolder(), root + "/bundle/Data");
    EXPECT_EQ(PlatformGetProcessorCount(), GetProcessorCount());

    // Default services replace the installed ones, so later tests do not go on using the phone's
    // folders.
    SetPlatformServices(PlatformServices());
}

TEST(PhoneFolders, BundleDefaultsToTheProgramsFolder)
{
    SetBundlePath("");
    const std::string bundle = GetBundlePath();
    // On Linux /proc/self/exe links to the running program, so the expected folder does not depend
    // on the working folder.
    EXPECT_EQ(bundle, std::filesystem::canonical("/proc/self/exe").parent_path().string());
    SetBundlePath("/somewhere/else");
    EXPECT_EQ(GetBundlePath(), "/somewhere/else") << "the player start-up names the bundle";
}

TEST(InternetReachability, FlagsGiveTheAnswer)
{
    // 0 means no network, 1 cellular and 2 another connection. Without the reachable flag the
    // answer is 0. A required connection also gives 0, unless the cellular flag is set as well,
    // which gives 1. Flags that could not be read give 0 even with the reachable bit set.
    const struct
    {
        bool flagsRead;
        unsigned flags;
        int expected;
    } cases[] = {
        {false, kReachabilityReachable, 0},
        {true, 0, 0},
        {true, kReachabilityReachable, 2},
        {true, kReachabilityReachable | kReachabilityConnectionRequired, 0},
        {true, kReachabilityReachable | kReachabilityConnectionRequired | kReachabilityCellular, 1},
        {true, kReachabilityReachable | kReachabilityCellular, 1},
        {true, kReachabilityCellular, 0},
        {true, kReachabilityConnectionRequired, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InternetReachabilityFromFlags(c.flagsRead, c.flags), c.expected)
            << "flags read " << c.flagsRead << ", flags 0x" << std::hex << c.flags;
}

TEST(InternetReachability, ASettingReplacesTheInterfaces)
{
    // Read before any setting is made, as the reference for each later check that a setting is
    // gone.
    const int fromInterfaces = GetInternetReachability();
    EXPECT_TRUE(fromInterfaces == 0 || fromInterfaces == 2) << "a Linux machine has no carrier network";
    for (int setting : {0, 1, 2})
    {
        SetInternetReachabilityOverride(setting);
        EXPECT_EQ(GetInternetReachability(), setting);
    }
    SetInternetReachabilityOverride(-1);
    EXPECT_EQ(GetInternetReachability(), fromInterfaces) << "-1 asks the interfaces again";
    SetInternetReachabilityOverride(7);
    EXPECT_EQ(GetInternetReachability(), fromInterfaces) << "an invalid setting is no setting";
    SetInternetReachabilityOverride(1);
    ResetLayerStateForTests("phone platform");
    EXPECT_EQ(GetInternetReachability(), fromInterfaces) << "a new life of the platform has no setting";
}

TEST(ProcessorCount, ComesFromTheSystem)
{
    // Compares with the processors online now, not with all that are configured.
    EXPECT_EQ(GetProcessorCount(), int(sysconf(_SC_NPROCESSORS_ONLN)));
    EXPECT_GE(GetProcessorCount(), 1);
}

TEST(PlatformString, OnlyValidUTF8IsKept)
{
    // One bad sequence empties the whole text: "abc" before a cut-off three-byte character is lost
    // too, whereas typed keyboard text has its bad bytes replaced. C0 AF and E0 80 AF are overlong
    // forms, ED A0 80 encodes a surrogate, and F4 90 80 80 lies above U+10FFFF.
    const std::pair<const char*, const char*> cases[] = {
        {"plain", "plain"},
        {"h\xC3\xA9llo", "h\xC3\xA9llo"},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"", ""},
        {"\xC3\x28", ""},
        {"\xC0\xAF", ""},
        {"\xE0\x80\xAF", ""},
        {"\xED\xA0\x80", ""},
        {"\xF4\x90\x80\x80", ""},
        {"abc\xE2\x82", ""},
        {"\xFF", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NSStringFromUTF8(c.first), c.second) << "text of " << strlen(c.first) << " bytes";
    EXPECT_EQ(NSStringFromUTF8(nullptr), "") << "null gives the empty string";
    EXPECT_EQ(NSStringFromStdString("caf\xC3\xA9"), "caf\xC3\xA9");
}

} // namespace
