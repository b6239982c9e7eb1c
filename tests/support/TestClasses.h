#pragma once

// Small engine classes for tests of the object model.

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "tests/support/ClassRegistration.h"

namespace Mirel
{

class TestComponentBase : public EditorExtension
{
    MIREL_DECLARE_ABSTRACT_OBJECT(TestComponentBase, EditorExtension, 150)
    TestComponentBase(BaseAllocator* allocator, ObjectCreationMode mode)
        : EditorExtension(allocator, mode)
    {
    }
};

class TestThing : public TestComponentBase
{
    MIREL_DECLARE_OBJECT(TestThing, TestComponentBase, 151)
    TestThing(BaseAllocator* allocator, ObjectCreationMode mode)
        : TestComponentBase(allocator, mode)
    {
    }
    ~TestThing() override { ++destroyed; }
    static inline int destroyed = 0;
};

class TestAsset : public NamedObject
{
    MIREL_DECLARE_OBJECT(TestAsset, NamedObject, 152)
    TestAsset(BaseAllocator* allocator, ObjectCreationMode mode)
        : NamedObject(allocator, mode)
    {
    }
};

class TestSettings : public GlobalGameManager
{
    MIREL_DECLARE_OBJECT(TestSettings, GlobalGameManager, 153)
    TestSettings(BaseAllocator* allocator, ObjectCreationMode mode)
        : GlobalGameManager(allocator, mode)
    {
    }
};

// Registers the test classes (and through them their bases) and builds the
// matrix, once per registry.
inline void RegisterTestClasses()
{
    RegisterClassesForTest<TestThing, TestAsset, TestSettings>(200);
}

} // namespace Mirel
