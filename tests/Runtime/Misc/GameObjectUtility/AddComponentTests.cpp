/*
 * Checks how components are added to a game object by class ID, by name, as scripts and as part of
 * a primitive. A request first brings in what the class requires, recursively, and then the
 * component itself, so the tests compare the full component list in order. Refusals take two
 * routes: one of the requested class goes to the caller's error text, while one of a requirement
 * is logged. Scripts and their managed classes come from a fake bridge held by the fixture.
 */
#include "ComponentTestClasses.h"

#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"

namespace MirelTest
{
namespace
{

// Gives the shared fixture a name of its own for the tests here.
typedef GameObjectUtilityTest ComponentRequirementTest;

// Component names in the order they sit on the object, which is also the order they were added.
typedef std::vector<std::string> Names;

// The file name expected in captured log messages. It is compared literally, so it has to match
// what the logging code reports, which carries no extension.
const char kSource[] = "Runtime/Misc/GameObjectUtility";

TEST_F(ComponentRequirementTest, TablesFollowTheClassHierarchyAndExactIDs)
{
    // HingeJoint derives from Joint, whose entry it picks up. The same inheritance does not hold
    // for the multiple-times table checked further down, where HingeJoint is allowed and Joint is
    // not.
    EXPECT_EQ((std::set<int>{Rigidbody::kClassID}), GetRequiredComponents(HingeJoint::kClassID))
        << "a pair entered for Joint applies to every class derived from it";
    EXPECT_EQ((std::set<int>{Rigidbody::kClassID}), GetRequiredComponents(Joint::kClassID))
        << "abstract classes are entered too";
    EXPECT_EQ((std::set<int>{Transform::kClassID}), GetRequiredComponents(MeshRenderer::kClassID));
    EXPECT_EQ((std::set<int>{Transform::kClassID}), GetRequiredComponents(SphereCollider::kClassID));
    // The required class here is abstract, so it cannot be added automatically. The later tests on
    // refused requirements build on this pair.
    EXPECT_EQ((std::set<int>{AudioBehaviour::kClassID}), GetRequiredComponents(AudioLowPassFilter::kClassID));
    EXPECT_EQ((std::set<int>{Camera::kClassID}), GetRequiredComponents(GUILayer::kClassID));
    EXPECT_TRUE(GetRequiredComponents(Transform::kClassID).empty());
    // An ID without a class gives an empty set and, below, a plain false, not a failure.
    EXPECT_TRUE(GetRequiredComponents(12345).empty()) << "an unknown class requires nothing";

    EXPECT_TRUE(IsComponentAllowedMultipleTimes(HingeJoint::kClassID));
    EXPECT_TRUE(IsComponentAllowedMultipleTimes(AudioSource::kClassID));
    EXPECT_TRUE(IsComponentAllowedMultipleTimes(MonoBehaviour::kClassID));
    EXPECT_FALSE(IsComponentAllowedMultipleTimes(Joint::kClassID)) << "the lookup is by exact class ID";
    EXPECT_FALSE(IsComponentAllowedMultipleTimes(Rigidbody::kClassID));
    EXPECT_FALSE(IsComponentAllowedMultipleTimes(12345));
}

TEST_F(ComponentRequirementTest, HingeJointAddsItsRigidbodyFirstAndASecondRigidbodyIsRefused)
{
    GameObject* gameObject = NewHierarchyObject("Door");
    std::string error;
    // The caller gets the requested joint back, not the rigid body that was added on the way.
    Component* joint = AddComponentByClassID(*gameObject, HingeJoint::kClassID, nullptr, &error);
    ASSERT_NE(nullptr, joint);
    EXPECT_EQ((Names{"Transform", "Rigidbody", "HingeJoint"}), ComponentNames(*gameObject))
        << "the required rigid body is added before the joint";
    EXPECT_EQ("", error);

    // The rigid body is already there, so the requirement is met and the joint alone is added.
    EXPECT_NE(nullptr, AddComponentByClassID(*gameObject, HingeJoint::kClassID, nullptr, &error))
        << "hinge joints may appear more than once";
    EXPECT_EQ(nullptr, AddComponentByClassID(*gameObject, Rigidbody::kClassID, nullptr, &error));
    EXPECT_EQ("Can't add component 'Rigidbody' to Door because such a component is already added to the game object!",
              error);
    // The refused second rigid body leaves the list as it was.
    EXPECT_EQ((Names{"Transform", "Rigidbody", "HingeJoint", "HingeJoint"}), ComponentNames(*gameObject));
    EXPECT_TRUE(m_Log.Empty()) << "refusals of the requested class go to the error text only";
}

TEST_F(ComponentRequirementTest, RequirementsAreAddedRecursivelyAndTheAbstractRefusalComesAfterThem)
{
    GameObject* withTransform = NewHierarchyObject("Box");
    EXPECT_NE(nullptr, AddComponentByClassID(*withTransform, BoxCollider::kClassID, nullptr, nullptr));
    EXPECT_EQ((Names{"Transform", "BoxCollider"}), ComponentNames(*withTransform));

    // This object starts without components, unlike the one above, so the whole chain of
    // requirements has to be built: Transform, then Camera, then GUILayer.
    GameObject* bare = NewGameObject("Lens");
    EXPECT_NE(nullptr, AddComponentByClassID(*bare, GUILayer::kClassID, nullptr, nullptr));
    EXPECT_EQ((Names{"Transform", "Camera", "GUILayer"}), ComponentNames(*bare))
        << "the GUI layer needs a camera, which needs a transform";

    GameObject* empty = NewGameObject("Empty");
    std::string error;
    // Collider requires a Transform, and requirements are handled before the class itself is
    // checked for being abstract. The call therefore returns null and still changes the object.
    EXPECT_EQ(nullptr, AddComponentByClassID(*empty, Collider::kClassID, nullptr, &error));
    EXPECT_EQ("Cannot add component of type 'Collider' because it is abstract. Add component of type that is derived "
              "from 'Collider' instead.",
              error);
    EXPECT_EQ((Names{"Transform"}), ComponentNames(*empty)) << "the requirement added before the refusal stays";
}

TEST_F(ComponentRequirementTest, AnAbstractRequirementIsLoggedWithEveryConcreteClass)
{
    GameObject* gameObject = NewGameObject("Speaker");
    // A marker text: if the call wrote to or cleared the caller's string, the comparison below
    // would fail.
    std::string error = "untouched";
    EXPECT_EQ(nullptr, AddComponentByClassID(*gameObject, AudioLowPassFilter::kClassID, nullptr, &error));
    EXPECT_EQ("untouched", error) << "a refused requirement is logged, not written to the caller's text";
    const std::vector<CapturedLogMessage> logs = m_Log.Messages();
    ASSERT_EQ(1u, logs.size());
    // The message offers concrete classes in place of the abstract AudioBehaviour; here
    // AudioSource is the one named.
    EXPECT_EQ("Adding component failed. Add required component of type 'AudioSource' to the game object 'Speaker' "
              "first.",
              logs[0].message);
    EXPECT_EQ(kSource, logs[0].file);
    // The line is a fixed part of the expected message, so a change to the number reported by the
    // logging code has to be matched here.
    EXPECT_EQ(139, logs[0].line);
    EXPECT_EQ(kLogModeError, logs[0].mode);
    // The refused requirement stops the request before the filter is added, so the object stays
    // empty.
    EXPECT_EQ(0, gameObject->GetComponentCount());
}

TEST_F(ComponentRequirementTest, NamesResolveToEngineClassesOrScripts)
{
    // Namespace and class name. The lookup below finds the script by "Player" alone.
    FakeManagedClass player{"Game", "Player"};
    Object* script = NewScript("Player", &player);

    struct Case
    {
        const char* name;
        const char* error;
        Names components;
    };
    // An engine class may be written with or without the MirelEngine prefix, and the error text
    // leaves the prefix out. A name that fits no engine class is tried as a script. Script rows
    // end with MonoBehaviour alone, since a script brings no Transform by itself.
    const Case cases[] = {
        {"Rigidbody", "", {"Transform", "Rigidbody"}},
        {"MirelEngine.Rigidbody", "", {"Transform", "Rigidbody"}},
        {"Player", "", {"MonoBehaviour"}},
        {"Nope", "Can't add component because class 'Nope' doesn't exist!", {}},
        {"MirelEngine.Nope", "Can't add component because class 'Nope' doesn't exist!", {}},
        {"Material", "Can't add component because 'Material' is not derived from Component.", {}},
        {"GameObject", "Can't add component because 'GameObject' is not derived from Component.", {}},
    };
    for (const Case& c : cases)
    {
        // A fresh object per row, so that a Rigidbody from an earlier row is not refused as a
        // duplicate.
        GameObject* gameObject = NewGameObject();
        std::string error;
        AddComponentByClassName(*gameObject, c.name, &error);
        EXPECT_EQ(c.error, error) << c.name;
        EXPECT_EQ(c.components, ComponentNames(*gameObject)) << c.name;
    }
    GameObject* scripted = NewGameObject();
    Component* behaviour = AddComponentByClassName(*scripted, "Player", nullptr);
    ASSERT_NE(nullptr, behaviour);
    // The bridge records which script each behaviour was given, keyed by instance ID.
    EXPECT_EQ(script->GetInstanceID(), m_Bridge.behaviours[behaviour->GetInstanceID()].scriptInstanceID)
        << "the script component is given the script found by its class name";
}

TEST_F(ComponentRequirementTest, AListOfNamesLogsEachRefusalAndGoesOn)
{
    GameObject* gameObject = NewGameObject();
    // The list ends at the null entry. The first Rigidbody succeeds and the second is a duplicate,
    // which makes three refusals out of four names.
    const char* names[] = {"Nope", "Rigidbody", "Material", "Rigidbody", nullptr};
    AddComponentsByName(*gameObject, names);
    EXPECT_EQ((Names{"Transform", "Rigidbody"}), ComponentNames(*gameObject));
    const std::vector<CapturedLogMessage> logs = m_Log.Messages();
    ASSERT_EQ(3u, logs.size());
    EXPECT_EQ("Can't add component because class 'Nope' doesn't exist!", logs[0].message);
    // Names after the first report another line number, as the two checks below show.
    EXPECT_EQ(333, logs[0].line) << "the first name has a line of its own";
    EXPECT_EQ("Can't add component because 'Material' is not derived from Component.", logs[1].message);
    EXPECT_EQ(341, logs[1].line);
    EXPECT_EQ("Can't add component 'Rigidbody' to Test because such a component is already added to the game object!",
              logs[2].message);
    EXPECT_EQ(341, logs[2].line);

    m_Log.Clear();
    GameObject* other = NewGameObject("Speaker");
    // The filter fails on its requirement, which is logged where it is refused and leaves the
    // error text empty. The loop over names must then log nothing more, so one message in total is
    // expected.
    const char* filter[] = {"Rigidbody", "AudioLowPassFilter", nullptr};
    AddComponentsByName(*other, filter);
    EXPECT_EQ(1, m_Log.CountStartingWith("Adding component failed."))
        << "a refused requirement is logged once, and no stale text of an earlier name is logged again";
    EXPECT_EQ(1u, m_Log.Messages().size());
}

TEST_F(ComponentRequirementTest, ScriptsAreCheckedBeforeTheyAreAttached)
{
    FakeManagedClass usable{"", "Usable"};
    struct Case
    {
        const char* label;
        int typeState;
        bool editor;
        bool hasClass;
        bool isInterface;
        bool isGeneric;
        const char* error;
    };
    // Columns after the label: type state, editor script, has a class, is an interface, is
    // generic. State 5 covers both interfaces and abstract classes, and the interface flag picks
    // the message. State -1 means not compiled unless the script is an editor script, which is
    // reported first. The last two rows get past the state check with 0 and fail on the class
    // itself.
    const Case cases[] = {
        {"mismatch", 4, false, true, false, false,
         "Can't add script behaviour S. The scripts file name does not match the name of the class defined in the "
         "script!"},
        {"editor", -1, true, true, false, false,
         "Can't add script behaviour S because it is an editor script. To attach a script it needs to be outside the "
         "'Editor' folder."},
        {"not compiled", -1, false, true, false, false,
         "Script S has not finished compilation yet. Please wait until compilation of the script has finished and try "
         "again."},
        {"interface", 5, false, true, true, false, "Can't add script behaviour S. The script can't be an interface!"},
        {"abstract", 5, false, true, false, false, "Can't add script behaviour S. The script class can't be abstract!"},
        {"other state", 7, false, true, false, false,
         "Can't add script behaviour S. The script needs to derive from MonoBehaviour!"},
        {"no class", 0, false, false, false, false,
         "Can't add script behaviour 'S'. The script needs to derive from MonoBehaviour!"},
        {"generic", 0, false, true, false, true,
         "Can't add script behaviour 'S'. Generic MonoBehaviours are not supported."},
    };
    for (const Case& c : cases)
    {
        // A null class stands for a script whose managed class cannot be found.
        Object* script = NewScript("S", c.hasClass ? &usable : nullptr, c.typeState);
        // A reference into the bridge's table, so the flags set below are the ones the check reads
        // for this script.
        ScriptDescription& description = m_Bridge.scripts[script->GetInstanceID()];
        description.isEditorScript = c.editor;
        description.isInterface = c.isInterface;
        description.isGeneric = c.isGeneric;
        GameObject* gameObject = NewGameObject();
        std::string error;
        EXPECT_EQ(nullptr, AddComponentByClassID(*gameObject, MonoBehaviour::kClassID, script, &error)) << c.label;
        EXPECT_EQ(c.error, error) << c.label;
        // The checks come before anything is attached, so a refused script leaves the object
        // empty.
        EXPECT_EQ(0, gameObject->GetComponentCount()) << c.label;
    }

    GameObject* gameObject = NewGameObject();
    std::string error;
    // With no script given there is no name to quote, so the message is a general one.
    EXPECT_EQ(nullptr, AddComponentByClassID(*gameObject, MonoBehaviour::kClassID, nullptr, &error));
    EXPECT_EQ("Can't add script behaviour because the script couldn't be found.", error);
    EXPECT_TRUE(m_Log.Empty());
}

TEST_F(ComponentRequirementTest, ScriptRequirementsAreAddedFirstAndTheirFailuresDoNotStopTheScript)
{
    // The class the script manager registered for the engine's rigid body.
    FakeManagedClass& engineRigidbody = m_Bridge.engineClasses[Rigidbody::kClassID];
    // The script's requirement list points at this entry of the bridge, so engineRigidbody has to
    // be a reference; a copy would have another address.
    engineRigidbody = FakeManagedClass("MirelEngine", "Rigidbody");
    FakeManagedClass engineCollider{"mirelengine", "Collider"}; // the namespace compares without case
    FakeManagedClass helper{"Game", "Helper"};
    FakeManagedClass unknown{"Game", "NoScript"};
    FakeManagedClass player{"Game", "Player"};
    // Handled in this order: the engine class is added with the Transform it needs, the class
    // without a script is passed over silently, the helper script is attached, and the abstract
    // collider is refused with a log entry. None of these outcomes stops the player script.
    player.requires = {&engineRigidbody, &unknown, &helper, &engineCollider};
    Object* helperScript = NewScript("Helper", &helper);
    Object* playerScript = NewScript("Player", &player);

    GameObject* gameObject = NewGameObject("Hero");
    std::string error;
    Component* behaviour = AddComponentByClassID(*gameObject, MonoBehaviour::kClassID, playerScript, &error);
    ASSERT_NE(nullptr, behaviour) << error;
    EXPECT_EQ((Names{"Transform", "Rigidbody", "MonoBehaviour", "MonoBehaviour"}), ComponentNames(*gameObject))
        << "the engine class, then the script class the script manager knows; a type without a script is skipped";
    // Index 2 follows Transform and Rigidbody. The helper comes before the player because
    // requirements are added ahead of the script that asks for them.
    Component* helperBehaviour = gameObject->GetComponentPtrAtIndex(2);
    EXPECT_EQ(helperScript->GetInstanceID(), m_Bridge.behaviours[helperBehaviour->GetInstanceID()].scriptInstanceID);
    EXPECT_EQ(playerScript->GetInstanceID(), m_Bridge.behaviours[behaviour->GetInstanceID()].scriptInstanceID);

    const std::vector<CapturedLogMessage> logs = m_Log.Messages();
    ASSERT_EQ(1u, logs.size());
    // The class asked for is the abstract Collider, so the message lists the four concrete
    // colliders to choose from.
    EXPECT_EQ("Adding component failed. Add required component of type 'MeshCollider' or 'BoxCollider' or "
              "'SphereCollider' or 'CapsuleCollider' to the game object 'Hero' first.",
              logs[0].message);
    EXPECT_EQ(272, logs[0].line);

    // The requirements are satisfied now: nothing more is added for a second script.
    m_Log.Clear();
    FakeManagedClass follower{"Game", "Follower"};
    // Both requirements are already on the object, from the engine and from the helper script, so
    // the count goes from 4 to 5.
    follower.requires = {&engineRigidbody, &helper};
    Object* followerScript = NewScript("Follower", &follower);
    ASSERT_NE(nullptr, AddComponentByClassID(*gameObject, MonoBehaviour::kClassID, followerScript, nullptr));
    EXPECT_EQ(5, gameObject->GetComponentCount()) << "only the script itself is added";
    EXPECT_TRUE(m_Log.Empty());
}

TEST_F(ComponentRequirementTest, PrimitivesHaveTheirComponentsInOrderAndTheirResources)
{
    // The hooks below are lambdas without captures, which can still reach static locals. Statics
    // outlive a run of the test, so the list is cleared and both objects are assigned afresh.
    static std::vector<std::string> calls;
    calls.clear();
    static Object* mesh = nullptr;
    static Object* material = nullptr;
    mesh = Object::Produce(Mesh::kClassID);
    material = Object::Produce(Material::kClassID);
    Track(mesh);
    Track(material);
    PrimitiveHooks hooks;
    // Serves as the resource loader: it logs the request and returns the mesh for the Mesh class
    // and the material for anything else.
    hooks.getBuiltinResource = [](int classID, const char* name) -> Object*
    {
        calls.push_back(Format("resource(%d,%s)", classID, name));
        return classID == Mesh::kClassID ? mesh : material;
    };
    // Logs ".wrong" if the mesh handed over is not the one the loader returned, so comparing the
    // call list also checks the object passed along.
    hooks.setSharedMesh = [](Component& meshFilter, Object* given)
    { calls.push_back(Object::GetClassName(&meshFilter) + (given == mesh ? ".mesh" : ".wrong")); };
    hooks.setMaterial = [](Component& renderer, int index, Object* given)
    {
        calls.push_back(Object::GetClassName(&renderer) + Format(".material[%d]", index) +
                        (given == material ? "" : " wrong"));
    };
    SetPrimitiveHooks(hooks);

    // Values just outside the range 0 to 4 create nothing.
    EXPECT_EQ(nullptr, CreatePrimitive(5));
    EXPECT_EQ(nullptr, CreatePrimitive(-1));

    GameObject* cube = CreatePrimitive(kPrimitiveCube);
    ASSERT_NE(nullptr, cube);
    Track(cube);
    EXPECT_STREQ("Cube", cube->GetName());
    EXPECT_TRUE(cube->IsActive());
    // The collider sits before the renderer in the component list, although it is reset after both
    // have their resources.
    EXPECT_EQ((Names{"Transform", "MeshFilter", "BoxCollider", "MeshRenderer"}), ComponentNames(*cube));
    // Each resource is fetched and assigned before the next one is fetched, mesh first and
    // material second, at index 0.
    EXPECT_EQ((Names{"resource(43,Cube.fbx)", "MeshFilter.mesh", "resource(21,Default-Diffuse.mat)",
                     "MeshRenderer.material[0]"}),
              calls);
    // Guards the step back by three from the end, which would be undefined on a shorter list.
    ASSERT_GE(Events().size(), 3u);
    EXPECT_EQ((Names{"BoxCollider:Reset", "BoxCollider:ResetFromContext", "BoxCollider:Awake(0)"}),
              Names(Events().end() - 3, Events().end()))
        << "the collider is reset last, so that it fits the new mesh";

    struct Row
    {
        int type;
        const char* name;
        const char* collider;
    };
    // The cylinder has no collider shape of its own and gets a capsule, while the plane uses a
    // mesh collider. The cube is covered above.
    const Row rows[] = {{0, "Sphere", "SphereCollider"},
                        {1, "Capsule", "CapsuleCollider"},
                        {2, "Cylinder", "CapsuleCollider"},
                        {4, "Plane", "MeshCollider"}};
    for (const Row& row : rows)
    {
        GameObject* primitive = CreatePrimitive(row.type);
        Track(primitive);
        EXPECT_STREQ(row.name, primitive->GetName());
        EXPECT_EQ((Names{"Transform", "MeshFilter", row.collider, "MeshRenderer"}), ComponentNames(*primitive));
    }
    // Puts the default hooks back, so later tests do not call into the mesh and material of this
    // one.
    SetPrimitiveHooks(PrimitiveHooks());
}

} // namespace
} // namespace MirelTest
