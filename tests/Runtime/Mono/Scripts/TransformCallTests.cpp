// Transform, time and random numbers as scripts reach them: the managed
// members over their internal calls, checked against the engine's own
// transform and time manager.

#include "ScriptTestSupport.h"

#include "Runtime/ExportGenerated/MirelEngineRandom.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/RotationConversion.h"
#include "Runtime/Mono/MonoExportUtility.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "tests/support/FixtureCall.h"
#include "tests/support/MathMatchers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace MirelTest
{
namespace
{

// The transform tests build small hierarchies natively, pass their managed wrappers to static
// fixture methods by name, and compare the outcome with the native object or with numbers worked
// out by hand. Everything goes through Call; CallValue and CallTransform convert its result. Each
// call overwrites m_Thrown, so a check of that string speaks for the latest call alone. Wrappers
// and strings are passed as object pointers, value types as addresses of named variables.
// Comparisons are exact where a value should cross untouched and use a tolerance where arithmetic
// lies between.
const float kTolerance = 1e-5f;

// Equal rotations: q and -q are the same turn.
bool SameBits(const Matrix4x4f& a, const Matrix4x4f& b)
{
    // Compares bytes, not numbers: 0 and -0 differ here, and rounding in the last bit is enough to
    // fail.
    return memcmp(a.m_Data, b.m_Data, sizeof(a.m_Data)) == 0;
}

// The tests rely on the direction of this turn: 90 degrees takes +x to -z and +z to +x.
Quaternionf AboutY(float degrees)
{
    return AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), Deg2Rad(degrees));
}

// A managed exception does not end a test by itself; it is kept as text, so a test that expects
// success has to compare m_Thrown with the empty string.
class TransformCallTest : public ScriptTest
{
protected:
    // A static method of the fixture class TransformCalls. A managed
    // exception is kept in m_Thrown as "Namespace.Class|message"; m_Thrown
    // is empty after a call that returned normally.
    MonoObject* Call(const char* method, std::vector<void*> arguments)
    {
        // The lookup uses the name and the length of the argument list, so {W(t), &v} asks for a
        // method with two parameters. The list must match the managed signature in count and
        // order.
        const FixtureOutcome outcome =
            InvokeFixture(ScriptMethod("Behaviours", "TransformCalls", method, int(arguments.size())),
                          std::string("TransformCalls.") + method, arguments);
        m_Thrown = outcome.ExceptionClassAndMessage();
        return outcome.result;
    }

    // The value a fixture method returned, unboxed; zeros after an exception.
    template <typename T>
    T CallValue(const char* method, std::vector<void*> arguments)
    {
        return UnboxedFixtureValue<T>(Call(method, arguments));
    }

    // A managed null comes back as nullptr, which the tests for missing parents and unmatched
    // paths depend on.
    Transform* CallTransform(const char* method, std::vector<void*> arguments)
    {
        return ScriptingObjectToObject<Transform>(Call(method, arguments));
    }

    // A child made under TurnedParent therefore starts at world (1, 2, 3), turned 90 degrees about
    // y, with a lossy scale of 2.
    Transform* NewTransform(const char* name, Transform* parent = nullptr)
    {
        Transform* transform = NewGameObject(name)->QueryComponent<Transform>();
        // Identity pose and unit scale, as a transform made by the engine has.
        transform->Reset();
        // Local values stay identity: the child takes on the parent's pose.
        if (parent)
            transform->SetParent(parent, 0);
        return transform;
    }

    // Tests that need a dead reference call this before destroying the object and keep the
    // returned wrapper.
    static MonoObject* W(Transform* transform) { return GetManagedWrapper(transform); }

    // A parent away from the origin, turned 90 degrees about y and scaled
    // uniformly by 2.
    Transform* TurnedParent(const char* name)
    {
        Transform* parent = NewTransform(name);
        // Offset, turn and scale are all non-trivial, so leaving one out or applying them in the
        // wrong order changes the results. The scale is uniform because a turned child under a
        // non-uniform one would be sheared, and no plain scale could then describe it.
        parent->SetLocalTRS(Vector3f(1.0f, 2.0f, 3.0f), AboutY(90.0f), Vector3f(2.0f, 2.0f, 2.0f));
        return parent;
    }

    std::string m_Thrown;
};

