/*
 * Keeps a list of halo records and turns it into one view-space triangle strip each time
 * RenderHalos runs. AddHalo appends a record with default values, and UpdateHalo and DeleteHalo
 * find it again by a linear search for its handle. AwakeObject registers the manager for rendering
 * and the destructor takes it out again. RenderHalos culls and fades the records on the CPU,
 * writes the survivors into a dynamic vertex chunk and draws them with a material cached in
 * gRenderingState.
 */
#include "Runtime/Camera/HaloManager.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Filters/RenderingState.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/VertexChannels.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

#include <algorithm>
#include <cmath>

namespace Mirel
{

namespace
{

// The vertex chunk is written directly as this struct, so its fields have to agree with
// kHaloChannels: position, colour, first texture coordinates.
struct HaloVertex
{
    Vector3f position;
    ColorRGBA32 color;
    float u, v;
};

const unsigned kHaloChannels = kShaderChannelVertexMask | kShaderChannelColorMask | kShaderChannelTexCoord0Mask;
// One leading centre, nine centre and rim pairs and two closing centres: 1 + 2 * 9 + 2 = 21,
// exactly what EmitHalo writes.
const int kVerticesPerHalo = 21;

// C, C, E0, C, E1, ..., C, E7, C, E0, C, C: the eight triangles (Ek, C,
// Ek+1) around the centre; every other triangle of the strip, also where one
// halo joins the next, is degenerate.
HaloVertex* EmitHalo(HaloVertex* out, const Vector3f& v, float s, ColorRGBA32 color)
{
    // View space looks down -z, so adding a third of the size to z lifts the centre towards the
    // camera and forms the tip of the pyramid.
    const HaloVertex centre{Vector3f(v.x, v.y, v.z + 0.333f * s), color, 0.5f, 0.5f};
    const HaloVertex rim[8] = {
        {Vector3f(v.x - s, v.y, v.z), color, 0.0f, 0.5f}, {Vector3f(v.x - s, v.y - s, v.z), color, 0.0f, 0.0f},
        {Vector3f(v.x, v.y - s, v.z), color, 0.5f, 0.0f}, {Vector3f(v.x + s, v.y - s, v.z), color, 1.0f, 0.0f},
        {Vector3f(v.x + s, v.y, v.z), color, 1.0f, 0.5f}, {Vector3f(v.x + s, v.y + s, v.z), color, 1.0f, 1.0f},
        {Vector3f(v.x, v.y + s, v.z), color, 0.5f, 1.0f}, {Vector3f(v.x - s, v.y + s, v.z), color, 0.0f, 1.0f},
    };
    *out++ = centre;
    // Nine steps over eight rim points: k = 8 wraps to rim[0] and closes the ring.
    for (int k = 0; k < 9; ++k)
    {
        *out++ = centre;
        *out++ = rim[k % 8];
    }
    *out++ = centre;
    *out++ = centre;
    return out;
}

} // namespace

HaloManager* GetHaloManagerPtr()
{
    return static_cast<HaloManager*>(GetManagerPtrFromContext(kHaloManagerSlot));
}

HaloManager::HaloManager(BaseAllocator* allocator, ObjectCreationMode mode)
    : LevelGameManager(allocator, mode)
{
}

HaloManager::~HaloManager()
{
    // Leaving the list here keeps the render manager from calling a destroyed object.
    if (m_InRenderManager)
        if (RenderManager* manager = GetRenderManagerPtr())
            manager->RemoveRenderable(this);
}

template <class TransferFunction>
void HaloManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
MIREL_IMPLEMENT_TRANSFER(HaloManager)

void HaloManager::AwakeObject(int mode)
{
    Super::AwakeObject(mode);
    // The flag stops a repeated awake from registering twice. Without a render manager it stays
    // false, so a later awake tries again.
    if (!m_InRenderManager)
        if (RenderManager* manager = GetRenderManagerPtr())
        {
            manager->AddRenderable(this, kRenderQueue);
            m_InRenderManager = true;
        }
    GetHaloMaterial();
}

Material* HaloManager::GetHaloMaterial()
{
    if (Material* material = gRenderingState->haloMaterial)
        return material;
    Shader* shader = GetBuiltinResourceTable().GetResource<Shader>("Internal-Halo.shader");
    if (!shader)
        return nullptr;
    Material* material = Material::CreateMaterial(*shader, kHideAndDontSaveFlags);
    gRenderingState->haloMaterial = PPtr<Material>(material);
    return material;
}

int HaloManager::AddHalo()
{
    Halo halo;
    // New records go to the back, so handles rise along the list and are unique among the live
    // records. They can come back, though: after deleting 3 from 1, 2, 3 the next AddHalo returns
    // 3 again, so a handle must be dropped once its halo is deleted.
    halo.handle = m_Halos.empty() ? 1 : m_Halos.back().handle + 1;
    m_Halos.push_back(halo);
    return halo.handle;
}

void HaloManager::UpdateHalo(int handle, const Vector3f& position, ColorRGBA32 color, float size, uint32_t layers)
{
    for (Halo& halo : m_Halos)
    {
        if (halo.handle != handle)
            continue;
        halo.position = position;
        halo.color = color;
        halo.size = size;
        halo.layers = layers;
        return;
    }
}

void HaloManager::DeleteHalo(int handle)
{
    for (std::vector<Halo>::iterator it = m_Halos.begin(); it != m_Halos.end(); ++it)
    {
        if (it->handle == handle)
        {
            m_Halos.erase(it);
            return;
        }
    }
}

void HaloManager::RenderHalos()
{
    if (m_Halos.empty())
        return;
    Material* material = GetHaloMaterial();
    RenderManager* manager = GetRenderManagerPtr();
    Camera* camera = manager ? manager->GetCurrentCamera() : nullptr;
    if (!material || !camera)
        return;
    Shader* shader = material->GetShader();

    // The cap counts records before culling, so skipped halos use up part of it too.
    const int count = std::min(int(m_Halos.size()), kMaxDrawnHalos);
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    void* memory = nullptr;
    if (!vbo.GetChunk(kHaloChannels, kVerticesPerHalo * count, 0, kDrawTriangleStrip, &memory, nullptr) || !memory)
    {
        vbo.ReleaseChunk(0, 0);
        return;
    }
    const uint32_t mask = camera->GetCullingMask();
    const Matrix4x4f worldToCamera = camera->GetWorldToCameraMatrix();
    HaloVertex* out = static_cast<HaloVertex*>(memory);
    int written = 0;
    for (int i = 0; i < count; ++i)
    {
        const Halo& halo = m_Halos[size_t(i)];
        const Vector3f v = worldToCamera.MultiplyPoint3(halo.position);
        const float s = halo.size;
        // A halo nearer than its own size, or behind the camera, is left out.
        if (v.z > -s || (halo.layers & mask) == 0)
            continue;
        ColorRGBA32 color = halo.color;
        // With s = 2 and z = -3 the factor is floor(382.5 - 255 + 0.5) = 128, which turns a
        // channel of 200 into 100. A size of 0 never reaches the division, since the test above
        // has already dropped every z above 0.
        if (v.z > -2.0f * s)
        {
            // Fades from nothing at one size away to full at two sizes.
            const int f = int(std::floor(-255.0f * v.z / s - 255.0f + 0.5f));
            color = ColorRGBA32(uint8_t(color.r * f / 256), uint8_t(color.g * f / 256), uint8_t(color.b * f / 256),
                                uint8_t(color.a * f / 256));
        }
        out = EmitHalo(out, v, s, color);
        ++written;
    }
    // The chunk was requested for all count halos, but only the vertices really written are handed
    // over.
    vbo.ReleaseChunk(kVerticesPerHalo * written, 0);
    if (written == 0)
        return;

    DeviceMatrices saved;
    SaveDeviceMatrices(saved);
    // The vertices are already in view space, so both matrices must be identity or the camera
    // transform would apply twice.
    device.SetViewMatrix(Matrix4x4f::identity);
    device.SetWorldMatrix(Matrix4x4f::identity);
    if (const ChannelAssigns* channels = material->SetPassWithShader(0, shader, 0))
        vbo.DrawChunk(*channels, 19 * written);
    RestoreDeviceMatrices(saved);
}

} // namespace Mirel
