#pragma once

// A concrete legacy particle emitter for tests (the player has none): new
// particles start at the emitter (its world position for world-space
// emitters, the origin of its space otherwise) with the emission velocity,
// the minimum size, the maximum energy as their whole life and one colour.

#include "Runtime/Filters/Particles/ParticleEmitter.h"
#include "Runtime/Graphics/Transform/Transform.h"

namespace Mirel
{

class TestParticleEmitter : public ParticleEmitter
{
    MIREL_DECLARE_OBJECT(TestParticleEmitter, ParticleEmitter, 15)
    TestParticleEmitter(BaseAllocator* allocator, ObjectCreationMode mode)
        : ParticleEmitter(allocator, mode)
    {
    }

    ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255);

protected:
    void InitParticles(ParticleArray& particles, size_t from, const Vector3f& velocity, const Matrix4x4f&) override
    {
        const Transform* transform = QueryComponent<Transform>();
        const Vector3f start = GetUseWorldSpace() && transform ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
        for (size_t i = from; i < particles.size(); ++i)
        {
            Particle& particle = particles[i];
            particle = Particle();
            particle.position = start;
            particle.velocity = velocity;
            particle.size = GetMinSize();
            particle.energy = particle.startEnergy = GetMaxEnergy();
            particle.color = color;
        }
    }
};

} // namespace Mirel
