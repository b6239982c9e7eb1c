#pragma once

// The engine's one path to the GPU, reached through a global pointer. The
// OpenGL ES 1.1 device draws; the null device accepts every call and draws
// nothing, so that runs without a GL context (tests of the loop and the
// scene) need no special cases.
//
// Setters compare with a shadow of the state they set and call GL only for
// changes; InvalidateState forgets the shadow.

#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/GfxLighting.h"
#include "Runtime/GfxDevice/GfxRenderStates.h"
#include "Runtime/GfxDevice/TextureCombiners.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Math/Matrix4x4f.h"

#include <atomic>
#include <cstdint>

namespace Mirel
{

struct ColorRGBAf;
struct RenderSurfaceGLES;

enum GfxClearFlags
{
    kGfxClearColor = 1,
    kGfxClearDepth = 2,
    kGfxClearStencil = 4,
    kGfxClearAll = 7,
};

enum GfxDeviceRenderer
{
    kGfxRendererNull = 0,
    kGfxRendererOpenGLES = 7,
};

// Immediate-mode primitive types.
enum GfxPrimitiveType
{
    kPrimitiveTriangles = 0,
    kPrimitiveTriangleStripDeprecated = 1,
    kPrimitiveQuads = 2,
    kPrimitiveLines = 3,
};

// Normal handling of SetNormalizationBackface.
enum NormalizationMode
{
    kNormalizationDisabled = 0,
    kNormalizationFull = 1,
    kNormalizationScale = 2,
};

enum TextureFilterMode
{
    kTexFilterNearest = 0,
    kTexFilterBilinear = 1,
    kTexFilterTrilinear = 2,
};

enum TextureWrapMode
{
    kTexWrapRepeat = 0,
    kTexWrapClamp = 1,
};

class GfxDevice
{
public:
    virtual ~GfxDevice() {}

    // --- Frame and device ---
    // Called first and last in each player frame.
    virtual void BeginFrame() {}
    virtual void EndFrame() {}
    // False makes the player loop skip rendering.
    virtual bool IsValidState() const { return true; }
    // Hands the frame to the platform layer, which shows it.
    void PresentFrame();
    void ResetFrameStats() { m_Stats.ResetFrame(); }
    // Returns when the GPU has finished all queued work.
    virtual void WaitForGPU() = 0;
    // Forgets every cached GL state and puts GL into the start state.
    virtual void InvalidateState() = 0;
    // Selects the sign of the projection-flip shader parameter.
    virtual bool IsProjectionFlipped() const { return false; }
    // For runs whose pictures are read in a few frames only: while set, the
    // draws and clears aimed at the screen leave no pixels (nothing is
    // rasterised); every state change, upload and draw count goes on as
    // before, and a render texture drawn into still gets its pixels.
    virtual void SetScreenDrawsSkipped(bool skipped) { m_ScreenDrawsSkipped = skipped; }
    bool AreScreenDrawsSkipped() const { return m_ScreenDrawsSkipped; }
    // For a frame that readies the driver before a screen is first shown:
    // while set, the draws and clears aimed at the screen are made as usual,
    // so that the driver makes its drawing code for each draw's state, but
    // leave no pixels there (an empty scissor rectangle, which the driver's
    // code does not depend on, keeps them out); a render texture drawn into
    // still gets its pixels. The player clears it when the next frame
    // begins, and the frame's draws are not counted as drawn on the screen.
    virtual void SetFrameKeptOffScreen(bool kept) { m_FrameKeptOffScreen = kept; }
    bool IsFrameKeptOffScreen() const { return m_FrameKeptOffScreen; }

    // --- Clear, viewport, scissor ---
    // flags: GfxClearFlags.
    virtual void Clear(int flags, const ColorRGBAf& color, float depth, int stencil) = 0;
    virtual void SetViewport(int x, int y, int width, int height) = 0;
    virtual void GetViewport(int out[4]) const = 0;
    virtual void SetScissorRect(int x, int y, int width, int height) = 0;
    virtual void DisableScissor() = 0;

