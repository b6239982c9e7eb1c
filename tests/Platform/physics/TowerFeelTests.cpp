// The tower-feel harness: the game's tower in the physics kit must stand
// still while awake, survive the finger's spring pulls, let a loose block be
// pulled out, and give the same poses every time.

#include "Platform/physics/PhysicsKit.h"
#include "Platform/physics/PhysicsScene.h"
#include "support/TowerScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

using namespace Mirel;
using namespace MirelTest;

namespace
{

float Distance(const Vector3f& a, const Vector3f& b)
{
    return Magnitude(a - b);
}

// Degrees between a block's up axis and the world's.
float TiltDegrees(const Quaternionf& rotation)
{
    const Vector3f up = RotateVectorByQuat(rotation, Vector3f(0, 1, 0));
    return std::acos(std::fmin(1.0f, std::fmax(-1.0f, up.y))) * 57.29578f;
}

// One second of stepping; answers the settled positions.
std::vector<Vector3f> SettleTower(PhysicsScene& scene, const KitTower& tower)
{
    for (int step = 0; step < 50; ++step)
        scene.Step(kTowerStep);
    std::vector<Vector3f> positions;
    for (PhysicsActorHandle body : tower.bodies)
        positions.push_back(scene.GetGlobalPose(body).position);
    return positions;
}

struct PullSpec
{
    uint32_t seed;
    int layer;
    float speed;       // metres a second of the finger
    float springScale; // 1 for the game's spring
    float pullSeconds;
    int pulledClass; // -1: top-layer friction everywhere; else the pulled block's friction class
};

struct PullOutcome
{
    bool standing;
    float pulledTravel; // how far the pulled block moved along its length
    std::string why;
};

// The block dragger's pull: a kinematic handle on the block's centre moves
// along the block's length at finger speed; the spring joint is the game's
// (spring 7 plus the per-frame additions, damper 2.7, maximum distance 0.2);
// the dragged block has drag 2, angular drag 5 and no gravity while held.
PullOutcome RunPull(const PullSpec& spec)
{
    PhysicsKit kit;
    std::unique_ptr<PhysicsScene> scene = kit.CreateScene();
    const std::vector<TowerBlockPlacement> layout = MakeTowerLayout(spec.seed);
    KitTower tower = BuildKitTower(*scene, layout);
    const int index = spec.layer * 3 + 1;
    const PhysicsActorHandle block = tower.bodies[size_t(index)];
    if (spec.pulledClass >= 0)
    {
        // The picker's friction for a lifted loose block: its class's value,
        // and no friction on the layers above and below.
        PhysicsMaterialDesc loose = scene->SaveMaterial(tower.materials[size_t(index)]);
        loose.staticFriction = kTowerStaticFrictionTable[spec.pulledClass] * kTowerClassFrictionScale;
        loose.dynamicFriction = kTowerDynamicFrictionTable[spec.pulledClass] * kTowerClassFrictionScale;
        scene->LoadMaterial(tower.materials[size_t(index)], loose);
        for (int neighbour : {spec.layer - 1, spec.layer + 1})
            for (int k = 0; k < 3 && neighbour >= 0 && neighbour < kTowerLayers; ++k)
            {
                PhysicsMaterialDesc free = scene->SaveMaterial(tower.materials[size_t(neighbour * 3 + k)]);
                free.staticFriction = free.dynamicFriction = 0.0f;
                scene->LoadMaterial(tower.materials[size_t(neighbour * 3 + k)], free);
            }
    }
    const TowerBlockPlacement& start = layout[size_t(index)];
    const float sign = (spec.seed & 1u) ? 1.0f : -1.0f;
    const Vector3f direction = RotateVectorByQuat(start.rotation, Vector3f(sign, 0, 0));

    PhysicsActorDesc handleDesc;
    handleDesc.hasBody = true;
    handleDesc.body.flags = kPhysicsBodyKinematic | kPhysicsBodyDisableGravity;
    handleDesc.globalPose.position = start.position;
    const PhysicsActorHandle handle = scene->CreateActor(handleDesc);

    const int kind = 1;
    PhysicsJointDesc spring;
    spring.type = PhysicsJointType::Distance;
    spring.actors[0] = handle;
    spring.actors[1] = block;
    spring.flags = kPhysicsDistanceMaxEnabled | kPhysicsDistanceMinEnabled | kPhysicsDistanceSpringEnabled;
    spring.spring.spring = (7.0f + 15.0f * spec.speed / 60.0f + 0.5f * (3 - kind)) * spec.springScale;
    spring.spring.damper = 2.7f;
    spring.maxDistance = 0.2f;
    const PhysicsJointHandle joint = scene->CreateJoint(spring);
    scene->SetLinearDamping(block, 2.0f);
    scene->SetAngularDamping(block, 5.0f);
    scene->SetBodyFlags(block, kPhysicsBodyDisableGravity);

    const int pullSteps = int(spec.pullSeconds / kTowerStep + 0.5f);
    Vector3f target = start.position;
    for (int i = 0; i < pullSteps; ++i)
    {
        target = target + direction * (spec.speed * kTowerStep);
        scene->MoveGlobalPosition(handle, target);
        scene->Step(kTowerStep);
    }
    // Release: gravity and damping back, then half a second to settle.
    scene->ReleaseJoint(joint);
    scene->SetBodyFlags(block, 0);
    scene->SetLinearDamping(block, 0.0f);
    scene->SetAngularDamping(block, 0.05f);
    for (int i = 0; i < 25; ++i)
        scene->Step(kTowerStep);

    PullOutcome outcome{true, Dot(scene->GetGlobalPose(block).position - start.position, direction), ""};
    for (int i = 0; i < kTowerBlocks; ++i)
    {
        if (i == index)
            continue;
        const PhysicsPose pose = scene->GetGlobalPose(tower.bodies[size_t(i)]);
        const float drop = layout[size_t(i)].position.y - pose.position.y;
        const float tilt = TiltDegrees(pose.rotation);
        if (drop > 0.1f || tilt > 14.0f)
        {
            outcome.standing = false;
            outcome.why = "block " + std::to_string(i) + " dropped " + std::to_string(drop) + " and tilted " +
                          std::to_string(tilt) + " degrees";
            break;
        }
    }
    return outcome;
}

TEST(TowerFeel, StandsAwakeForSixHundredSeconds)
{
    PhysicsKit kit;
    std::unique_ptr<PhysicsScene> scene = kit.CreateScene();
    const std::vector<TowerBlockPlacement> layout = MakeTowerLayout(1);
    KitTower tower = BuildKitTower(*scene, layout);
    // The contacts settle within the first second (the stack sinks by the
    // solver's resting penetration, about a millimetre a layer); from then on
    // nothing may creep.
    const std::vector<Vector3f> settled = SettleTower(*scene, tower);
    float worst = 0.0f;
    int worstBlock = -1;
    for (int step = 1; step <= int(600.0f / kTowerStep); ++step)
    {
        scene->Step(kTowerStep);
        if (step % 50 != 0)
            continue;
        for (int i = 0; i < kTowerBlocks; ++i)
        {
            const float moved = Distance(settled[size_t(i)], scene->GetGlobalPose(tower.bodies[size_t(i)]).position);
            if (moved > worst)
            {
                worst = moved;
                worstBlock = i;
            }
        }
    }
    for (PhysicsActorHandle body : tower.bodies)
        ASSERT_FALSE(scene->IsSleeping(body)) << "the harness keeps every block awake";
    EXPECT_LE(worst, 0.01f) << "block " << worstBlock << " moved " << worst << " m";
    std::printf("awake tower: largest movement in 600 s %.4f m (block %d)\n", worst, worstBlock);
}

TEST(TowerFeel, MergedLayerBodiesStand)
{
    PhysicsKit kit;
    std::unique_ptr<PhysicsScene> scene = kit.CreateScene();
    const std::vector<TowerBlockPlacement> layout = MakeTowerLayout(2);
    KitTower tower = BuildKitMergedTower(*scene, layout);
    const std::vector<Vector3f> start = SettleTower(*scene, tower);
    for (int step = 0; step < 1500; ++step)
        scene->Step(kTowerStep);
    for (size_t i = 0; i < tower.bodies.size(); ++i)
        EXPECT_LE(Distance(start[i], scene->GetGlobalPose(tower.bodies[i]).position), 0.01f) << "layer " << i;
}

class TowerPull : public ::testing::TestWithParam<int>
{
};

// Each middle block of layers 2 to 15 pulled out of 100 seeded towers, each
// tower once, at 0.5 or 1.5 m/s (the speed changes every second seed, the
// pull's direction, from the seed's parity, every seed: each speed pulls
// both ways): the tower stands every time.
TEST_P(TowerPull, GameSpringLeavesTheTowerStanding)
{
    const int layer = GetParam();
    int standing = 0, runs = 0;
    std::string firstFailure;
    for (uint32_t seed = 1; seed <= 100; ++seed)
    {
        const float speed = ((seed >> 1) & 1u) ? 1.5f : 0.5f;
        const PullOutcome outcome = RunPull(PullSpec{seed * 31u + uint32_t(layer), layer, speed, 1.0f, 1.5f, -1});
        ++runs;
        standing += outcome.standing;
        if (!outcome.standing && firstFailure.empty())
            firstFailure = "seed " + std::to_string(seed) + " speed " + std::to_string(speed) + ": " + outcome.why;
    }
    EXPECT_EQ(runs, standing) << firstFailure;
}

INSTANTIATE_TEST_SUITE_P(Layers2To15, TowerPull, ::testing::Range(2, 16));

TEST(TowerFeel, StiffStressSpringLeavesTheTowerStandingNearlyAlways)
{
    int standing = 0, runs = 0;
    for (uint32_t seed = 1; seed <= 200; ++seed)
    {
        const int layer = 2 + int(seed % 14);
        const float speed = (seed & 2u) ? 1.5f : 0.5f;
        standing += RunPull(PullSpec{seed * 7919u, layer, speed, 10.0f, 1.5f, -1}).standing;
        ++runs;
    }
    EXPECT_GE(standing * 100, runs * 99) << standing << " of " << runs << " stood";
    std::printf("stress spring: %d of %d towers stood\n", standing, runs);
}

TEST(TowerFeel, LooseLowerBlockCanBePulledOut)
{
    // A loose (class 0) middle block of layer 12, pulled at finger speed.
    const PullOutcome outcome = RunPull(PullSpec{5, 12, 0.5f, 1.0f, 10.0f, 0});
    EXPECT_GE(outcome.pulledTravel, kTowerBlockLength) << "the block comes out by its own length";
    EXPECT_TRUE(outcome.standing) << outcome.why;
    std::printf("loose block of layer 12: pulled out %.2f m in 10 s at 0.5 m/s\n", outcome.pulledTravel);
}

uint64_t RunForHash(uint32_t seed)
{
    PhysicsKit kit;
    std::unique_ptr<PhysicsScene> scene = kit.CreateScene();
    KitTower tower = BuildKitTower(*scene, MakeTowerLayout(seed));
    // A push disturbs it, so that the hash covers moving contacts.
    scene->AddForce(tower.bodies[20], Vector3f(40, 0, 0), PhysicsForceMode::Impulse);
    for (int step = 0; step < 250; ++step)
        scene->Step(kTowerStep);
    return TowerPoseHash(*scene, tower);
}

// Run by the determinism test in a child process: prints the hash.
TEST(TowerFeel, PoseHashForAParentProcess)
{
    if (!std::getenv("MIREL_TOWER_HASH_CHILD"))
        GTEST_SKIP() << "runs only as the child of TowerFeel.SamePosesInTwoRunsAndTwoProcesses";
    std::printf("tower-pose-hash %016llx\n", static_cast<unsigned long long>(RunForHash(3)));
}

TEST(TowerFeel, SamePosesInTwoRunsAndTwoProcesses)
{
    const uint64_t first = RunForHash(3);
    EXPECT_EQ(first, RunForHash(3)) << "the same run twice in one process";
    EXPECT_NE(first, RunForHash(4)) << "another tower gives another hash";

    const std::string command = "MIREL_TOWER_HASH_CHILD=1 /proc/" + std::to_string(getpid()) +
                                "/exe --gtest_filter=TowerFeel.PoseHashForAParentProcess 2>&1";
    FILE* child = popen(command.c_str(), "r");
    ASSERT_NE(nullptr, child);
    char line[512];
    unsigned long long childHash = 0;
    bool found = false;
    while (std::fgets(line, sizeof line, child))
        if (std::sscanf(line, "tower-pose-hash %llx", &childHash) == 1)
            found = true;
    EXPECT_EQ(0, pclose(child));
    ASSERT_TRUE(found) << "the child printed its hash";
    EXPECT_EQ(first, uint64_t(childHash)) << "the same run in another process";
}

} // namespace
