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
    const ManagedValueLayout& Layout(const char* name)
    {
        for (const ManagedValueLayout& layout : GetManagedValueLayouts())
            if (std::string(layout.className) == name)
                return layout;
        ADD_FAILURE() << "the table has the record of " << name;
        return GetManagedValueLayouts().front();
    }
    const ManagedValueLayout& TouchLayout() { return Layout("Touch"); }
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

// The GUI event is a class whose fields after the object header are the
// engine's 48-byte event record: key code at 36, character at 38.
TEST_F(ManagedValueLayoutTest, TheEngineAssemblysEventIsTheEnginesEventRecord)
{
    const ManagedValueLayout& event = Layout("Event");
    EXPECT_EQ(48u, event.size);
    MonoImage* engine = m_Manager->GetAssemblyImage(MonoManager::kEngineAssembly);
    ASSERT_NE(nullptr, engine);
    EXPECT_EQ("", CheckManagedValueLayout(mono_class_from_name(engine, "MirelEngine", "Event"), event));

    MonoClass* swapped = ScriptClass("Fixtures", "EventWithSwappedKey");
    ASSERT_NE(nullptr, swapped);
    EXPECT_EQ("The managed class MirelEngine.Event has m_Character at byte 36 where the engine's InputEvent has "
              "m_KeyCode at byte 36",
              CheckManagedValueLayout(swapped, event));
    EXPECT_EQ("The managed class MirelEngine.Event is a value type; it should be a class holding the engine's "
              "InputEvent",
              CheckManagedValueLayout(ScriptClass("Fixtures", "TouchWithSwappedFields"), event));
}

// The networking types: a player is one int32, a view ID three uint32, a
// message info a double, an int32 and a view ID, a bit stream the native
// pointer first.
TEST_F(ManagedValueLayoutTest, TheEngineAssemblysNetworkTypesAreTheEnginesRecords)
{
    MonoImage* engine = m_Manager->GetAssemblyImage(MonoManager::kEngineAssembly);
    ASSERT_NE(nullptr, engine);
    struct Case
    {
        const char* name;
        size_t size;
        std::vector<size_t> offsets;
    };
    const Case cases[] = {
        {"NetworkPlayer", 4, {0}},
        {"NetworkViewID", 12, {0, 4, 8}},
        {"NetworkMessageInfo", 24, {0, 8, 12}},
        {"BitStream", sizeof(void*), {0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ManagedValueLayout& layout = Layout(c.name);
        EXPECT_EQ(c.size, layout.size);
        std::vector<size_t> offsets;
        for (const ManagedValueLayout::Field& field : layout.fields)
            offsets.push_back(field.offset);
        EXPECT_EQ(c.offsets, offsets);
        EXPECT_EQ("", CheckManagedValueLayout(mono_class_from_name(engine, "MirelEngine", c.name), layout));
    }
    // The sender first pads the time to byte 8: a larger record.
    EXPECT_EQ(
        "The managed value type MirelEngine.NetworkMessageInfo is 32 bytes, the engine's NetworkMessageInfo 24",
        CheckManagedValueLayout(ScriptClass("Fixtures", "MessageInfoWithSenderFirst"), Layout("NetworkMessageInfo")));
    EXPECT_EQ("The managed value type MirelEngine.NetworkViewID is 24 bytes, the engine's NetworkViewID 12",
              CheckManagedValueLayout(ScriptClass("Fixtures", "WideViewID"), Layout("NetworkViewID")));
}

} // namespace
} // namespace MirelTest
