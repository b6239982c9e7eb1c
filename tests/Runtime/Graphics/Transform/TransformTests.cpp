/*
 * Builds Transform hierarchies from three objects up to 20000 levels and checks their world
 * values, change messages, path searches and the repair of damaged data. The fixture's Make
 * creates each game object and links its transform to a parent, and Watch adds a receiver whose
 * handler appends to the shared gChanges list. That list and the captured log are what tests read
 * to see who was told or what was reported, so both are emptied before the step under test. Values
 * the setters would refuse are put in by writing an object to bytes, patching them and reading
 * them back.
 */
#include "Runtime/BaseClasses/AddComponent.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/StringUtility.h"
#include "tests/support/ClassRegistration.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MathMatchers.h"
#include "tests/support/TransferRoundTrip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace MirelTest
{
namespace
{

using namespace Mirel;

// Every "OnTransformChanged" a receiver gets, as "label:mask".
std::vector<std::string> gChanges;

// The label tells receivers apart in gChanges. It is still empty while the component is being
// added, which is one reason Watch sets it first and then clears the list.
class ChangeReceiver : public Component
{
    MIREL_DECLARE_OBJECT(ChangeReceiver, Component, 160)
    ChangeReceiver(BaseAllocator* allocator, ObjectCreationMode mode)
        : Component(allocator, mode)
    {
    }
    // The cast holds because RegisterOnce registers this handler under ChangeReceiver's own class
    // ID. The int in the message is the mask of what changed.
    static void OnTransformChanged(Object* receiver, int, MessageData& data)
    {
        gChanges.push_back(static_cast<ChangeReceiver*>(receiver)->label + Format(":%d", data.GetInt()));
    }
    std::string label;
};

void RegisterOnce()
{
    // SetUp calls this before each test, and a false result leaves before the message setup, so
    // handlers are not registered a second time.
    if (!RegisterClassesForTest<GameObject, Component, Transform, ChangeReceiver>())
        return;
    GameObject::InitializeMessageIdentifiers();
    // The handler is registered between the two initialise calls: the message identifiers come
    // first, and the handlers are initialised once this one is known.
    GameObject::RegisterMessageHandler(ChangeReceiver::kClassID, kOnTransformChanged,
                                       ChangeReceiver::OnTransformChanged, kIntMessageParameter);
    GameObject::InitializeMessageHandlers();
}

std::string Str(const Vector3f& v)
{
    return Format("(%g, %g, %g)", v.x, v.y, v.z);
}

// Replaces the occurrences of one float in an object's stored bytes by other
// values, in order (the last one again when there are more): values the
// setters refuse reach the object as a damaged file brings them.
void ReplaceFloat(std::vector<unsigned char>& bytes, float from, const Vector3f& to)
{
    int next = 0;
    // The scan moves byte by byte, so it does not depend on how the floats are aligned. A buffer
    // shorter than four bytes is left alone. The searched value must not occur elsewhere in the
    // object, which is why the tests use odd markers such as 29.5.
    for (size_t at = 0; at + 4 <= bytes.size(); ++at)
    {
        // Bits are compared rather than values, so only the exact marker matches.
        if (std::memcmp(&bytes[at], &from, 4) != 0)
            continue;
        // The index runs 0, 1, 2 and then stays at 2. With (nan, inf, inf) and two matches, the
        // first becomes NaN and the second infinity.
        const float value = to[std::min(next++, 2)];
        std::memcpy(&bytes[at], &value, 4);
        // Together with the loop's own step this skips the four bytes just written, so a
        // replacement is not searched again.
        at += 3;
    }
}

class TransformTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterOnce();
        gChanges.clear();
    }
    void TearDown() override
    {
        // Components go first, while the game object still lists them. Its references are cleared
        // before it is destroyed itself, so it does not reach for components that are already
        // gone.
        for (GameObject* gameObject : m_GameObjects)
        {
            for (int i = 0; i < gameObject->GetComponentCount(); ++i)
                DestroySingleObject(gameObject->GetComponentPtrAtIndex(i));
            gameObject->ClearFlagsAndReferences();
            DestroySingleObject(gameObject);
        }
    }

    // An active game object with a transform under parent (local values kept).
    Transform* Make(const char* name, Transform* parent = nullptr)
    {
        GameObject* gameObject = static_cast<GameObject*>(Object::Produce(GameObject::kClassID));
        // The object is listed as soon as it exists, so TearDown destroys it even if a later step
        // of the test fails.
        m_GameObjects.push_back(gameObject);
        gameObject->Reset();
        gameObject->SetName(name);
        gameObject->Activate();
        Transform* transform =
            static_cast<Transform*>(AddComponent(*gameObject, Transform::kClassID, nullptr, nullptr));
        // Option 0 leaves out kWorldPositionStays, so the local values stay and the world pose
        // follows the parent.
        if (parent)
            transform->SetParent(parent, 0);
        return transform;
    }
    // Adds a receiver of "OnTransformChanged" to the transform's game object.
    void Watch(Transform* transform, const char* label)
    {
        ChangeReceiver* receiver = static_cast<ChangeReceiver*>(
            AddComponent(transform->GetGameObject(), ChangeReceiver::kClassID, nullptr, nullptr));
        receiver->label = label;
        // Clearing comes last, so a test starts with an empty list. Each further Watch empties it
        // again, so all receivers have to be added before the change being tested.
        gChanges.clear();
    }

    // The tests hold plain pointers to transforms; this list is what keeps track of the game
    // objects to destroy at the end.
    std::vector<GameObject*> m_GameObjects;
    LogCapture m_Log;
};

