// What the seam registry makes of installations: a seam holds what was
// installed last; installing over a different installation is a conflict,
// named once; the same value again, or a new one after a removal, is none.

#include "Runtime/Utilities/SeamRegistry.h"

#include <gtest/gtest.h>

namespace
{

using namespace Mirel;

// Distinct bodies, so that no linker folds them into one address.
int gCalls = 0;
void First()
{
    gCalls += 1;
}
void Second()
{
    gCalls += 2;
}

struct Hooks
{
    void (*a)() = nullptr;
    void (*b)() = nullptr;
};

class SeamRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override { SeamRegistry::ResetForTests(); }
    void TearDown() override { SeamRegistry::ResetForTests(); }
};

TEST_F(SeamRegistryTest, InstallationsAndConflicts)
{
    typedef void (*Function)();
    struct Case
    {
        const char* what;
        std::vector<Function> installs; // null removes
        bool installed;
        bool conflict;
    };
    const Case cases[] = {
        {"never installed", {}, false, false},
        {"installed once", {&First}, true, false},
        {"the same function twice", {&First, &First}, true, false},
        {"a different function over the first", {&First, &Second}, true, true},
        {"removed, then another", {&First, nullptr, &Second}, true, false},
        {"installed, then removed", {&First, nullptr}, false, false},
    };
    for (const Case& c : cases)
    {
        SeamRegistry::ResetForTests();
        for (Function function : c.installs)
            SeamRegistry::Note("SetExample", function);
        EXPECT_EQ(c.installed, SeamRegistry::IsInstalled("SetExample")) << c.what;
        EXPECT_EQ(c.conflict ? std::vector<std::string>{"SetExample"} : std::vector<std::string>(),
                  SeamRegistry::GetConflicts())
            << c.what;
    }
}

TEST_F(SeamRegistryTest, AHookRecordIsComparedWholeAndNamedOnceAmongOthers)
{
    Hooks hooks;
    SeamRegistry::Note("SetHooks", hooks);
    EXPECT_FALSE(SeamRegistry::IsInstalled("SetHooks")) << "a record of null entries installs nothing";
    hooks.a = &First;
    SeamRegistry::Note("SetHooks", hooks);
    SeamRegistry::Note("SetOther", &First);
    hooks.b = &Second;
    SeamRegistry::Note("SetHooks", hooks);
    hooks.b = &First;
    SeamRegistry::Note("SetHooks", hooks);
    SeamRegistry::Note("SetOther", &Second);
    EXPECT_TRUE(SeamRegistry::IsInstalled("SetHooks"));
    EXPECT_EQ((std::vector<std::string>{"SetHooks", "SetOther"}), SeamRegistry::GetConflicts());
    EXPECT_EQ((std::vector<std::string>{"SetHooks", "SetOther"}), SeamRegistry::GetNotedSeams());
}

} // namespace