    // --- Render states ---
    // Interned: equal descriptions give the same object, for the device's life.
    virtual const DeviceBlendState* CreateBlendState(const GfxBlendState& state) = 0;
    virtual const DeviceDepthState* CreateDepthState(const GfxDepthState& state) = 0;
    virtual const DeviceRasterState* CreateRasterState(const GfxRasterState& state) = 0;
    virtual void SetBlendState(const DeviceBlendState* state, float alphaRef) = 0;
    virtual void SetDepthState(const DeviceDepthState* state) = 0;
    // Null only forgets the current raster state.
    virtual void SetRasterState(const DeviceRasterState* state) = 0;
    // mode: NormalizationMode. Clockwise triangles are front faces unless the
    // winding is inverted.
    virtual void SetNormalizationBackface(int mode, bool invertWinding) = 0;

    // --- Matrices (column-major) ---
    // Also resets the world matrix to identity.
    virtual void SetViewMatrix(const Matrix4x4f& matrix) = 0;
    virtual void SetWorldMatrix(const Matrix4x4f& matrix) = 0;
    virtual void SetProjectionMatrix(const Matrix4x4f& matrix) = 0;
    virtual const Matrix4x4f& GetWorldMatrix() const = 0;
    virtual const Matrix4x4f& GetViewMatrix() const = 0;
    virtual const Matrix4x4f& GetProjectionMatrix() const = 0;

    // --- Fixed-function lighting, material colours, vertex colour, fog ---
    // colorMaterial: ColorMaterialMode.
    virtual void SetLightingAndColorMaterial(bool lighting, bool ignored, int colorMaterial) = 0;
    virtual void SetMaterial(const ColorRGBAf& ambient, const ColorRGBAf& diffuse, const ColorRGBAf& specular,
                             const ColorRGBAf& emission, float shininess) = 0;
    virtual void SetColor(const ColorRGBAf& color) = 0;
    virtual void SetAmbient(const ColorRGBAf& ambient) = 0;
    virtual void SetLight(int index, const GfxLight& light) = 0;
    // Turns off every light from firstIndex on.
    virtual void DisableLights(int firstIndex) = 0;
    virtual void SetFog(const GfxFogParams& fog) = 0;
    virtual void DisableFog() = 0;

    // --- Textures ---
    // A new texture name (also the GL name); safe on any thread.
    int CreateTextureID() { return ++m_TextureIDCounter; }
    virtual void SetTexture(int unit, int textureName, int dimension) = 0;
    // filter: TextureFilterMode; wrap: TextureWrapMode.
    virtual void SetTextureParams(int textureName, int dimension, int filter, int wrap, int anisoLevel,
                                  bool hasMipMaps) = 0;
    virtual void DeleteTexture(int textureName) = 0;
    virtual bool TextureExists(int textureName) = 0;

    // --- Texture upload (the null device takes nothing) ---
    // A whole mip chain, largest level first, levels back to back; the first
    // baseLevel levels are left out. recreate false may update the existing
    // texture in place; lightmapFormat is carried for devices that use it.
    virtual void UploadTexture2D(int /*textureName*/, int /*dimension*/, const uint8_t* /*data*/, int /*width*/,
                                 int /*height*/, int /*format*/, int /*mipCount*/, bool /*recreate*/, int /*baseLevel*/,
                                 int /*lightmapFormat*/)
    {
    }
    // Replaces a rectangle of one level.
    virtual void UploadTextureSubData2D(int /*textureName*/, const uint8_t* /*data*/, int /*mipLevel*/, int /*x*/,
                                        int /*y*/, int /*width*/, int /*height*/, int /*format*/)
    {
    }
    virtual void UploadTextureCube(int /*textureName*/, const uint8_t* /*data*/, int /*faceDataSize*/, int /*size*/,
                                   int /*format*/, int /*mipCount*/, bool /*recreate*/)
    {
    }
    virtual void UploadTexture3D(int /*textureName*/, const uint8_t* /*data*/, int /*width*/, int /*height*/,
                                 int /*depth*/, int /*format*/, int /*mipCount*/)
    {
    }