TEST_F(TransformCallTest, PositionsRotationsAndScalesRoundTripUnderAParent)
{
    Transform* parent = TurnedParent("Parent");
    Transform* child = NewTransform("Child", parent);

    // The offset from the parent is (4, 0, 0); turned back by 90 degrees it is (0, 0, 4), and
    // halved by the scale it gives the local position (0, 0, 2).
    Vector3f world(5.0f, 2.0f, 3.0f);
    Call("SetPosition", {W(child), &world});
    EXPECT_TRUE(Near(parent->InverseTransformPoint(world), child->GetLocalPosition(), kTolerance))
        << "a world position is stored as the local position under the parent";
    EXPECT_TRUE(Near(world, CallValue<Vector3f>("GetPosition", {W(child)}), kTolerance));
    EXPECT_EQ(child->GetLocalPosition(), CallValue<Vector3f>("GetLocalPosition", {W(child)}));

    // Through the parent this becomes (1, -2, 0.5) after scaling, (0.5, -2, -1) after turning and
    // (1.5, 0, 2) in the world.
    Vector3f local(0.5f, -1.0f, 0.25f);
    Call("SetLocalPosition", {W(child), &local});
    EXPECT_EQ(local, child->GetLocalPosition()) << "the local position is stored as given";
    EXPECT_TRUE(Near(parent->TransformPoint(local), CallValue<Vector3f>("GetPosition", {W(child)}), kTolerance));

    // The stored local angle is 30 - 90 = -60 degrees.
    Quaternionf worldRotation = AboutY(30.0f);
    Call("SetRotation", {W(child), &worldRotation});
    EXPECT_TRUE(SameRotation(AboutY(-60.0f), child->GetLocalRotation(), kTolerance))
        << "the world rotation is stored relative to the parent's 90 degrees";
    EXPECT_TRUE(SameRotation(worldRotation, CallValue<Quaternionf>("GetRotation", {W(child)}), kTolerance));

    // Length 2 along w, so dividing by the length gives (0, 0, 0, 1), exactly the identity; that
    // is why the check needs no tolerance.
    Quaternionf unnormalised(0.0f, 0.0f, 0.0f, 2.0f);
    Call("SetLocalRotation", {W(child), &unnormalised});
    EXPECT_EQ(Quaternionf::identity(), CallValue<Quaternionf>("GetLocalRotation", {W(child)}))
        << "the local rotation is normalised before it is stored";

    Vector3f scale(1.0f, 2.0f, 3.0f);
    Call("SetLocalScale", {W(child), &scale});
    EXPECT_EQ(scale, child->GetLocalScale());
    EXPECT_EQ(Transform::kNonUniformScaleTransform, child->GetScaleKind()) << "the scale kind is recomputed";
    EXPECT_EQ(scale, CallValue<Vector3f>("GetLocalScale", {W(child)}));
    EXPECT_TRUE(Near(Vector3f(2.0f, 4.0f, 6.0f), CallValue<Vector3f>("GetLossyScale", {W(child)}), kTolerance))
        << "the parent's uniform 2 times the local scale";

    // Both sides read the same native matrix, so any differing byte arose in the crossing.
    EXPECT_TRUE(SameBits(child->GetLocalToWorldMatrix(), CallValue<Matrix4x4f>("GetLocalToWorldMatrix", {W(child)})))
        << "the matrix crosses as 16 floats, column-major";
    EXPECT_TRUE(SameBits(child->GetWorldToLocalMatrix(), CallValue<Matrix4x4f>("GetWorldToLocalMatrix", {W(child)})));
    EXPECT_EQ("", m_Thrown);
}

TEST_F(TransformCallTest, LocalEulerAnglesConvertWithTheSinglePrecisionFactors)
{
    Transform* transform = NewTransform("Turned");
    Vector3f degrees(30.0f, 45.0f, 60.0f);
    Call("SetLocalEulerAngles", {W(transform), &degrees});
    // The expected value repeats the conversion with the same float factor and the same
    // normalising step; a factor that differs in its last digit could fail this exact comparison.
    EXPECT_EQ(NormalizeSafe(EulerToQuaternion(degrees * 0.017453294f)), transform->GetLocalRotation())
        << "degrees times 0.017453294 (1 / 360 * 2 * 3.1415927 in single precision)";

    // Set natively, so the getter is checked without relying on the setter above.
    const Quaternionf q = NormalizeSafe(AxisAngleToQuaternion(Normalize(Vector3f(1.0f, 2.0f, 3.0f)), 1.0f));
    transform->SetLocalRotation(q);
    EXPECT_EQ(QuaternionToEuler(q) * 57.295776f, CallValue<Vector3f>("GetLocalEulerAngles", {W(transform)}))
        << "radians times 57.295776 (0.5 / 3.1415927 * 360 in single precision)";

    // A half turn about x can also be written as (0, 180, 180), so the test compares the rotations
    // and not the three angles.
    Vector3f flipped(180.0f, 0.0f, 0.0f);
    Call("SetLocalEulerAngles", {W(transform), &flipped});
    const Vector3f readBack = CallValue<Vector3f>("GetLocalEulerAngles", {W(transform)});
    EXPECT_TRUE(
        SameRotation(EulerToQuaternion(flipped * 0.017453294f), EulerToQuaternion(readBack * 0.017453294f), kTolerance))
        << "the angles read back may be another triple, but they name the same rotation";
}