TEST_F(TransformTest, ScaleKindClassifiesTheLocalScale)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The kinds are bits: 1 for no scale, 2 for uniform, 4 for non-uniform and 8 for odd negative.
    // A zero, negative or NaN axis gives 4 + 8 = 12 in these cases, even when all three axes are
    // equal. A deviation of 0.00005 still counts as equal, one of 0.0002 does not.
    const std::pair<Vector3f, int> cases[] = {
        {Vector3f(1, 1, 1), 1},        {Vector3f(1, 1, 1.00005f), 1}, {Vector3f(2, 2, 2), 2},
        {Vector3f(-1, -1, -1), 12},    {Vector3f(0, 0, 0), 12},       {Vector3f(1, 2, 1), 4},
        {Vector3f(1, -2, 1), 12},      {Vector3f(1, 0, 1), 12},       {Vector3f(1.0002f, 1, 1), 4},
        {Vector3f(nan, nan, nan), 12}, {Vector3f(nan, 1, 1), 12},
    };
    Transform* transform = Make("T");
    for (auto& c : cases)
    {
        // A scale that is not finite only comes from a file: read it so.
        transform->SetLocalScale(Vector3f(29.5f, 29.5f, 29.5f));
        // Position and rotation do not contain 29.5, so the patch below hits the three scale axes
        // and nothing else.
        std::vector<unsigned char> bytes = WriteObjectBytes(*transform);
        ReplaceFloat(bytes, 29.5f, c.first);
        ASSERT_TRUE(ReadObjectBytes(*transform, bytes));
        // Reading the bytes goes round SetLocalScale, so the kind has to be worked out from the
        // new scale explicitly.
        transform->RecalculateScaleKind();
        EXPECT_EQ(c.second, transform->GetScaleKind()) << Str(c.first);
    }
}

TEST_F(TransformTest, CombinedScaleBitsKeepMirroringOnlyForAnOddNumberOfNegativeAxes)
{
    struct Case
    {
        Vector3f rootScale;
        Vector3f childScale;
        int bits;
    };
    // The levels' kinds are joined, with two corrections. Non-uniform drives out uniform, so 2 and
    // 4 give 4, not 6. The mirroring bit stays only for an odd count over the whole chain: one
    // negative axis gives 1 + 4 + 8 = 13, while one on the root and one on the child cancel and
    // leave 4.
    const Case cases[] = {
        {Vector3f(1, 1, 1), Vector3f(1, 1, 1), 1},   {Vector3f(1, 1, 1), Vector3f(2, 2, 2), 3},
        {Vector3f(1, 1, 1), Vector3f(1, 2, 1), 5},   {Vector3f(2, 2, 2), Vector3f(1, 2, 1), 4},
        {Vector3f(1, 1, 1), Vector3f(-1, 1, 1), 13}, {Vector3f(1, 1, 1), Vector3f(-1, -1, 1), 5},
        {Vector3f(-1, 1, 1), Vector3f(-1, 1, 1), 4}, {Vector3f(-1, -1, -1), Vector3f(1, 1, 1), 13},
    };
    for (const Case& c : cases)
    {
        Transform* root = Make("Root");
        Transform* child = Make("Child", root);
        root->SetLocalScale(c.rootScale);
        child->SetLocalScale(c.childScale);
        Matrix4x4f matrix;
        // The first call comes straight after the scales were set, the second can answer from the
        // cache, and both must agree.
        EXPECT_EQ(c.bits, child->CalculateTransformMatrix(matrix))
            << "root " << Str(c.rootScale) << ", child " << Str(c.childScale);
        EXPECT_EQ(c.bits, child->CalculateTransformMatrix(matrix)) << "the cached bits are the same";
    }
}

TEST_F(TransformTest, DeepChainWorldMatrixIsThePlainProductOfItsLocals)
{
    // 40 levels: more than one cache fill reaches, so the long-chain path runs too.
    std::vector<Transform*> chain;
    for (int i = 0; i < 40; ++i)
    {
        Transform* level = Make("L", chain.empty() ? nullptr : chain.back());
        // Position and rotation repeat with different periods, so neighbouring levels differ and a
        // skipped or swapped level shows in the product. Every ninth level also scales unevenly,
        // which together with the rotations shears the matrix.
        level->SetLocalPosition(Vector3f(0.1f * (i % 7), -0.05f * (i % 5), 0.02f * i));
        level->SetLocalRotation(EulerToQuaternion(Vector3f(0.01f * i, 0.03f * (i % 4), -0.02f * (i % 3))));
        level->SetLocalScale(i % 9 == 0 ? Vector3f(1.01f, 0.99f, 1.0f) : Vector3f(1, 1, 1));
        chain.push_back(level);
    }

    // Multiplies from the root down to and including the given depth, parents on the left. It
    // reads the chain's current local values, so it also gives the right answer after level 5 is
    // moved.
    auto plainProduct = [&](int depth)
    {
        Matrix4x4f product;
        product.SetIdentity();
        for (int i = 0; i <= depth; ++i)
        {
            Matrix4x4f local;
            local.SetTRS(chain[i]->GetLocalPosition(), chain[i]->GetLocalRotation(), chain[i]->GetLocalScale());
            product = product * local;
        }
        return product;
    };

    // This has to be the first question put to the chain, since any earlier one could fill caches
    // on the way to the leaf.
    EXPECT_TRUE(CompareApproximately(plainProduct(39), chain[39]->GetLocalToWorldMatrix(), 1e-4f))
        << "all caches stale: the deepest transform";
    for (int depth : {0, 8, 9, 30, 31, 38})
    {
        EXPECT_TRUE(CompareApproximately(plainProduct(depth), chain[depth]->GetLocalToWorldMatrix(), 1e-4f))
            << "depth " << depth;
    }

    chain[5]->SetLocalPosition(Vector3f(3, 2, 1));
    EXPECT_TRUE(CompareApproximately(plainProduct(39), chain[39]->GetLocalToWorldMatrix(), 1e-4f))
        << "a change above invalidates every cache below";
    // Position comes from walking the parents and the matrix from the caches, so this compares two
    // separate ways to the same point.
    EXPECT_TRUE(Near(chain[39]->GetLocalToWorldMatrix().GetPosition(), chain[39]->GetPosition(), 1e-3f))
        << "the matrix and the walked position agree";
}

