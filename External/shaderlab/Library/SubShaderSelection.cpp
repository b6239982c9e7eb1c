/*
 * Turns the light modes of passes into a render-path mask, then picks a sub-shader for each path
 * from such masks and the levels of detail. Both functions work on the caller's arrays and keep no
 * state. The order of the sub-shaders matters, as earlier ones win.
 */
#include "External/shaderlab/Library/SubShaderSelection.h"

#include "External/shaderlab/Library/PassLightMode.h"

namespace Mirel
{

SubShaderPathInfo ComputeSubShaderPaths(const PassPathInfo* passes, int passCount)
{
    SubShaderPathInfo info;
    bool hasAlways = false;
    for (int i = 0; i < passCount; ++i)
    {
        // Bit p of the mask stands for path p. A forward-add pass sets only its flags, so without
        // other passes it serves no path.
        switch (passes[i].lightMode)
        {
        case kLightModeAlways:
            hasAlways = true;
            break;
        case kLightModeVertex:
            info.mask |= 1;
            break;
        case kLightModeVertexLM:
        case kLightModeVertexLMRGBM:
            info.mask |= 2;
            break;
        case kLightModeForwardBase:
            info.mask |= 4;
            break;
        case kLightModeForwardAdd:
            info.hasForwardAdd = true;
            info.forwardAddUsesShadows = info.forwardAddUsesShadows || passes[i].usesShadowKeywords;
            break;
        case kLightModePrePassBase:
        case kLightModePrePassFinal:
            info.mask |= 8;
            break;
        default: // shadow passes draw on no path
            break;
        }
    }
    // A shader of Always passes only draws vertex-lit and forward.
    if (info.mask == 0 && hasAlways)
        info.mask = 5;
    return info;
}

void SelectActiveSubShaders(const int* lods, const int* masks, int subShaderCount, int maximumLOD,
                            int active[kRenderPathCount])
{
    for (int path = 0; path < kRenderPathCount; ++path)
    {
        active[path] = -1;
        for (int i = 0; i < subShaderCount; ++i)
        {
            if (lods[i] <= maximumLOD && (masks[i] & (1 << path)))
            {
                active[path] = i;
                break;
            }
        }
        if (path == 1 || active[path] < 0)
            continue;
        // Sub-shader 0 with mask 1 and sub-shader 1 with mask 4 give active[0] = 0 and drop path
        // 2. In the opposite order path 2 has index 0 and path 0 index 1, and both stay. A path
        // already given up holds -1 and blocks nothing.
        for (int lower = 0; lower < path; ++lower)
        {
            if (active[lower] >= 0 && active[lower] < active[path])
            {
                active[path] = -1;
                break;
            }
        }
    }
}

} // namespace Mirel
