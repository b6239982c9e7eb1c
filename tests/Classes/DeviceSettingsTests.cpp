/*
 * Checks how key = value settings are parsed, loaded from a file, picked for the player and handed
 * to scripts. The first three tests each drive a DeviceSettings of their own through Parse or Load
 * and compare whole error messages, since a refusal has to name the source and, for bad text, the
 * line. The last two work on state the whole process shares: the object behind GetDeviceSettings,
 * XDG_CONFIG_HOME and the startup registry. They end by clearing or restoring it, so that values
 * set here do not reach tests that run later.
 */
#include "Classes/DeviceSettings.h"
#include "Runtime/Misc/StartupRegistry.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include <sys/stat.h>

namespace Mirel
{
namespace
{

TEST(DeviceSettings, ReadsKeysValuesAndComments)
{
    DeviceSettings settings;
    std::string error;
    // The text mixes the forms a hand-edited file may have: a comment, an empty line, indentation,
    // no spaces around '=', and one line ending in CR LF among plain LF ones. Plain http passes
    // here only because the host is 127.0.0.1.
    ASSERT_TRUE(settings.Parse("# the test server\n"
                               "\n"
                               "  async_host_root=http://127.0.0.1:8123/vexil/  \r\n"
                               "leaderboard_host_root = https://scores.example.org/\n"
                               "machine = iPhone3,1\n"
                               "reachability = unreachable\n"
                               "signing_secret = a=b#c\n"
                               "stats_host_root = https://stats.example.org/\n"
                               "game_centre_file = /home/me/game centre.json\n",
                               "test.conf", error))
        << error;
    EXPECT_EQ(settings.Get("async_host_root"), "http://127.0.0.1:8123/vexil/") << "spaces and CR trimmed";
    EXPECT_EQ(settings.Get("leaderboard_host_root"), "https://scores.example.org/");
    EXPECT_EQ(settings.Get("machine"), "iPhone3,1");
    EXPECT_EQ(settings.Get("reachability"), "unreachable");
    EXPECT_EQ(settings.Get("signing_secret"), "a=b#c") << "only the first '=' splits; '#' only starts a line comment";
    EXPECT_EQ(settings.Get("stats_host_root"), "https://stats.example.org/");
    EXPECT_EQ(settings.Get("game_centre_file"), "/home/me/game centre.json") << "a path, spaces and all";
    // Get answers an empty string for a key that was not set, so Has is the direct way to ask. The
    // two cannot be confused after a Parse of machine, for instance, because an empty value is
    // refused there.
    EXPECT_FALSE(settings.Has("pns_host_root"));
    EXPECT_EQ(settings.Get("pns_host_root"), "");
    // Parse opens no file: the name passed beside the text is just kept for GetPath and put into
    // error messages.
    EXPECT_EQ(settings.GetPath(), "test.conf");
}

// Every case parses a good text first and a bad one into the same object afterwards, so it checks
// both the message and that the earlier value and path survive.
TEST(DeviceSettings, RefusesMistakesNamingTheLineAndKeepsWhatItHeld)
{
    struct Case
    {
        const char* text;
        // Messages for signing_secret leave the value out, unlike those for other keys, so the
        // secret is not copied into an error line.
        const char* error;
    };
    const Case cases[] = {
        {"machine = i386\nhost = x\n", "settings s.conf line 2: unknown key 'host'"},
        {"machine\n", "settings s.conf line 1: expected 'key = value'"},
        {"machine = a\nmachine = b\n", "settings s.conf line 2: 'machine' is given twice"},
        {"machine =\n", "settings s.conf line 1: bad value for 'machine' (''): an empty value"},
        {"app_version = 1234567890\n", "settings s.conf line 1: bad value for 'app_version' ('1234567890'): longer "
                                       "than 9 bytes"},
        {"async_host_root = http://example.org/\n",
         "settings s.conf line 1: bad value for 'async_host_root' ('http://example.org/'): not an https:// address "
         "(plain http:// only to 127.0.0.1)"},
        {"async_host_root = http://127.0.0.1.example.org/\n",
         "settings s.conf line 1: bad value for 'async_host_root' ('http://127.0.0.1.example.org/'): not an https:// "
         "address (plain http:// only to 127.0.0.1)"},
        // The host is the one a request would go to: user information before
        // it is not the host.
        {"async_host_root = http://127.0.0.1:1@otherhost/\n",
         "settings s.conf line 1: bad value for 'async_host_root' ('http://127.0.0.1:1@otherhost/'): not an https:// "
         "address (plain http:// only to 127.0.0.1)"},
        {"stats_host_root = http://127.0.0.1@otherhost:80/\n",
         "settings s.conf line 1: bad value for 'stats_host_root' ('http://127.0.0.1@otherhost:80/'): not an https:// "
         "address (plain http:// only to 127.0.0.1)"},
        {"stats_host_root = https:///\n",
         "settings s.conf line 1: bad value for 'stats_host_root' ('https:///'): not an address"},
        {"pns_host_root = https://push.example.org\n",
         "settings s.conf line 1: bad value for 'pns_host_root' ('https://push.example.org'): not a host followed by "
         "a path ending in \"/\""},
        {"reachability = maybe\n",
         "settings s.conf line 1: bad value for 'reachability' ('maybe'): not auto, reachable or unreachable"},
        {"ca_file = /nonexistent/ca.pem\n",
         "settings s.conf line 1: bad value for 'ca_file' ('/nonexistent/ca.pem'): not a file"},
        {"signing_secret = a secret with spaces\n",
         "settings s.conf line 1: bad value for 'signing_secret': not printable ASCII without spaces"},
        {"signing_secret = 0123456789abcdef0123456789abcdef0\n",
         "settings s.conf line 1: bad value for 'signing_secret': not 1 to 32 characters"},
        {"signing_secret = s\xc3\xa9\x63ret\n",
         "settings s.conf line 1: bad value for 'signing_secret': not printable ASCII without spaces"},
    };
    for (const Case& c : cases)
    {
        DeviceSettings settings;
        std::string error;
        // Sets the value and path that the refused text below must leave alone.
        ASSERT_TRUE(settings.Parse("machine = iPod1,1\n", "old.conf", error));
        EXPECT_FALSE(settings.Parse(c.text, "s.conf", error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_EQ(settings.Get("machine"), "iPod1,1") << "a refused file changes nothing: " << c.text;
        EXPECT_EQ(settings.GetPath(), "old.conf");
    }
}

TEST(DeviceSettings, ErrorLinesQuoteAndCutWhatTheyEcho)
{
    struct Case
    {
        // A std::string rather than a C string, because one text holds a NUL byte. Its length, 13,
        // is passed explicitly; without it the text would end after "mach".
        std::string text;
        std::string error;
    };
    // Control bytes come back as \x and two hex digits, so an echoed line cannot drive a terminal.
    // Echoed text stops at 80 bytes and is followed by its full length. In the last case the value
    // has 79 + 2 + 20 = 101 bytes, and byte 80 is the first half of a two-byte character, so the
    // cut moves back to 79.
    const Case cases[] = {
        {"\x1b[2J\x1b]0;title\x07key = x\n", "settings s.conf line 1: unknown key '\\x1b[2J\\x1b]0;title\\x07key'"},
        {std::string("mach\0ine = x\n", 13), "settings s.conf line 1: unknown key 'mach\\x00ine'"},
        {"machine = a\x1b[31mred\n",
         "settings s.conf line 1: bad value for 'machine' ('a\\x1b[31mred'): a control character"},
        {std::string(100000, 'k') + " = v\n",
         "settings s.conf line 1: unknown key '" + std::string(80, 'k') + "'... (100000 bytes)"},
        // Cut before a character, not inside it.
        {"app_name = " + std::string(79, 'a') + "\xc3\xa9" + std::string(20, 'b') + "\n",
         "settings s.conf line 1: bad value for 'app_name' ('" + std::string(79, 'a') +
             "'... (101 bytes)): longer than 59 bytes"},
    };
    for (const Case& c : cases)
    {
        DeviceSettings settings;
        std::string error;
        EXPECT_FALSE(settings.Parse(c.text, "s.conf", error));
        EXPECT_EQ(error, c.error);
    }
}

TEST(DeviceSettings, ReadsOnlyABoundedRegularFileAndSkipsAByteOrderMark)
{
    ScratchFolder scratch;
    const std::string path = scratch.Path() + "/settings.conf";
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before Load reads it.
    std::ofstream(path) << "\xEF\xBB\xBFmachine = iPad2,1\n";
    DeviceSettings settings;
    std::string error;
    EXPECT_TRUE(settings.Load(path, error)) << error;
    EXPECT_EQ(settings.Get("machine"), "iPad2,1");

    const std::string fifo = scratch.Path() + "/fifo.conf";
    // Nobody writes to this pipe, so a plain blocking open for reading would hang the test instead
    // of failing it. The type has to be checked without waiting on the file.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string large = scratch.Path() + "/large.conf";
    std::ofstream(large).close();
    // 2 << 20 is 2097152 bytes, twice the limit of 1048576. Resizing gives the file its size
    // without writing the content.
    std::filesystem::resize_file(large, 2 << 20);
    const struct
    {
        std::string path;
        std::string error;
    } refused[] = {
        {scratch.Path(), "settings " + scratch.Path() + " is not a regular file"},
        {fifo, "settings " + fifo + " is not a regular file"},
        {"/dev/zero", "settings /dev/zero is not a regular file"},
        {large, "settings " + large + " is larger than 1048576 bytes"},
    };
    // The same object goes through all refusals, so the iPad2,1 loaded above has to outlast each
    // of them.
    for (const auto& c : refused)
    {
        EXPECT_FALSE(settings.Load(c.path, error)) << c.path;
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(settings.Get("machine"), "iPad2,1") << "a refused file changes nothing";
    }
}

TEST(DeviceSettings, ThePlayerReadsTheGivenFileElseTheDefaultWhenPresent)
{
    ScratchFolder scratch;
    const std::string config = scratch.Path() + "/config";
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    // Copied before setenv, which may invalidate the pointer getenv returned. From here on
    // oldConfig only tells whether the variable was set.
    const std::string savedConfig = oldConfig ? oldConfig : "";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    EXPECT_EQ(GetDefaultDeviceSettingsPath(), config + "/vexil/settings.conf");

    std::string error;
    // Leaves a value and a path behind, so that the next call has something to drop: with no file
    // to read, the player must start from empty settings and not from these.
    GetDeviceSettings().Parse("machine = i386\n", "stale", error);
    EXPECT_TRUE(LoadPlayerDeviceSettings("", error)) << "no default file: nothing set, no error";
    EXPECT_FALSE(GetDeviceSettings().Has("machine"));
    EXPECT_EQ(GetDeviceSettings().GetPath(), "");

    std::filesystem::create_directories(config + "/vexil");
    std::ofstream(config + "/vexil/settings.conf") << "machine = iPad2,1\n";
    std::ofstream(scratch.Path() + "/given.conf") << "machine = iPod4,1\n";
    EXPECT_TRUE(LoadPlayerDeviceSettings("", error)) << error;
    EXPECT_EQ(GetDeviceSettings().Get("machine"), "iPad2,1");
    EXPECT_TRUE(LoadPlayerDeviceSettings(scratch.Path() + "/given.conf", error)) << error;
    EXPECT_EQ(GetDeviceSettings().Get("machine"), "iPod4,1") << "--settings wins over the default file";
    // A file given by name must exist, while a missing default file is no error.
    EXPECT_FALSE(LoadPlayerDeviceSettings(scratch.Path() + "/none.conf", error));
    EXPECT_EQ(error, "settings " + scratch.Path() + "/none.conf cannot be read");

    // An unset variable is removed again rather than set to an empty string, which is a different
    // state.
    if (oldConfig)
        setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    GetDeviceSettings().Clear();
}

TEST(DeviceSettings, ScriptsFindTheirEntryPointByNameOutsideTheModulesTable)
{
    StartupRegistry& registry = GetStartupRegistry();
    registry.Clear();
    RegisterDeviceSettingsEntryPoint();
    // The registry hands out an untyped entry point, so this signature has to match the registered
    // function exactly; the cast checks nothing.
    typedef char* (*GetValue)(const char*);
    const GetValue getValue = reinterpret_cast<GetValue>(registry.FindNativeEntryPoint("Settings_GetValue"));
    ASSERT_NE(getValue, nullptr);
    // The lookup by name above succeeds while the list of names stays empty, so the entry point is
    // kept apart from those the list reports.
    EXPECT_TRUE(registry.GetNativeEntryPointNames().empty()) << "not one of the modules' entry points";

    std::string error;
    ASSERT_TRUE(GetDeviceSettings().Parse("app_name = Vexil\n", "t", error));
    char* value = getValue("app_name");
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(value, "Vexil");
    // The caller owns the returned string and releases it with free. A key without a value and a
    // null key both give a null pointer, with nothing to release.
    free(value);
    EXPECT_EQ(getValue("machine"), nullptr) << "unset";
    EXPECT_EQ(getValue(nullptr), nullptr);
    GetDeviceSettings().Clear();
    registry.Clear();
}

} // namespace
} // namespace Mirel
