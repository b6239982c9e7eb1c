#pragma once

// Draws the particles of the emitter on its game object through its
// material: one quad per particle facing the camera, of the particle's size
// (its diameter) and colour, turned by its rotation. World-space particles
// are drawn with the identity world matrix, local ones with the game
// object's. The emitter makes the renderer take up new bounds every frame.
// No data creates one: code adds it beside a concrete emitter.

#include "Runtime/Filters/Renderer.h"

namespace Mirel
{

class ParticleEmitter;

class ParticleRenderer : public Renderer
{
    MIREL_DECLARE_OBJECT(ParticleRenderer, Renderer, 198)

    ParticleRenderer(BaseAllocator* allocator, ObjectCreationMode mode);

    // --- BaseRenderer ---
    void DrawSubset(int subsetIndex, const ChannelAssigns& channels) override;
    // The particles' box in the emitter's space (the world for world-space
    // particles); empty at the origin without particles.
    void ComputeLocalBounds(AABB& bounds) override;
    void ComputeWorldBounds(AABB& bounds) override;
    void UpdateVisibleInfo(VisibleNode& node, int flags) override;

    // The particles moved: the scene takes up their bounds.
    void ApplyPendingSceneUpdate() override;

private:
    ParticleEmitter* GetEmitter() const;
    bool DrawsInWorldSpace() const;
};

} // namespace Mirel
