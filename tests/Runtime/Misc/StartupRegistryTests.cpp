/*
 * Checks a registry that binds a fixed table of native entry point names to functions, and the
 * table itself. One test pins the order and size of the name groups, one registers, finds and
 * refuses entries on a local registry, and one walks groups and names together to show that they
 * agree. The names lie group by group in one flat table, and a name's index there decides its
 * place in listings.
 */
#include "Runtime/Misc/StartupRegistry.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

using namespace Mirel;

namespace
{
// The registry tests compare just the addresses of EntryA and EntryB. Two are needed to tell the
// first registration of PN_ShowAlert from the refused second one.
void EntryA()
{
}
void EntryB()
{
}
} // namespace

TEST(StartupRegistry, NativeEntryPointGroupsInTheirOrder)
{
    const std::pair<const char*, int> expected[] = {{"CL_", 11},     {"Log", 1},  {"GCLib_", 44}, {"MP_", 6},
                                                    {"MotLib_", 12}, {"PN_", 18}, {"SL_", 48},    {"SI_", 28}};
    int total = 0;
    for (size_t i = 0; i < kNativeEntryPointGroupCount; ++i)
    {
        EXPECT_STREQ(kNativeEntryPointGroups[i].prefix, expected[i].first) << "group " << i;
        EXPECT_EQ(kNativeEntryPointGroups[i].count, expected[i].second) << kNativeEntryPointGroups[i].prefix;
        total += kNativeEntryPointGroups[i].count;
    }
    // 11 + 1 + 44 + 6 + 12 + 18 + 48 + 28 = 168.
    EXPECT_EQ(total, 168) << "168 native entry points in all";
}

TEST(StartupRegistry, EntriesTakeTheirPlaceInTheTable)
{
    StartupRegistry registry;
    LogCapture log;
    EXPECT_TRUE(registry.RegisterNativeEntryPoint("SI_GetAppName", &EntryA));
    EXPECT_TRUE(registry.RegisterNativeEntryPoint("PN_ShowAlert", &EntryB));
    EXPECT_TRUE(registry.RegisterNativeEntryPoint("Log", &EntryA));
    EXPECT_TRUE(registry.RegisterNativeEntryPoint("CL_Shutdown", &EntryB));
    EXPECT_TRUE(registry.RegisterNativeEntryPoint("CL_Init", &EntryA));
    EXPECT_EQ(registry.GetNativeEntryPointNames(),
              (std::vector<std::string>{"CL_Init", "CL_Shutdown", "Log", "PN_ShowAlert", "SI_GetAppName"}))
        << "in table order, whatever the order of registration";
    EXPECT_EQ(registry.FindNativeEntryPoint("PN_ShowAlert"), &EntryB);
    // Looking up a name that was not registered gives null and, as the empty log below shows, is
    // not reported as an error.
    EXPECT_EQ(registry.FindNativeEntryPoint("PN_AlertOpen"), nullptr);
    EXPECT_EQ(registry.FirstMissingNativeEntryPoint(), "CL_IsComposeMailSupported");
    EXPECT_TRUE(log.All().empty());

    EXPECT_FALSE(registry.RegisterNativeEntryPoint("Logger", &EntryA)) << "\"Log\" is a name, not a prefix";
    EXPECT_FALSE(registry.RegisterNativeEntryPoint("SI_GetDeviceName", &EntryA)) << "no module has that entry point";
    EXPECT_FALSE(registry.RegisterNativeEntryPoint("PN_ShowAlert", &EntryA)) << "a name is registered once";
    EXPECT_FALSE(registry.RegisterNativeEntryPoint("SL_Init", nullptr));
    EXPECT_FALSE(registry.RegisterNativeEntryPoint(nullptr, &EntryA));
    ASSERT_EQ(log.All().size(), 5u) << "each refusal is reported";
    // Index 1 is the second refusal above, as the log keeps the order of the calls.
    EXPECT_NE(log.All()[1].find("SI_GetDeviceName"), std::string::npos) << "the refusal names the entry point";
    EXPECT_EQ(registry.FindNativeEntryPoint("PN_ShowAlert"), &EntryB) << "the first registration stays";
    EXPECT_EQ(registry.GetNativeEntryPointNames().size(), 5u);
}

TEST(StartupRegistry, TheTableHoldsEachNameOnceInItsGroup)
{
    // The index runs on across groups and is not reset: group 0 covers 0 to 10, group 1 just 11,
    // and group 2 starts at 12.
    size_t index = 0;
    for (size_t group = 0; group < kNativeEntryPointGroupCount; ++group)
        for (int i = 0; i < kNativeEntryPointGroups[group].count; ++i, ++index)
        {
            const char* name = kNativeEntryPointNames[index];
            EXPECT_EQ(StartupRegistry::GetNativeEntryPointGroup(name), int(group)) << name;
            // The lookup gives one index per name, so a name listed twice would fail at one of its
            // two places.
            EXPECT_EQ(StartupRegistry::GetNativeEntryPointIndex(name), int(index)) << name << " is listed once";
        }
    EXPECT_EQ(index, kNativeEntryPointCount);
}
