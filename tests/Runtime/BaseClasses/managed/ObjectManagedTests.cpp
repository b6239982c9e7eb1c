// An engine object's managed wrapper, held through handles of the collector.

#include "Runtime/BaseClasses/BaseObject.h"
#include "tests/support/TestClasses.h"

#include <gtest/gtest.h>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cstdlib>
#include <string>

using namespace Mirel;

namespace
{

// The class and field handles are looked up once for the suite and shared by its tests, while each
// test makes its own wrappers. The managed runtime must already be running, which main takes care
// of before any test starts.
class ObjectManagedTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        RegisterTestClasses();
        const char* folder = getenv("MIREL_TEST_MANAGED_DIR");
        // This check has to come before the path is built, since a std::string cannot be made from
        // a null pointer.
        ASSERT_NE(folder, nullptr) << "CTest sets MIREL_TEST_MANAGED_DIR";
        std::string path = std::string(folder) + "/TestFixtures.dll";
        MonoAssembly* assembly = mono_domain_assembly_open(mono_domain_get(), path.c_str());
        ASSERT_NE(assembly, nullptr) << path;
        s_Class = mono_class_from_name(mono_assembly_get_image(assembly), "MirelTests", "ObjectWrapper");
        ASSERT_NE(s_Class, nullptr);
        // The fields are found by name, so renaming either of them in the managed class breaks the
        // lookup.
        s_IDField = mono_class_get_field_from_name(s_Class, "m_InstanceID");
        s_PointerField = mono_class_get_field_from_name(s_Class, "m_CachedPtr");
    }

    // A new wrapper bound to the object, as the scripting bridge makes it.
    MonoObject* NewWrapper(Object* object)
    {
        MonoObject* wrapper = mono_object_new(mono_domain_get(), s_Class);
        int id = object->GetInstanceID();
        void* pointer = object;
        // For a value-type field, Mono copies from the address it is given. That is why the
        // addresses of the two locals are passed, even for the value that is itself a pointer.
        mono_field_set_value(wrapper, s_IDField, &id);
        mono_field_set_value(wrapper, s_PointerField, &pointer);
        return wrapper;
    }

    static void* NativePointerOf(MonoObject* wrapper)
    {
        void* pointer = nullptr;
        mono_field_get_value(wrapper, s_PointerField, &pointer);
        return pointer;
    }

    static MonoClass* s_Class;
    static MonoClassField* s_IDField;
    static MonoClassField* s_PointerField;
};

MonoClass* ObjectManagedTest::s_Class = nullptr;
MonoClassField* ObjectManagedTest::s_IDField = nullptr;
MonoClassField* ObjectManagedTest::s_PointerField = nullptr;

} // namespace

TEST_F(ObjectManagedTest, DefaultNativePointerOffsetMatchesTheRuntimeLayout)
{
    // Mono counts a field's offset from the start of the object, header included, and the engine's
    // default must use the same base. With a wrong offset, native access to the field would reach
    // another part of the wrapper.
    EXPECT_EQ(Object::GetScriptingNativePointerOffset(), size_t(mono_field_get_offset(s_PointerField)));
}

TEST_F(ObjectManagedTest, AttachingTakesAStrongHandle)
{
    Object* object = Object::Produce(TestThing::kClassID);
    // With no wrapper attached the handle is 0, which stands for no handle, and a release has to
    // accept that state.
    Object::SetCachedScriptingObject(object, nullptr);
    EXPECT_EQ(object->GetScriptingGCHandle(), 0u) << "releasing nothing changes nothing";

    MonoObject* wrapper = NewWrapper(object);
    // Attaching stores the wrapper twice, as a cached pointer and as the target of a new handle.
    // The checks below require both to name the same managed object.
    Object::SetCachedScriptingObject(object, wrapper);
    ASSERT_NE(object->GetScriptingGCHandle(), 0u);
    EXPECT_EQ(object->GetCachedScriptingObject(), wrapper);
    EXPECT_EQ(mono_gchandle_get_target(object->GetScriptingGCHandle()), wrapper);

    // Passing null undoes the attachment on both sides: the object drops its handle and cached
    // pointer, and the wrapper's native field is cleared.
    Object::SetCachedScriptingObject(object, nullptr);
    EXPECT_EQ(object->GetScriptingGCHandle(), 0u);
    EXPECT_EQ(object->GetCachedScriptingObject(), nullptr);
    EXPECT_EQ(NativePointerOf(wrapper), nullptr) << "a released wrapper loses its native pointer";
    DestroySingleObject(object);
}

