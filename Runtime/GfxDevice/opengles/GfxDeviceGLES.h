#pragma once

// The OpenGL ES 1.1 device. It keeps a shadow of the GL state it sets so that
// unchanged settings cost no GL call; a marker value no real setting has
// (-1, -1.0, -1000.0, 1,000,000.0) means "not known yet" and forces the next
// request through.

#include "Runtime/GfxDevice/GfxDevice.h"

namespace Mirel
{

class DeviceBlendState;
class DeviceDepthState;
class DeviceRasterState;

constexpr int kMaxSupportedTextureUnitsGLES = 8;
constexpr int kMaxSupportedVertexLightsGLES = 8;

struct TextureUnitStateGLES
{
    int texture;
    int colorCombiner;
    int alphaCombiner;
    int texGen;
    float matrix[16];
    float mipBias;
    bool identityMatrix;
    bool identityLoaded;
    bool enabled;
    bool usesPositions;
    bool usesNormals;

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
    int textureIDCounter;
    int depthFunc;
    int depthWrite;
    int blendEnabled;
    int srcBlend, dstBlend, srcBlendAlpha, dstBlendAlpha;
    int alphaFunc;
    float alphaValue;
    int culling;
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
    TextureUnitStateGLES textures[kMaxSupportedTextureUnitsGLES];
    int activeTextureUnit;
    unsigned texGenPositionsMask;
    unsigned texGenNormalsMask;
    VertexLightStateGLES lights[kMaxSupportedVertexLightsGLES];
    int viewport[4];
    int scissorRect[4];
    float worldMatrix[16], viewMatrix[16], projectionMatrix[16];
};

struct GfxFogCacheGLES
{
    int mode;
    float color[4];
    float start, end, density;
};

class GfxDeviceGLES : public GfxDevice
{
public:
    GfxDeviceGLES();
    ~GfxDeviceGLES() override;

    void WaitForGPU() override;
    void InvalidateState() override;
    void Clear(int flags, const ColorRGBAf& color, float depth, int stencil) override;
    bool ReadPixels(int x, int y, int width, int height, void* rgbaDestination) override;

    const GfxDeviceState& GetState() const { return *m_State; }

private:
    GfxDeviceState* m_State;
    GfxFogCacheGLES m_Fog;
    bool m_UsesOpenGLTextureCoords;
    bool m_UsesHalfTexelOffset;
    const DeviceBlendState* m_CurrBlendState;
    const DeviceDepthState* m_CurrDepthState;
    const DeviceRasterState* m_CurrRasterState;
};

} // namespace Mirel
