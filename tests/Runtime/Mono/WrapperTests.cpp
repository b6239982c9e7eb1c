// Engine objects and their managed wrappers.

#include "TestSupport.h"

#include "Runtime/Mono/MonoExportUtility.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingUtility.h"

#include <cstring>
#include <thread>

namespace MirelTest
{

namespace
{

// Tests the link between a native object and its managed wrapper from both sides: native calls
// inspect the binding, and CallBool asks the EngineObjects fixture script how the wrapper behaves
// in managed code.
class WrapperTest : public ScriptingTest
{
protected:
    template <typename T>
    T* Make(const char* name = "thing")
    {
        // The class must have been registered under T::kClassID, since the object is produced by
        // ID and then cast without a check. The test that makes an object also destroys it.
        T* object = static_cast<T*>(Object::Produce(T::kClassID));
        object->SetName(name);
        return object;
    }

    bool CallBool(const char* method, std::vector<void*> arguments)
    {
        MonoObject* result = CallScript("EngineObjects", method, arguments);
        // The script returns a boxed boolean. A null result counts as false.
        return result && *static_cast<MonoBoolean*>(mono_object_unbox(result)) != 0;
    }
};

TEST_F(WrapperTest, AnObjectHasOneWrapperFoundAgainOnTheNextCall)
{
    TestCamera* camera = Make<TestCamera>();
    MonoObject* wrapper = GetManagedWrapper(camera);
    ASSERT_NE(nullptr, wrapper);
    EXPECT_EQ(wrapper, GetManagedWrapper(camera)) << "the same wrapper on the next call";
    EXPECT_EQ(wrapper, GetManagedWrapperForInstanceID(camera->GetInstanceID()));
    // Three lookups, by object, by instance ID and by the loading thread's route, have to end at
    // the same wrapper.
    EXPECT_EQ(wrapper, GetManagedWrapperForPPtr(camera->GetInstanceID(), true)) << "the loading thread's path";
    EXPECT_EQ(m_Manager->GetClassForClassID(TestCamera::kClassID), mono_object_get_class(wrapper));
    EXPECT_EQ(camera->GetInstanceID(), GetWrapperInstanceID(wrapper));
    EXPECT_EQ(static_cast<void*>(camera), GetWrapperCachedPtr(wrapper));
    EXPECT_EQ(wrapper, camera->GetCachedScriptingObject());
    EXPECT_NE(0u, camera->GetScriptingGCHandle()) << "the object holds its wrapper";
    EXPECT_TRUE(IsManagedInstanceAlive(wrapper));
    EXPECT_TRUE(CallBool("IsAlive", {wrapper}));

    // Creating a wrapper does not bind it. Binding this second one to a camera that already has a
    // wrapper returns the existing one and changes nothing.
    MonoObject* other = CreateWrapperForClassID(TestCamera::kClassID);
    EXPECT_EQ(wrapper, BindManagedWrapper(other, camera)) << "the first wrapper bound wins";
    EXPECT_EQ(nullptr, GetWrapperCachedPtr(other)) << "the other stays unbound";
    DestroySingleObject(camera);
}

TEST_F(WrapperTest, TheLoadingThreadGetsWrappersWithoutLoading)
{
    TestCamera* camera = Make<TestCamera>();
    MonoObject* fromThread = nullptr;
    // Starts as a non-null dummy, so the later null check proves that the thread really stored a
    // null.
    MonoObject* missing = reinterpret_cast<MonoObject*>(1);
    std::thread loader(
        [&]
        {
            fromThread = GetManagedWrapperForPPtr(camera->GetInstanceID(), true);
            missing = GetManagedWrapperForPPtr(123456, true);
        });
    // Both results are written by the other thread, so they may be read only after the join.
    loader.join();
    ASSERT_NE(nullptr, fromThread) << "the wrapper is made on the loading thread";
    EXPECT_EQ(fromThread, GetManagedWrapper(camera)) << "and is the object's one wrapper";
    EXPECT_EQ(nullptr, missing) << "an object neither in the map nor readable gives null";
    DestroySingleObject(camera);
}

TEST_F(WrapperTest, ADestroyedObjectsWrapperAnswersAsNull)
{
    TestNamedThing* thing = Make<TestNamedThing>();
    TestNamedThing* live = Make<TestNamedThing>();
    MonoObject* wrapper = GetManagedWrapper(thing);
    MonoObject* liveWrapper = GetManagedWrapper(live);
    // The ID has to be read now, because the native object is gone by the time the hash is
    // compared with it.
    const int oldID = thing->GetInstanceID();
    DestroySingleObject(thing);

    // The managed object outlives the native one. What changes is its cached pointer, and the
    // comparisons below all follow from that.
    EXPECT_FALSE(IsManagedInstanceAlive(wrapper)) << "destroying the object clears the cached pointer";
    EXPECT_FALSE(CallBool("IsAlive", {wrapper})) << "the boolean test is false";
    EXPECT_TRUE(CallBool("IsNull", {wrapper})) << "a dead wrapper equals null";
    // The inequality operator has to agree with equality: a dead wrapper does not differ from
    // null.
    EXPECT_FALSE(CallBool("AreDifferent", {wrapper, nullptr}));
    EXPECT_FALSE(CallBool("AreEqual", {wrapper, liveWrapper})) << "a live wrapper never equals a dead one";
    EXPECT_TRUE(CallBool("EqualsObject", {wrapper, CreateManagedString("text")}))
        << "Equals with a non-engine object is true exactly when this wrapper is dead";
    EXPECT_FALSE(CallBool("EqualsObject", {liveWrapper, CreateManagedString("text")}));
    int hash = *static_cast<int*>(mono_object_unbox(CallScript("EngineObjects", "HashOf", {wrapper})));
    EXPECT_EQ(oldID, hash) << "the hash of a destroyed wrapper is still its old instance ID";

    // The second object has an instance ID of its own, so the equality below comes from both
    // wrappers being dead and not from matching IDs.
    TestNamedThing* other = Make<TestNamedThing>();
    MonoObject* otherWrapper = GetManagedWrapper(other);
    DestroySingleObject(other);
    EXPECT_TRUE(CallBool("AreEqual", {wrapper, otherWrapper})) << "two dead wrappers compare equal";

    DestroySingleObject(live);
}

TEST_F(WrapperTest, TwoWrappersOfOneLiveObjectAreEqual)
{
    TestNamedThing* thing = Make<TestNamedThing>();
    MonoObject* bound = GetManagedWrapper(thing);
    // A second managed object naming the same instance ID, not bound.
    MonoObject* unbound = CreateWrapperForClassID(TestNamedThing::kClassID);
    const int id = thing->GetInstanceID();
    // Writes the ID straight into the wrapper's field, because BindManagedWrapper would hand back
    // the wrapper already bound. The cached pointer stays null, which leaves the ID as the only
    // way to the object.
    std::memcpy(reinterpret_cast<char*>(unbound) + GetWrapperInstanceIDOffset(), &id, sizeof(id));
    EXPECT_TRUE(CallBool("AreEqual", {bound, unbound})) << "equal when their instance IDs are";
    EXPECT_EQ(thing, GetScriptingObjectNative(unbound)) << "found through its instance ID";
    DestroySingleObject(thing);
}

TEST_F(WrapperTest, ResolversUseTheCachedPointerOrAClassCheckedLookup)
{
    TestCamera* camera = Make<TestCamera>();
    TestNamedThing* thing = Make<TestNamedThing>();
    MonoObject* cameraWrapper = GetManagedWrapper(camera);

    EXPECT_EQ(nullptr, ScriptingObjectToObjectForClassID(nullptr, 0)) << "a null wrapper";
    EXPECT_EQ(camera, ScriptingObjectToObject<TestCamera>(cameraWrapper));
    // Asks for a TestNamedThing and still gets the camera, so callers can't rely on the resolver
    // to reject a bound wrapper of another class.
    EXPECT_EQ(camera, ScriptingObjectToObjectForClassID(cameraWrapper, TestNamedThing::kClassID))
        << "a cached pointer is used without a class test, whichever resolver asks";

    // Unbound wrappers that only carry an instance ID.
    MonoObject* byID = CreateWrapperForClassID(TestCamera::kClassID);
    const int thingID = thing->GetInstanceID();
    // The wrapper is of the camera's managed class but carries the ID of a TestNamedThing. The
    // checks below show that the native object's class decides the result, not the wrapper's:
    // asking for a camera gives null, while asking for the thing's own class or its base Object
    // finds it.
    std::memcpy(reinterpret_cast<char*>(byID) + GetWrapperInstanceIDOffset(), &thingID, sizeof(thingID));
    EXPECT_EQ(nullptr, ScriptingObjectToObject<TestCamera>(byID))
        << "an instance ID naming an object of an unrelated class behaves as a dead wrapper";
    EXPECT_EQ(thing, ScriptingObjectToObject<TestNamedThing>(byID)) << "the right class resolves";
    EXPECT_EQ(thing, ScriptingObjectToObject<Object>(byID));

    DestroySingleObject(camera);
    // This wrapper did resolve through its cached pointer above, so the null shows that
    // destruction cleared it.
    EXPECT_EQ(nullptr, ScriptingObjectToObject<TestCamera>(cameraWrapper)) << "a destroyed object resolves to null";
    DestroySingleObject(thing);
}

TEST_F(WrapperTest, AScriptComponentsOnlyManagedFaceIsItsScriptInstance)
{
    TestScriptComponent* component = Make<TestScriptComponent>();
    // For other classes a wrapper is made on demand. A script component gets none until a script
    // instance is bound to it.
    EXPECT_EQ(nullptr, GetManagedWrapper(component)) << "no script instance: no wrapper";
    MonoObject* instance = CreateManagedObject(ScriptClass("Fixtures", "MyBehaviour"));
    EXPECT_EQ(instance, BindManagedWrapper(instance, component));
    EXPECT_EQ(instance, GetManagedWrapper(component)) << "the bound script instance is its wrapper";
    DestroySingleObject(component);
    // A script instance loses its native side in the same way as an ordinary wrapper.
    EXPECT_FALSE(IsManagedInstanceAlive(instance));
}

TEST_F(WrapperTest, ReloadingTheAssembliesDropsEveryWrapper)
{
    TestCamera* camera = Make<TestCamera>();
    MonoObject* wrapper = GetManagedWrapper(camera);
    // CreateManager destroys the old manager first and loads nothing itself, hence the explicit
    // reload. The camera lives through both steps and only loses its wrapper.
    CreateManager(StandardAssemblyNames());
    m_Manager->ReloadAssemblies(m_Manager->GetAvailableAssemblyMask());
    EXPECT_EQ(nullptr, camera->GetCachedScriptingObject());
    EXPECT_FALSE(IsManagedInstanceAlive(wrapper));
    EXPECT_NE(wrapper, GetManagedWrapper(camera)) << "a new wrapper is made on demand";
    DestroySingleObject(camera);
}

TEST_F(WrapperTest, WithoutTablesNoWrapperCanBeMade)
{
    TestCamera* camera = Make<TestCamera>();
    // The manager goes while the camera stays alive, so the null below is due to the lost class
    // tables and not to a dead object. TearDown later finds no manager to destroy.
    DestroyManager();
    EXPECT_EQ(nullptr, GetManagedWrapper(camera)) << "no class tables: no wrappers";
    EXPECT_EQ(nullptr, CreateWrapperForClassID(-3));
    // A null object and an instance ID of zero are valid input and give null.
    EXPECT_EQ(nullptr, GetManagedWrapper(nullptr));
    EXPECT_EQ(nullptr, GetManagedWrapperForInstanceID(0));
    EXPECT_EQ(nullptr, GetManagedWrapperForPPtr(0, true));
    DestroySingleObject(camera);
}

TEST_F(WrapperTest, NativeRecordsGetOneManagedObjectHoldingTheirAddress)
{
    struct Record
    {
        int payload;
        // The record stores the handle of its own managed object. Zero means none yet; the first
        // call fills it in and the second finds the object through it.
        uint32_t handle;
    } record = {5, 0};
    MonoClass* face = ScriptClass("Fixtures", "NativeRecordFace");
    MonoObject* first = GetManagedWrapperForNativeRecord(&record, record.handle, face);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, GetManagedWrapperForNativeRecord(&record, record.handle, face)) << "made once";
    void* stored = nullptr;
    mono_field_get_value(first, mono_class_get_field_from_name(face, "record"), &stored);
    EXPECT_EQ(static_cast<void*>(&record), stored) << "the first field holds the record's address";
    // The record is a plain local with no destructor, so the test has to free the handle itself.
    mono_gchandle_free(record.handle);
}

TEST_F(WrapperTest, ArraysOfObjectsHoldOneWrapperPerElement)
{
    TestCamera* camera = Make<TestCamera>();
    // The null element checks that empty slots are kept: the array has length 2, with the camera's
    // usual wrapper at index 0 and null at index 1.
    std::vector<Object*> objects = {camera, nullptr};
    MonoArray* array = CreateManagedArrayOfWrappers(objects, m_Manager->GetCommonClasses().engineObject);
    ASSERT_EQ(2, GetManagedArrayLength(array));
    EXPECT_EQ(GetManagedWrapper(camera), mono_array_get(array, MonoObject*, 0));
    EXPECT_EQ(nullptr, mono_array_get(array, MonoObject*, 1));
    DestroySingleObject(camera);
}

} // namespace

} // namespace MirelTest
