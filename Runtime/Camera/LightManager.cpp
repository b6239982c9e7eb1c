/*
 * Keeps a record per registered light and answers two questions from that list: which directional
 * light is the main one, and which lights reach a given object. AddLight returns an index that the
 * light hands back to update or remove its record; a changed score has to go through
 * UpdateMainLight separately. For an object, the records are filtered by lightmapping, layer and
 * reach, scored and sorted, and the best are packed into a byte buffer. SetupVertexLights loads a
 * list of lights into device slots, list order being slot order.
 */
#include "Runtime/Camera/LightManager.h"

#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Filters/SceneNode.h"
#include "Runtime/Filters/VisibleNode.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Math/Intersection.h"

#include <algorithm>
#include <cstring>

namespace Mirel
{

namespace
{

// The light's score as the main light: its importance when it is a
// directional light that may be the main one, else 0.
float MainLightValue(const Light& light)
{
    if (light.GetType() != kLightDirectional || light.GetRenderMode() == kLightRenderModeNotImportant ||
        light.GetEffectiveLightmapping() == 2)
        return 0.0f;
    return light.GetImportance();
}

float RenderModeWeight(int mode)
{
    if (mode == kLightRenderModeImportant)
        return 1000.0f;
    if (mode == kLightRenderModeNotImportant)
        return -1000.0f;
    return 0.0f;
}

// The planes come from the whole object-to-clip matrix, so they lie in the object's own space and
// visible.bounds is tested untransformed. Using one cotangent for x and y gives a square pyramid
// around the cone: an object in its corners passes even if the cone misses it.
bool SpotLightReaches(const Light& light, const VisibleNode& visible)
{
    const float r = light.GetRange();
    const float n = 0.0001f;
    Matrix4x4f projection;
    for (int i = 0; i < 16; ++i)
        projection[i] = 0.0f;
    projection.Get(0, 0) = light.GetSpotCotangent();
    projection.Get(1, 1) = light.GetSpotCotangent();
    // Depth goes from -1 at distance n to 1 at the range. With r = 10, a point 10 in front has z =
    // -10 after the flip, giving clip z 10 and w 10.
    projection.Get(2, 2) = (r + n) / (n - r);
    projection.Get(2, 3) = 2.0f * n * r / (n - r);
    projection.Get(3, 2) = -1.0f;
    // The projection looks down -z while the light shines along +z; without the mirroring the
    // frustum would lie behind the light.
    Matrix4x4f flip;
    flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    const Matrix4x4f toLight = flip * light.GetWorldToLocalMatrix() * visible.worldMatrix;
    Plane planes[6];
    ExtractProjectionPlanes(projection * toLight, planes);
    return IntersectAABBFrustum(visible.bounds, planes);
}

bool PointLightReaches(const Light& light, const VisibleNode& visible)
{
    const Matrix4x4f& m = visible.worldMatrix;
    const Vector3f d = light.GetWorldPosition() - m.GetPosition();
    // The transposed rotation part brings the offset into the matrix's space.
    const Vector3f local(Dot(m.GetAxisX(), d), Dot(m.GetAxisY(), d), Dot(m.GetAxisZ(), d));
    // The axes still carry the object's scale, so the dot products are too large by its square.
    // With scale 2 and invScale 0.5, a light 6 units away along x gives 12, times 0.25 is 3, the
    // distance in object units; a range of 4 becomes 2. This relies on a uniform scale.
    const float s = visible.invScale;
    return IntersectAABBSphere(visible.bounds, Sphere(local * (s * s), light.GetRange() * s));
}

} // namespace

int GetVertexLightLimit()
{
    return std::min(GetGraphicsCaps().maxLights, int(kMaxSupportedVertexLights));
}

void SetupVertexLights(int count, Light* const* lights)
{
    const int n = std::min(count, GetVertexLightLimit());
    for (int i = 0; i < n; ++i)
        lights[i]->SetupVertexLight(i);
    // A negative count loads nothing and turns off the slots from 0 on.
    GetGfxDevice().DisableLights(std::max(n, 0));
}

void LightManager::FillRecord(LightRecord& record, Light& light)
{
    record.light = &light;
    if (light.GetType() == kLightDirectional)
        record.bounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1000000.0f, 1000000.0f, 1000000.0f));
    else
    {
        const float range = light.GetRange();
        record.bounds = AABB(light.GetWorldPosition(), Vector3f(range, range, range));
    }
}

int LightManager::AddLight(Light& light)
{
    // Records are neither erased nor moved to another index, so an index stays valid until its
    // light is removed. After removing light 1 of 0 to 2, the next light gets index 1.
    size_t index = 0;
    while (index < m_Records.size() && m_Records[index].light)
        ++index;
    if (index == m_Records.size())
        m_Records.push_back(LightRecord());
    FillRecord(m_Records[index], light);
    UpdateMainLight(light);
    return int(index);
}

