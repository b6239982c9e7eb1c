#pragma once

// Moves, colours, grows and ages the particles of the emitter on its game
// object, once a frame after the emission: damping, a constant and a random
// force, a spin about rotation axes, five colours over a particle's life,
// and the destruction of the game object once its particles are spent.
// No data creates one: code adds it beside a concrete emitter.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Filters/Particles/ParticleEmitter.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/Vector3f.h"

namespace Mirel
{

class ParticleAnimator : public Component
{
    MIREL_DECLARE_OBJECT(ParticleAnimator, Component, 196)

    enum Autodestruct
    {
        kAutodestructOff = 0,
        // Once the emitter has emitted and stopped emitting, or once
        // particles existed (then armed).
        kAutodestructWhenDone = 1,
        kAutodestructArmed = 2,
    };
    static constexpr int kColorKeys = 5;

    ParticleAnimator(BaseAllocator* allocator, ObjectCreationMode mode);

    // Whether an empty particle list destroys the game object now (only
    // while the game plays).
    bool WillAutodestruct(const ParticleSystemState& state) const;
    // The frame's step: destroys the game object when the list is empty and
    // autodestruct applies; otherwise arms autodestruct, and unless stopped
    // animates the particles and takes their bounds into the state.
    void Update(ParticleArray& particles, ParticleSystemState& state, float deltaTime);
    void UpdateParticles(ParticleArray& particles, ParticleSystemState& state, float deltaTime);

    // Newborn particles show key 0, dying ones key 4.
    void SetColorAnimation(int key, ColorRGBA32 color) { m_Colors[key] = color; }
    ColorRGBA32 GetColorAnimation(int key) const { return m_Colors[key]; }
    void SetDoesAnimateColor(bool animate) { m_DoesAnimateColor = animate; }
    // Degrees per second about each axis of the world or of the emitter.
    void SetWorldRotationAxis(const Vector3f& axis) { m_WorldRotationAxis = axis; }
    void SetLocalRotationAxis(const Vector3f& axis) { m_LocalRotationAxis = axis; }
    // Relative growth per second (0: none).
    void SetSizeGrow(float grow) { m_SizeGrow = grow; }
    // Each component of the random force lies within +-this.
    void SetRandomForce(const Vector3f& force) { m_RandomForce = force; }
    void SetForce(const Vector3f& force) { m_Force = force; }
    // The share of the velocity kept after one second (1: no damping).
    void SetDamping(float damping) { m_Damping = damping; }
    void SetStopSimulation(bool stop) { m_StopSimulation = stop; }
    void SetAutodestruct(int mode) { m_Autodestruct = mode; }
    int GetAutodestruct() const { return m_Autodestruct; }

private:
    ColorRGBA32 m_Colors[kColorKeys];
    Vector3f m_WorldRotationAxis;
    Vector3f m_LocalRotationAxis;
    Vector3f m_RandomForce;
    Vector3f m_Force;
    float m_SizeGrow;
    float m_Damping;
    int m_Autodestruct;
    bool m_DoesAnimateColor;
    bool m_StopSimulation;
};

} // namespace Mirel
