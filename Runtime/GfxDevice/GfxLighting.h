#pragma once

// Fixed-function lighting, fog and texture-coordinate generation as the
// device receives them.

#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Vector4f.h"

namespace Mirel
{

enum ColorMaterialMode
{
    kColorMatDisabled = 0,
    kColorMatEmission = 1,
    kColorMatAmbientAndDiffuse = 2,
};

enum TexGenMode
{
    kTexGenDisabled = 0,
    kTexGenSphereMap = 1,
    kTexGenObject = 2,
    kTexGenEyeLinear = 3,
    kTexGenCubeReflect = 4,
    kTexGenCubeNormal = 5,
};

enum FogMode
{
    kFogDisabled = 0,
    kFogLinear = 1,
    kFogExp = 2,
    kFogExp2 = 3,
};

// One vertex light. A position with w = 0 is a directional light whose xyz
// is the direction the light travels.
struct GfxLight
{
    Vector4f position;
    Vector4f spotDirection;
    ColorRGBAf color;
    float range = 0.0f; // not read by the fixed-function device
    float attenuationQuad = 0.0f;
    float spotAngle = -1.0f; // degrees; -1: not a spot light
};

struct GfxFogParams
{
    int fogMode = kFogDisabled;
    ColorRGBAf color;
    float start = 0.0f;
    float end = 0.0f;
    float density = 0.0f;
};

// How many vertex lights and texture units a fixed-function device keeps.
constexpr int kMaxSupportedVertexLights = 8;
constexpr int kMaxSupportedTextureUnits = 8;

} // namespace Mirel
