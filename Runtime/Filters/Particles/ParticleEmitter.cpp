/*
 * Keeps the list of existing emitters and steps them one after another. Constructor and destructor
 * enter and remove each emitter in gRenderingState, which also holds the random generators, so
 * that state must exist before the first emitter and outlast the last. UpdateAllParticleSystems
 * calls UpdateParticleSystem, where EmitUpdate works out how many particles are due and Emit
 * appends them. The same particle list and m_State then pass to the animator and the collider, so
 * the order of these steps decides what each of them sees.
 */
#include "Runtime/Filters/Particles/ParticleEmitter.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Particles/ParticleAnimator.h"
#include "Runtime/Filters/Particles/ParticleRenderer.h"
#include "Runtime/Filters/Particles/WorldParticleCollider.h"
#include "Runtime/Filters/RenderingState.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Matrix4x4f.h"

#include <algorithm>

namespace Mirel
{

namespace
{

// Main thread only, like every particle step.
std::vector<ParticleEmitter*>& Emitters()
{
    return gRenderingState->particleEmitters;
}

} // namespace

Random& GetParticleAnimatorRandom()
{
    return gRenderingState->particleAnimatorRandom;
}

Random& GetParticleEmissionRandom()
{
    return gRenderingState->particleEmissionRandom;
}

void ReseedParticleRandomGenerators()
{
    // Fixed seeds put the generators back to a known start, so the same sequence of draws gives
    // the same numbers again.
    RenderingState& state = *gRenderingState;
    state.particleAnimatorRandom.SetSeed(2);
    state.unusedParticleRandom3.SetSeed(3);
    state.unusedParticleRandom4.SetSeed(4);
    state.particleEmissionRandom.SetSeed(5);
}

ParticleEmitter::ParticleEmitter(BaseAllocator* allocator, ObjectCreationMode mode)
    : Component(allocator, mode)
    , m_Position(0.0f, 0.0f, 0.0f)
    , m_PreviousPosition(0.0f, 0.0f, 0.0f)
    , m_EmissionAccumulator(0.0f)
    , m_MinSize(0.1f)
    , m_MaxSize(0.1f)
    , m_MinEnergy(3.0f)
    , m_MaxEnergy(3.0f)
    , m_MinEmission(50.0f)
    , m_MaxEmission(50.0f)
    , m_EmitterVelocityScale(0.05f)
    , m_WorldVelocity(0.0f, 0.0f, 0.0f)
    , m_LocalVelocity(0.0f, 0.0f, 0.0f)
    , m_UseWorldSpace(true)
    , m_Enabled(true)
    , m_Emit(true)
    , m_OneShot(false)
    , m_FirstFrame(true)
{
    Emitters().push_back(this);
}

ParticleEmitter::~ParticleEmitter()
{
    // Removal here is what lets UpdateAllParticleSystems notice that an emitter in its copy is
    // gone.
    std::vector<ParticleEmitter*>& emitters = Emitters();
    emitters.erase(std::remove(emitters.begin(), emitters.end(), this), emitters.end());
}

// No field of this class is transferred: the settings hold the constructor's values until a setter
// changes them.
template <class TransferFunction>
void ParticleEmitter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
MIREL_IMPLEMENT_TRANSFER(ParticleEmitter)

const std::vector<ParticleEmitter*>& ParticleEmitter::GetEmitters()
{
    return Emitters();
}

void ParticleEmitter::UpdateAllParticleSystems()
{
    std::vector<ParticleEmitter*>& emitters = Emitters();
    if (emitters.empty())
        return;
    const TimeManager* time = GetTimeManager();
    // Without a time manager the step has length 0: nothing ages, and continuous emission adds
    // nothing to its accumulator.
    const float deltaTime = time ? time->GetDeltaTime() : 0.0f;
    // A step may destroy emitters (and make new ones): walk a copy, and step
    // only those still in the list.
    const std::vector<ParticleEmitter*> snapshot = emitters;
    // Emitters made during the walk are not in the copy and get their first step at the next call.
    for (ParticleEmitter* emitter : snapshot)
        if (std::find(emitters.begin(), emitters.end(), emitter) != emitters.end())
            emitter->UpdateParticleSystem(deltaTime);
}

// Particles per second, or the size of the whole burst for a one-shot emitter. GetCapacity goes by
// the maximum alone.
void ParticleEmitter::SetEmission(float minimum, float maximum)
{
    m_MinEmission = minimum;
    m_MaxEmission = maximum;
}

// Seconds of life, since the animator takes deltaTime off a particle's energy each step.
void ParticleEmitter::SetEnergy(float minimum, float maximum)
{
    m_MinEnergy = minimum;
    m_MaxEnergy = maximum;
}

void ParticleEmitter::SetSize(float minimum, float maximum)
{
    m_MinSize = minimum;
    m_MaxSize = maximum;
}

void ParticleEmitter::UpdateParticleSystem(float deltaTime)
{
    if (!m_Enabled || !IsActive())
        return;
    // Refilled every step because the animator multiplies maxSize in place; a value left over from
    // the last step would grow again and again.
    m_State.minSize = m_MinSize;
    m_State.maxSize = m_MaxSize;
    m_State.maxEnergy = std::min(std::max(m_MaxEnergy, 0.0f), 1e20f);
    m_State.worldSpace = m_UseWorldSpace;
    m_State.emit = m_Emit;
    // Set but not cleared here, so it still tells the animator about past emission after m_Emit is
    // turned off.
    if (m_Emit)
        m_State.emittedWhileEmitting = true;

    ParticleAnimator* animator = QueryComponent<ParticleAnimator>();
    // A spent one-shot burst whose animator is about to destroy the object
    // does not start again.
    if (m_Emit && !(animator && m_OneShot && m_Particles.empty() && animator->WillAutodestruct(m_State)))
        EmitUpdate(deltaTime);
    // Runs after emission, so particles born in this step are already aged and moved by one
    // deltaTime.
    if (animator)
        animator->Update(m_Particles, m_State, deltaTime);
    std::vector<ParticleCollision> collisions;
    if (WorldParticleCollider* collider = QueryComponent<WorldParticleCollider>())
        collider->UpdateParticles(m_Particles, m_State, deltaTime, collisions);
    if (ParticleRenderer* renderer = QueryComponent<ParticleRenderer>())
        renderer->SetPending(true);
    // Last: a receiver may destroy the emitter.
    if (!collisions.empty())
        WorldParticleCollider::SendCollisionMessages(collisions);
}

// The most particles expected alive at once: the burst's size, or the highest rate times the
// longest life. An emission of 50 and an energy of 3 give 150; an energy of 3.01 gives 150.5,
// rounded up to 151.
int ParticleEmitter::GetCapacity() const
{
    // A negative emission or energy holds nothing (rather than wrapping to
    // a huge reservation).
    if (m_OneShot)
        return std::max(int(std::min(m_MaxEmission, float(kMaxParticles)) + 0.5f), 0);
    // The upper cap also keeps an infinite energy times an emission of 0 from becoming NaN.
    const float energy = std::min(std::max(m_MaxEnergy, 0.0f), 1e20f);
    // Rounded up; in double, where adding just under 1 to a whole number
    // does not round past the next one.
    return std::max(int(double(std::min(m_MaxEmission * energy, float(kMaxParticles))) + 0.99999994), 0);
}

void ParticleEmitter::EmitUpdate(float deltaTime)
{
    const int capacity = GetCapacity();
    // Reserving the full capacity up front means that appending up to that number does not
    // reallocate the list.
    m_Particles.reserve(size_t(capacity));
    const float rate =
        std::min(RangedRandom(GetParticleEmissionRandom(), m_MinEmission, m_MaxEmission), float(capacity));
    int count = 0;
    // A one-shot emitter waits until its list is empty, so the burst repeats after the last
    // particle has died.
    if (m_OneShot)
        count = m_Particles.empty() ? int(rate + 0.5f) : 0;
    else
    {
        // The fraction is carried over, so that low rates still emit. At a rate of 50 and steps of
        // 0.025 each step adds 1.25: the counts are 1, 1, 1 and 2, together 5 in 0.1 seconds.
        const float accumulated = m_EmissionAccumulator + rate * deltaTime;
        count = int(accumulated);
        m_EmissionAccumulator = accumulated - float(count);
    }
    // Negative when the list already holds more than the capacity, as after the maximum was
    // lowered; the test before Emit then skips it. Particles cut here are not returned to the
    // accumulator.
    count = std::min(count, capacity - int(m_Particles.size()));
    // Sampled even when no particle is due, so that the difference of the two positions covers one
    // emitting step and not the time since the last birth.
    if (m_UseWorldSpace)
    {
        m_PreviousPosition = m_Position;
        if (const Transform* transform = QueryComponent<Transform>())
            m_Position = transform->GetPosition();
    }
    else
        m_PreviousPosition = m_Position = Vector3f(0.0f, 0.0f, 0.0f);
    // A step of nearly no length would make the inverse huge or infinite, and with it the velocity
    // taken from the emitter's motion; 1 is used instead.
    if (count > 0)
        Emit(count, deltaTime > 1e-5f ? 1.0f / deltaTime : 1.0f);
}

void ParticleEmitter::Emit(int count, float inverseDeltaTime)
{
    const Transform* transform = QueryComponent<Transform>();
    // Both positions start at the origin, so the first emission would see a jump from there. For
    // an emitter at x = 10, a step of 0.02 and a scale of 0.05 that would add 10 * 50 * 0.05 = 25
    // to the velocity; making both positions equal adds 0.
    if (m_FirstFrame)
    {
        const Vector3f position = m_UseWorldSpace && transform ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
        m_Position = m_PreviousPosition = position;
        m_FirstFrame = false;
    }
    const size_t from = m_Particles.size();
    // A negative count adds nothing, and a full list stays as it is.
    const size_t size = std::min(from + size_t(std::max(count, 0)), size_t(kMaxParticles));
    if (size <= from)
        return;
    m_Particles.resize(size);
    Matrix4x4f rotation = Matrix4x4f::identity;
    Vector3f velocity;
    if (m_UseWorldSpace)
    {
        // Rotation alone, with no translation. The emitter's own speed is added in part: moving at
        // 10 units a second with a scale of 0.05 gives new particles 0.5.
        if (transform)
            rotation.SetTR(Vector3f(0.0f, 0.0f, 0.0f), transform->GetRotation());
        velocity = rotation.MultiplyVector3(m_LocalVelocity) + m_WorldVelocity +
                   (m_Position - m_PreviousPosition) * inverseDeltaTime * m_EmitterVelocityScale;
    }
    else
    {
        // Local particles need the world velocity turned into the emitter's space; rotation stays
        // the identity for them.
        const Vector3f worldInLocal =
            transform ? transform->InverseTransformDirection(m_WorldVelocity) : m_WorldVelocity;
        velocity = m_LocalVelocity + worldInLocal;
    }
    // from marks the first new particle, so the older ones before it are left for InitParticles to
    // skip.
    InitParticles(m_Particles, from, velocity, rotation);
}

} // namespace Mirel
