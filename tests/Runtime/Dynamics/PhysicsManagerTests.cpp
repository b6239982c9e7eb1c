/*
 * Drives a PhysicsManager on the real kit and checks what its settings do to the kit, the scene,
 * the serialized bytes and the log. The fixture makes a new manager for each of its tests, but the
 * kit is started once per process and is shared by them, so several managers can read and write
 * the same kit parameters. Some settings are kept in the kit in another form, and the getters turn
 * them back. The test that stops the kit must start it again before it ends, because the tests
 * after it and the fixture's own teardown use the scene.
 */
#include "PhysicsTestFixture.h"

#include "Runtime/Dynamics/PhysicsErrorLog.h"
#include "Runtime/Dynamics/PhysicsInstallation.h"
#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Utilities/LayerState.h"
#include "support/LayerWiringTests.h"
#include "support/TransferRoundTrip.h"

#include "Platform/physics/PhysicsKit.h"

#include <cmath>
#include <limits>

namespace MirelTest
{
namespace
{

// Gives these tests a suite name of their own in the test output while they share the fixture
// unchanged.
typedef PhysicsTest PhysicsManagerTest;

TEST_F(PhysicsManagerTest, SettingsRoundTripThroughTheirSerializedFormAndTheKit)
{
    m_Physics->SetGravity(Vector3f(0.0f, -3.0f, 1.0f));
    m_Physics->SetBounceThreshold(2.0f);
    m_Physics->SetSleepVelocity(0.5f);
    m_Physics->SetSleepAngularVelocity(0.25f);
    m_Physics->SetMaxAngularVelocity(9.0f);
    m_Physics->SetMinPenetrationForPenalty(0.02f);
    m_Physics->SetSolverIterationCount(12);
    m_Physics->SetRaycastsHitTriggers(false);
    // One word per layer and one bit per other layer; with all bits set, each pair collides until
    // a bit is cleared.
    std::vector<uint32_t> matrix(32, 0xFFFFFFFFu);
    matrix[3] = 0xFFFFFFF7u; // layer 3 does not collide with itself
    m_Physics->SetLayerCollisionMatrix(matrix);

    // The kit is asked directly here, because the manager's getters undo the conversion: a
    // threshold of 2 is held as -2, and a sleep velocity of 0.5 as 0.5 * 0.5 = 0.25.
    PhysicsKit& kit = *GetPhysicsSDK();
    EXPECT_FLOAT_EQ(-2.0f, kit.GetParameter(PhysicsParameter::BounceThreshold)) << "stored negated";
    EXPECT_FLOAT_EQ(0.25f, kit.GetParameter(PhysicsParameter::DefaultSleepLinearVelocity2)) << "stored squared";
    EXPECT_FLOAT_EQ(0.5f, m_Physics->GetSleepVelocity()) << "read back as the square root";

    const std::vector<unsigned char> bytes = WriteObjectBytes(*m_Physics);
    // Other values in the kit, then the file's values read back into it.
    m_Physics->SetBounceThreshold(7.0f);
    m_Physics->SetSleepVelocity(1.0f);
    m_Physics->SetMaxAngularVelocity(1.0f);
    // A second manager reads the bytes. It works on the same kit as m_Physics, so the values set
    // just above must be overwritten by the reading.
    PhysicsManager* read = static_cast<PhysicsManager*>(Object::Produce(PhysicsManager::kClassID));
    ASSERT_TRUE(ReadObjectBytes(*read, bytes));
    EXPECT_EQ(Vector3f(0.0f, -3.0f, 1.0f), read->GetGravity());
    // Asked of the first manager, which was last given 7. The answer 2 shows that the threshold
    // lives in the shared kit and not in a manager object.
    EXPECT_FLOAT_EQ(2.0f, m_Physics->GetBounceThreshold()) << "reading applies the kit settings at once";
    EXPECT_FLOAT_EQ(0.5f, read->GetSleepVelocity());
    EXPECT_FLOAT_EQ(0.25f, read->GetSleepAngularVelocity());
    EXPECT_FLOAT_EQ(9.0f, read->GetMaxAngularVelocity());
    EXPECT_FLOAT_EQ(0.02f, read->GetMinPenetrationForPenalty());
    EXPECT_EQ(12, read->GetSolverIterationCount());
    EXPECT_FALSE(read->GetRaycastsHitTriggers());
    EXPECT_EQ(matrix, read->GetLayerCollisionMatrix());
    // Writing again also covers what has no check of its own above, such as the default material.
    EXPECT_EQ(bytes, WriteObjectBytes(*read)) << "the same bytes again";
    DestroySingleObject(read);
}

TEST_F(PhysicsManagerTest, SerializedFieldsInTheirOrder)
{
    TypeTree tree;
    TypeTreeTransfer transfer(tree);
    m_Physics->VirtualTransferTypeTree(transfer);
    // Each string joins a field's name, its type and a number. The list is compared in order, so a
    // field that is moved, renamed or retyped fails here, as it would change the layout of the
    // serialized data.
    EXPECT_EQ((std::vector<std::string>{
                  "Base:GlobalGameManager:0", "m_Gravity:Vector3f:10240", "m_DefaultMaterial:PPtr<PhysicMaterial>:2048",
                  "m_BounceThreshold:float:0", "m_SleepVelocity:float:0", "m_SleepAngularVelocity:float:0",
                  "m_MaxAngularVelocity:float:0", "m_MinPenetrationForPenalty:float:0", "m_SolverIterationCount:int:0",
                  "m_RaycastsHitTriggers:bool:16384", "m_LayerCollisionMatrix:vector:1"}),
              TypeTreeFields(tree));
}

TEST_F(PhysicsManagerTest, SolverIterationCountIsClampedToOneToAHundred)
{
    // Both ends of the range are kept as given; -5 is raised to 1 and 250 is lowered to 100.
    const struct
    {
        int given;
        int stored;
    } cases[] = {{0, 1}, {-5, 1}, {1, 1}, {6, 6}, {100, 100}, {250, 100}};
    for (const auto& c : cases)
    {
        m_Physics->SetSolverIterationCount(c.given);
        EXPECT_EQ(c.stored, m_Physics->GetSolverIterationCount()) << c.given;
    }
}

TEST_F(PhysicsManagerTest, OnlyTheLowerLayersWordDecidesWhetherTwoLayersCollide)
{
    // For layers 0 and 5 the lower one is 0, so bit 5 of word 0 decides and bit 0 of word 5 has no
    // say. The matrix therefore need not be symmetric.
    std::vector<uint32_t> matrix(32, 0xFFFFFFFFu);
    matrix[0] &= ~(1u << 5);
    m_Physics->SetLayerCollisionMatrix(matrix);
    EXPECT_FALSE(Scene().GetGroupCollisionFlag(0, 5)) << "word 0 lacks bit 5 while word 5 has bit 0";
    EXPECT_TRUE(Scene().GetGroupCollisionFlag(0, 4));
    // The reverse case: word 0 has its bit 5 again and only word 5 lacks bit 0, so the pair
    // collides.
    matrix[0] = 0xFFFFFFFFu;
    matrix[5] &= ~1u;
    m_Physics->SetLayerCollisionMatrix(matrix);
    EXPECT_TRUE(Scene().GetGroupCollisionFlag(0, 5)) << "word 5's bit 0 is never consulted";
}

TEST_F(PhysicsManagerTest, WithoutADefaultMaterialShapesUseFriction06)
{
    // Index 0 is the entry shapes fall back on; materials made by a PhysicMaterial get an index
    // above 0.
    const PhysicsMaterialDesc desc = Scene().SaveMaterial(0);
    EXPECT_FLOAT_EQ(0.6f, desc.dynamicFriction);
    EXPECT_FLOAT_EQ(0.6f, desc.staticFriction);
    EXPECT_FLOAT_EQ(0.0f, desc.restitution);
}

TEST_F(PhysicsManagerTest, RaycastsReachShapesAtAnyFiniteDistanceAndFilterByLayer)
{
    // The box is 10 deep and centred at a distance of 1,000,000, so its near face is 5 closer, at
    // 999,995. Floats of that size are 0.0625 apart, hence the wide tolerance below.
    GameObject* far = NewBox("Far", Vector3f(0.0f, 0.0f, 1.0e6f), Vector3f(10.0f, 10.0f, 10.0f), false);
    RaycastHit hit;
    const float infinity = std::numeric_limits<float>::infinity();
    // A mask of -1 has each layer's bit set. The last cast uses ~1, which lacks only bit 0, the
    // layer these boxes are in.
    ASSERT_TRUE(m_Physics->Raycast(Vector3f(0, 0, 0), Vector3f(0, 0, 1), infinity, hit, -1));
    EXPECT_EQ(Box(far), hit.collider);
    EXPECT_NEAR(1.0e6f - 5.0f, hit.distance, 1.0f);
    EXPECT_TRUE(m_Physics->RaycastAny(Vector3f(0, 0, 0), Vector3f(0, 0, 1), infinity, -1));
    EXPECT_FALSE(m_Physics->Raycast(Vector3f(0, 0, 0), Vector3f(0, 0, 1), 100.0f, hit, -1)) << "out of reach";
    EXPECT_FALSE(m_Physics->Raycast(Vector3f(0, 0, 0), Vector3f(0, 0, 1), infinity, hit, ~1)) << "layer 0 masked";
}

TEST_F(PhysicsManagerTest, TooDeepAHierarchyIsReportedAndWrittenBackLast)
{
    // The chain has 64 links, each the child of the one before, and the box with the body hangs
    // below the last of them.
    GameObject* parent = nullptr;
    for (int depth = 0; depth < 64; ++depth)
        parent = NewObject("Link", Vector3f(0, 0, 0), parent);
    GameObject* deep = NewBox("Deep", Vector3f(0, 0, 0), Vector3f(1, 1, 1), true, parent);
    // At least one report is asked for, not exactly one, so the test does not depend on how often
    // the ordering is worked out.
    EXPECT_LE(1,
              m_Log.Count("Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange"));
    Body(deep)->SetUseGravity(false);
    Body(deep)->SetVelocity(Vector3f(1.0f, 0.0f, 0.0f));
    // The first frame runs one fixed step even at time 0: velocity 1 over 0.02 seconds moves the
    // box by 0.02.
    Frame(0.0);
    EXPECT_NEAR(0.02f, TransformOf(deep)->GetPosition().x, 1e-4f) << "still written back";
}

TEST_F(PhysicsManagerTest, ALevelUnloadMakesANewSceneAndKeepsTheMaterials)
{
    PhysicMaterial* material = static_cast<PhysicMaterial*>(Object::Produce(PhysicMaterial::kClassID));
    material->Reset();
    material->SetDynamicFriction(0.3f);
    material->SetStaticFriction(0.7f);
    material->SetBounciness(0.5f);
    // The combine modes are given as numbers and read back from the kit by name below: 2 becomes
    // Multiply and 3 becomes Maximum.
    material->SetFrictionCombine(2);
    material->SetBounceCombine(3);
    material->AwakeObject(0);
    GameObject* kept = NewBox("Kept", Vector3f(0, 0, 0), Vector3f(1, 1, 1), true);

    // The address is kept to tell whether a cleanup replaced the scene.
    PhysicsScene* before = GetPhysicsScene();
    m_Physics->CleanupLevel();
    EXPECT_EQ(before, GetPhysicsScene()) << "a body left in the scene keeps it";

    DestroyObjectHighLevel(kept);
    m_Physics->CleanupLevel();
    EXPECT_NE(before, GetPhysicsScene()) << "an empty scene is made anew";
    // An index of 0 would read the fallback entry, and the checks below would then say nothing
    // about this material.
    ASSERT_GT(material->GetMaterialIndex(), 0);
    const PhysicsMaterialDesc desc = Scene().SaveMaterial(material->GetMaterialIndex());
    EXPECT_FLOAT_EQ(0.3f, desc.dynamicFriction);
    EXPECT_FLOAT_EQ(0.7f, desc.staticFriction);
    EXPECT_FLOAT_EQ(0.5f, desc.restitution);
    EXPECT_EQ(PhysicsCombineMode::Multiply, desc.frictionCombineMode);
    EXPECT_EQ(PhysicsCombineMode::Maximum, desc.restitutionCombineMode);

    GameObject* block = NewBox("Block", Vector3f(0, 5, 0), Vector3f(1, 1, 1), true);
    AddProbe(block);
    // The ground's top face is at y = 0, so the unit block comes to rest with its centre near 0.5,
    // which is below the limit of 1. The last frame is at 2.98 seconds.
    NewBox("Ground", Vector3f(0, -0.5f, 0), Vector3f(10, 1, 10), false);
    for (int frame = 0; frame < 150; ++frame)
        Frame(frame * 0.02);
    EXPECT_LT(TransformOf(block)->GetPosition().y, 1.0f) << "the new scene simulates";
    // An assertion that stops the test, because the next line reads the first element.
    ASSERT_FALSE(PhysicsMessageProbe::Received().empty()) << "and reports to the manager's queues";
    EXPECT_EQ("OnCollisionEnter", PhysicsMessageProbe::Received()[0].message);
}

TEST_F(PhysicsManagerTest, TheKitsReportsAreLoggedWithTheirSources)
{
    // Holds only the four parts of a captured message that are compared, so that whole lists can
    // be checked at once, order included.
    struct Logged
    {
        std::string message, file;
        int line, mode;
        bool operator==(const Logged& other) const
        {
            return message == other.message && file == other.file && line == other.line && mode == other.mode;
        }
    };
    PhysicsErrorLog stream;
    // Drops what was logged before, so that the list below holds these reports alone.
    m_Log.Clear();
    stream.ReportError(PhysicsErrorCode::InvalidParameter, "bad mass", "kit/Body.cpp", 12);
    stream.ReportError(PhysicsErrorCode::DebugWarning, "debug only", "kit/Body.cpp", 13);
    EXPECT_FALSE(stream.ReportAssertViolation("broken", "kit/Scene.cpp", 40)) << "the program goes on";
    stream.Print("kit says hello");
    std::vector<Logged> logged;
    for (const CapturedLogMessage& message : m_Log.Messages())
        logged.push_back({message.message, message.file, message.line, message.mode});
    const std::vector<Logged> expected = {
        {"bad mass", "kit/Body.cpp", 12, kLogModeError},
        {"broken", "kit/Scene.cpp", 40, kLogModeAssertion},
        {"kit says hello", "Runtime/Dynamics/PhysicsManager", 0, kLogModeInfo},
    };
    EXPECT_TRUE(logged == expected) << "the debug warning is dropped; plain text is the manager's";
}

TEST_F(PhysicsManagerTest, AKitThatFailsToStartLeavesTheEngineRunningWithoutPhysics)
{
    // The running kit stops first; its scene must be empty.
    DestroySingleObject(m_Physics);
    PhysicsManager::CleanupPhysics();
    // A factory that answers an empty pointer stands for a kit that cannot start. Passing null
    // afterwards brings the normal factory back, which the restart at the end of this test relies
    // on.
    SetPhysicsKitFactory([]() { return std::unique_ptr<PhysicsKit>(); });
    PhysicsManager::InitializePhysics();
    SetPhysicsKitFactory(nullptr);
    EXPECT_EQ(1, m_Log.Count("Couldn't load physics"));
    EXPECT_EQ(nullptr, GetPhysicsSDK());

    // The earlier manager is gone, so a new one must fill the slot before components are made and
    // frames are run.
    m_Physics = static_cast<PhysicsManager*>(Object::Produce(PhysicsManager::kClassID));
    SetManagerPtrInContext(kPhysicsManagerSlot, m_Physics);
    m_Physics->AwakeObject(0);
    GameObject* block = NewBox("Block", Vector3f(0, 1, 0), Vector3f(1, 1, 1), true);
    Frame(0.0);
    Frame(0.1);
    m_Physics->TimeScaleZeroFrame();
    EXPECT_EQ(Vector3f(0, 1, 0), TransformOf(block)->GetPosition()) << "nothing moves";
    // The body still exists as a component, but it has no actor to ask, and its mass reads as 0.
    EXPECT_EQ(0.0f, Body(block)->GetMass());
    RaycastHit hit;
    EXPECT_FALSE(m_Physics->Raycast(Vector3f(0, 5, 0), Vector3f(0, -1, 0), 10.0f, hit, -1));
    // Destroyed before the kit starts again, so that no component made without a kit meets the new
    // scene.
    DestroyObjectHighLevel(block);

    PhysicsManager::InitializePhysics();
    ASSERT_NE(nullptr, GetPhysicsSDK()) << "the kit starts again for the other tests";
    // The manager made without a kit is replaced by one made with it. The fixture's teardown
    // dereferences the scene, so it must exist by then.
    DestroySingleObject(m_Physics);
    m_Physics = static_cast<PhysicsManager*>(Object::Produce(PhysicsManager::kClassID));
    SetManagerPtrInContext(kPhysicsManagerSlot, m_Physics);
    m_Physics->AwakeObject(0);
}

// The test executable installs the physics layer before its first test, as
// the player does. A second installation, or a reset or a use once it is
// cleaned up, is a wiring fault.
TEST(PhysicsState, InstalledTwiceOrUsedOrResetWithoutItEndsTheProcessNamingTheLayer)
{
    MirelTest::ExpectLayerWiringFaultsEndTheProcess(
        "physics", [] { InstallPhysics(); }, [] { CleanupPhysics(); }, {{"GetPhysicsSDK", [] { GetPhysicsSDK(); }}});
}

} // namespace
} // namespace MirelTest
