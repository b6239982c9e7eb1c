#pragma once

// The OpenGL ES device's shadow of the GL state it sets. A marker value no
// real setting has (-1, -1.0, -1000.0, 1,000,000.0) means "not known yet" and
// forces the next request through.

#include "Runtime/GfxDevice/GfxLighting.h"
#include "Runtime/GfxDevice/GfxRenderStates.h"
#include "Runtime/Math/Matrix4x4f.h"

#include <cstdint>

namespace Mirel
{

struct TextureCombinersGLES;

constexpr float kMipBiasUnknown = 1000000.0f;
constexpr float kPolygonOffsetUnknown = -1000.0f;
constexpr float kSpotAngleUnknown = -1000.0f;

// What one unit's texture environment was last sent, parameter by
// parameter (-1 and -1.0 for not known): a combiner that differs from the
// last in one argument sends that argument alone.
struct TextureEnvironmentGLES
{
    int mode;
    // [0] the colour combiner's, [1] the alpha combiner's.
    int combine[2];
    int source[2][3];
    int operand[2][3];
    float scale[2];
    float constant[4];
    bool constantKnown;

    void Invalidate();
};

struct TextureUnitStateGLES
{
    int texture;
    int colorCombiner;
    int alphaCombiner;
    TextureEnvironmentGLES environment;
    int texGen;
    Matrix4x4f matrix;
    float mipBias;
    bool identityMatrix;
    bool identityLoaded;
    bool enabled;
    bool usesPositions;
    bool usesNormals;

    // The start values: nothing known, identity transform, disabled.
    void Invalidate();
};

struct VertexLightStateGLES
{
    int enabled;
    float attenuationQuad;
    float spotAngle;
};

struct GfxDeviceState
{
    unsigned framebufferObject;
    int depthFunc;
    int depthWrite;
    int blendEnabled;
    int srcBlend, dstBlend, srcBlendAlpha, dstBlendAlpha;
    int alphaFunc;
    float alphaValue;
    int culling;
    bool invertWinding;
    int normalization;
    int scissor;
    int lighting;
    float matDiffuse[4], matAmbient[4], matSpecular[4], matEmissive[4];
    float ambient[4];
    float matShininess;
    int colorMaterial;
    float offsetFactor, offsetUnits;
    int colorWriteMask;
    float color[4];
    TextureUnitStateGLES textures[kMaxSupportedTextureUnits];
    int activeTextureUnit;
    uint32_t texGenPositionsMask;
    uint32_t texGenNormalsMask;
    VertexLightStateGLES lights[kMaxSupportedVertexLights];
    int viewport[4];
    int scissorRect[4];
    const TextureCombinersGLES* combiners;
    const void* combinersSheet;
    GfxRenderStateCache states;
    Matrix4x4f worldMatrix, viewMatrix, projectionMatrix;
};

struct GfxFogCacheGLES
{
    int mode;
    float color[4];
    float start, end, density;
};

} // namespace Mirel