TEST_F(TransformCallTest, SetParentKeepsTheWorldPose)
{
    Transform* parent = TurnedParent("Parent");
    Transform* other = NewTransform("Other");
    other->SetLocalTRS(Vector3f(-4.0f, 0.0f, 1.0f), AboutY(-45.0f), Vector3f(0.5f, 0.5f, 0.5f));
    Transform* child = NewTransform("Child", parent);
    child->SetLocalTRS(Vector3f(1.0f, 1.0f, 1.0f), AboutY(10.0f), Vector3f(1.0f, 1.0f, 1.0f));
    // Under the first parent the child stands at (3, 4, 1), turned 100 degrees about y, with a
    // world scale of 2. To keep that under the other parent, its local turn has to become 145
    // degrees and its local scale 4.
    const Vector3f worldPosition = child->GetPosition();
    const Quaternionf worldRotation = child->GetRotation();
    const Vector3f worldScale = child->GetWorldScaleLossy();

    EXPECT_EQ(parent, CallTransform("GetParent", {W(child)}));
    EXPECT_EQ(parent, CallTransform("GetRoot", {W(child)}));
    EXPECT_EQ(parent, CallTransform("GetRoot", {W(parent)})) << "a root is its own root";

    Call("SetParent", {W(child), W(other)});
    EXPECT_EQ(other, child->GetParent());
    // The tolerance is wider here because the position goes through the new parent's inverse and
    // back again.
    EXPECT_TRUE(Near(worldPosition, child->GetPosition(), 1e-4f)) << "reparenting keeps the world position";
    EXPECT_TRUE(SameRotation(worldRotation, child->GetRotation(), kTolerance)) << "and the world rotation";
    EXPECT_TRUE(Near(worldScale, child->GetWorldScaleLossy(), 1e-4f)) << "and the world scale";

    Call("SetParent", {W(child), nullptr});
    EXPECT_EQ(nullptr, child->GetParent()) << "null detaches";
    EXPECT_EQ(nullptr, Call("GetParent", {W(child)}));
    EXPECT_TRUE(Near(worldPosition, child->GetPosition(), 1e-4f)) << "detaching keeps the world position";

    Transform* gone = NewTransform("Gone");
    // The wrapper has to be fetched while the transform still exists; afterwards it is the managed
    // reference to a destroyed object.
    MonoObject* dead = W(gone);
    DestroyGameObject(gone->GetGameObjectPtr());
    // Attached again first, so that the missing parent at the end is the work of the call with the
    // dead wrapper and not left over from the detach above.
    Call("SetParent", {W(child), W(parent)});
    Call("SetParent", {W(child), dead});
    EXPECT_EQ("", m_Thrown) << "a destroyed parent is no error";
    EXPECT_EQ(nullptr, child->GetParent()) << "a destroyed parent means no parent";
}

TEST_F(TransformCallTest, ChildrenByIndexWithinBounds)
{
    Transform* root = NewTransform("Root");
    NewTransform("A", root);
    NewTransform("B", root);
    EXPECT_EQ(2, CallValue<int>("GetChildCount", {W(root)}));
    EXPECT_EQ(2, CallValue<int>("GetChildCountProperty", {W(root)}));

    int index = 1;
    // Children keep the order in which they were attached, so index 1 is the second one made.
    EXPECT_STREQ("B", CallTransform("GetChild", {W(root), &index})->GetName()) << "child order";
    // With two children the valid indices are 0 and 1; these are the nearest values on either
    // side.
    for (int outside : {-1, 2})
    {
        EXPECT_EQ(nullptr, Call("GetChild", {W(root), &outside}));
        EXPECT_EQ("MirelEngine.MirelException|Transform child out of bounds", m_Thrown) << "index " << outside;
    }
}

TEST_F(TransformCallTest, EnumeratingReadsTheChildCountAtEveryStep)
{
    Transform* root = NewTransform("Root");
    for (const char* name : {"A", "B", "C"})
        NewTransform(name, root);
    MonoBoolean no = 0, yes = 1;
    // The walk without removal comes first and leaves all three children in place for the second
    // walk.
    EXPECT_EQ("A,B,C", ToStd(Call("EnumerateChildren", {W(root), &no})));
    // Index 0 visits and removes A, leaving B, C; index 1 visits and removes C, leaving B; index 2
    // is past the count of 1, so the walk stops with B still attached.
    EXPECT_EQ("A,C", ToStd(Call("EnumerateChildren", {W(root), &yes})))
        << "removing the visited child shifts the rest under the index: B is skipped and the walk ends early";
    EXPECT_EQ(1, root->GetChildrenCount());
}

