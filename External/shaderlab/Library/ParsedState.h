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
    kParsedBlendZero = 0,
    kParsedBlendOne = 1,
    kParsedCullOff = 0,
    kParsedCullFront = 1,
    kParsedCullBack = 2,
    kParsedCompareLEqual = 4,
};

struct ParsedState
{
    std::string name;                     // upper case
    int depthFunc = kParsedCompareLEqual; // 0 = test off
    int alphaTestFunc = 0;                // 0 = off
    ShaderLab::FloatVal alphaRef;
    ShaderLab::FloatVal shininess;
    int cullMode = kParsedCullBack;
    uint8_t depthWrite = 1;
    uint8_t lighting = 0;
    uint8_t alphaToMask = 0;
    int srcBlend = kParsedBlendOne;
    int dstBlend = kParsedBlendZero;
    int srcBlendAlpha = kParsedBlendOne;
    int dstBlendAlpha = kParsedBlendZero;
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
