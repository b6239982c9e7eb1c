/*
 * Steps an emitter's particle list in place and decides when the game object is to be destroyed.
 * The emitter refills the shared state before each call to Update, which reads from it whether
 * emission goes on and writes back the bounds and the largest size. Autodestruct works across
 * calls: a step that finds particles arms it, and a later step that finds none acts on it.
 */
#include "Runtime/Filters/Particles/ParticleAnimator.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Utilities/ColorUtility.h"

#include <algorithm>
#include <cmath>

namespace Mirel
{

ParticleAnimator::ParticleAnimator(BaseAllocator* allocator, ObjectCreationMode mode)
    : Component(allocator, mode)
    , m_WorldRotationAxis(0.0f, 0.0f, 0.0f)
    , m_LocalRotationAxis(0.0f, 0.0f, 0.0f)
    , m_RandomForce(0.0f, 0.0f, 0.0f)
    , m_Force(0.0f, 0.0f, 0.0f)
    , m_SizeGrow(0.0f)
    , m_Damping(1.0f)
    , m_Autodestruct(kAutodestructOff)
    , m_DoesAnimateColor(false)
    , m_StopSimulation(false)
{
    for (ColorRGBA32& color : m_Colors)
        color = ColorRGBA32(255, 255, 255, 255);
}

bool ParticleAnimator::WillAutodestruct(const ParticleSystemState& state) const
{
    if (!IsGamePlaying())
        return false;
    if (m_Autodestruct == kAutodestructArmed)
        return true;
    // emittedWhileEmitting keeps an emitter that has not begun yet from being destroyed for its
    // empty list.
    return m_Autodestruct == kAutodestructWhenDone && state.emittedWhileEmitting && !state.emit;
}

void ParticleAnimator::Update(ParticleArray& particles, ParticleSystemState& state, float deltaTime)
{
    if (particles.empty())
    {
        // The emitter goes on to query its other components after this returns, so the object has
        // to outlive the call.
        if (WillAutodestruct(state))
            DestroyObjectDelayed(GetGameObjectPtr(), -100.0f);
        return;
    }
    // Comes before the stop test, so stopped particles arm it too. Once armed, an empty list is
    // enough, even with emission still on.
    if (m_Autodestruct == kAutodestructWhenDone)
        m_Autodestruct = kAutodestructArmed;
    if (m_StopSimulation)
        return;
    state.bounds.Init();
    UpdateParticles(particles, state, deltaTime);
    // Scales the largest starting size to the end of the longest life: 0.1 with a growth of 1 and
    // an energy of 3 gives 0.1 * 2^3 = 0.8. The emitter sets maxSize anew each step, so the factor
    // does not build up.
    state.maxSize *= std::pow(m_SizeGrow + 1.0f, state.maxEnergy);
}

void ParticleAnimator::UpdateParticles(ParticleArray& particles, ParticleSystemState& state, float deltaTime)
{
    const Transform* transform = QueryComponent<Transform>();
    Vector3f rotation;
    // Both axes are brought into the space the particles move in before they are added.
    if (state.worldSpace)
        rotation = m_WorldRotationAxis +
                   (transform ? transform->TransformDirection(m_LocalRotationAxis) : m_LocalRotationAxis);
    else
        rotation = (transform ? transform->InverseTransformDirection(m_WorldRotationAxis) : m_WorldRotationAxis) +
                   m_LocalRotationAxis;
    rotation *= deltaTime;
    // Powers of the step's length make the result independent of how time is cut up: a damping of
    // 0.25 over two steps of 0.5 gives 0.5 * 0.5, the same as one step of 1.
    const float damping = std::pow(m_Damping, deltaTime);
    const float growth = std::pow(m_SizeGrow + 1.0f, deltaTime);
    const Vector3f randomForce = m_RandomForce * deltaTime;
    const Vector3f force = m_Force * deltaTime;
    Random& random = GetParticleAnimatorRandom();

    size_t i = 0;
    while (i < particles.size())
    {
        Particle& particle = particles[i];
        particle.energy -= deltaTime;
        if (particle.energy <= 0.0f)
        {
            // The last particle takes the place and is handled next.
            particle = particles.back();
            // The moved particle has not been aged in this pass yet, so it loses deltaTime just
            // once. The list's order is not kept.
            particles.pop_back();
            continue;
        }
        // e falls from just under 4 to 0 over a life. With 2.625 of 3 left, e is 3.5, key is 3 and
        // t is 128, about halfway between colours 1 and 0. The cap below 4 keeps key at 3 or less;
        // a key of 4 would index m_Colors[-1].
        if (m_DoesAnimateColor)
        {
            // A particle without a start energy (which would make the index
            // NaN) counts as dying.
            const float e = particle.startEnergy > 0.0f
                                ? std::min(particle.energy * 4.0f / particle.startEnergy, 4.0f - 1e-5f)
                                : 0.0f;
            const int key = int(e);
            const uint32_t t = uint32_t(int(0.5f + (e - float(key)) * 255.0f));
            particle.color =
                ColorRGBA32(LerpColorRGBA32(m_Colors[4 - key].GetUInt32(), m_Colors[3 - key].GetUInt32(), t));
        }
        Vector3f velocity = particle.velocity * damping + force;
        velocity.x += RangedRandom(random, -randomForce.x, randomForce.x);
        velocity.y += RangedRandom(random, -randomForce.y, randomForce.y);
        velocity.z += RangedRandom(random, -randomForce.z, randomForce.z);
        velocity += Cross(rotation, velocity);
        particle.velocity = velocity;
        particle.position += velocity * deltaTime;
        particle.size *= growth;
        // Only the survivors' centres count, not their sizes; with no survivor the bounds stay as
        // Init left them.
        state.bounds.Encapsulate(particle.position);
        particle.rotation += particle.angularVelocity * deltaTime;
        ++i;
    }
}

} // namespace Mirel