// A chain longer than one fill collects without allocating, its caches all
// stale: asking the levels leaf first or root first gives the same world
// values to the bit, the renderers' matrix is the world matrix, and the
// world-to-local matrix undoes it.
TEST_F(TransformTest, EveryLevelOfADeepChainHasTheSameWorldValuesInWhateverOrderAsked)
{
    const int kDepth = 100;
    std::vector<Transform*> chain;
    for (int i = 0; i < kDepth; ++i)
    {
        Transform* level = Make("L", chain.empty() ? nullptr : chain.back());
        level->SetLocalPosition(Vector3f(0.1f * (i % 7), -0.05f * (i % 5), 0.02f * i));
        level->SetLocalRotation(EulerToQuaternion(Vector3f(0.01f * i, 0.03f * (i % 4), -0.02f * (i % 3))));
        // Scales are uniform at each level so that the leaf counts as uniformly scaled further
        // down. Growing and shrinking alternate, which keeps the total near 1: fifty pairs of 1.01
        // * 0.995 come to about 1.28.
        level->SetLocalScale(i % 2 ? Vector3f(1.01f, 1.01f, 1.01f) : Vector3f(0.995f, 0.995f, 0.995f));
        chain.push_back(level);
    }
    struct World
    {
        Matrix4x4f matrix;
        Vector3f position;
        Quaternionf rotation;
        Vector3f lossyScale;
    };
    auto ask = [](const Transform* level)
    {
        World world;
        level->CalculateTransformMatrix(world.matrix);
        world.position = level->GetPosition();
        world.rotation = level->GetRotation();
        world.lossyScale = level->GetWorldScaleLossy();
        return world;
    };
    // Bytes are compared, with no tolerance. Equality therefore needs the same multiplications in
    // the same order, whether the work starts at the root or at a cached ancestor.
    auto same = [](const World& a, const World& b)
    {
        return std::memcmp(a.matrix.GetPtr(), b.matrix.GetPtr(), sizeof(float) * 16) == 0 &&
               std::memcmp(&a.position, &b.position, sizeof(Vector3f)) == 0 &&
               std::memcmp(&a.rotation, &b.rotation, sizeof(Quaternionf)) == 0 &&
               std::memcmp(&a.lossyScale, &b.lossyScale, sizeof(Vector3f)) == 0;
    };

    // Going down from the root, each level is asked when its parent has just been asked, so a
    // parent's cache can be used.
    std::vector<World> rootFirst;
    for (const Transform* level : chain)
        rootFirst.push_back(ask(level));
    // Setting the position to the value it already has still counts as a change, and the second
    // pass depends on that.
    chain[0]->SetLocalPosition(chain[0]->GetLocalPosition()); // every cache below goes stale
    for (int i = kDepth - 1; i >= 0; --i)
        EXPECT_TRUE(same(rootFirst[i], ask(chain[i]))) << "level " << i << " asked leaf first";

    const Transform* leaf = chain.back();
    EXPECT_TRUE(Near(leaf->GetLocalToWorldMatrix().GetPosition(), leaf->GetPosition(), 1e-6f));
    Matrix4x4f rendered;
    float uniformScale = 0.0f;
    // The kind comes back without the no-scale bit, and the matrix still contains the scale;
    // uniformScale only reports the factor beside it.
    EXPECT_EQ(Transform::kUniformScaleTransform, leaf->CalculateMatrixWithUniformScale(rendered, uniformScale));
    EXPECT_TRUE(CompareApproximately(leaf->GetLocalToWorldMatrix(), rendered, 1e-6f));
    EXPECT_NEAR(leaf->GetWorldScaleLossy().x, uniformScale, 1e-4f);
    Matrix4x4f identity;
    identity.SetIdentity();
    EXPECT_TRUE(CompareApproximately(identity, leaf->GetWorldToLocalMatrix() * leaf->GetLocalToWorldMatrix(), 1e-3f));
}