TEST_F(TransformCallTest, DetachChildrenKeepsEachChildsWorldPose)
{
    Transform* parent = TurnedParent("Parent");
    Transform* a = NewTransform("A", parent);
    Transform* b = NewTransform("B", parent);
    a->SetLocalPosition(Vector3f(1.0f, 0.0f, 0.0f));
    b->SetLocalPosition(Vector3f(0.0f, 0.0f, 1.0f));
    // Recorded while still attached: A is at (1, 2, 1) and B at (3, 2, 3). Once they have no
    // parent, their local positions must equal these.
    const Vector3f aWorld = a->GetPosition(), bWorld = b->GetPosition();
    Call("DetachChildren", {W(parent)});
    EXPECT_EQ(0, parent->GetChildrenCount());
    EXPECT_TRUE(a->GetParent() == nullptr && b->GetParent() == nullptr);
    EXPECT_TRUE(Near(aWorld, a->GetPosition(), 1e-4f));
    EXPECT_TRUE(Near(bWorld, b->GetPosition(), 1e-4f));
}

TEST_F(TransformCallTest, DetachChildrenStopsAtAChildThatMayNotMove)
{
    Transform* parent = NewTransform("Parent");
    Transform* pinned = static_cast<Transform*>(Object::Produce(ScriptTestPrefabTransform::kClassID));
    pinned->Reset();
    // Both ends of the link are written by hand, the parent's child list and the child's parent
    // pointer, because setting a parent is just what this kind of transform refuses. The two must
    // agree for the hierarchy to be valid.
    parent->GetChildrenInternal().push_back(LazyPtr<Transform>(pinned));
    pinned->GetParentInternal() = LazyPtr<Transform>(parent);

    ScriptLogCapture log;
    // A loop that ran until no children were left would never finish here, since the refused child
    // stays in the list.
    Call("DetachChildren", {W(parent)});
    EXPECT_EQ("", m_Thrown);
    EXPECT_EQ(1, log.Count("Setting the parent of a transform which resides in a prefab is disabled to prevent data "
                           "corruption."))
        << "the refusal is reported once and the call returns instead of retrying the same child forever";
    EXPECT_EQ(parent, pinned->GetParent());

    // Unlinked before it is destroyed, so the parent does not keep an entry for a dead child. The
    // transform was produced on its own, without a game object, so the test has to destroy it
    // itself.
    pinned->RemoveFromParent();
    DestroySingleObject(pinned);
}

TEST_F(TransformCallTest, FindFollowsPathsAndIsChildOfWalksUp)
{
    Transform* root = NewTransform("FindRoot");
    Transform* a = NewTransform("A", root);
    Transform* b = NewTransform("B", a);
    Transform* c = NewTransform("C", root);

    struct Case
    {
        Transform* from;
        const char* path;
        Transform* expected;
    };
    // The tree is FindRoot with children A and C, and B under A. "A/../C" goes down, up and down
    // again. A leading slash starts at the top, where the root itself must be named: "/FindRoot/A"
    // finds A, but "/A" does not, as A is no root. "AB" matches nothing because each part must
    // equal a whole name.
    const Case cases[] = {
        {root, "A/B", b},         {root, "A/../C", c}, {a, "..", root},       {root, "A/X", nullptr},
        {root, "/FindRoot/A", a}, {b, "/A", nullptr},  {root, "AB", nullptr}, {root, "", nullptr},
    };
    for (const Case& entry : cases)
    {
        EXPECT_EQ(entry.expected, CallTransform("Find", {W(entry.from), CreateManagedString(entry.path)}))
            << "\"" << entry.path << "\" from " << entry.from->GetName();
    }
    EXPECT_EQ(b, CallTransform("FindDescendant", {W(root), CreateManagedString("A/B")}));
    EXPECT_EQ(nullptr, CallTransform("Find", {W(root), nullptr})) << "a null path finds nothing";

    // Takes the parent as a managed object and not as a Transform, so that null can be passed as
    // well.
    auto isChildOf = [&](Transform* t, MonoObject* parent) {
        return IsManagedBooleanTrue(Call("IsChildOf", {W(t), parent}));
    };
    EXPECT_TRUE(isChildOf(b, W(root))) << "a grandparent is an ancestor";
    EXPECT_TRUE(isChildOf(b, W(b))) << "a transform counts as its own ancestor";
    EXPECT_FALSE(isChildOf(root, W(b)));
    EXPECT_FALSE(isChildOf(c, W(a))) << "a sibling's subtree is not an ancestor";
    // The returned value is ignored, since a call that threw has no answer; the exception text is
    // what counts.
    isChildOf(b, nullptr);
    EXPECT_EQ("System.NullReferenceException|", m_Thrown) << "a null argument is no ancestor but a failure";
}

