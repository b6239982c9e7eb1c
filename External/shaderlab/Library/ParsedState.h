#pragma once

// The render settings as the parser sees them at one point of a shader:
// Category, SubShader, Pass, Material and Fog blocks each work on a copy of
// the enclosing state, so a pass inherits what was said before it. A pass is
// made from the state that is current when it closes.

#include "External/shaderlab/Library/FloatVal.h"
#include "External/shaderlab/Library/ParsedChannels.h"
#include "External/shaderlab/Library/VectorVal.h"

#include <cstdint>
#include <map>
#include <string>

namespace Mirel
{

// Tag-name ID → tag-value ID (interned, see ShaderTags.h).
typedef std::map<int, int> ShaderTagMap;

enum
{
    kBlendZero = 0,
    kBlendOne = 1,
    kCullOff = 0,
    kCullFront = 1,
    kCullBack = 2,
    kCompareLEqual = 4,
};

struct ParsedState
{
    std::string name;               // upper case
    int depthFunc = kCompareLEqual; // 0 = test off
    int alphaTestFunc = 0;          // 0 = off
    ShaderLab::FloatVal alphaRef;
    ShaderLab::FloatVal shininess;
    int cullMode = kCullBack;
    uint8_t depthWrite = 1;
    uint8_t lighting = 0;
    uint8_t alphaToMask = 0;
    int srcBlend = kBlendOne;
    int dstBlend = kBlendZero;
    int srcBlendAlpha = kBlendOne;
    int dstBlendAlpha = kBlendZero;
    int colorMask = 15;
    ShaderLab::VectorVal color{0, 0, 0, 1};
    ShaderLab::VectorVal diffuse{0, 0, 0, 1};
    ShaderLab::VectorVal ambient{0, 0, 0, 1};
    ShaderLab::VectorVal specular{0, 0, 0, 1};
    ShaderLab::VectorVal emission{0, 0, 0, 1};
    uint8_t separateSpecular = 0;
    ShaderLab::FloatVal fogStart;
    ShaderLab::FloatVal fogEnd;
    ShaderLab::FloatVal fogDensity;
    ShaderLab::VectorVal fogColor;
    int fogMode = -1; // -1 = the global fog mode
    float offsetFactor = 0.0f;
    float offsetUnits = 0.0f;
    int colorMaterial = 0;
    ParsedChannels channels;
    ShaderTagMap tags;
    int lod = 0;

    // The language's defaults; the fog values read the built-in fog vectors.
    ParsedState();
};

} // namespace Mirel