TEST_F(TransformTest, ValuesThatAreNotFiniteAreRefusedAndTheOldPoseKept)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    Transform* parent = Make("Parent");
    Transform* child = Make("Child", parent);
    // Dividing by this scale makes 1e36 into 1e40, beyond the float maximum of about 3.4e38. The
    // setter thus has to check the local result and not just its argument.
    parent->SetLocalScale(Vector3f(1e-4f, 1, 1));
    child->SetLocalPosition(Vector3f(1, 2, 3));
    child->SetLocalRotation(EulerToQuaternion(Vector3f(0.1f, 0.2f, 0.3f)));
    child->SetLocalScale(Vector3f(2, 2, 2));
    // The pose is set before the receiver is added, so any entry in gChanges later on comes from a
    // setter that should have refused.
    Watch(child, "child");
    const Vector3f position = child->GetLocalPosition();
    const Quaternionf rotation = child->GetLocalRotation();
    const Vector3f scale = child->GetLocalScale();
    Matrix3x3f nanMatrix;
    nanMatrix.SetScale(Vector3f(1, nan, 1));

    struct Case
    {
        const char* what;
        std::function<void()> set;
    };
    // The lambdas capture by reference and run while the child, the constants and the matrix are
    // still in scope.
    const Case cases[] = {
        {"local position", [&] { child->SetLocalPosition(Vector3f(nan, 0, 0)); }},
        {"position", [&] { child->SetPosition(Vector3f(0, nan, 0)); }},
        // Finite in world space, but beyond float range once divided by the
        // parent's tiny scale.
        {"position overflowing into local space", [&] { child->SetPosition(Vector3f(1e36f, 0, 0)); }},
        {"local rotation", [&] { child->SetLocalRotation(Quaternionf(0, 0, nan, 1)); }},
        {"raw local rotation", [&] { child->SetLocalRotationRaw(Quaternionf(inf, 0, 0, 1)); }},
        {"rotation", [&] { child->SetRotation(Quaternionf(0, nan, 0, 1)); }},
        {"euler angles", [&] { child->SetLocalEulerAngles(Vector3f(0, inf, 0)); }},
        {"rotate around", [&] { child->RotateAround(Vector3f(0, 1, 0), nan); }},
        {"rotate around local", [&] { child->RotateAroundLocal(Vector3f(0, 1, 0), nan); }},
        {"position and rotation", [&] { child->SetPositionAndRotation(Vector3f(nan, 0, 0), Quaternionf(0, 0, 0, 1)); }},
        {"local scale", [&] { child->SetLocalScale(Vector3f(1, 1, -inf)); }},
        {"local TRS", [&] { child->SetLocalTRS(Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(nan, 1, 1)); }},
        {"world rotation and scale", [&] { child->SetWorldRotationAndScale(nanMatrix); }},
    };
    for (const Case& c : cases)
    {
        // Clearing per case makes the count below that of one setter: exactly one report, also
        // from those that take several values.
        m_Log.Clear();
        c.set();
        EXPECT_EQ(1u, m_Log.Messages().size()) << c.what << " is reported";
        // The count above is checked without stopping the test, so the first message is read only
        // if there is one.
        if (!m_Log.Messages().empty())
        {
            EXPECT_NE(std::string::npos, m_Log.Messages()[0].message.find("is not finite: it keeps its old value"))
                << m_Log.Messages()[0].message;
            EXPECT_EQ(kLogModeError, m_Log.Messages()[0].mode);
            EXPECT_EQ(child->GetInstanceID(), m_Log.Messages()[0].instanceID);
        }
        // All three parts are checked after each case, because a setter of several values must not
        // apply the good ones. Position and rotation with a NaN position, for instance, also has
        // to leave the old rotation in place.
        EXPECT_TRUE(Near(position, child->GetLocalPosition())) << c.what;
        EXPECT_TRUE(SameRotation(rotation, child->GetLocalRotation())) << c.what;
        EXPECT_TRUE(Near(scale, child->GetLocalScale())) << c.what;
    }
    EXPECT_TRUE(gChanges.empty()) << "a refused value changes nothing to tell";
    // The silent setter tells by its result whether it took the values. It runs last because the
    // accepted call changes the pose compared above.
    EXPECT_TRUE(child->SetPositionAndRotationSilently(Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1)));
    EXPECT_FALSE(child->SetPositionAndRotationSilently(Vector3f(0, 0, inf), Quaternionf(0, 0, 0, 1)));
}