TEST_F(TransformCallTest, PointsAndDirectionsConvertBothWays)
{
    Transform* parent = TurnedParent("Parent");
    Transform* child = NewTransform("Child", parent);
    child->SetLocalPosition(Vector3f(1.0f, 0.0f, 0.0f));

    Vector3f point(0.0f, 0.0f, 1.0f);
    const Vector3f world = CallValue<Vector3f>("TransformPoint", {W(child), &point});
    EXPECT_EQ(child->TransformPoint(point), world);
    EXPECT_TRUE(Near(Vector3f(3.0f, 2.0f, 1.0f), world, kTolerance))
        << "(1, 0, 1) scaled by 2 and turned 90 degrees about y is (2, 0, -2), then moved by (1, 2, 3)";
    EXPECT_EQ(world, CallValue<Vector3f>("TransformPointXYZ", {W(child), &point})) << "the three-float form";
    // The arguments are pointers to non-const data, so the constant result needs a copy whose
    // address can be passed.
    Vector3f back = world;
    EXPECT_TRUE(Near(point, CallValue<Vector3f>("InverseTransformPoint", {W(child), &back}), kTolerance));

    // The child has no turn of its own, so only the parent's 90 degrees act: x becomes -z and
    // keeps its length of 1 despite the scale of 2.
    Vector3f x(1.0f, 0.0f, 0.0f);
    const Vector3f turned = CallValue<Vector3f>("TransformDirection", {W(child), &x});
    EXPECT_TRUE(Near(Vector3f(0.0f, 0.0f, -1.0f), turned, kTolerance)) << "directions turn but do not scale or move";
    Vector3f turnedBack = turned;
    EXPECT_TRUE(Near(x, CallValue<Vector3f>("InverseTransformDirection", {W(child), &turnedBack}), kTolerance));
}

TEST_F(TransformCallTest, LookAtTurnsTheZAxisTowardsTheTarget)
{
    Transform* eye = NewTransform("Eye");
    Transform* target = NewTransform("Target");
    Vector3f up(0.0f, 1.0f, 0.0f);
    const Vector3f z(0.0f, 0.0f, 1.0f);

    // The eye is at the origin, so the point is also the direction; its distance of 5 must not
    // matter, as the axis is compared with a unit vector.
    Vector3f right(5.0f, 0.0f, 0.0f);
    Call("LookAt", {W(eye), &right, &up});
    EXPECT_TRUE(Near(Vector3f(1.0f, 0.0f, 0.0f), eye->TransformDirection(z), kTolerance));
    EXPECT_TRUE(Near(up, eye->TransformDirection(up), kTolerance)) << "y stays towards the up vector";

    // The direction is parallel to the default up vector, so their cross product is zero and
    // cannot supply a sideways axis.
    Vector3f above(0.0f, 5.0f, 0.0f);
    Call("LookAtPoint", {W(eye), &above});
    EXPECT_TRUE(Near(Vector3f(0.0f, 1.0f, 0.0f), eye->TransformDirection(z), kTolerance))
        << "looking along the up vector falls back to the shortest turn of z onto the direction";

    // Turned to 33 degrees first, so that a reset to the identity would not pass for "nothing
    // changed". The direction to its own position has zero length.
    eye->SetRotation(AboutY(33.0f));
    const Quaternionf before = eye->GetLocalRotation();
    Vector3f here = eye->GetPosition();
    Call("LookAtPoint", {W(eye), &here});
    EXPECT_EQ(before, eye->GetLocalRotation()) << "looking at its own position changes nothing";

    target->SetPosition(Vector3f(0.0f, 0.0f, -3.0f));
    Call("LookAtTarget", {W(eye), W(target)});
    EXPECT_TRUE(Near(Vector3f(0.0f, 0.0f, -1.0f), eye->TransformDirection(z), kTolerance));
    // Saved after the successful look, so the null call is compared with a facing that is not the
    // default.
    const Quaternionf facing = eye->GetLocalRotation();
    Call("LookAtTarget", {W(eye), nullptr});
    EXPECT_EQ("", m_Thrown) << "a missing target is no error";
    EXPECT_EQ(facing, eye->GetLocalRotation()) << "and changes nothing";
}

