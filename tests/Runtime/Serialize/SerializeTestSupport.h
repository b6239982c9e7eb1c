/*
 * Provides small serializable classes whose fields cover the kinds of data that the tests write,
 * read back and remap. Objects are produced by class ID, so the classes have to be registered
 * through the function at the end before a test creates one. The transfer functions of the object
 * classes are defined in the matching source file; TestItem carries its own because it is a plain
 * struct and not an object.
 */
#pragma once

// Test classes and helpers shared by the serialization tests.

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "tests/support/LogCapture.h"

#include <map>
#include <string>
#include <vector>

namespace Mirel
{

// A plain struct taking part through its Transfer member.
struct TestItem
{
    // Tests fill this struct with braces, as in {1, 1.5f, "first", owner}, so the order of the
    // members matters and a constructor would break them.
    int value = 0;
    float weight = 0.0f;
    std::string tag;
    PPtr<Object> owner;

    static const char* GetTypeString() { return "TestItem"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(value, "value");
        transfer.Transfer(weight, "weight");
        transfer.Transfer(tag, "tag");
        transfer.Transfer(owner, "owner", kFollowReferenceFlag);
    }
    // Floats are compared exactly, which suits values that make a round trip as raw bits.
    bool operator==(const TestItem& o) const
    {
        return value == o.value && weight == o.weight && tag == o.tag && owner == o.owner;
    }
};

// One field of every kind the engine's classes use.
class SerializeTestObject : public EditorExtension
{
    // The last argument is the class ID. It has to differ from that of every other registered
    // class.
    MIREL_DECLARE_OBJECT(SerializeTestObject, EditorExtension, 190)
    MIREL_DECLARE_TRANSFER()

    SerializeTestObject(BaseAllocator* allocator, ObjectCreationMode mode)
        : EditorExtension(allocator, mode)
    {
    }

    // The single byte comes first on purpose, so that the padding before m_Count is exercised.
    bool m_Enabled = false;
    int m_Count = 0;
    float m_Speed = 0.0f;
    std::string m_Label;
    std::vector<TestItem> m_Items;
    std::map<std::string, int> m_Table;
    // The two reference types sit side by side so that a transfer has to handle both.
    PPtr<Object> m_Target;
    LazyPtr<Object> m_Lazy;
    TestItem m_Nested;
};

// Just a bool then an int.
class BoolIntObject : public EditorExtension
{
    MIREL_DECLARE_OBJECT(BoolIntObject, EditorExtension, 191)
    MIREL_DECLARE_TRANSFER()

    BoolIntObject(BaseAllocator* allocator, ObjectCreationMode mode)
        : EditorExtension(allocator, mode)
    {
    }

    bool m_Flag = false;
    int m_Value = 0;
};

// One of two manager classes, each with a different engine base class, so that tests can cover
// both kinds.
class TestGlobalManager : public GlobalGameManager
{
    MIREL_DECLARE_OBJECT(TestGlobalManager, GlobalGameManager, 192)
    MIREL_DECLARE_TRANSFER()

    TestGlobalManager(BaseAllocator* allocator, ObjectCreationMode mode)
        : GlobalGameManager(allocator, mode)
    {
    }
    float m_Rate = 0.0f;
};

class TestLevelManager : public LevelGameManager
{
    MIREL_DECLARE_OBJECT(TestLevelManager, LevelGameManager, 193)
    MIREL_DECLARE_TRANSFER()

    TestLevelManager(BaseAllocator* allocator, ObjectCreationMode mode)
        : LevelGameManager(allocator, mode)
    {
    }
    int m_Level = 0;
};

// Stands in for script components (class ID 114) in layout messages.
class ScriptLikeObject : public BoolIntObject
{
    // Declares no transfer of its own: the fields and their layout are those of BoolIntObject, and
    // only the class ID and name differ.
    MIREL_DECLARE_OBJECT(ScriptLikeObject, BoolIntObject, 114)

    ScriptLikeObject(BaseAllocator* allocator, ObjectCreationMode mode)
        : BoolIntObject(allocator, mode)
    {
    }
};

// Registers the test classes once per process.
void RegisterSerializeTestClasses();

} // namespace Mirel