// A chain far deeper than any cache fill: changes reach every level without
// recursion, and world values stay the product of the levels.
TEST_F(TransformTest, ATwentyThousandLevelChainMovesAsOneAndKeepsWorldPoses)
{
    // The turns add up to 0.0005 * 20000 = 10 about one axis, so the expected leaf rotation is
    // known without multiplying the chain. The wide tolerances below allow for rounding that
    // builds up over the levels.
    const int kDepth = 20000;
    const float kStep = 0.0005f;
    std::vector<Transform*> chain;
    for (int i = 0; i < kDepth; ++i)
    {
        Transform* level = Make("L", chain.empty() ? nullptr : chain.back());
        level->SetLocalRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), kStep));
        chain.push_back(level);
    }
    Transform* leaf = chain.back();
    EXPECT_TRUE(SameRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), kStep * kDepth), leaf->GetRotation(), 1e-2f));
    EXPECT_TRUE(Near(Vector3f(1, 1, 1), leaf->GetWorldScaleLossy(), 1e-2f)) << "rounding over 20000 levels";

    // Only the leaf has a receiver, so the root's move must give one entry, with the position bit
    // alone.
    Watch(leaf, "leaf");
    chain[0]->SetLocalPosition(Vector3f(3, 4, 5));
    EXPECT_EQ((std::vector<std::string>{"leaf:1"}), gChanges) << "the root's move reaches the deepest level";
    // The levels only turn, so the whole chain sits at the root's position.
    EXPECT_TRUE(Near(Vector3f(3, 4, 5), leaf->GetPosition(), 1e-3f));

    Matrix4x4f identity;
    identity.SetIdentity();
    EXPECT_TRUE(CompareApproximately(identity, leaf->GetWorldToLocalMatrix() * leaf->GetLocalToWorldMatrix(), 1e-2f))
        << "the world-to-local matrix of the deepest level";

    // A new level keeping its world pose under the leaf.
    Transform* extra = Make("Extra");
    extra->SetLocalPosition(Vector3f(1, 2, 3));
    // The extra level is posed while it has no parent, so its local values are its world pose.
    // Keeping that pose means new local values that undo the leaf's turn and offset.
    extra->SetParent(leaf, Transform::kWorldPositionStays);
    EXPECT_TRUE(Near(Vector3f(1, 2, 3), extra->GetPosition(), 1e-2f));
    EXPECT_TRUE(SameRotation(Quaternionf::identity(), extra->GetRotation(), 1e-3f));
}

TEST_F(TransformTest, WorldRotationAndScaleIsSetOverACachedOne)
{
    Transform* parent = Make("Parent");
    parent->SetLocalScale(Vector3f(2, 2, 2));
    Transform* child = Make("Child", parent);
    child->SetLocalScale(Vector3f(5, 5, 5));
    // Before this the world scale is 2 * 5 = 10. The new local scale must be 6 / 2 = 3, which only
    // comes out if the cached 10 is not used.
    child->GetLocalToWorldMatrix(); // the cache holds the old scale
    Matrix3x3f world;
    world.SetScale(Vector3f(6, 6, 6));
    child->SetWorldRotationAndScale(world);
    EXPECT_TRUE(Near(Vector3f(3, 3, 3), child->GetLocalScale()));
    EXPECT_TRUE(Near(Vector3f(6, 6, 6), child->GetWorldScaleLossy()));
}

TEST_F(TransformTest, SetParentRefusesOwnDescendants)
{
    Transform* root = Make("Root");
    Transform* child = Make("Child", root);
    Transform* grandchild = Make("Grandchild", child);
    Watch(root, "root");

    // Accepting either call would close a loop of parents, and walks up to the root would not end.
    // The refusal comes before any link is changed, so the child count and the parent stay as they
    // were.
    EXPECT_FALSE(root->SetParent(grandchild));
    EXPECT_FALSE(root->SetParent(root));
    EXPECT_EQ(nullptr, root->GetParent());
    EXPECT_EQ(1, root->GetChildrenCount());
    EXPECT_TRUE(gChanges.empty()) << "a refused reparenting tells nobody";
    EXPECT_TRUE(m_Log.Empty()) << "and reports nothing";
    EXPECT_TRUE(grandchild->IsChildOf(*root));
    EXPECT_EQ(2, grandchild->GetDepth());
    EXPECT_EQ(root, &grandchild->GetRoot());
}

TEST_F(TransformTest, SetParentKeepingTheWorldPoseSendsItsMasksInOrder)
{
    Transform* parent = Make("Parent");
    parent->SetLocalPosition(Vector3f(1, 2, 3));
    parent->SetLocalRotation(EulerToQuaternion(Vector3f(0.3f, 0.5f, -0.2f)));
    parent->SetLocalScale(Vector3f(2, 2, 2));
    Transform* child = Make("Child");
    child->SetLocalPosition(Vector3f(-4, 5, 0.5f));
    child->SetLocalRotation(EulerToQuaternion(Vector3f(0.1f, 0, 0.7f)));
    Watch(child, "child");

    // The pose is read before reparenting and compared afterwards, as the local values are about
    // to be rewritten.
    const Vector3f position = child->GetPosition();
    const Quaternionf rotation = child->GetRotation();
    ASSERT_TRUE(child->SetParent(parent, Transform::kWorldPositionStays));
    EXPECT_EQ(parent, child->GetParent());
    EXPECT_EQ(child, parent->GetChild(0));
    EXPECT_TRUE(Near(position, child->GetPosition(), 1e-4f)) << Str(position) << " vs " << Str(child->GetPosition());
    EXPECT_TRUE(SameRotation(rotation, child->GetRotation()));
    EXPECT_TRUE(Near(Vector3f(1, 1, 1), child->GetWorldScaleLossy(), 1e-4f)) << Str(child->GetWorldScaleLossy());
    // A world scale of 1 under a parent scaled by 2 needs a local scale of 0.5.
    EXPECT_TRUE(Near(Vector3f(0.5f, 0.5f, 0.5f), child->GetLocalScale(), 1e-4f));
    // Keeping the pose goes through rotation (2), position (1) and scale (11, which is 8 + 2 + 1),
    // each with its own message, and ends with the parent change (32). A receiver can thus be
    // called when only part of the new pose is set.
    EXPECT_EQ((std::vector<std::string>{"child:2", "child:1", "child:11", "child:32"}), gChanges);

    gChanges.clear();
    const Vector3f local = child->GetLocalPosition();
    ASSERT_TRUE(child->SetParent(nullptr, 0));
    // The single mask is 32 + 8 + 2 + 1 = 43.
    EXPECT_EQ(std::vector<std::string>{"child:43"}, gChanges) << "without keeping the pose: one mask for all";
    EXPECT_EQ(local, child->GetLocalPosition()) << "the local values stay";
    EXPECT_EQ(0, parent->GetChildrenCount());
}