TEST_F(TransformCallTest, RotatingAboutAxesAndMoving)
{
    Transform* parent = TurnedParent("Parent");
    Transform* t = NewTransform("Turning", parent);
    const Vector3f position = t->GetPosition();
    const Quaternionf start = t->GetRotation();

    Vector3f worldX(1.0f, 0.0f, 0.0f);
    // RotateAround and RotateAroundLocal take radians, here half of pi; Rotate below takes
    // degrees.
    float quarter = 1.5707964f;
    Call("RotateAround", {W(t), &worldX, &quarter});
    // Multiplying on the left turns about a world axis, on the right about the transform's own
    // axis.
    EXPECT_TRUE(SameRotation(AxisAngleToQuaternion(worldX, quarter) * start, t->GetRotation(), kTolerance))
        << "a world axis turns the world rotation, whatever the parent's turn";
    EXPECT_TRUE(Near(position, t->GetPosition(), kTolerance)) << "turning in place";

    const Quaternionf turned = t->GetLocalRotation();
    // The squared length is 0.000001 + 0.000004 = 0.000005, below the limit of 0.00001.
    Vector3f tiny(0.001f, 0.0f, 0.002f);
    Call("RotateAround", {W(t), &tiny, &quarter});
    Call("RotateAroundLocal", {W(t), &tiny, &quarter});
    EXPECT_EQ(turned, t->GetLocalRotation()) << "axes with a squared length of 1e-5 or less change nothing";
    EXPECT_EQ("", m_Thrown);

    Transform* free = NewTransform("Free");
    free->SetRotation(AboutY(90.0f));
    Vector3f y(0.0f, 1.0f, 0.0f);
    float degrees = 90.0f;
    // The space argument is passed as the address of an int, 0 for World and 1 for Self.
    int world = 0, self = 1;
    // 90 degrees to start with plus 90 about world y gives 180, the starting point for the Self
    // turn that follows.
    Call("Rotate", {W(free), &y, &degrees, &world});
    EXPECT_TRUE(SameRotation(AboutY(180.0f), free->GetRotation(), kTolerance));
    Vector3f localZ(0.0f, 0.0f, 1.0f);
    Call("Rotate", {W(free), &localZ, &degrees, &self});
    EXPECT_TRUE(
        SameRotation(AboutY(180.0f) * AxisAngleToQuaternion(localZ, kPI / 2.0f), free->GetRotation(), kTolerance))
        << "Self turns about the transform's own axis";

    Transform* mover = NewTransform("Mover");
    // Turned so that local x points along world -z; a local step and a world step then move
    // different coordinates, and the positions below add up from call to call.
    mover->SetRotation(AboutY(90.0f));
    Vector3f step(1.0f, 0.0f, 0.0f);
    Call("TranslateDefault", {W(mover), &step});
    EXPECT_TRUE(Near(Vector3f(0.0f, 0.0f, -1.0f), mover->GetPosition(), kTolerance))
        << "by default along the local x axis";
    Call("Translate", {W(mover), &step, &world});
    EXPECT_TRUE(Near(Vector3f(1.0f, 0.0f, -1.0f), mover->GetPosition(), kTolerance)) << "World moves along world x";
    // The parent is also turned 90 degrees, so the step goes along -z. It moves by 1 and not 2:
    // the parent's axes count, its scale does not.
    Call("TranslateRelative", {W(mover), &step, W(parent)});
    EXPECT_TRUE(Near(Vector3f(1.0f, 0.0f, -2.0f), mover->GetPosition(), kTolerance))
        << "in the axes of another transform";
    Call("TranslateRelative", {W(mover), &step, nullptr});
    EXPECT_TRUE(Near(Vector3f(2.0f, 0.0f, -2.0f), mover->GetPosition(), kTolerance)) << "without one, in world axes";
}

TEST_F(TransformCallTest, EulerAnglesAndAxisDirectionsInWorldSpace)
{
    Transform* parent = TurnedParent("Parent");
    Transform* t = NewTransform("Child", parent);

    // With the angle about x well inside 90 degrees either way, the same three angles can be
    // expected back, unlike the half turn in the earlier Euler test.
    Vector3f degrees(10.0f, 20.0f, 30.0f);
    Call("SetEulerAngles", {W(t), &degrees});
    EXPECT_TRUE(SameRotation(EulerToQuaternion(degrees * 0.01745329f), t->GetRotation(), kTolerance))
        << "world rotation from degrees, whatever the parent's turn";
    EXPECT_TRUE(Near(degrees, CallValue<Vector3f>("GetEulerAngles", {W(t)}), 1e-3f)) << "read back in degrees";

    t->SetRotation(AboutY(90.0f));
    struct Direction
    {
        const char* getter;
        Vector3f expected;
    } directions[] = {
        {"GetRight", Vector3f(0.0f, 0.0f, -1.0f)},
        {"GetUp", Vector3f(0.0f, 1.0f, 0.0f)},
        {"GetForward", Vector3f(1.0f, 0.0f, 0.0f)},
    };
    for (const Direction& d : directions)
        EXPECT_TRUE(Near(d.expected, CallValue<Vector3f>(d.getter, {W(t)}), kTolerance))
            << d.getter << " of a turn about y";

    struct Setter
    {
        const char* setter;
        Vector3f local;
    } setters[] = {
        {"SetRight", Vector3f(1.0f, 0.0f, 0.0f)},
        {"SetUp", Vector3f(0.0f, 1.0f, 0.0f)},
        {"SetForward", Vector3f(0.0f, 0.0f, 1.0f)},
    };
    // The vector has length 3, so the target is (1/3, 2/3, -2/3), and the scaled copy below is
    // about (1, 2, -2) again. Each setter has to ignore that length.
    Vector3f target = Normalize(Vector3f(1.0f, 2.0f, -2.0f));
    // The setters run in turn on one transform, each starting from the rotation the one before
    // left behind.
    for (const Setter& s : setters)
    {
        Vector3f scaled = target * 3.0f;
        Call(s.setter, {W(t), &scaled});
        EXPECT_TRUE(Near(target, RotateVectorByQuat(t->GetRotation(), s.local), kTolerance))
            << s.setter << " turns its axis";
    }
    EXPECT_EQ("", m_Thrown);
}

