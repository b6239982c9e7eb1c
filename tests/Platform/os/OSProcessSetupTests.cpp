// The driver's on-disk shader cache: its folder, the environment the driver
// reads, and the one line for each case where the cache stays off; the start
// heap's large pages.

#include "Platform/os/OSProcessSetup.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace Mirel;

namespace
{

using Variables = std::map<std::string, std::string>;

// Feeds the chooser a map in place of the process environment, so a case sees just the variables
// it lists, whatever the machine running the test has set. The disk and the process's resource
// limits are still the real ones.
DriverShaderCacheChoice Choose(const Variables& variables, uint64_t cap = kDriverShaderCacheCapBytes)
{
    return ChooseDriverShaderCache(
        [&variables](const char* name)
        {
            // An absent name gives null, as getenv does, which keeps "not set" apart from "set to
            // empty". The pointer handed back points into the map's own string, so the map must
            // outlive the call and stay unchanged during it.
            const auto found = variables.find(name);
            return found == variables.end() ? nullptr : found->second.c_str();
        },
        cap);
}

// The environment expected wherever the cache stays off. It is compared as a vector, so the order
// of the two entries counts as well as their values.
const std::vector<std::pair<std::string, std::string>> kOff = {{"MESA_SHADER_CACHE_DISABLE", "true"},
                                                               {"MESA_GLSL_CACHE_DISABLE", "true"}};

} // namespace

// Each case is run for real on the disk: the folder must exist afterwards and be empty, and the
// variables must name that same folder.
TEST(DriverShaderCache, LivesInThePlayersCacheFolderWithItsCap)
{
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.Path().empty());
    struct Case
    {
        const char* why;
        Variables variables;
        std::string folder;
    };
    // Every path is inside the scratch folder, so the folders these cases make never land in the
    // home of whoever runs the tests. The second and third cases expect the same folder, which the
    // third finds already made.
    const Case cases[] = {
        {"the user's cache folder",
         {{"XDG_CACHE_HOME", scratch.File("xdg")}, {"HOME", scratch.File("home")}},
         scratch.File("xdg/vexil/driver-shaders")},
        {"~/.cache without XDG_CACHE_HOME",
         {{"HOME", scratch.File("home")}},
         scratch.File("home/.cache/vexil/driver-shaders")},
        {"a relative XDG_CACHE_HOME is ignored",
         {{"XDG_CACHE_HOME", "relative"}, {"HOME", scratch.File("home")}},
         scratch.File("home/.cache/vexil/driver-shaders")},
    };
    for (const Case& c : cases)
    {
        const DriverShaderCacheChoice choice = Choose(c.variables);
        EXPECT_EQ(choice.line, "") << c.why;
        EXPECT_EQ(choice.folder, c.folder) << c.why;
        EXPECT_TRUE(std::filesystem::is_directory(c.folder)) << c.why << ": the folder is made";
        // The cap is handed over in KiB: 32 MB is 32 x 1024 = 32768, hence "32768K". The switch is
        // written out as "false" rather than left unset.
        const std::vector<std::pair<std::string, std::string>> environment = {{"MESA_SHADER_CACHE_DISABLE", "false"},
                                                                              {"MESA_SHADER_CACHE_DIR", c.folder},
                                                                              {"MESA_SHADER_CACHE_MAX_SIZE", "32768K"}};
        EXPECT_EQ(choice.environment, environment) << c.why;
        EXPECT_TRUE(std::filesystem::is_empty(c.folder)) << c.why << ": the write test leaves nothing";
    }
}

TEST(DriverShaderCache, TheUsersOwnSwitchWinsAndNothingIsSet)
{
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.Path().empty());
    // Being set is what counts, not the value: "false" leaves the choice to the user just as
    // "true" does, and the older GLSL name counts too.
    const std::pair<const char*, const char*> switches[] = {
        {"MESA_SHADER_CACHE_DISABLE", "true"},
        {"MESA_SHADER_CACHE_DISABLE", "false"},
        {"MESA_GLSL_CACHE_DISABLE", "1"},
    };
    for (const auto& [name, value] : switches)
    {
        const DriverShaderCacheChoice choice = Choose({{name, value}, {"XDG_CACHE_HOME", scratch.Path()}});
        EXPECT_EQ(choice.line,
                  std::string("vexil: the driver's shader cache is left as ") + name + "=" + value + " sets it");
        EXPECT_TRUE(choice.environment.empty()) << name << "=" << value;
        EXPECT_EQ(choice.folder, "");
    }
    // XDG_CACHE_HOME pointed here in every round, so a folder made by mistake would show up as an
    // entry.
    EXPECT_TRUE(std::filesystem::is_empty(scratch.Path())) << "no folder is made";
}

