#pragma once

// The legacy particle emitter: the abstract base of components that emit
// particles (their shapes say where new particles start). Every live emitter
// is in one list, which the player loop steps once a frame: emission by rate
// through an accumulator, capped at 16,250 particles, then the particle
// animator, the world collider and the particle renderer of the same game
// object, when it has them. Four random generators serve the particle code;
// every level load seeds them again, so particle randomness repeats per
// level.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Math/AABBMinMax.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/Random.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Serialize/TransferUtility.h"

#include <vector>

namespace Mirel
{

class Matrix4x4f;

struct Particle
{
    Vector3f position;
    Vector3f velocity;
    float size;
    // Degrees.
    float rotation;
    float angularVelocity;
    // Seconds left.
    float energy;
    float startEnergy;
    ColorRGBA32 color;
};
static_assert(sizeof(Particle) == 48, "scripts read particles as 48-byte records");

typedef std::vector<Particle> ParticleArray;

// What the emitter hands to its animator, collider and renderer each frame.
struct ParticleSystemState
{
    // Where the particles are (in the emitter's space), as the animator and
    // the collider last moved them.
    AABBMinMax bounds;
    float minSize = 0.0f;
    // The largest size a particle can grow to.
    float maxSize = 0.0f;
    // In [0, 1e20].
    float maxEnergy = 0.0f;
    bool worldSpace = true;
    bool emit = false;
    // The emitter has emitted at least once while emitting.
    bool emittedWhileEmitting = false;
};

class ParticleEmitter : public Component
{
    MIREL_DECLARE_ABSTRACT_OBJECT(ParticleEmitter, Component, kParticleEmitterClassID)
    MIREL_DECLARE_TRANSFER()

    static constexpr int kMaxParticles = 16250;

    ParticleEmitter(BaseAllocator* allocator, ObjectCreationMode mode);
    ~ParticleEmitter() override;

    // Steps every emitter of the list with the frame's delta time.
    static void UpdateAllParticleSystems();
    // The emitters of the list, in the order they were made.
    static const std::vector<ParticleEmitter*>& GetEmitters();

    // Emits for the step when emitting, then runs the game object's
    // animator and collider and asks its particle renderer to take up the
    // new bounds; only while the game object is active and the emitter
    // enabled.
    void UpdateParticleSystem(float deltaTime);
    // The particles the step's rate gives, within the capacity.
    void EmitUpdate(float deltaTime);
    // Appends count particles (fewer at the cap) and lets the concrete
    // emitter place them.
    void Emit(int count, float inverseDeltaTime);
    // How many particles the emitter holds at most: one-shot emitters their
    // maximum emission, continuous ones emission x energy, at most 16,250
    // and never below 0.
    int GetCapacity() const;

    const ParticleArray& GetParticles() const { return m_Particles; }
    ParticleArray& GetParticles() { return m_Particles; }
    bool GetEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }
    bool GetEmit() const { return m_Emit; }
    void SetEmit(bool emit) { m_Emit = emit; }
    bool GetOneShot() const { return m_OneShot; }
    void SetOneShot(bool oneShot) { m_OneShot = oneShot; }
    bool GetUseWorldSpace() const { return m_UseWorldSpace; }
    void SetUseWorldSpace(bool worldSpace) { m_UseWorldSpace = worldSpace; }
    void SetEmission(float minimum, float maximum);
    void SetEnergy(float minimum, float maximum);
    void SetSize(float minimum, float maximum);
    void SetWorldVelocity(const Vector3f& velocity) { m_WorldVelocity = velocity; }
    void SetLocalVelocity(const Vector3f& velocity) { m_LocalVelocity = velocity; }
    void SetEmitterVelocityScale(float scale) { m_EmitterVelocityScale = scale; }
    float GetMinEnergy() const { return m_MinEnergy; }
    float GetMaxEnergy() const { return m_MaxEnergy; }
    float GetMinSize() const { return m_MinSize; }
    float GetMaxSize() const { return m_MaxSize; }
    bool HasEmittedWhileEmitting() const { return m_State.emittedWhileEmitting; }
    const ParticleSystemState& GetState() const { return m_State; }

protected:
    // Places the particles [from, end) of the list: position, size, energy
    // and the rest; velocity is the frame's emission velocity (in the
    // emitter's space) and rotation the emitter's (identity in local space).
    virtual void InitParticles(ParticleArray& particles, size_t from, const Vector3f& velocity,
                               const Matrix4x4f& rotation) = 0;

private:
    ParticleArray m_Particles;
    Vector3f m_Position;
    Vector3f m_PreviousPosition;
    float m_EmissionAccumulator;
    float m_MinSize, m_MaxSize;
    float m_MinEnergy, m_MaxEnergy;
    float m_MinEmission, m_MaxEmission;
    float m_EmitterVelocityScale;
    Vector3f m_WorldVelocity;
    Vector3f m_LocalVelocity;
    bool m_UseWorldSpace;
    bool m_Enabled;
    bool m_Emit;
    bool m_OneShot;
    bool m_FirstFrame;
    ParticleSystemState m_State;
};

// The generators of the particle code: the animator's random force (seed 2)
// and the emission rate (seed 5).
Random& GetParticleAnimatorRandom();
Random& GetParticleEmissionRandom();
// Seeds the four particle generators with 2, 3, 4 and 5 again; every level
// load does.
void ReseedParticleRandomGenerators();

} // namespace Mirel
