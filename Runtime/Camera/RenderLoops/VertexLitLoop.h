#pragma once

// Draws one list of the render loop with fixed-function vertex lights and
// lightmaps: each object is expanded into the passes that apply to it, the
// passes are sorted (opaque near to far and grouped by state, transparent
// far to near) and walked, changing device state only where it differs from
// the previous pass and handing runs of equal state to the batch renderer.

#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/RenderObject.h"

#include <cstdint>
#include <vector>

namespace Mirel
{

class RenderLoop;

class VertexLitLoop
{
public:
    // Pass flags: the pass number in bits 0-7, then these.
    enum
    {
        kPassNumberMask = 0xFF,
        kFirstPass = 0x10000,
        kSeveralPasses = 0x20000,
    };

    struct PassEntry
    {
        int objectIndex;
        int flags;
    };

    explicit VertexLitLoop(RenderLoop& loop);

    // Builds, sorts and draws the passes of the list over the loop's current
    // queue range.
    void Run(const std::vector<RenderObject>& list, bool opaque);

    // The sorted passes of the last Run.
    const std::vector<PassEntry>& GetPasses() const { return m_Passes; }

private:
    struct PerObject
    {
        // Offset of the object's light list (a count, then the lights).
        uint32_t lightOffset;
        int subShaderIndex;
    };

    void BuildPasses();
    void SortPasses(bool opaque);
    void Execute();

    RenderLoop& m_Loop;
    const std::vector<RenderObject>* m_List;
    std::vector<PerObject> m_Objects;
    std::vector<uint8_t> m_LightBuffer;
    std::vector<LightManager::ScoredLight> m_Scratch;
    std::vector<PassEntry> m_Passes;
    BatchRenderer m_Batch;
};

} // namespace Mirel
