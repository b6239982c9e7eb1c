#pragma once

// The OpenGL ES 1.1 device (fixed function only). Every GL call goes through
// the dispatch table gGL. Its operations live in one file per concept:
// GfxDeviceGLES.cpp (start state, clear, viewport, matrices, textures),
// RenderStatesGLES.cpp, LightingGLES.cpp, TexGenGLES.cpp,
// ImmediateModeGLES.cpp, TextureCombinersGLES.cpp, RenderTextureGLES.cpp,
// with the vertex buffers in GLESVBO and DynamicGLESVBO.

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/RenderTextureGLES.h"

#include <memory>
#include <vector>

namespace Mirel
{

class DynamicGLESVBO;

// The GL vertex layout of immediate mode (92 bytes).
struct ImmediateModeVertex
{
    float position[3];
    float normal[3];
    uint8_t color[4];
    float texCoords[kMaxSupportedTextureUnits][2];
};
static_assert(sizeof(ImmediateModeVertex) == 92, "immediate-mode vertex layout");

// Where the device's messages say they come from.
extern const char* const kGfxDeviceGLESSource;

class GfxDeviceGLES : public GfxDevice
{
public:
    GfxDeviceGLES();
    ~GfxDeviceGLES() override;

    void WaitForGPU() override;
    // Closes the frame of the measuring builds' draw profile.
    void EndFrame() override;
    void InvalidateState() override;
    void SetScreenDrawsSkipped(bool skipped) override;
    void SetFrameKeptOffScreen(bool kept) override;

    void Clear(int flags, const ColorRGBAf& color, float depth, int stencil) override;
    void SetViewport(int x, int y, int width, int height) override;
    void GetViewport(int out[4]) const override;
    void SetScissorRect(int x, int y, int width, int height) override;
    void DisableScissor() override;

    const DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    const DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    const DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetNormalizationBackface(int mode, bool invertWinding) override;

    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    const Matrix4x4f& GetWorldMatrix() const override { return m_State->worldMatrix; }
    const Matrix4x4f& GetViewMatrix() const override { return m_State->viewMatrix; }
    const Matrix4x4f& GetProjectionMatrix() const override { return m_State->projectionMatrix; }

    void SetLightingAndColorMaterial(bool lighting, bool ignored, int colorMaterial) override;
    void SetMaterial(const ColorRGBAf& ambient, const ColorRGBAf& diffuse, const ColorRGBAf& specular,
                     const ColorRGBAf& emission, float shininess) override;
    void SetColor(const ColorRGBAf& color) override;
    void SetAmbient(const ColorRGBAf& ambient) override;
    void SetLight(int index, const GfxLight& light) override;
    void DisableLights(int firstIndex) override;
    void SetFog(const GfxFogParams& fog) override;
    void DisableFog() override;

    void SetTexture(int unit, int textureName, int dimension) override;
    void SetTextureParams(int textureName, int dimension, int filter, int wrap, int anisoLevel,
                          bool hasMipMaps) override;
    void DeleteTexture(int textureName) override;
    bool TextureExists(int textureName) override;

    // In TexturesGLES.cpp.
    void UploadTexture2D(int textureName, int dimension, const uint8_t* data, int width, int height, int format,
                         int mipCount, bool recreate, int baseLevel, int lightmapFormat) override;
    void UploadTextureSubData2D(int textureName, const uint8_t* data, int mipLevel, int x, int y, int width, int height,
                                int format) override;
    void UploadTextureCube(int textureName, const uint8_t* data, int faceDataSize, int size, int format, int mipCount,
                           bool recreate) override;
    void UploadTexture3D(int textureName, const uint8_t* data, int width, int height, int depth, int format,
                         int mipCount) override;

    void SetTextureTransform(int unit, int dimension, int texGenMode, bool identity, const Matrix4x4f& matrix) override;
    void SetTextureMipBias(int unit, float bias) override;
    void ApplyTextureMatrices() override;
    bool AnyTexGenFromPositions() const override { return m_State->texGenPositionsMask != 0; }
    bool AnyTexGenFromNormals() const override { return m_State->texGenNormalsMask != 0; }
    bool IsTexGenFromNormals(int unit) const override;
    bool IsTexGenFromPositions(int unit) const override;