TEST_F(TransformTest, ChangeReachesChildrenWithThePositionBit)
{
    Transform* root = Make("Root");
    Transform* child = Make("Child", root);
    Transform* grandchild = Make("Grandchild", child);
    Watch(root, "root");
    Watch(child, "child");
    Watch(grandchild, "grandchild");

    root->SetLocalRotation(EulerToQuaternion(Vector3f(0, 1, 0)));
    // Turning the root leaves it in place but swings its descendants round, so they get 2 + 1 = 3.
    // Entries come parent before child.
    EXPECT_EQ((std::vector<std::string>{"root:2", "child:3", "grandchild:3"}), gChanges);

    gChanges.clear();
    child->SetLocalScale(Vector3f(2, 2, 2));
    // A scale change sends the same mask to the object and those below it; the root above hears
    // nothing.
    EXPECT_EQ((std::vector<std::string>{"child:11", "grandchild:11"}), gChanges);

    gChanges.clear();
    // Silence concerns the messages only: the new position must be readable at once.
    root->SetPositionAndRotationSilently(Vector3f(5, 0, 0), Quaternionf::identity());
    EXPECT_TRUE(gChanges.empty()) << "the silent setter tells nobody";
    EXPECT_EQ(Vector3f(5, 0, 0), root->GetPosition());
}

TEST_F(TransformTest, AwakeNotifiesUnlessLoadedFromDisk)
{
    Transform* transform = Make("T");
    Watch(transform, "t");
    EXPECT_EQ(Transform::kSupportsTransformChanged, transform->GetSupportedMessages())
        << "the game object has a receiver";
    // Loading from disk sends nothing, while activation announces position, rotation and scale
    // together as 11, without the parent bit.
    transform->AwakeObject(kDidLoadFromDisk);
    EXPECT_TRUE(gChanges.empty());
    transform->AwakeObject(kActivateAwakeFromLoad);
    EXPECT_EQ(std::vector<std::string>{"t:11"}, gChanges);
}

TEST_F(TransformTest, WorldAndLocalConversionsAreInverse)
{
    Transform* root = Make("Root");
    root->SetLocalPosition(Vector3f(1, -2, 3));
    root->SetLocalRotation(EulerToQuaternion(Vector3f(0.4f, -0.7f, 0.1f)));
    // Uneven scale above a turned child shears the child's space, so the inverse has to undo the
    // levels one by one and in reverse order.
    root->SetLocalScale(Vector3f(2, 3, 0.5f));
    Transform* child = Make("Child", root);
    child->SetLocalPosition(Vector3f(0.5f, 0.25f, -1));
    child->SetLocalRotation(EulerToQuaternion(Vector3f(-0.2f, 0.9f, 0.3f)));

    const Vector3f point(3, 4, -5);
    EXPECT_TRUE(Near(point, child->InverseTransformPoint(child->TransformPoint(point)), 1e-3f));
    EXPECT_TRUE(Near(child->GetPosition(), child->TransformPoint(Vector3f(0, 0, 0))));
    // The point is taken through the parents on one side and through the world matrix on the
    // other.
    EXPECT_TRUE(Near(child->TransformPoint(point), child->GetLocalToWorldMatrix().MultiplyPoint3(point), 1e-3f));
    EXPECT_TRUE(Near(point, child->GetWorldToLocalMatrix().MultiplyPoint3(child->TransformPoint(point)), 1e-3f));
    const Vector3f direction(0, 0, 1);
    EXPECT_TRUE(Near(direction, child->InverseTransformDirection(child->TransformDirection(direction))));

    child->SetPosition(Vector3f(10, 20, 30));
    EXPECT_TRUE(Near(Vector3f(10, 20, 30), child->GetPosition(), 1e-3f)) << Str(child->GetPosition());
    const Quaternionf world = EulerToQuaternion(Vector3f(0.1f, 0.2f, 0.3f));
    // Position was set first, so this also shows that a world rotation can be set on a child under
    // an unevenly scaled parent.
    child->SetRotation(world);
    EXPECT_TRUE(SameRotation(world, child->GetRotation()));
    child->SetPositionAndRotation(Vector3f(-1, 0, 1), world);
    EXPECT_TRUE(Near(Vector3f(-1, 0, 1), child->GetPosition(), 1e-3f));
}

