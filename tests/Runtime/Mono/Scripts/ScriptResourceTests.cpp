// What scripts reach of resources and script objects: Resources.Load by path
// and type, the unused-asset pass, and ScriptableObject creation.

#include "ScriptTestSupport.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/ExportGenerated/MirelEngineAssetBundleCreateRequest.h"
#include "Runtime/ExportGenerated/MirelEngineAsyncOperation.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/MonoExportUtility.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "support/FixtureCall.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"

namespace MirelTest
{
namespace
{

using namespace Mirel;

class ScriptResourceTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        m_Resources = static_cast<ResourceManager*>(Object::Produce(ResourceManager::kClassID));
        SetManagerInContext(kResourceManagerSlot, m_Resources);
    }
    // Runs SetUp backwards: the slot is emptied before the manager is destroyed, so the context
    // never points at a dead object, and the base fixture goes last.
    void TearDown() override
    {
        SetManagerInContext(kResourceManagerSlot, nullptr);
        DestroySingleObject(m_Resources);
        ScriptTest::TearDown();
    }

    // Calls a static method of Behaviours.ResourceCalls; the exception, if
    // any, goes to exceptionOut.
    MonoObject* Call(const char* method, std::vector<void*> arguments, MonoObject** exceptionOut = nullptr)
    {
        const std::string name = std::string("ResourceCalls.") + method;
        // The method is found by name and argument count, so the size of the vector must match the
        // managed signature.
        MonoMethod* target = ScriptMethod("Behaviours", "ResourceCalls", method, int(arguments.size()));
        if (!exceptionOut)
            return CallFixture(target, name, arguments);
        // This path returns the exception to the caller, so a test can expect one; exceptionOut is
        // set to null when nothing was thrown.
        const FixtureOutcome outcome = InvokeFixture(target, name, arguments);
        *exceptionOut = outcome.exception;
        return outcome.result;
    }

    ResourceManager* m_Resources = nullptr;
};