TEST(DriverShaderCache, StaysOffWithOneLineWhereItsFolderCannotHoldIt)
{
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.Path().empty());
    const std::string root = scratch.Path();
    // Two different obstacles. Under "file" the parent folder exists and the last name is taken by
    // a plain file, so the path is there but is no folder. Under "parent" the file sits one level
    // higher, so making the folder below it fails with the system's "Not a directory".
    std::filesystem::create_directories(root + "/file/vexil");
    std::ofstream(root + "/file/vexil/driver-shaders") << "not a folder";
    std::filesystem::create_directories(root + "/parent");
    std::ofstream(root + "/parent/vexil") << "a file where a folder must go";

    struct Case
    {
        Variables variables;
        uint64_t cap;
        std::string line;
    };
    const std::string prefix = "vexil: the driver's shader cache is off: ";
    const Case cases[] = {
        {{{"XDG_CACHE_HOME", root + "/file"}},
         kDriverShaderCacheCapBytes,
         prefix + root + "/file/vexil/driver-shaders is not a folder"},
        {{{"XDG_CACHE_HOME", root + "/parent"}},
         kDriverShaderCacheCapBytes,
         prefix + root + "/parent/vexil/driver-shaders cannot be made (Not a directory)"},
        {{},
         kDriverShaderCacheCapBytes,
         prefix + "no cache folder (neither XDG_CACHE_HOME nor HOME is an absolute path)"},
        {{{"HOME", "relative"}},
         kDriverShaderCacheCapBytes,
         prefix + "no cache folder (neither XDG_CACHE_HOME nor HOME is an absolute path)"},
    };
    for (const Case& c : cases)
    {
        // The last two cases differ in their variables but expect the same line: a relative HOME
        // counts for as little as a missing one.
        const DriverShaderCacheChoice choice = Choose(c.variables, c.cap);
        EXPECT_EQ(choice.line, c.line);
        EXPECT_EQ(choice.environment, kOff) << c.line;
        EXPECT_EQ(choice.folder, "") << c.line;
    }
    EXPECT_EQ(std::ifstream(root + "/file/vexil/driver-shaders").get(), 'n') << "the file is left as it was";

    // A cap whose four times no disk has.
    const DriverShaderCacheChoice full = Choose({{"XDG_CACHE_HOME", root + "/roomy"}}, uint64_t(1) << 60);
    // The line also holds the amount of free space, which differs from machine to machine, so its
    // start and its end are compared and the middle is left alone.
    EXPECT_EQ(full.line.rfind(prefix, 0), 0u) << full.line;
    // The cap of 1 << 60 bytes is printed in MB: divided by 1 << 20 that is 1 << 40. Four times
    // the cap is 1 << 62, which still fits in 64 bits.
    const std::string tail = " free on the disk of " + root + "/roomy/vexil/driver-shaders, less than 4 x its " +
                             std::to_string(uint64_t(1) << 40) + " MB cap";
    // Must stop the test when it fails: with a shorter line the unsigned subtraction below would
    // wrap round and substr would throw.
    ASSERT_GT(full.line.size(), tail.size());
    EXPECT_EQ(full.line.substr(full.line.size() - tail.size()), tail) << full.line;
    EXPECT_EQ(full.environment, kOff);
}

// A folder that cannot be written: permissions for a user, which root
// passes; root is refused by a read-only mount, tested with the player.
TEST(DriverShaderCache, StaysOffInAFolderItCannotWrite)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes through permissions";
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.Path().empty());
    const std::string folder = scratch.File("vexil/driver-shaders");
    std::filesystem::create_directories(folder);
    // Read and execute without write: the folder can still be found, listed and entered, so what
    // is refused is creating a file in it.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const DriverShaderCacheChoice choice = Choose({{"XDG_CACHE_HOME", scratch.Path()}});
    EXPECT_EQ(choice.line,
              "vexil: the driver's shader cache is off: " + folder + " cannot be written (Permission denied)");
    EXPECT_EQ(choice.environment, kOff);
    // The checks above are EXPECTs, which do not leave the test, so the permissions are put back
    // even when one of them fails.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
}