TEST_F(TransformTest, EulerAnglesAndRotations)
{
    Transform* transform = Make("T");
    transform->SetLocalEulerAngles(Vector3f(10, 20, 30));
    EXPECT_TRUE(Near(Vector3f(10, 20, 30), transform->GetLocalEulerAngles(), 1e-3f))
        << Str(transform->GetLocalEulerAngles());

    // The two axes below have a squared length of 0.003 * 0.003 = 0.000009, just under the limit
    // of 0.00001. The comparison is exact, so not even a renormalised rotation would pass.
    const Quaternionf before = transform->GetLocalRotation();
    Watch(transform, "t");
    transform->RotateAround(Vector3f(0.003f, 0, 0), 1.0f);
    transform->RotateAroundLocal(Vector3f(0, 0.003f, 0), 1.0f);
    EXPECT_EQ(before, transform->GetLocalRotation()) << "an axis of squared length below 1e-5 changes nothing";
    EXPECT_TRUE(gChanges.empty());

    transform->SetLocalRotation(Quaternionf::identity());
    // The axis has length 2, yet a quarter turn comes out, so its length does not affect the
    // angle. The angle is given in radians, while the local Euler angles are read in degrees.
    transform->RotateAroundLocal(Vector3f(0, 2, 0), 3.14159265f / 2);
    EXPECT_TRUE(Near(Vector3f(0, 90, 0), transform->GetLocalEulerAngles(), 1e-2f))
        << Str(transform->GetLocalEulerAngles());
    // Zero is finite, so it is not refused like NaN; it has no direction to normalise, and
    // identity stands in for it.
    transform->SetLocalRotation(Quaternionf(0, 0, 0, 0));
    EXPECT_EQ(Quaternionf::identity(), transform->GetLocalRotation()) << "a zero rotation normalises to identity";
}

TEST_F(TransformTest, FindWalksChildPaths)
{
    Transform* root = Make("Root");
    Transform* a = Make("a", root);
    Transform* b = Make("b", a);
    Transform* x = Make("x", root);

    // Each part between slashes must equal a whole child name, and two dots step to the parent. A
    // step with no result, such as going above a root, ends the search with null.
    EXPECT_EQ(b, root->Find("a/b"));
    EXPECT_EQ(a, root->Find("a"));
    EXPECT_EQ(x, a->Find("../x"));
    EXPECT_EQ(root, a->Find(".."));
    EXPECT_EQ(nullptr, root->Find(".."));
    EXPECT_EQ(nullptr, root->Find("../x"));
    EXPECT_EQ(nullptr, root->Find("a/")) << "a child of a with an empty name: none";
    EXPECT_EQ(nullptr, root->Find("ab"));
    EXPECT_EQ(nullptr, root->Find("A")) << "names compare case-sensitively";
    EXPECT_EQ(b, root->Find("/Root/a/b")) << "a leading slash searches from the roots";
}

TEST_F(TransformTest, FindGameObjectByPathMatchesWholeNames)
{
    Transform* cube = Make("Cube");
    Transform* two = Make("2", cube);
    Transform* cube2 = Make("Cube2");
    Transform* nested = Make("Nested");
    Transform* innerCube = Make("Cube", nested);
    // With an unnamed object present, an empty name must not count as a match at the start of a
    // path.
    Make("");

    EXPECT_EQ(cube2, FindGameObjectByPath("Cube2")) << "not Cube followed by its child 2";
    EXPECT_EQ(two, FindGameObjectByPath("Cube/2"));
    // Two objects are called Cube, and the leading slash rules out the one under Nested.
    EXPECT_EQ(cube, FindGameObjectByPath("/Cube")) << "roots only";
    EXPECT_EQ(innerCube, FindGameObjectByPath("Nested/Cube"));
    EXPECT_EQ(nullptr, FindGameObjectByPath("Missing")) << "an unnamed game object does not match every path";
    EXPECT_EQ(nullptr, FindGameObjectByPath("/"));
    EXPECT_EQ(nullptr, FindGameObjectByPath(""));

    cube2->GetGameObject().Deactivate();
    EXPECT_EQ(nullptr, FindGameObjectByPath("Cube2")) << "only active game objects are searched";
    // Cube itself is still active here, so the path resolves as far as the child, and it is the
    // child's own state that makes the result null.
    two->GetGameObject().Deactivate();
    EXPECT_EQ(nullptr, FindGameObjectByPath("Cube/2")) << "an inactive result does not count";
}

