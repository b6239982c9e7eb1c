/*
 * Draws a skybox for a camera by replacing the device's matrices, sending quads through
 * DrawSkyQuad and putting the saved matrices back for the draws that follow. A shader with six
 * passes gets a box centred on the camera, one face per pass; otherwise a single quad is drawn
 * straight ahead in view space.
 */
#include "Runtime/Camera/Skybox.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

#include <cstring>

namespace Mirel
{

namespace
{

// Copied byte for byte into the vertex chunk, so the layout must match kSkyChannels: position,
// then one texture coordinate, 20 bytes in all.
struct SkyVertex
{
    float x, y, z, u, v;
};

// Drawn as quads, one face per pass of a six-sided skybox.
const SkyVertex kFaces[6][4] = {
    {{-1, 1, 1, 0, 1}, {1, 1, 1, 1, 1}, {1, -1, 1, 1, 0}, {-1, -1, 1, 0, 0}},
    {{1, 1, -1, 0, 1}, {-1, 1, -1, 1, 1}, {-1, -1, -1, 1, 0}, {1, -1, -1, 0, 0}},
    {{1, 1, 1, 0, 1}, {1, 1, -1, 1, 1}, {1, -1, -1, 1, 0}, {1, -1, 1, 0, 0}},
    {{-1, 1, -1, 0, 1}, {-1, 1, 1, 1, 1}, {-1, -1, 1, 1, 0}, {-1, -1, -1, 0, 0}},
    {{-1, 1, -1, 0, 1}, {1, 1, -1, 1, 1}, {1, 1, 1, 1, 0}, {-1, 1, 1, 0, 0}},
    {{-1, -1, 1, 0, 1}, {1, -1, 1, 1, 1}, {1, -1, -1, 1, 0}, {-1, -1, -1, 0, 0}},
};

// Lies at z = -1, which is ahead of the camera once the view matrix is identity.
const SkyVertex kScreenQuad[4] = {{1, 1, -1, 0, 1}, {-1, 1, -1, 1, 1}, {-1, -1, -1, 1, 0}, {1, -1, -1, 0, 0}};

const unsigned kSkyChannels = kShaderChannelVertexMask | kShaderChannelTexCoord0Mask;

// One quad through the dynamic buffer with a pass of the material; a quad
// whose chunk cannot be had is skipped.
void DrawSkyQuad(const SkyVertex (&quad)[4], Material& material, Shader* shader, int pass)
{
    DynamicVBO& chunk = GetGfxDevice().GetDynamicVBO();
    void* vertices = nullptr;
    if (!chunk.GetChunk(kSkyChannels, 4, 0, kDrawQuads, &vertices, nullptr) || !vertices)
    {
        // The chunk is released with zero counts even when no memory was had.
        chunk.ReleaseChunk(0, 0);
        return;
    }
    // The parameter is a reference to the array, so sizeof covers all four vertices, 80 bytes, and
    // not a pointer.
    std::memcpy(vertices, quad, sizeof(quad));
    chunk.ReleaseChunk(4, 0);
    // Without channels from the pass there is nothing to draw with, and the filled chunk is left
    // undrawn.
    if (const ChannelAssigns* channels = material.SetPassWithShader(pass, shader, 0))
        chunk.DrawChunk(*channels, 2);
}

} // namespace

void RenderSkybox(Material* material, Camera& camera)
{
    if (!material)
        return;
    Shader* shader = material->GetShader();
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedProjection = device.GetProjectionMatrix();

    const float zNear = camera.GetNear();
    Matrix4x4f projection;
    if (camera.GetOrthographic())
        projection.SetIdentity();
    else
        camera.CalculateProjectionMatrix(zNear * 0.01f, projection);
    // The far plane at infinity: the box never clips, whatever its size.
    projection.Get(2, 2) = -0.999999f;
    projection.Get(3, 2) = -1.0f;
    // With n as this near distance, depth at n comes to 0.999999 - 1.999999 = -1, and far away it
    // approaches 0.999999, just short of the far limit of 1.
    projection.Get(2, 3) = zNear * 0.01f * -1.999999f;
    device.SetProjectionMatrix(projection);

    const float size = camera.GetFar() * 10.0f;
    Matrix4x4f world;
    world.SetScale(Vector3f(size, size, size));
    // A null shader also takes the single-quad branch.
    if (shader && shader->GetPassCount() == 6)
    {
        Transform* transform = camera.QueryComponent<Transform>();
        // Following the camera's position keeps the faces equally far away wherever it moves; a
        // camera without a Transform counts as being at the origin.
        world.SetPosition(transform ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f));
        device.SetWorldMatrix(world);
        for (int face = 0; face < 6; ++face)
            DrawSkyQuad(kFaces[face], *material, shader, face);
    }
    else
    {
        Matrix4x4f identity;
        identity.SetIdentity();
        device.SetViewMatrix(identity);
        device.SetWorldMatrix(world);
        DrawSkyQuad(kScreenQuad, *material, shader, 0);
    }

    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
    device.SetProjectionMatrix(savedProjection);
}

} // namespace Mirel