TEST_F(TransformCallTest, RotateByEulerAnglesInSelfAndWorldSpace)
{
    Transform* parent = TurnedParent("Parent");
    Vector3f degrees(0.0f, 0.0f, 90.0f);
    // A turn about z does not commute with the turns about y set up here, so multiplying on the
    // wrong side gives a different rotation and the check fails.
    const Quaternionf q = EulerToQuaternion(degrees * 0.01745329f);
    int world = 0, self = 1;

    // A space of -1 is never passed on; it marks the overload without a space argument, which is
    // expected to turn in Self space.
    struct Case
    {
        const char* method;
        int space;
        bool worldAxes;
    } cases[] = {
        {"RotateEuler", self, false}, {"RotateEuler", world, true},      {"RotateXYZ", self, false},
        {"RotateXYZ", world, true},   {"RotateEulerDefault", -1, false},
    };
    for (const Case& c : cases)
    {
        // A new transform for each case, so turns do not add up. It starts 30 degrees from its
        // parent and so 120 degrees in the world, which keeps the local and world results apart.
        Transform* t = NewTransform("Turned", parent);
        t->SetLocalRotation(AboutY(30.0f));
        const Quaternionf localBefore = t->GetLocalRotation();
        const Quaternionf worldBefore = t->GetRotation();
        if (c.space < 0)
            Call(c.method, {W(t), &degrees});
        else
            Call(c.method, {W(t), &degrees, const_cast<int*>(&c.space)});
        EXPECT_EQ("", m_Thrown) << c.method;
        if (c.worldAxes)
            EXPECT_TRUE(SameRotation(q * worldBefore, t->GetRotation(), kTolerance))
                << c.method << " World turns about world z";
        else
            EXPECT_TRUE(SameRotation(localBefore * q, t->GetLocalRotation(), kTolerance))
                << c.method << " Self turns locally";
    }
}

TEST_F(TransformCallTest, RotateAroundAPointMovesAndTurns)
{
    Transform* t = NewTransform("Orbiter");
    t->SetPosition(Vector3f(2.0f, 0.0f, 0.0f));
    // The offset from the point is (1, 0, 0); a quarter turn about y makes it (0, 0, -1), and
    // adding the point back gives (1, 0, -1).
    Vector3f point(1.0f, 0.0f, 0.0f), y(0.0f, 1.0f, 0.0f);
    float degrees = 90.0f;
    Call("RotateAroundPoint", {W(t), &point, &y, &degrees});
    EXPECT_TRUE(Near(Vector3f(1.0f, 0.0f, -1.0f), t->GetPosition(), kTolerance))
        << "swung a quarter turn about the point";
    EXPECT_TRUE(SameRotation(AboutY(90.0f), t->GetRotation(), kTolerance)) << "and turned by the same angle";

    const Vector3f position = t->GetPosition();
    const Quaternionf rotation = t->GetRotation();
    float none = 0.0f;
    Call("RotateAroundPoint", {W(t), &point, &y, &none});
    EXPECT_TRUE(Near(position, t->GetPosition(), kTolerance)) << "a zero angle leaves the position";
    EXPECT_TRUE(SameRotation(rotation, t->GetRotation(), kTolerance)) << "a zero angle leaves the rotation";
    EXPECT_EQ("", m_Thrown);
}

TEST_F(TransformCallTest, ADestroyedTransformRaisesNullReferenceException)
{
    Transform* alive = NewTransform("Alive");
    Transform* doomed = NewTransform("Doomed");
    MonoObject* dead = W(doomed);
    DestroyGameObject(doomed->GetGameObjectPtr());

    // The cases hold the addresses of these variables, so they must live until the loop has
    // finished.
    Vector3f v(1.0f, 2.0f, 3.0f);
    Quaternionf q = Quaternionf::identity();
    int zero = 0;
    MonoBoolean no = 0;
    float angle = 1.0f;
    MonoString* path = CreateManagedString("A");
    struct Case
    {
        const char* method;
        std::vector<void*> arguments;
    };
    // A dead receiver throws throughout. Dead arguments vary by method: IsChildOf throws for one,
    // hence its two rows, while SetParent takes it as no parent, as tested above.
    const Case cases[] = {
        {"GetPosition", {dead}},
        {"SetPosition", {dead, &v}},
        {"SetLocalEulerAngles", {dead, &v}},
        {"GetRotation", {dead}},
        {"SetLocalRotation", {dead, &q}},
        {"GetLocalScale", {dead}},
        {"GetLocalToWorldMatrix", {dead}},
        {"GetParent", {dead}},
        {"SetParent", {dead, W(alive)}},
        {"GetRoot", {dead}},
        {"GetChildCountProperty", {dead}},
        {"GetChild", {dead, &zero}},
        {"DetachChildren", {dead}},
        {"Find", {dead, path}},
        {"IsChildOf", {dead, W(alive)}},
        {"IsChildOf", {W(alive), dead}},
        {"TransformPoint", {dead, &v}},
        {"InverseTransformDirection", {dead, &v}},
        {"LookAt", {dead, &v, &v}},
        {"RotateAround", {dead, &v, &angle}},
        {"RotateAroundLocal", {dead, &v, &angle}},
        {"EnumerateChildren", {dead, &no}},
    };
    for (const Case& c : cases)
    {
        Call(c.method, c.arguments);
        EXPECT_EQ("System.NullReferenceException|", m_Thrown) << c.method << ": empty message";
    }
    EXPECT_EQ(nullptr, alive->GetParent()) << "nothing happened to the live transform";
}