TEST_F(TransformTest, CheckConsistencyRepairsValuesAndLinks)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    Transform* root = Make("Root");
    Transform* other = Make("Other");
    Transform* stray = Make("Stray", other);
    Transform* child = Make("Child", root);

    // As a damaged file may load: values that are not finite, a child entry
    // that belongs to another parent, one that names no object, and a child
    // whose father does not list it.
    root->SetLocalTRS(Vector3f(31.5f, 1, 31.5f), Quaternionf::identity(), Vector3f(2, 35.5f, 2));
    // The raw setter is used because the marker has to reach the stored bytes unchanged;
    // normalising would turn 33.5 into 1 and the patch would find nothing.
    root->SetLocalRotationRaw(Quaternionf(33.5f, 0, 0, 0));
    std::vector<unsigned char> bytes = WriteObjectBytes(*root);
    // The marker stands in x and z, so x becomes NaN and z infinity, while the good y of 1 has to
    // survive the repair.
    ReplaceFloat(bytes, 31.5f, Vector3f(nan, inf, inf));
    ReplaceFloat(bytes, 33.5f, Vector3f(nan, nan, nan));
    ReplaceFloat(bytes, 35.5f, Vector3f(-inf, -inf, -inf));
    ASSERT_TRUE(ReadObjectBytes(*root, bytes));
    root->RecalculateScaleKind();
    Transform::TransformComList& children = root->GetChildrenInternal();
    children.push_back(LazyPtr<Transform>(stray));
    children.push_back(LazyPtr<Transform>::FromInstanceID(-999998));
    // The first entry is the real child. Dropping it leaves only the stray and the unknown ID in
    // the list, while the child still names the root as its father.
    children.erase(children.begin());
    m_Log.Clear();

    root->CheckConsistency();
    // Position and scale are repaired axis by axis, a bad one becoming 0, but a bad rotation is
    // replaced as a whole.
    EXPECT_EQ(Vector3f(0, 1, 0), root->GetLocalPosition());
    EXPECT_EQ(Quaternionf::identity(), root->GetLocalRotation());
    EXPECT_EQ(Vector3f(2, 0, 2), root->GetLocalScale());
    // The repaired scale has a zero axis, which counts as non-uniform and odd negative, so the
    // kind must match the repaired value.
    EXPECT_EQ(Transform::kNonUniformScaleTransform | Transform::kOddNegativeScaleTransform, root->GetScaleKind());
    // Messages follow the order of the child list. The stray is reported under its own ID; the
    // missing child has no object, so the root's ID is used.
    ASSERT_EQ(2u, m_Log.Messages().size());
    EXPECT_EQ("CheckConsistency: Transform child has another parent", m_Log.Messages()[0].message);
    EXPECT_EQ(stray->GetInstanceID(), m_Log.Messages()[0].instanceID);
    EXPECT_EQ("CheckConsistency: Transform child can't be loaded", m_Log.Messages()[1].message);
    EXPECT_EQ(root->GetInstanceID(), m_Log.Messages()[1].instanceID);
    EXPECT_EQ(0, root->GetChildrenCount());

    // The root cannot know of a child it does not list, so this half of the link is mended from
    // the child's side.
    child->CheckConsistency();
    ASSERT_EQ(1, root->GetChildrenCount()) << "the father lists its child again";
    EXPECT_EQ(child, root->GetChild(0));
}

TEST_F(TransformTest, RemoveFromParentKeepsTheFatherReference)
{
    Transform* root = Make("Root");
    Transform* first = Make("First", root);
    Transform* last = Make("Last", root);
    last->RemoveFromParent();
    first->RemoveFromParent();
    EXPECT_EQ(0, root->GetChildrenCount());
    // Removal edits only the father's list; the child still names its father. A caller is left
    // with a one-sided link, the same state that the child's CheckConsistency mends by listing it
    // again.
    EXPECT_EQ(root, first->GetParent());
}

TEST_F(TransformTest, UniformScaleMatrixAndScaleDelta)
{
    Transform* root = Make("Root");
    root->SetLocalScale(Vector3f(2, 2, 2));
    Transform* child = Make("Child", root);
    child->SetLocalScale(Vector3f(3, 3, 3));
    child->SetLocalPosition(Vector3f(1, 0, 0));

    Matrix4x4f matrix;
    float uniform = 0;
    // The factors multiply down the chain, 2 * 3 = 6, and the returned matrix already contains
    // them.
    EXPECT_EQ(Transform::kUniformScaleTransform, child->CalculateMatrixWithUniformScale(matrix, uniform));
    EXPECT_FLOAT_EQ(6.0f, uniform);
    EXPECT_TRUE(CompareApproximately(child->GetLocalToWorldMatrix(), matrix, 1e-5f));
    Matrix4x4f delta;
    child->CalculateTransformMatrixScaleDelta(delta);
    Matrix4x4f identity;
    identity.SetIdentity();
    // The delta holds only what the matrix leaves out, and with uniform scale nothing is left out.
    EXPECT_TRUE(CompareApproximately(identity, delta)) << "no non-uniform scale: the identity";

    child->SetLocalScale(Vector3f(1, 2, 3));
    EXPECT_EQ(Transform::kNonUniformScaleTransform, child->CalculateMatrixWithUniformScale(matrix, uniform));
    // One uneven level switches to the matrix without scale, so the reported factor is 1 although
    // the root scales by 2.
    EXPECT_FLOAT_EQ(1.0f, uniform);
    EXPECT_TRUE(CompareApproximately(child->GetLocalToWorldMatrixNoScale(), matrix, 1e-5f));
}

TEST_F(TransformTest, TheScaleDeltaOfAMovedTurnedObjectIsItsScaleAlone)
{
    // What a renderer bakes into a scaled mesh copy: drawn with the rigid
    // matrix, the copy must land where the object is, wherever that is.
    Transform* block = Make("Block");
    // The block has no parent, so its expected delta is simply its local scale.
    block->SetPosition(Vector3f(4, 5, 6));
    block->SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.0f));
    block->SetLocalScale(Vector3f(3, 0.6f, 1));
    Matrix4x4f delta;
    ASSERT_TRUE(block->CalculateTransformMatrixScaleDelta(delta) & Transform::kNonUniformScaleTransform);
    Matrix4x4f scale;
    scale.SetScale(Vector3f(3, 0.6f, 1));
    EXPECT_TRUE(CompareApproximately(scale, delta, 1e-5f)) << "no translation, no rotation";
    // The delta applies first, then the rigid matrix. A translation or rotation left in the delta
    // would be applied twice here.
    EXPECT_TRUE(
        CompareApproximately(block->GetLocalToWorldMatrix(), block->GetLocalToWorldMatrixNoScale() * delta, 1e-5f));
}

} // namespace
} // namespace MirelTest
