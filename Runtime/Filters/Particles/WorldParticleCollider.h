#pragma once

// Lets the particles of the emitter on its game object bounce off the
// physics scene's colliders: each particle's step of the frame is cast as a
// ray; a particle that hits is reflected (times the bounce factor), loses
// energy, dies when spent or too slow, and may tell both game objects. No
// data creates one: code adds it beside a concrete emitter.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Filters/Particles/ParticleEmitter.h"

#include <vector>

namespace Mirel
{

// One particle's hit: the game object of the collider and the emitter's.
struct ParticleCollision
{
    int hitGameObject = 0;
    int emitterGameObject = 0;
};

class WorldParticleCollider : public Component
{
    MIREL_DECLARE_OBJECT(WorldParticleCollider, Component, 197)

    WorldParticleCollider(BaseAllocator* allocator, ObjectCreationMode mode);

    // Moves the particles that hit something this frame; with the message
    // flag, appends one record per hit for SendCollisionMessages.
    void UpdateParticles(ParticleArray& particles, ParticleSystemState& state, float deltaTime,
                         std::vector<ParticleCollision>& collisions);
    // "OnParticleCollision" to the hit game object (with the emitter's) and
    // to the emitter's game object (with the hit one), for each record; a
    // game object destroyed by an earlier receiver hears nothing more, and
    // once the emitter's is gone the remaining records are dropped.
    static void SendCollisionMessages(const std::vector<ParticleCollision>& collisions);

    // The share of the speed kept by a bounce.
    void SetBounceFactor(float factor) { m_BounceFactor = factor; }
    // Seconds of energy a bounce costs.
    void SetCollisionEnergyLoss(float loss) { m_CollisionEnergyLoss = loss; }
    // A particle slower than this after a bounce dies.
    void SetMinKillVelocity(float velocity) { m_MinKillVelocity = velocity; }
    void SetCollidesWith(int layerMask) { m_CollidesWith = layerMask; }
    void SetSendCollisionMessage(bool send) { m_SendCollisionMessage = send; }

private:
    float m_BounceFactor;
    float m_CollisionEnergyLoss;
    float m_MinKillVelocity;
    int m_CollidesWith;
    bool m_SendCollisionMessage;
};

} // namespace Mirel
