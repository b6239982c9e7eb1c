#pragma once

// The game's 54-block tower as a physics scene, built from the tower
// builder's numbers: blocks 3 x 0.6 x 1 (length, height, width for a block
// width of 1), mass 2, inertia (0.7, 6.65, 6.3), 18 layers of three turned
// alternately by 90 degrees, a layer pitch of the block height less 0.01,
// gaps of 0 to 0.125 between neighbours and 0.025 of jitter across the layer.
// The tests of the physics kit and its benchmark share it.

#include "Platform/physics/PhysicsKit.h"
#include "Platform/physics/PhysicsScene.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace MirelTest
{

constexpr float kTowerBlockWidth = 1.0f;
constexpr float kTowerBlockHeight = 0.6f * kTowerBlockWidth;
constexpr float kTowerBlockLength = 3.0f * kTowerBlockWidth;
constexpr float kTowerBlockMass = 2.0f;
constexpr int kTowerLayers = 18;
constexpr int kTowerBlocks = 54;
constexpr float kTowerStep = 0.02f;
const Mirel::Vector3f kTowerBlockInertia(0.7f, 6.65f, 6.3f);

// Friction of a block of the top completed layer or of the layer being filled.
constexpr float kTowerTopStaticFriction = 0.5f;
constexpr float kTowerTopDynamicFriction = 0.4f;
// The friction tables of the game's data (friction classes 0..3; a block of a
// completed layer below the top gets 1.4 times its class's entry). Class 0,
// the loosest block, ends near 0.1: the drag spring can slide it out.
constexpr float kTowerStaticFrictionTable[4] = {0.07f, 0.25f, 0.4f, 0.5f};
constexpr float kTowerDynamicFrictionTable[4] = {0.05f, 0.2f, 0.3f, 0.4f};
constexpr float kTowerClassFrictionScale = 1.4f;

// A small generator of our own, so that a seed lays out the same tower on
// every machine and in every process.
class TowerRandom
{
public:
    explicit TowerRandom(uint32_t seed)
        : m_State(seed * 2654435761u + 0x9E3779B9u)
    {
        if (m_State == 0)
            m_State = 1;
    }
    float Next01()
    {
        m_State ^= m_State << 13;
        m_State ^= m_State >> 17;
        m_State ^= m_State << 5;
        return float(m_State >> 8) / float(1u << 24);
    }

private:
    uint32_t m_State;
};

struct TowerBlockPlacement
{
    Mirel::Vector3f position;
    Mirel::Quaternionf rotation;
    int layer;
    int slot;
};

// The builder's placement of 54 blocks after a reset.
inline std::vector<TowerBlockPlacement> MakeTowerLayout(uint32_t seed)
{
    TowerRandom random(seed);
    std::vector<TowerBlockPlacement> blocks;
    const float w = kTowerBlockWidth, h = kTowerBlockHeight;
    float nextRowOffset = -w - random.Next01() * 0.125f;
    const Mirel::Quaternionf turned = Mirel::AxisAngleToQuaternion(Mirel::Vector3f(0, 1, 0), float(M_PI) / 2);
    for (int i = 0; i < kTowerBlocks; ++i)
    {
        const int layer = i / 3;
        const float step = w + random.Next01() * 0.125f;
        const float jitter = random.Next01() * 0.05f - 0.025f;
        const float y = layer * (h - 0.01f) + (h / 2 - 0.01f);
        TowerBlockPlacement block;
        block.layer = layer;
        block.slot = i % 3;
        if (layer % 2 == 1)
        {
            block.position = Mirel::Vector3f(jitter, y, nextRowOffset);
            block.rotation = Mirel::Quaternionf::identity();
        }
        else
        {
            block.position = Mirel::Vector3f(nextRowOffset, y, jitter);
            block.rotation = turned;
        }
        blocks.push_back(block);
        nextRowOffset += step;
        if (block.slot == 2)
            nextRowOffset = -w - random.Next01() * 0.125f;
    }
    return blocks;
}

struct KitTower
{
    Mirel::PhysicsActorHandle ground;
    std::vector<Mirel::PhysicsActorHandle> bodies;      // one per block, or one per layer when merged
    std::vector<Mirel::PhysicsMaterialIndex> materials; // the same
};

inline Mirel::PhysicsActorHandle AddTowerGround(Mirel::PhysicsScene& scene)
{
    Mirel::PhysicsMaterialDesc material;
    material.staticFriction = 0.6f;
    material.dynamicFriction = 0.6f;
    Mirel::PhysicsActorDesc ground;
    ground.globalPose.position = Mirel::Vector3f(0, -1.0f, 0);
    Mirel::PhysicsShapeDesc shape;
    shape.boxHalfExtents = Mirel::Vector3f(30, 1.0f, 30);
    shape.material = scene.CreateMaterial(material);
    ground.shapes.push_back(shape);
    return scene.CreateActor(ground);
}

inline Mirel::PhysicsMaterialIndex AddBlockMaterial(Mirel::PhysicsScene& scene, float staticFriction,
                                                    float dynamicFriction)
{
    Mirel::PhysicsMaterialDesc material;
    material.staticFriction = staticFriction;
    material.dynamicFriction = dynamicFriction;
    material.frictionCombineMode = Mirel::PhysicsCombineMode::Average;
    material.restitutionCombineMode = Mirel::PhysicsCombineMode::Multiply;
    return scene.CreateMaterial(material);
}

// Body settings of a block: solver iterations 18, mass 2, the block inertia;
// awake bodies never sleep (the harness's worst case), otherwise the game's
// sleep velocities of 2.5.
inline Mirel::PhysicsBodyDesc TowerBlockBody(bool awake)
{
    Mirel::PhysicsBodyDesc body;
    body.mass = kTowerBlockMass;
    body.massSpaceInertia = kTowerBlockInertia;
    body.solverIterationCount = 18;
    body.sleepLinearVelocity = awake ? 0.0f : 2.5f;
    body.sleepAngularVelocity = awake ? 0.0f : 2.5f;
    return body;
}

// One body per block, all frictions at the top layer's values.
inline KitTower BuildKitTower(Mirel::PhysicsScene& scene, const std::vector<TowerBlockPlacement>& layout,
                              bool awake = true)
{
    KitTower tower;
    tower.ground = AddTowerGround(scene);
    for (const TowerBlockPlacement& block : layout)
    {
        Mirel::PhysicsActorDesc desc;
        desc.hasBody = true;
        desc.body = TowerBlockBody(awake);
        desc.globalPose.position = block.position;
        desc.globalPose.rotation = block.rotation;
        Mirel::PhysicsShapeDesc shape;
        shape.boxHalfExtents = Mirel::Vector3f(kTowerBlockLength / 2, kTowerBlockHeight / 2, kTowerBlockWidth / 2);
        shape.material = AddBlockMaterial(scene, kTowerTopStaticFriction, kTowerTopDynamicFriction);
        desc.shapes.push_back(shape);
        tower.materials.push_back(shape.material);
        tower.bodies.push_back(scene.CreateActor(desc));
    }
    return tower;
}

// The layer bodies of the gameplay scripts: each layer one body on its
// centre block, its box fitted to the layer, mass 6 and the layer inertia.
inline KitTower BuildKitMergedTower(Mirel::PhysicsScene& scene, const std::vector<TowerBlockPlacement>& layout,
                                    bool awake = true)
{
    KitTower tower;
    tower.ground = AddTowerGround(scene);
    for (int layer = 0; layer < kTowerLayers; ++layer)
    {
        const TowerBlockPlacement& centre = layout[size_t(layer * 3 + 1)];
        // The layer's box in the centre block's space (x along the blocks' length).
        float minAcross = 1e9f, maxAcross = -1e9f;
        for (int k = 0; k < 3; ++k)
        {
            const TowerBlockPlacement& b = layout[size_t(layer * 3 + k)];
            const Mirel::Vector3f offset = b.position - centre.position;
            const float across = (layer % 2 == 1) ? offset.z : offset.x; // the block's local z
            minAcross = std::fmin(minAcross, across - kTowerBlockWidth / 2);
            maxAcross = std::fmax(maxAcross, across + kTowerBlockWidth / 2);
        }
        Mirel::PhysicsActorDesc desc;
        desc.hasBody = true;
        desc.body = TowerBlockBody(awake);
        desc.body.mass = 3 * kTowerBlockMass;
        const float a = 1.5f, b = kTowerBlockHeight / 2, c = 1.5f, scale = desc.body.mass * 3.5f;
        desc.body.massSpaceInertia =
            Mirel::Vector3f((b * b + c * c) / 3 * scale, (a * a + c * c) / 3 * scale, (a * a + b * b) / 3 * scale);
        desc.globalPose.position = centre.position;
        desc.globalPose.rotation = centre.rotation;
        Mirel::PhysicsShapeDesc shape;
        shape.boxHalfExtents =
            Mirel::Vector3f(kTowerBlockLength / 2, kTowerBlockHeight / 2, (maxAcross - minAcross) / 2);
        shape.localPose.position = Mirel::Vector3f(0, 0, (maxAcross + minAcross) / 2);
        shape.material = AddBlockMaterial(scene, kTowerTopStaticFriction, kTowerTopDynamicFriction);
        desc.shapes.push_back(shape);
        tower.materials.push_back(shape.material);
        tower.bodies.push_back(scene.CreateActor(desc));
    }
    return tower;
}

// FNV-1a over the bits of every body's position and rotation.
inline uint64_t TowerPoseHash(const Mirel::PhysicsScene& scene, const KitTower& tower)
{
    uint64_t hash = 1469598103934665603ull;
    auto mix = [&hash](float f)
    {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        for (int i = 0; i < 4; ++i)
        {
            hash ^= (bits >> (8 * i)) & 0xFFu;
            hash *= 1099511628211ull;
        }
    };
    for (Mirel::PhysicsActorHandle body : tower.bodies)
    {
        const Mirel::PhysicsPose pose = scene.GetGlobalPose(body);
        mix(pose.position.x);
        mix(pose.position.y);
        mix(pose.position.z);
        mix(pose.rotation.x);
        mix(pose.rotation.y);
        mix(pose.rotation.z);
        mix(pose.rotation.w);
    }
    return hash;
}

} // namespace MirelTest