void LightManager::UpdateLight(Light& light, int index)
{
    // A light whose index came from another level's list must not fill a
    // record that belongs to a light of this one.
    if (index < 0 || size_t(index) >= m_Records.size() || m_Records[size_t(index)].light != &light)
        return;
    FillRecord(m_Records[size_t(index)], light);
}

void LightManager::RemoveLight(Light& light, int index)
{
    // The record must be freed before the main light is chosen again, or the leaving light could
    // win once more.
    if (index >= 0 && size_t(index) < m_Records.size() && m_Records[size_t(index)].light == &light)
        m_Records[size_t(index)].light = nullptr;
    if (m_MainLight == &light)
        RecomputeMainLight();
}

void LightManager::RecomputeMainLight()
{
    // Clearing the choice first keeps UpdateMainLight from calling back into this method during
    // the walk. On equal scores the lowest record wins.
    m_MainLight = nullptr;
    m_MainLightScore = 0.0f;
    for (LightRecord& record : m_Records)
        if (record.light)
            UpdateMainLight(*record.light);
}

void LightManager::UpdateMainLight(Light& light)
{
    const float value = MainLightValue(light);
    // A main light that got weaker may now lose to one rejected earlier, so the whole list is
    // compared again: if A drops from 0.8 to 0.5 while B has 0.6, B takes over.
    if (m_MainLight == &light && value < m_MainLightScore)
    {
        RecomputeMainLight();
        return;
    }
    if (value > 0.0f && (!m_MainLight || value > m_MainLightScore))
    {
        m_MainLight = &light;
        m_MainLightScore = value;
    }
}

void LightManager::SelectLightsForObject(const SceneNode& node, const VisibleNode& visible, int layer, bool lightmapped,
                                         std::vector<ScoredLight>& candidates) const
{
    // Entries already in candidates stay in place; just the part from here on is filled and
    // sorted.
    const size_t first = candidates.size();
    const Vector3f objectCenter = node.worldBounds.GetCenter();
    for (const LightRecord& record : m_Records)
    {
        const Light* light = record.light;
        if (!light)
            continue;
        const int lightmapping = light->GetEffectiveLightmapping();
        if (lightmapping == 2 || (lightmapping == 1 && lightmapped))
            continue;
        // The range test also protects the shift, which is undefined for a negative layer or one
        // of 32 and more.
        if (layer < 0 || layer >= 32 || (light->GetCullingMask() & (1u << layer)) == 0)
            continue;
        if (!light->HasVisibleEffect())
            continue;
        const int type = light->GetType();
        if (type == kLightSpot)
        {
            // The cheap world-space box test comes first and spares most far objects the matrix
            // work.
            if (!IntersectAABBAABB(record.bounds, node.worldBounds) || !SpotLightReaches(*light, visible))
                continue;
        }
        else if (type == kLightPoint)
        {
            if (!IntersectAABBAABB(record.bounds, node.worldBounds) || !PointLightReaches(*light, visible))
                continue;
        }
        float importance = light->GetImportance();
        // Distance is measured to the centre of the object's box. A point light of importance 0.8
        // and range 10 at distance 5 scores 0.8 / 7.25, about 0.11, and so ranks behind a
        // directional light of 0.3.
        if (type != kLightDirectional)
            importance *= light->AttenuateSqrDistance(SqrMagnitude(light->GetWorldPosition() - objectCenter));
        candidates.push_back(
            ScoredLight{const_cast<Light*>(light), importance + RenderModeWeight(light->GetRenderMode())});
    }
    std::sort(candidates.begin() + std::ptrdiff_t(first), candidates.end(),
              [](const ScoredLight& a, const ScoredLight& b) { return a.score > b.score; });
}

void LightManager::SelectVertexLights(const SceneNode& node, const VisibleNode& visible, bool lightmapped,
                                      std::vector<uint8_t>& lightBuffer, std::vector<ScoredLight>& scratch) const
{
    const size_t first = scratch.size();
    SelectLightsForObject(node, visible, node.layer, lightmapped, scratch);
    const uint32_t count = uint32_t(std::min<size_t>(scratch.size() - first, size_t(GetVertexLightLimit())));
    const size_t offset = lightBuffer.size();
    // Three lights with 8-byte pointers take 4 + 24 bytes. The pointers may be unaligned there,
    // hence the memcpy, and they own nothing: the lights must outlive the use of the buffer.
    lightBuffer.resize(offset + sizeof(uint32_t) + count * sizeof(Light*));
    std::memcpy(lightBuffer.data() + offset, &count, sizeof(count));
    for (uint32_t i = 0; i < count; ++i)
    {
        Light* light = scratch[first + i].light;
        std::memcpy(lightBuffer.data() + offset + sizeof(uint32_t) + i * sizeof(Light*), &light, sizeof(light));
    }
    // Drops this object's candidates, so one scratch vector can serve many objects without new
    // allocations.
    scratch.resize(first);
}

} // namespace Mirel
