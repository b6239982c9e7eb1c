#pragma once

// Render-texture surfaces on the OpenGL ES device: a colour surface (a GL
// texture) and a depth surface (a GL renderbuffer, or nothing), attached to
// the device's one off-screen framebuffer object while a render texture is
// the target, and the way back to the platform's main framebuffer.

#include <GLES/gl.h>

namespace Mirel
{

class GfxDeviceGLES;
struct GfxDeviceStats;

struct RenderSurfaceGLES
{
    GLuint texture = 0;
    int width = 0;
    int height = 0;
    bool isPowerOfTwo = false;
    bool isColor = false;
    GLuint renderbuffer = 0;
    // Colour surfaces: the render-texture format code; depth surfaces: the
    // depth format (0 none, 1 16-bit, 2 24-bit where available).
    int format = 0;
    bool isCubemap = false;
    bool generateMipMaps = false;
};

// What is bound now; kept by the device.
struct RenderTargetStateGLES
{
    RenderSurfaceGLES* activeColor = nullptr;
    RenderSurfaceGLES* activeDepth = nullptr;
    int activeFace = -1;
    // Read from GL the first time a target is set.
    int mainFramebuffer = -1;
};

// Render-texture format codes 1 and 3 have no colour buffer.
inline bool IsDepthRTFormatGLES(int format)
{
    return format == 1 || format == 3;
}

RenderSurfaceGLES* CreateColorSurfaceGLES(GfxDeviceGLES& device, GLuint texture, int width, int height,
                                          bool isPowerOfTwo, bool isCubemap, bool mipMap, int format, int& bytes);
RenderSurfaceGLES* CreateDepthSurfaceGLES(GfxDeviceGLES& device, GLuint texture, int width, int height, int depthFormat,
                                          bool isPowerOfTwo, int& bytes);
// Frees the surface and nulls the pointer; the active target falls back to
// the main framebuffer, with a warning.
void DestroySurfaceGLES(GfxDeviceGLES& device, RenderTargetStateGLES& state, GfxDeviceStats& stats,
                        RenderSurfaceGLES*& surface);
// False when the surfaces and face are the active ones.
bool SetRenderTargetGLES(GfxDeviceGLES& device, RenderTargetStateGLES& state, GfxDeviceStats& stats,
                         RenderSurfaceGLES* color, RenderSurfaceGLES* depth, int face, GLuint framebufferObject);
void GrabIntoRenderTextureGLES(GfxDeviceGLES& device, RenderSurfaceGLES* color, int x, int y, int width, int height);
// The active colour surface's format, or the main framebuffer's colour
// format as a render-texture format code.
int GetCurrentColorFormatGLES(const RenderTargetStateGLES& state);
// False only while a depth-format colour surface is the target.
bool ActiveTargetHasColorGLES(const RenderTargetStateGLES& state);

} // namespace Mirel