TEST_F(ObjectManagedTest, WeakThenStrongAgain)
{
    Object* object = Object::Produce(TestThing::kClassID);
    MonoObject* wrapper = NewWrapper(object);
    Object::SetCachedScriptingObject(object, wrapper);
    // The number is kept to show that weakening replaces the handle instead of changing it in
    // place.
    const uint32_t strong = object->GetScriptingGCHandle();

    Object::MakeScriptingHandleWeak(object);
    EXPECT_NE(object->GetScriptingGCHandle(), 0u);
    EXPECT_NE(object->GetScriptingGCHandle(), strong) << "a new, weak handle";
    EXPECT_EQ(object->GetCachedScriptingObject(), nullptr) << "the cached wrapper is dropped";
    EXPECT_EQ(NativePointerOf(wrapper), nullptr) << "the wrapper's native field is cleared";
    // The weak handle alone does not keep the wrapper from being collected. The test triggers no
    // collection itself, so the target is still there.
    EXPECT_EQ(mono_gchandle_get_target(object->GetScriptingGCHandle()), wrapper) << "still alive, weakly held";

    // This succeeds because the weak handle still has a target. The cached pointer and a handle
    // come back, but the wrapper's native field stays null.
    EXPECT_TRUE(Object::MakeScriptingHandleStrong(object));
    EXPECT_EQ(object->GetCachedScriptingObject(), wrapper);
    EXPECT_NE(object->GetScriptingGCHandle(), 0u);
    EXPECT_EQ(mono_gchandle_get_target(object->GetScriptingGCHandle()), wrapper);
    EXPECT_EQ(NativePointerOf(wrapper), nullptr) << "scripts find the object again by its instance ID";

    DestroySingleObject(object);
}

TEST_F(ObjectManagedTest, StrongWithoutHandleIsFalse)
{
    Object* object = Object::Produce(TestThing::kClassID);
    // With handle 0 there is no wrapper to hold on to, so the result is false. Weakening in the
    // same state leaves the handle at 0.
    EXPECT_FALSE(Object::MakeScriptingHandleStrong(object));
    Object::MakeScriptingHandleWeak(object);
    EXPECT_EQ(object->GetScriptingGCHandle(), 0u) << "weakening nothing changes nothing";
    DestroySingleObject(object);
}

TEST_F(ObjectManagedTest, DestructionDetachesTheWrapper)
{
    Object* object = Object::Produce(TestThing::kClassID);
    MonoObject* wrapper = NewWrapper(object);
    Object::SetCachedScriptingObject(object, wrapper);
    // The field is checked before the destruction, so the null found afterwards can only come from
    // the destruction.
    ASSERT_EQ(NativePointerOf(wrapper), object);
    DestroySingleObject(object);
    EXPECT_EQ(NativePointerOf(wrapper), nullptr) << "scripts see a destroyed object as dead";

    Object* weakly = Object::Produce(TestThing::kClassID);
    MonoObject* other = NewWrapper(weakly);
    Object::SetCachedScriptingObject(weakly, other);
    // Weakening has already cleared the wrapper's native field, so this part covers destruction
    // from the weak state, with a handle but no cached wrapper.
    Object::MakeScriptingHandleWeak(weakly);
    DestroySingleObject(weakly); // frees the weak handle too
}