    // --- Texture coordinates: generation, matrices, mip bias ---
    // texGenMode: TexGenMode. Stored now, sent at the next draw.
    virtual void SetTextureTransform(int unit, int dimension, int texGenMode, bool identity,
                                     const Matrix4x4f& matrix) = 0;
    virtual void SetTextureMipBias(int unit, float bias) = 0;
    // Run by every draw path before it draws.
    virtual void ApplyTextureMatrices() = 0;
    virtual bool AnyTexGenFromPositions() const = 0;
    virtual bool AnyTexGenFromNormals() const = 0;
    virtual bool IsTexGenFromNormals(int unit) const = 0;
    virtual bool IsTexGenFromPositions(int unit) const = 0;

    // --- Texture combiners ---
    // Null when the stages cannot be expressed on this device.
    virtual TextureCombinersGLES* CreateTextureCombiners(int count, const ShaderLab::TextureBinding* bindings,
                                                         const ShaderLab::PropertySheet* sheet) = 0;
    // Frees the set and nulls the pointer.
    virtual void DeleteTextureCombiners(TextureCombinersGLES*& combiners) = 0;
    virtual void SetTextureCombiners(const TextureCombinersGLES* combiners, const ShaderLab::PropertySheet* sheet) = 0;
    // Makes the next SetTextureCombiners apply in full.
    virtual void InvalidateTextureCombiners() = 0;
    // Set by the render loop while it walks its objects: re-applying the
    // current combiner set with the current sheet then costs nothing.
    void SetInsideObjectLoop(bool inside) { m_InsideObjectLoop = inside; }
    bool IsInsideObjectLoop() const { return m_InsideObjectLoop; }

    // --- Vertex buffers ---
    virtual VBO* CreateVBO() = 0;
    // Null allowed.
    virtual void DeleteVBO(VBO* vbo) = 0;
    // The device's one dynamic buffer, made on first use; InvalidateState
    // gives it back its initial memory.
    virtual DynamicVBO& GetDynamicVBO() = 0;

    // --- Immediate mode ---
    // type: GfxPrimitiveType.
    virtual void ImmediateBegin(int type) = 0;
    virtual void ImmediateVertex(float x, float y, float z) = 0;
    virtual void ImmediateColor(float r, float g, float b, float a) = 0;
    virtual void ImmediateTexCoordAll(float u, float v) = 0;
    virtual void ImmediateEnd() = 0;

    // --- Render textures (the null device makes no surfaces) ---
    // Surfaces answer null, with bytes 0, when the device cannot make them;
    // a made surface adds its bytes to the render-texture memory statistic.
    // textureID 0: the surface gets no texture (a depth surface then uses a
    // renderbuffer). format: render-texture format code.
    virtual RenderSurfaceGLES* CreateRenderColorSurface(int /*textureID*/, int /*width*/, int /*height*/,
                                                        int /*format*/, bool /*isPowerOfTwo*/, bool /*isCubemap*/,
                                                        bool /*mipMap*/, int& bytes)
    {
        bytes = 0;
        return nullptr;
    }
    // depthFormat: 0 none, 1 16-bit, 2 24-bit where available.
    virtual RenderSurfaceGLES* CreateRenderDepthSurface(int /*textureID*/, int /*width*/, int /*height*/,
                                                        int /*depthFormat*/, bool /*isPowerOfTwo*/, int& bytes)
    {
        bytes = 0;
        return nullptr;
    }
    // Destroys the surface (null does nothing), takes its bytes off the
    // statistic, nulls the pointer and forgets the GL state.
    virtual void DestroyRenderSurface(RenderSurfaceGLES*& surface, int /*bytes*/) { surface = nullptr; }
    // Both null: the screen. False when these surfaces and face are the
    // active ones already.
    virtual bool SetRenderTargets(RenderSurfaceGLES* /*color*/, RenderSurfaceGLES* /*depth*/, int /*face*/)
    {
        return false;
    }
    // Null while the screen is the target.
    virtual RenderSurfaceGLES* GetActiveRenderColorSurface() const { return nullptr; }
    virtual RenderSurfaceGLES* GetActiveRenderDepthSurface() const { return nullptr; }
    // Copies a rectangle of the current target into the colour surface's
    // texture at (0, 0).
    virtual void GrabIntoRenderTexture(RenderSurfaceGLES* /*color*/, RenderSurfaceGLES* /*depth*/, int /*x*/, int /*y*/,
                                       int /*width*/, int /*height*/)
    {
    }
    // The render-texture format code of the screen's colour buffer when
    // render textures of it can be made, else 0.
    virtual int GetDefaultRTFormat() { return 0; }

