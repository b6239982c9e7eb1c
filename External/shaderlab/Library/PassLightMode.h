#pragma once

// The light mode of a pass: which lighting path draws it, from its LIGHTMODE
// tag or, without one, from whether it has lighting on.

#include "External/shaderlab/Library/ParsedState.h"

#include <cstdint>

namespace Mirel
{

enum PassLightMode
{
    kLightModeAlways = 0,
    kLightModeVertex = 1,
    kLightModeVertexLM = 2,
    kLightModeVertexLMRGBM = 3,
    kLightModeForwardBase = 4,
    kLightModeForwardAdd = 5,
    kLightModePrePassBase = 6,
    kLightModePrePassFinal = 7,
    kLightModeShadowCaster = 8,
    kLightModeShadowCollector = 9,
    kLightModeCount = 10,
};

// The tag text of a light mode ("ALWAYS", "VERTEX", ...).
const char* GetLightModeName(int lightMode);

// The light mode of a pass with these tags; an unknown LIGHTMODE value
// reports "Invalid lightMode: <value>" and answers Always. The light-mode word
// (the mode in bits 16 and up, bit 0 set when the REQUIREOPTIONS tag asks for
// soft vegetation) goes to *word when given.
int GetPassLightMode(const ShaderTagMap& tags, bool lighting, uint32_t* word);

} // namespace Mirel