// Registers one game object under a path and loads it as several types, comparing wrappers by
// identity rather than by content.
TEST_F(ScriptResourceTest, LoadFindsAResourceByPathAndType)
{
    GameObject* box = NewGameObject("Box");
    MonoBehaviour* fields = AddScript(*box, Script("FieldKinds"));
    // The path is registered in lower case, while some of the rows below ask in mixed case and
    // must still find it.
    m_Resources->AddResource("things/box", PPtr<Object>(box));
    MonoObject* gameObject = GetManagedWrapper(box);
    MonoObject* transform = GetManagedWrapper(box->QueryComponent<Transform>());

    struct Case
    {
        const char* path;
        const char* type; // null: the one-argument Load
        MonoObject* expected;
    };
    // The type selects what comes back from the same path: "Transform" gives the box's transform
    // and "FieldKinds" its script instance, not the game object. The box has no camera, so
    // "Camera" gives null, as does a path that was never registered.
    const Case cases[] = {
        {"things/box", nullptr, gameObject},
        {"Things/BOX", nullptr, gameObject},
        {"things/box", "GameObject", gameObject},
        {"Things/Box", "Transform", transform},
        {"things/box", "FieldKinds", fields->GetInstance()},
        {"things/box", "Camera", nullptr},
        {"things/missing", nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        MonoString* path = CreateManagedString(c.path);
        MonoObject* result = c.type ? Call("LoadOfType", {path, ManagedType(c.type)}) : Call("Load", {path});
        EXPECT_EQ(result, c.expected) << c.path << " as " << (c.type ? c.type : "Object");
    }

    // An exception slot is passed here so that the raised exception comes back as a value to be
    // examined.
    MonoObject* exception = nullptr;
    Call("LoadOfType", {CreateManagedString("things/box"), nullptr}, &exception);
    ASSERT_NE(exception, nullptr) << "a null type raises";
    EXPECT_STREQ(mono_class_get_name(mono_object_get_class(exception)), "NullReferenceException");
}

// Follows the managed operation back to its native one, then lets the queued pass run to its end.
TEST_F(ScriptResourceTest, UnloadUnusedAssetsQueuesThePass)
{
    // The pass runs over the persistent manager's files.
    PathNamePersistentManager persistent(2);
    MonoObject* managed = Call("Unload", {});
    ASSERT_NE(managed, nullptr);
    MonoClass* asyncOperation = m_Manager->GetCommonClasses().asyncOperation;
    EXPECT_EQ(mono_object_get_class(managed), asyncOperation);
    // The managed class keeps the native pointer in its first field. Reading it there lets the
    // cast below check which kind of operation was queued.
    AsyncOperation* operation = ReadFirstField<AsyncOperation*>(managed, asyncOperation);
    ASSERT_NE(dynamic_cast<UnloadUnusedAssetsOperation*>(operation), nullptr)
        << "the managed operation refers to a queued unused-asset pass";
    // The operation is finished and checked before its managed side is destroyed, and the global
    // preload manager is deleted last, while the persistent manager still exists.
    GetPreloadManager().WaitForAllPreloadsToComplete();
    EXPECT_TRUE(operation->IsDone());
    AsyncOperation_CUSTOM_InternalDestroy(managed);
    DeletePreloadManager();
}

// A bundle in a file of the persistent manager: a request holding its
// instance ID gives its wrapper, loading it when it is not in memory.
TEST_F(ScriptResourceTest, BundleRequestGivesTheBundleItHolds)
{
    ScratchFolder folder;
    PathNamePersistentManager persistent(2);
    const std::string path = folder.File("bundle.assets");
    {
        // The bundle is written under local ID 1 and the original destroyed, which leaves the file
        // as the one place it can come from.
        AssetBundle* bundle = static_cast<AssetBundle*>(Object::Produce(AssetBundle::kClassID));
        bundle->SetName("level bundle");
        SerializedFileWriter writer;
        writer.AddObject(1, *bundle);
        ASSERT_TRUE(writer.WriteToFile(path));
        DestroySingleObject(bundle);
    }
    // Asking for an instance ID ties it to the file and local ID without loading the object, as
    // the next check confirms.
    const int bundleID = persistent.GetInstanceIDForFileAndLocalID(path, 1);
    ASSERT_EQ(nullptr, Object::LookupInstanceID(bundleID)) << "not in memory before the request is read";

    struct Case
    {
        const char* what;
        int instanceID;
        bool bundle;
    };
    // The order of the rows matters: the first finds nothing in memory and loads the bundle, the
    // second meets the bundle the first left there, and ID 0 refers to no object and gives null.
    const Case cases[] = {
        {"loaded on demand", bundleID, true}, {"then from memory", bundleID, true}, {"no bundle", 0, false}};
    for (const Case& c : cases)
    {
        AssetBundleCreateOperation* operation = new AssetBundleCreateOperation(c.instanceID);
        MonoObject* request = CreateManagedAssetBundleCreateRequest(operation);
        ASSERT_NE(request, nullptr) << c.what;
        EXPECT_EQ(mono_object_get_class(request), m_Manager->GetCommonClasses().assetBundleCreateRequest);
        MonoObject* result = Call("BundleOf", {request});
        if (c.bundle)
        {
            ASSERT_NE(result, nullptr) << c.what;
            EXPECT_STREQ(mono_class_get_name(mono_object_get_class(result)), "AssetBundle") << c.what;
            AssetBundle* native = ScriptingObjectToObject<AssetBundle>(result);
            ASSERT_NE(native, nullptr) << c.what;
            // The loaded object must carry the ID mapped to the file earlier, not a new one.
            EXPECT_EQ(native->GetInstanceID(), bundleID);
            EXPECT_STREQ(native->GetName(), "level bundle");
        }
        else
        {
            EXPECT_EQ(result, nullptr) << c.what;
        }
        AsyncOperation_CUSTOM_InternalDestroy(request);
    }
    // The bundle stays in memory after the requests are destroyed, so it is looked up by its ID
    // and destroyed here.
    DestroySingleObject(Object::LookupInstanceID(bundleID));
}

// Contrasts three ways of making a script object: CreateInstance, a plain new, and CreateInstance
// of a type with no registered script.
TEST_F(ScriptResourceTest, CreateInstanceMakesAScriptObjectWithoutWarning)
{
    // Settings has to be registered before the managed calls, because creation looks the script
    // up; FieldKinds is left out on purpose for the last case.
    MonoScript* script = Script("Settings");
    LogCapture log;
    MonoObject* created = Call("CreateSettings", {});
    ASSERT_NE(created, nullptr);
    MonoBehaviour* native = ScriptingObjectToObject<MonoBehaviour>(created);
    ASSERT_NE(native, nullptr) << "the instance is bound to a native script object";
    EXPECT_EQ(native->GetScript(), PPtr<MonoScript>(script));
    EXPECT_EQ(native->GetInstance(), created);
    // A script object is a MonoBehaviour that belongs to no game object.
    EXPECT_EQ(native->GetGameObjectPtr(), nullptr);
    EXPECT_EQ(log.CountContaining("must be instantiated"), 0) << "CreateInstance is the intended way";
    // Starts at 0 so that the 3 can come only from the managed field.
    int32_t level = 0;
    mono_field_get_value(created, mono_class_get_field_from_name(mono_object_get_class(created), "level"), &level);
    EXPECT_EQ(level, 3) << "the constructor ran";

    MonoObject* made = Call("NewSettings", {});
    ASSERT_NE(made, nullptr);
    // The capture covers both creations, so a count of one pins the warning on the plain new.
    EXPECT_EQ(log.Count("Behaviours.Settings must be instantiated using the ScriptableObject.CreateInstance method "
                        "instead of new Settings."),
              1);
    ASSERT_NE(ScriptingObjectToObject<MonoBehaviour>(made), nullptr) << "a plain new still gets its native object";

    // The missing script is noticed before the base class is considered, so one message is logged
    // once and the other not at all.
    EXPECT_EQ(Call("CreateOfType", {ManagedType("FieldKinds")}), nullptr);
    EXPECT_EQ(log.Count("Instance of FieldKinds couldn't be created. The the script class needs to derive from "
                        "ScriptableObject."),
              0)
        << "no script was registered for FieldKinds";
    EXPECT_EQ(log.Count("Instance of FieldKinds couldn't be created because there is no script with that name."), 1);
    // With no game object to own them, both native objects must be destroyed by hand.
    DestroySingleObject(ScriptingObjectToObject<MonoBehaviour>(made));
    DestroySingleObject(native);
}

} // namespace
} // namespace MirelTest
