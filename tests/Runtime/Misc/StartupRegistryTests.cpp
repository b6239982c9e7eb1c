#include "Runtime/Misc/StartupRegistry.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

using namespace Mirel;

namespace
{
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
    EXPECT_EQ(total, 168) << "168 native entry points in all";
}

TEST(StartupRegistry, EntriesTakeTheirGroupsPlace)
{
    StartupRegistry registry;
    LogCapture log;
    EXPECT_TRUE(registry.RegisterNativeEntryPoint("SI_GetDeviceName", &EntryA));
    EXPECT_TRUE(registry.RegisterNativeEntryPoint("PN_Register", &EntryB));
    EXPECT_TRUE(registry.RegisterNativeEntryPoint("Log", &EntryA));
    EXPECT_TRUE(registry.RegisterNativeEntryPoint("CL_ShowMail", &EntryB));
    EXPECT_TRUE(registry.RegisterNativeEntryPoint("PN_Unregister", &EntryA));
    EXPECT_EQ(registry.GetNativeEntryPointNames(),
              (std::vector<std::string>{"CL_ShowMail", "Log", "PN_Register", "PN_Unregister", "SI_GetDeviceName"}))
        << "grouped in group order, in registration order within a group";
    EXPECT_EQ(registry.FindNativeEntryPoint("PN_Register"), &EntryB);
    EXPECT_EQ(registry.FindNativeEntryPoint("PN_Missing"), nullptr);
    EXPECT_TRUE(log.All().empty());

    EXPECT_FALSE(registry.RegisterNativeEntryPoint("Logger", &EntryA)) << "\"Log\" is a name, not a prefix";
    EXPECT_FALSE(registry.RegisterNativeEntryPoint("XX_Thing", &EntryA));
    EXPECT_FALSE(registry.RegisterNativeEntryPoint("PN_Register", &EntryA)) << "a name is registered once";
    EXPECT_FALSE(registry.RegisterNativeEntryPoint("SL_Post", nullptr));
    EXPECT_FALSE(registry.RegisterNativeEntryPoint(nullptr, &EntryA));
    EXPECT_EQ(log.All().size(), 5u) << "each refusal is reported";
    EXPECT_EQ(registry.FindNativeEntryPoint("PN_Register"), &EntryB) << "the first registration stays";
    EXPECT_EQ(registry.GetNativeEntryPointNames().size(), 5u);
}