    // --- Read-back ---
    // Reads a rectangle of the bound framebuffer as 8-bit RGBA rows, bottom
    // row first; false when nothing could be read.
    virtual bool ReadPixels(int x, int y, int width, int height, void* rgbaDestination) = 0;

    // What the shader language parser is told (GfxDeviceRenderer).
    int GetRenderer() const { return m_Renderer; }
    // Texture coordinates follow the GL convention: render-texture images
    // are not flipped.
    bool UsesOpenGLTextureCoords() const { return m_UsesOpenGLTextureCoords; }
    bool UsesHalfTexelOffset() const { return m_UsesHalfTexelOffset; }
    GfxDeviceStats& GetFrameStats() { return m_Stats; }
    const GfxDeviceStats& GetFrameStats() const { return m_Stats; }
    // Different for every device the process makes, even one made where a
    // deleted one lay: what a caller keeps per device (states it interned
    // through it) is keyed by this, never by the device's address.
    uint64_t GetSerial() const { return m_Serial; }

protected:
    explicit GfxDevice(int renderer)
        : m_Renderer(renderer)
    {
    }

    GfxDeviceStats m_Stats;
    bool m_UsesOpenGLTextureCoords = true;
    bool m_UsesHalfTexelOffset = false;
    bool m_InsideObjectLoop = false;
    bool m_ScreenDrawsSkipped = false;
    bool m_FrameKeptOffScreen = false;
    std::atomic<int> m_TextureIDCounter{0};

private:
    static std::atomic<uint64_t> s_NextSerial;
    int m_Renderer;
    const uint64_t m_Serial = ++s_NextSerial;
};

// The global device; null until the player created one.
GfxDevice* GetGfxDevicePtr();
GfxDevice& GetGfxDevice();
void SetGfxDevice(GfxDevice* device);

// A new device texture ID, for the engine's textures and the shell's own
// (whose names must not clash with them): from the device when there is one
// (safe on the loading thread), otherwise from a process-wide range of its
// own that the device's count does not reach (tools without a device).
int CreateTextureIDForTexture();

// How the platform layer shows a finished frame; set by the application shell.
typedef void (*PlatformPresentFrameFunc)(const GfxDeviceStats& stats);
void SetPlatformPresentFrame(PlatformPresentFrameFunc present);

// The GL framebuffer the device renders into, kept by the GL surface code
// whenever it binds the surface's framebuffer or its multisample framebuffer.
unsigned GetCurrentFramebuffer();
void SetCurrentFramebuffer(unsigned framebuffer);

// How the platform layer makes its window, GL view and context and the device
// for them (null when it cannot); set by the application shell.
typedef GfxDevice* (*PlatformGLViewFactory)();
void SetPlatformGLViewFactory(PlatformGLViewFactory factory);
// Asks the platform layer for the device and keeps it as the global device;
// false when there is none.
bool InitializeGfxDevice();

// Fills the graphics capabilities from the current OpenGL ES context and
// creates the device; the context must be current.
GfxDevice* CreateGfxDeviceGLES();
GfxDevice* CreateGfxDeviceNull();

} // namespace Mirel
