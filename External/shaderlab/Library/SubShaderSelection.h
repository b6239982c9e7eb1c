#pragma once

// Which sub-shader of a shader draws on each render path: 0 vertex-lit,
// 1 lightmapped vertex-lit, 2 forward, 3 pre-pass. A sub-shader's render-path
// mask comes from the light modes of its passes; the first sub-shader within
// the level of detail whose mask has the path's bit draws it.

namespace Mirel
{

enum
{
    kRenderPathCount = 4,
};

struct SubShaderPathInfo
{
    int mask = 0;
    bool hasForwardAdd = false;
    bool forwardAddUsesShadows = false;
};

struct PassPathInfo
{
    int lightMode = 0;
    bool usesShadowKeywords = false;
};

SubShaderPathInfo ComputeSubShaderPaths(const PassPathInfo* passes, int passCount);

// active[p] := the index of the sub-shader that draws path p, or -1. A path
// other than the lightmapped one is given up (-1) when a lower path is drawn
// by an earlier sub-shader.
void SelectActiveSubShaders(const int* lods, const int* masks, int subShaderCount, int maximumLOD,
                            int active[kRenderPathCount]);

} // namespace Mirel
