// Value types copied between the engine and scripts as blocks: the engine
// assembly's match the engine's records, and a mismatch is named.

#include "TestSupport.h"

#include "Runtime/Mono/ManagedValueLayout.h"
#include "Runtime/Mono/MonoManager.h"

namespace MirelTest
{
namespace
{

class ManagedValueLayoutTest : public ScriptingTest
{
protected:
    const ManagedValueLayout& TouchLayout()
    {
        for (const ManagedValueLayout& layout : GetManagedValueLayouts())
            if (std::string(layout.className) == "Touch")
                return layout;
        ADD_FAILURE() << "the table has the touch record";
        return GetManagedValueLayouts().front();
    }
};

TEST_F(ManagedValueLayoutTest, TheEngineAssemblysTouchIsTheEnginesRecord)
{
    const ManagedValueLayout& touch = TouchLayout();
    EXPECT_EQ(32u, touch.size);
    EXPECT_EQ(28u, touch.fields.back().offset) << "the phase";
    MonoImage* engine = m_Manager->GetAssemblyImage(MonoManager::kEngineAssembly);
    ASSERT_NE(nullptr, engine);
    EXPECT_EQ("", CheckManagedValueLayout(mono_class_from_name(engine, "MirelEngine", "Touch"), touch));
    EXPECT_EQ("", CheckManagedValueLayouts(engine));
}

TEST_F(ManagedValueLayoutTest, AMismatchNamesTheTypeAndWhatDiffers)
{
    struct Case
    {
        const char* fixture;
        const char* fault;
    };
    const Case cases[] = {
        {"TouchWithTwoPhases", "The managed value type MirelEngine.Touch is 36 bytes, the engine's TouchRecord 32"},
        {"TouchWithDoubleTime", "The managed value type MirelEngine.Touch is 40 bytes, the engine's TouchRecord 32"},
        {"TouchWithSwappedFields", "The managed value type MirelEngine.Touch has m_Phase at byte 24 where the "
                                   "engine's TouchRecord has m_TapCount at byte 24"},
        {"TouchAsClass",
         "The managed value type MirelEngine.Touch is not a value type, as the engine's TouchRecord is"},
    };
    for (const Case& c : cases)
    {
        MonoClass* klass = ScriptClass("Fixtures", c.fixture);
        ASSERT_NE(nullptr, klass) << c.fixture;
        EXPECT_EQ(c.fault, CheckManagedValueLayout(klass, TouchLayout())) << c.fixture;
    }
}

} // namespace
} // namespace MirelTest
