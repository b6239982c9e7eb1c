/*
 * Builds one camera-facing quad per particle in the device's dynamic vertex buffer and reports the
 * box that holds the quads. No result is kept between calls: bounds, node data and drawing each
 * look up the emitter on the game object again, and its world-space flag decides which space they
 * use. A missing emitter counts as world space; the box is then empty at the origin and DrawSubset
 * draws nothing.
 */
#include "Runtime/Filters/Particles/ParticleRenderer.h"

#include "Runtime/Filters/Particles/ParticleEmitter.h"
#include "Runtime/Filters/VisibleNode.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/VertexChannels.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/AABBMinMax.h"
#include "Runtime/Math/Matrix4x4f.h"

#include <cmath>

namespace Mirel
{

namespace
{

// Written straight into the chunk's memory, so the fields must match the channels of
// kParticleChannels: position, colour, one texture coordinate pair.
struct ParticleVertex
{
    Vector3f position;
    ColorRGBA32 color;
    float u, v;
};

const unsigned kParticleChannels = kShaderChannelVertexMask | kShaderChannelColorMask | kShaderChannelTexCoord0Mask;

constexpr float kDegreesToRadians = 0.017453292f;

} // namespace

ParticleRenderer::ParticleRenderer(BaseAllocator* allocator, ObjectCreationMode mode)
    : Renderer(kRendererParticle, allocator, mode)
{
}

ParticleEmitter* ParticleRenderer::GetEmitter() const
{
    return QueryComponent<ParticleEmitter>();
}

bool ParticleRenderer::DrawsInWorldSpace() const
{
    const ParticleEmitter* emitter = GetEmitter();
    return !emitter || emitter->GetUseWorldSpace();
}

void ParticleRenderer::ComputeLocalBounds(AABB& bounds)
{
    const ParticleEmitter* emitter = GetEmitter();
    if (!emitter || emitter->GetParticles().empty())
    {
        bounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
        return;
    }
    AABBMinMax box;
    // A size of 2 gives a reach of 1.4144, just over the 1.4142 of half the quad's diagonal, so
    // the box holds the quad at any rotation.
    for (const Particle& particle : emitter->GetParticles())
    {
        // A turned quad reaches half its diagonal from the centre.
        const float reach = std::fabs(particle.size) * 0.7072f;
        const Vector3f extent(reach, reach, reach);
        box.Encapsulate(particle.position - extent);
        box.Encapsulate(particle.position + extent);
    }
    box.ToAABB(bounds);
}

void ParticleRenderer::ComputeWorldBounds(AABB& bounds)
{
    // World-space particles already have world positions; the base class would move them by the
    // transform a second time.
    if (DrawsInWorldSpace())
        ComputeLocalBounds(bounds);
    else
        Renderer::ComputeWorldBounds(bounds);
}

void ParticleRenderer::UpdateVisibleInfo(VisibleNode& node, int flags)
{
    Renderer::UpdateVisibleInfo(node, flags);
    if (!DrawsInWorldSpace())
        return;
    // The base call filled the node from the game object's transform. Identity, scale 1 and type 0
    // replace that, as these positions must not be transformed again.
    node.worldMatrix.SetIdentity();
    node.invScale = 1.0f;
    node.transformType = 0;
    if (flags & VisibleNode::kBoundsDirty)
        ComputeLocalBounds(node.bounds);
}

void ParticleRenderer::ApplyPendingSceneUpdate()
{
    // Must come before the base call, which reads this flag and then clears it. Particles move
    // while the transform stands still, so no transform message would have set it.
    if (IsInScene())
        m_BoundsChangePending = true;
    Renderer::ApplyPendingSceneUpdate();
}

void ParticleRenderer::DrawSubset(int, const ChannelAssigns& channels)
{
    const ParticleEmitter* emitter = GetEmitter();
    if (!emitter || emitter->GetParticles().empty())
        return;
    const ParticleArray& particles = emitter->GetParticles();
    GfxDevice& device = GetGfxDevice();
    // The camera's right and up axes in the space the particles are drawn in.
    const Matrix4x4f modelView = device.GetViewMatrix() * device.GetWorldMatrix();
    // Normalizing takes the object's scale out of the axes, so the offsets below are exactly half
    // the particle's size in the space of its position.
    const Vector3f right = NormalizeSafe(Vector3f(modelView.Get(0, 0), modelView.Get(0, 1), modelView.Get(0, 2)),
                                         Vector3f(1.0f, 0.0f, 0.0f));
    const Vector3f up = NormalizeSafe(Vector3f(modelView.Get(1, 0), modelView.Get(1, 1), modelView.Get(1, 2)),
                                      Vector3f(0.0f, 1.0f, 0.0f));

    const int count = int(particles.size());
    DynamicVBO& vbo = device.GetDynamicVBO();
    void* memory = nullptr;
    if (!vbo.GetChunk(kParticleChannels, 4 * count, 0, kDrawQuads, &memory, nullptr) || !memory)
    {
        vbo.ReleaseChunk(0, 0);
        return;
    }
    ParticleVertex* out = static_cast<ParticleVertex*>(memory);
    for (const Particle& particle : particles)
    {
        const float half = particle.size * 0.5f;
        Vector3f x = right * half;
        Vector3f y = up * half;
        if (particle.rotation != 0.0f)
        {
            const float c = std::cos(particle.rotation * kDegreesToRadians);
            const float s = std::sin(particle.rotation * kDegreesToRadians);
            // The old x is still needed for y, so the turned one waits here. At 90 degrees c is 0
            // and s is 1: x becomes up and y becomes minus right.
            const Vector3f turnedX = x * c + y * s;
            y = y * c - x * s;
            x = turnedX;
        }
        const Vector3f& p = particle.position;
        *out++ = {p - x - y, particle.color, 0.0f, 0.0f};
        *out++ = {p - x + y, particle.color, 0.0f, 1.0f};
        *out++ = {p + x + y, particle.color, 1.0f, 1.0f};
        *out++ = {p + x - y, particle.color, 1.0f, 0.0f};
    }
    vbo.ReleaseChunk(4 * count, 0);
    vbo.DrawChunk(channels, 2 * count);
}

} // namespace Mirel