    TextureCombinersGLES* CreateTextureCombiners(int count, const ShaderLab::TextureBinding* bindings,
                                                 const ShaderLab::PropertySheet* sheet) override;
    void DeleteTextureCombiners(TextureCombinersGLES*& combiners) override;
    void SetTextureCombiners(const TextureCombinersGLES* combiners, const ShaderLab::PropertySheet* sheet) override;
    void InvalidateTextureCombiners() override;
    // Programs the active unit's environment from the two combiner words:
    // nothing when they equal the shadow words, else only the parameters
    // that differ from what the unit's environment last received.
    void ApplyCombiner(int& colorShadow, int& alphaShadow, uint32_t color, uint32_t alpha);

    VBO* CreateVBO() override;
    void DeleteVBO(VBO* vbo) override;
    DynamicVBO& GetDynamicVBO() override;

    void ImmediateBegin(int type) override;
    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float u, float v) override;
    void ImmediateEnd() override;

    bool ReadPixels(int x, int y, int width, int height, void* rgbaDestination) override;

    // In RenderTextureGLES.cpp.
    RenderSurfaceGLES* CreateRenderColorSurface(int textureID, int width, int height, int format, bool isPowerOfTwo,
                                                bool isCubemap, bool mipMap, int& bytes) override;
    RenderSurfaceGLES* CreateRenderDepthSurface(int textureID, int width, int height, int depthFormat,
                                                bool isPowerOfTwo, int& bytes) override;
    void DestroyRenderSurface(RenderSurfaceGLES*& surface, int bytes) override;
    bool SetRenderTargets(RenderSurfaceGLES* color, RenderSurfaceGLES* depth, int face) override;
    RenderSurfaceGLES* GetActiveRenderColorSurface() const override { return m_RenderTargets.activeColor; }
    RenderSurfaceGLES* GetActiveRenderDepthSurface() const override { return m_RenderTargets.activeDepth; }
    void GrabIntoRenderTexture(RenderSurfaceGLES* color, RenderSurfaceGLES* depth, int x, int y, int width,
                               int height) override;
    int GetDefaultRTFormat() override;
    const RenderTargetStateGLES& GetRenderTargetState() const { return m_RenderTargets; }

    // The off-screen framebuffer object of render textures, made on first
    // request when the device can render to textures (0 otherwise).
    unsigned GetFramebufferObject();

    const GfxDeviceState& GetState() const { return *m_State; }
    const GfxFogCacheGLES& GetFogCache() const { return m_Fog; }
    const DeviceBlendState* GetCurrentBlendState() const { return m_CurrBlendState; }
    const DeviceDepthState* GetCurrentDepthState() const { return m_CurrDepthState; }
    const DeviceRasterState* GetCurrentRasterState() const { return m_CurrRasterState; }
    // The texture units the device drives: the caps' count, at most 8.
    int GetTextureUnitCount() const;

private:
    // Makes the unit active unless it is.
    void ActivateTextureUnit(int unit);
    void UpdateTexGenMasks(int unit);
    void ResetVertexArrays();
    // Once, at construction: GL's handling of the vertex arrays settled
    // before the first draw (see the definition).
    void SettleVertexArrayMapping();
    // While no render texture is the target: drops GL's draws while screen
    // draws are skipped, and puts an empty scissor rectangle in GL while the
    // frame is kept off the screen (otherwise the scissor the device's own
    // calls asked for).
    void ApplyScreenDrawsSkipped();
    // GL's scissor is the empty rectangle now (the device's own scissor
    // state is in m_State, applied when this ends).
    bool m_ScissorKeepsPixelsOut = false;

    std::unique_ptr<GfxDeviceState> m_State;
    GfxFogCacheGLES m_Fog;
    const DeviceBlendState* m_CurrBlendState = nullptr;
    const DeviceDepthState* m_CurrDepthState = nullptr;
    const DeviceRasterState* m_CurrRasterState = nullptr;
    std::unique_ptr<DynamicGLESVBO> m_DynamicVBO;
    RenderTargetStateGLES m_RenderTargets;

    // Immediate mode.
    std::vector<ImmediateModeVertex> m_ImmediateVertices;
    ImmediateModeVertex m_ImmediateCurrent;
    int m_ImmediateType = kPrimitiveTriangles;
    uint16_t m_QuadIndices[256 * 6];
};

} // namespace Mirel