// Under a file-size limit below the cap the cache's files would be cut
// short: the cache stays off before its folder is made.
TEST(DriverShaderCache, StaysOffUnderAFileSizeLimitBelowItsCap)
{
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.Path().empty());
    // A resource limit belongs to the whole process, so it is lowered in a child and the other
    // tests keep theirs. A failed expectation in the child would not reach the parent's results,
    // so the verdict travels as the exit status: 0 right, 1 wrong, 2 the limit could not be set.
    const pid_t child = fork();
    if (child == 0)
    {
        struct rlimit limit = {};
        getrlimit(RLIMIT_FSIZE, &limit);
        // Lowers the soft limit and keeps the hard one as read. 1 << 20 bytes is the 1024 KB named
        // in the expected line.
        limit.rlim_cur = 1 << 20;
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(2);
        const DriverShaderCacheChoice choice = Choose({{"XDG_CACHE_HOME", scratch.Path()}});
        const bool right =
            choice.line ==
                "vexil: the driver's shader cache is off: the file-size limit (1024 KB) is below its 32 MB cap" &&
            choice.environment == kOff && std::filesystem::is_empty(scratch.Path());
        _exit(right ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

// The player's environment: what the choice says, written over the
// variables the choice owns.
TEST(DriverShaderCache, SetUpWritesTheChoiceIntoTheEnvironment)
{
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.Path().empty());
    const pid_t child = fork();
    if (child == 0)
    {
        // A switch inherited from the shell running the tests would win over the choice, so both
        // are cleared first.
        unsetenv("MESA_SHADER_CACHE_DISABLE");
        unsetenv("MESA_GLSL_CACHE_DISABLE");
        setenv("XDG_CACHE_HOME", scratch.Path().c_str(), 1);
        // Set beforehand to show that an older value is replaced, not kept.
        setenv("MESA_SHADER_CACHE_DIR", "/elsewhere", 1);
        const std::string line = SetUpDriverShaderCache();
        const std::string folder = scratch.File("vexil/driver-shaders");
        const char* dir = getenv("MESA_SHADER_CACHE_DIR");
        const char* disable = getenv("MESA_SHADER_CACHE_DISABLE");
        const char* size = getenv("MESA_SHADER_CACHE_MAX_SIZE");
        // The pointers are tested before they are compared, since getenv gives null for a variable
        // that was not written.
        const bool on = line.empty() && dir && dir == folder && disable && std::string(disable) == "false" && size &&
                        std::string(size) == "32768K";
        _exit(on ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

namespace
{

// A sanitizer that brings an allocator of its own.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitizerAllocator = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// Clang answers through __has_feature. It is asked in a nested #if because a preprocessor without
// it could not parse the call on the same line as the defined() test.
constexpr bool kSanitizerAllocator = true;
#else
constexpr bool kSanitizerAllocator = false;
#endif
#else
constexpr bool kSanitizerAllocator = false;
#endif

// The flags of the mapping that holds the address ("hg": marked for large
// pages), from the process's own map; empty when no mapping holds it.
std::string MappingFlags(uintptr_t address)
{
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    // Carries the answer from a mapping's header line to the field lines below it, until the next
    // header sets it anew. The flags come back with a space added at the end, so a search for " hg
    // " also finds a flag that stands last.
    bool inside = false;
    while (std::getline(smaps, line))
    {
        unsigned long begin = 0, end = 0;
        char dash = 0;
        // A header and a field line are told apart by which comes first, space or colon. In
        // "7f00-8f00 rw-p 00000000 00:00 0" the space is at 9 and the colon at 26; in "VmFlags:
        // rd" the colon comes first. Without this test a field name that begins with hex letters
        // could start to parse as an address.
        std::istringstream head(line);
        if (line.find(':') > line.find(' ') && (head >> std::hex >> begin >> dash >> end) && dash == '-')
            inside = begin <= address && address < end;
        else if (inside && line.compare(0, 8, "VmFlags:") == 0)
            return line.substr(8) + " ";
    }
    return "";
}

} // namespace

TEST(StartHeap, TheBlocksAfterItLieOnLargePagesUnderThePlayersHeapLimits)
{
    // The stretch is carved from glibc's heap: a sanitizer's allocator
    // hands out blocks of its own, and a system without large pages has
    // nothing to mark.
    if (kSanitizerAllocator)
        GTEST_SKIP() << "a sanitizer's allocator is not glibc's heap";
    if (access("/sys/kernel/mm/transparent_hugepage/enabled", F_OK) != 0)
        GTEST_SKIP() << "the system has no large pages";
    // In a child: the limits and the mark are the whole process's.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        KeepFreedHeapMemory();
        BackStartHeapWithLargePages();
        // What the start fills next: scene, driver context, runtime.
        const size_t filled = size_t(20) << 20;
        char* block = static_cast<char*>(std::malloc(filled));
        // Half way in is 10 MB, rounded down to a 2 MB boundary. A block at 0x10000010 gives
        // 0x10A00010, then 0x10A00000. Rounding takes off less than 2 MB, so the address stays
        // more than 8 MB inside the block, clear of its edges.
        const uintptr_t middle = (uintptr_t(block) + filled / 2) & ~((uintptr_t(2) << 20) - 1);
        // Read while the block is still held, since freeing it could change the mappings.
        const std::string flags = MappingFlags(middle);
        std::free(block);
        // 2: no mapping, 3: a mapping without the mark.
        _exit(flags.empty() ? 2 : flags.find(" hg ") == std::string::npos ? 3 : 0);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status)) << "2: the block is in no mapping; 3: its mapping is not marked for large pages";
}