TEST_F(TransformCallTest, TimeReadsTheTimeManagerOnTheFakeClock)
{
    GameObject* reader = NewGameObject("Reader");
    AddScript(*reader, Script("TimeReader"));
    Frames(2, 0.05);
    // Drops the events of the first two frames, so the searches below see the third frame only.
    Drain();
    const Events third = Frame(0.05);
    // A search, not a comparison of the whole list, because the frame may record other events as
    // well.
    EXPECT_NE(std::find(third.begin(), third.end(), "fixed:fixed dt 0.02"), third.end())
        << "inside a fixed step scripts see the fixed step";
    EXPECT_NE(std::find(third.begin(), third.end(), "update:update dt 0.05"), third.end())
        << "in Update the frame's step";

    EXPECT_EQ(float(m_Time->GetCurTime()), CallValue<float>("GetTime", {}));
    EXPECT_EQ(0.07f, CallValue<float>("GetTime", {})) << "the default first step of 0.02, then 0.05 of real time";
    EXPECT_EQ(m_Time->GetDeltaTime(), CallValue<float>("GetDeltaTime", {}));
    // The clock moves on without a frame being run, so the real time grows while the frame time
    // stays as it was.
    m_Clock->Advance(2.5);
    EXPECT_EQ(float(m_Clock->Now() - 100.0), CallValue<float>("GetRealtimeSinceStartup", {}))
        << "real seconds since the manager's start, whatever the frames did";

    ScriptLogCapture log;
    // The order matters: the last value, -1, stays stored and is what the refused values below
    // must leave in place.
    for (float scale : {0.5f, 0.001f, -1.0f})
    {
        Call("SetTimeScale", {&scale});
        EXPECT_EQ(scale, m_Time->GetTimeScale()) << "scales below 100 are stored, however small";
        EXPECT_EQ(scale, CallValue<float>("GetTimeScale", {}));
    }
    // 100 itself is refused, so the upper limit is exclusive; 250 lies well beyond it.
    for (float refused : {100.0f, 250.0f})
    {
        Call("SetTimeScale", {&refused});
        EXPECT_EQ(-1.0f, m_Time->GetTimeScale()) << refused << " is refused";
    }
    EXPECT_EQ(2, log.Count("Time.timeScale is out of range. Needs to be between 0.01 and 100."))
        << "one error line per refusal";
    EXPECT_EQ("", m_Thrown) << "a refusal is no exception";
}

TEST_F(TransformCallTest, RandomNumbersComeFromTheSeededGenerator)
{
    int seed = 12345;
    Call("SeedRandom", {&seed});
    int zero = 0, ten = 10, five = 5, two = 2;
    EXPECT_EQ(6, CallValue<int>("RandomRangeInt", {&zero, &ten})) << "692788716 mod 10";
    // That no number is drawn shows in the next check, which needs the second number of the
    // sequence.
    EXPECT_EQ(5, CallValue<int>("RandomRangeInt", {&five, &five})) << "equal ends: min, no step";
    // With the ends reversed the range counts down from the first: the remainder is 2, so 5 - 2 =
    // 3. The possible results are 5, 4 and 3, and the second end is left out as in the ascending
    // case.
    EXPECT_EQ(3, CallValue<int>("RandomRangeInt", {&five, &two})) << "5 - 3673367756 mod 3";

    // Seeded natively this time, which restarts the sequence; the scripts must be drawing from
    // this same generator for the two exact values to come out.
    GetScriptingRandom().SetSeed(12345);
    float low = -1.0f, high = 3.5f;
    EXPECT_EQ(0.8591718077659607f, CallValue<float>("RandomRange", {&low, &high}));
    EXPECT_EQ(-0.5480225682258606f, CallValue<float>("RandomRange", {&low, &high}))
        << "the float comes back through the float-returning call unchanged";
}

} // namespace
} // namespace MirelTest
