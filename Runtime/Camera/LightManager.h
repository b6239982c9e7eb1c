#pragma once

// The level's list of enabled lights with their bounds, the choice of the
// vertex lights that touch an object (at most eight, best first), and the
// brightest directional light of the scene (the main light).

#include "Runtime/Math/AABB.h"

#include <cstdint>
#include <vector>

namespace Mirel
{

class Light;
struct SceneNode;
struct VisibleNode;

class LightManager
{
public:
    struct LightRecord
    {
        AABB bounds;
        // Null: a free record.
        Light* light = nullptr;
    };

    struct ScoredLight
    {
        Light* light;
        float score;
    };

    // Reuses the first free record; offers the light to the main-light choice.
    int AddLight(Light& light);
    // Refills the light's own record; an index that holds another light is ignored.
    void UpdateLight(Light& light, int index);
    // Frees the record; re-chooses the main light when it was this one.
    void RemoveLight(Light& light, int index);
    void UpdateMainLight(Light& light);
    Light* GetMainLight() const { return m_MainLight; }

    // The lights that touch the object, best score first (scores: importance
    // +1000 for important lights, -1000 for not important ones).
    void SelectLightsForObject(const SceneNode& node, const VisibleNode& visible, int layer, bool lightmapped,
                               std::vector<ScoredLight>& candidates) const;
    // Appends the object's light list to lightBuffer: a count n, then n
    // lights, n at most the device limit.
    void SelectVertexLights(const SceneNode& node, const VisibleNode& visible, bool lightmapped,
                            std::vector<uint8_t>& lightBuffer, std::vector<ScoredLight>& scratch) const;

    const std::vector<LightRecord>& GetRecords() const { return m_Records; }

private:
    void FillRecord(LightRecord& record, Light& light);
    void RecomputeMainLight();

    std::vector<LightRecord> m_Records;
    Light* m_MainLight = nullptr;
    float m_MainLightScore = 0.0f;
};

// min(the device's light count, 8).
int GetVertexLightLimit();
// Loads the first count lights into device slots 0.. and turns the rest off.
void SetupVertexLights(int count, Light* const* lights);

} // namespace Mirel
