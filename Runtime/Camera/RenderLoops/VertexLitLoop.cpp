/*
 * Draws a list of render objects pass by pass, with the set-up shared by neighbouring passes of
 * equal state. Run calls BuildPasses, SortPasses and Execute in that order, and each relies on the
 * vectors the one before it left. m_Objects runs parallel to the input list and m_Passes refers to
 * both by object index, so sorting moves only small entries. Execute merges in the render
 * manager's renderables by queue and sends the draws through m_Batch, which it flushes before it
 * sets up a new state.
 */
#include "Runtime/Camera/RenderLoops/VertexLitLoop.h"

#include "External/shaderlab/Library/IntShader.h"
#include "External/shaderlab/Library/Pass.h"
#include "External/shaderlab/Library/PassLightMode.h"
#include "External/shaderlab/Library/SubShader.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Filters/BaseRenderer.h"
#include "Runtime/Filters/SceneNode.h"
#include "Runtime/Filters/VisibleNode.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

#include <algorithm>
#include <cstring>

namespace Mirel
{

namespace
{

// Options a pass may require (the low bits of its light-mode word).
enum
{
    kOptionSoftVegetation = 1,
};

// What consecutive passes compare to decide whether the set-up can stay.
struct PassState
{
    // The defaults match no real pass: material and lights are null here, so the first pass walked
    // gets a full set-up.
    int transformType = -1;
    const Material* material = nullptr;
    const Shader* shader = nullptr;
    const uint8_t* lights = nullptr;
    int subShader = -1;
    int pass = -1;
    int lightmapIndex = -1;
    Vector4f tilingOffset = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
};

uint32_t LightCount(const uint8_t* lights)
{
    uint32_t count;
    std::memcpy(&count, lights, sizeof(count));
    return count;
}

// Lists are compared by content, since each object has its own copy in the light buffer. The order
// counts too: the same two lights swapped are a difference. Two empty lists compare just their
// counts and are equal.
bool SameLights(const uint8_t* a, const uint8_t* b)
{
    if (a == b)
        return true;
    if (!a || !b)
        return false;
    const uint32_t count = LightCount(a);
    return count == LightCount(b) && std::memcmp(a, b, sizeof(uint32_t) + count * sizeof(Light*)) == 0;
}

bool SameState(const PassState& a, const PassState& b)
{
    return a.transformType == b.transformType && a.material == b.material && a.shader == b.shader &&
           a.subShader == b.subShader && a.pass == b.pass && a.lightmapIndex == b.lightmapIndex &&
           a.tilingOffset.x == b.tilingOffset.x && a.tilingOffset.y == b.tilingOffset.y &&
           a.tilingOffset.z == b.tilingOffset.z && a.tilingOffset.w == b.tilingOffset.w &&
           SameLights(a.lights, b.lights);
}

// The low 16 bits of the word are required options and bits 16 to 23 the light mode. A pass that
// needs option 1 while options is 0 leaves 1 & ~0 = 1 and is refused; without requirements the
// mode alone decides.
bool PassApplies(uint32_t word, int options, bool lightmapped)
{
    const int required = int(word & 0xFFFF);
    if ((required & ~options) != 0)
        return false;
    switch (int((word >> 16) & 0xFF))
    {
    case kLightModeAlways:
        return true;
    case kLightModeVertex:
        return !lightmapped;
    case kLightModeVertexLM:
        return lightmapped;
    default:
        // Among them the RGBM vertex lightmaps, which need a capability this
        // device does not report.
        return false;
    }
}

} // namespace

VertexLitLoop::VertexLitLoop(RenderLoop& loop)
    : m_Loop(loop)
    , m_List(nullptr)
    , m_Batch(128)
{
    m_LightBuffer.reserve(8192);
    m_Scratch.reserve(8192 / sizeof(LightManager::ScoredLight));
    m_Passes.reserve(256);
}

void VertexLitLoop::Run(const std::vector<RenderObject>& list, bool opaque)
{
    m_List = &list;
    BuildPasses();
    SortPasses(opaque);
    Execute();
    m_List = nullptr;
}

// Adds one PerObject per list entry, even for an object that yields no pass, because Execute looks
// the record up by the list index. Light lists are recorded as offsets, since the buffer may move
// while it grows.
void VertexLitLoop::BuildPasses()
{
    // Drawing before this run may have changed the combiners, and the device may skip a set it
    // takes for unchanged.
    GetGfxDevice().InvalidateTextureCombiners();
    m_Objects.clear();
    m_LightBuffer.clear();
    m_Scratch.clear();
    m_Passes.clear();

    const QualitySettings* quality = GetQualitySettingsIfExists();
    const int options = quality && quality->GetCurrent().softVegetation ? kOptionSoftVegetation : 0;
    const LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    RenderSettings* settings = GetRenderSettingsPtr();

    const std::vector<RenderObject>& list = *m_List;
    for (size_t k = 0; k < list.size(); ++k)
    {
        const RenderObject& object = list[k];
        SceneNode& node = *object.visibleNode->node;
        BaseRenderer& renderer = *node.renderer;
        const bool lightmapped = IsLightmapIndexUsable(lightmaps, renderer.GetLightmapIndexRaw());

        PerObject record;
        record.lightOffset = uint32_t(m_LightBuffer.size());
        record.subShaderIndex = -1;
        ShaderLab::IntShader* shader = object.shader ? object.shader->GetShaderLabShader() : nullptr;
        if (shader)
            record.subShaderIndex = shader->GetActiveSubShaderIndex(lightmapped ? 1 : 0);
        // A null shader leaves the index at -1, so the first test ends the condition before shader
        // is read.
        if (record.subShaderIndex < 0 || record.subShaderIndex >= shader->GetSubShaderCount())
        {
            record.subShaderIndex = -1;
            m_Objects.push_back(record);
            continue;
        }

        if (settings)
            settings->GetLightManager().SelectVertexLights(node, *object.visibleNode, lightmapped, m_LightBuffer,
                                                           m_Scratch);
        else
        {
            // Without settings the object still gets a list, one with a count of 0, because
            // Execute reads a count at the offset of each pass's object.
            const uint32_t none = 0;
            m_LightBuffer.resize(m_LightBuffer.size() + sizeof(none));
            std::memcpy(m_LightBuffer.data() + record.lightOffset, &none, sizeof(none));
        }
        m_Objects.push_back(record);

        const ShaderLab::SubShader& subShader = shader->GetSubShader(record.subShaderIndex);
        const int passCount = subShader.GetPassEntryCount();
        int applicable = 0;
        // Only none, one or several matters, so counting stops at two.
        for (int p = 0; p < passCount && applicable < 2; ++p)
            if (PassApplies(subShader.GetPass(p)->GetLightModeWord(), options, lightmapped))
                ++applicable;
        if (applicable == 0)
            continue;
        const int several = applicable >= 2 ? kSeveralPasses : 0;
        bool first = true;
        // The pass number shares the flags word and has 8 bits, so entries past 255 are left out.
        for (int p = 0; p < passCount && p <= kPassNumberMask; ++p)
        {
            if (!PassApplies(subShader.GetPass(p)->GetLightModeWord(), options, lightmapped))
                continue;
            PassEntry entry;
            entry.objectIndex = int(k);
            // The first flag goes to the first pass that applies, which need not be pass 0. If
            // passes 1 and 3 apply, the flags are 0x30001 and 0x20003.
            entry.flags = p | several | (first ? kFirstPass : 0);
            m_Passes.push_back(entry);
            first = false;
        }
    }
}

// Both orders start with the queue, which Execute needs because it only steps forward through the
// renderables. Opaque passes then group by state and use depth within a group; transparent passes
// put depth first, as blending depends on it, and group only at equal depth.
void VertexLitLoop::SortPasses(bool opaque)
{
    const std::vector<RenderObject>& list = *m_List;
    // Equal keys fall through to the next; the object index makes the order total.
    auto groupKeys = [&list](const PassEntry& a, const PassEntry& b, int& result)
    {
        const RenderObject& ra = list[a.objectIndex];
        const RenderObject& rb = list[b.objectIndex];
        const bool firstA = (a.flags & kFirstPass) != 0;
        const bool firstB = (b.flags & kFirstPass) != 0;
        // Within an opaque queue every object's first pass comes before any further pass.
        if (firstA != firstB)
            return result = firstA ? -1 : 1, true;
        if (ra.staticBatchIndex != rb.staticBatchIndex)
            return result = ra.staticBatchIndex < rb.staticBatchIndex ? -1 : 1, true;
        if (ra.staticBatchIndex == 0 && ra.materialIndex != rb.materialIndex)
            return result = ra.materialIndex < rb.materialIndex ? -1 : 1, true;
        const int idA = ra.material->GetInstanceID();
        const int idB = rb.material->GetInstanceID();
        if (idA != idB)
            return result = idA < idB ? -1 : 1, true;
        const int passA = a.flags & kPassNumberMask;
        const int passB = b.flags & kPassNumberMask;
        if (passA != passB)
            return result = passA < passB ? -1 : 1, true;
        return false;
    };
    if (opaque)
    {
        std::sort(m_Passes.begin(), m_Passes.end(),
                  [&list, &groupKeys](const PassEntry& a, const PassEntry& b)
                  {
                      const RenderObject& ra = list[a.objectIndex];
                      const RenderObject& rb = list[b.objectIndex];
                      if (ra.queue != rb.queue)
                          return ra.queue < rb.queue;
                      int result = 0;
                      if (groupKeys(a, b, result))
                          return result < 0;
                      if (ra.sortKey != rb.sortKey)
                          return ra.sortKey > rb.sortKey; // near to far
                      return a.objectIndex < b.objectIndex;
                  });
    }
    else
    {
        std::sort(m_Passes.begin(), m_Passes.end(),
                  [&list, &groupKeys](const PassEntry& a, const PassEntry& b)
                  {
                      const RenderObject& ra = list[a.objectIndex];
                      const RenderObject& rb = list[b.objectIndex];
                      if (ra.queue != rb.queue)
                          return ra.queue < rb.queue;
                      if (ra.sortKey != rb.sortKey)
                          return ra.sortKey < rb.sortKey; // far to near
                      int result = 0;
                      if (groupKeys(a, b, result))
                          return result < 0;
                      return a.objectIndex < b.objectIndex;
                  });
    }
}

void VertexLitLoop::Execute()
{
    GfxDevice& device = GetGfxDevice();
    RenderSettings* settings = GetRenderSettingsPtr();
    const LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    RenderManager* manager = GetRenderManagerPtr();
    // An empty map gives the cursor a valid range when there is no manager.
    static const RenderManager::Renderables kNoRenderables;
    const RenderManager::Renderables& renderables = manager ? manager->GetRenderables() : kNoRenderables;
    RenderManager::Renderables::const_iterator cursor = renderables.begin();
    const int rangeStart = m_Loop.m_QueueStart;

    // Renderables of keys [rangeStart, upTo] (upTo inclusive) not drawn yet.
    auto drawRenderables = [&](int upTo)
    {
        while (cursor != renderables.end() && cursor->first <= upTo)
        {
            Renderable* renderable = cursor->second;
            // Keys below the range are stepped over: the transparent run starts at the map's
            // beginning again and passes those that belong to the opaque run.
            const bool inRange = cursor->first >= rangeStart;
            // Step on first: the call may remove its own entry.
            ++cursor;
            if (inRange)
                renderable->RenderRenderable();
        }
    };

    device.SetViewMatrix(m_Loop.m_WorldToCamera);
    int currentQueue = rangeStart;
    SetRenderLoopActive(true);
    int batchCount = 0;
    const ChannelAssigns* currentPass = nullptr;
    PassState previous;
    Matrix4x4f identity;
    identity.SetIdentity();
    const std::vector<RenderObject>& list = *m_List;

    for (const PassEntry& entry : m_Passes)
    {
        const RenderObject& object = list[entry.objectIndex];
        const PerObject& record = m_Objects[entry.objectIndex];
        VisibleNode& visible = *object.visibleNode;
        BaseRenderer& renderer = *visible.node->renderer;

        // When the queue rises, renderables with keys up to the new queue, itself included, draw
        // before its objects. Draws still queued belong to a lower queue and must be out first.
        if (object.queue > currentQueue)
        {
            m_Batch.Flush();
            SetRenderLoopActive(false);
            drawRenderables(object.queue);
            SetRenderLoopActive(true);
            currentQueue = object.queue;
            batchCount = 0;
        }

        const bool staticBatched = object.staticBatchIndex != 0;
        PassState state;
        state.transformType = visible.transformType;
        state.material = object.material;
        state.shader = object.shader;
        state.lights = m_LightBuffer.data() + record.lightOffset;
        state.subShader = record.subShaderIndex;
        state.pass = entry.flags & kPassNumberMask;
        state.lightmapIndex = renderer.GetLightmapIndexRaw();
        // A static batch member counts as having identity tiling, whatever its renderer holds, so
        // a differing lightmap offset does not split the run.
        state.tilingOffset = staticBatched ? Vector4f(1.0f, 1.0f, 0.0f, 0.0f) : renderer.GetLightmapTilingOffset();
        if (state.lightmapIndex != previous.lightmapIndex)
            device.InvalidateTextureCombiners();

        // Such an object is set up anew for each of its passes, and its draws do not join the
        // previous run.
        if (!staticBatched && (entry.flags & kSeveralPasses))
        {
            m_Batch.Flush();
            previous = state;
            batchCount = 0;
        }
        else if (SameState(state, previous))
            ++batchCount;
        else
        {
            // m_Batch compares only pass pointers. A change of lights, material or lightmap has to
            // be flushed here, while the device still holds the set-up the queued draws were meant
            // for.
            m_Batch.Flush();
            previous = state;
            batchCount = 0;
        }

        bool propertiesApplied = false;
        if (renderer.ApplyPropertyBlock(object.materialIndex))
        {
            m_Batch.Flush();
            // Clearing the material makes the next entry differ whatever it is, so it flushes this
            // draw and gets its own set-up without the block's values.
            previous.material = nullptr;
            batchCount = 0;
            propertiesApplied = true;
        }

        // Passes that continue a run keep the whole set-up of the first.
        if (batchCount == 0 || propertiesApplied)
        {
            // Lights are placed under the view matrix alone.
            device.SetWorldMatrix(identity);
            if (settings)
                settings->SetupAmbient();
            SetupLightmaps(lightmaps, state.lightmapIndex, state.tilingOffset, true);
            // The list is packed after a 32-bit count: copy it out aligned.
            Light* lights[8];
            // The array holds eight lights, so a longer list loses those after the eighth.
            const int count = int(std::min<uint32_t>(LightCount(state.lights), 8));
            std::memcpy(lights, state.lights + sizeof(uint32_t), size_t(count) * sizeof(Light*));
            SetupVertexLights(count, lights);
            currentPass = object.material->SetPassWithShader(state.pass, object.shader, state.subShader);
        }
        // The pass holds the block's values now; the material gets its own back.
        if (propertiesApplied)
            renderer.RevertPropertyBlock(object.materialIndex);
        // A null pass drops this entry and those that continue its run, as they reuse currentPass.
        if (currentPass)
            m_Batch.Add(renderer, object.subsetIndex, currentPass, visible.worldMatrix, visible.transformType);
    }

    m_Batch.Flush();
    SetRenderLoopActive(false);
    device.SetViewMatrix(m_Loop.m_WorldToCamera);
    // Draws the renderables still left in the range, which is all of them if there were no passes.
    // The range end is exclusive and drawRenderables takes the last key itself: 2501 becomes 2500.
    drawRenderables(m_Loop.m_QueueEnd - 1);
}

} // namespace Mirel
