#pragma once

// The framebuffer the engine draws into: a colour renderbuffer whose storage
// comes from the view's drawable, an optional depth renderbuffer and, where
// the GL can, multisample buffers resolved into it at present.

#include <cstdint>
#include <string>
#include <vector>

namespace Mirel
{

class EAGLView;

constexpr uint32_t kGLSurfaceColorFormatRGBA8 = 0x8057;
constexpr uint32_t kGLSurfaceDepthFormat16 = 0x81A5;

struct GLSurface
{
    uint32_t colorFormat = 0;
    uint32_t depthFormat = 0; // 0: no depth buffer
    uint32_t framebuffer = 0;
    uint32_t colorRenderbuffer = 0;
    uint32_t depthRenderbuffer = 0;
    int32_t sampleCount = 0; // 0 or 1: no multisampling
    uint32_t msaaFramebuffer = 0;
    uint32_t msaaColorRenderbuffer = 0;
    uint32_t msaaDepthRenderbuffer = 0;
    float width = 0.0f;
    float height = 0.0f;
};

// The multisample framebuffer entry points of the GL's extension
// ("GL_APPLE_framebuffer_multisample"), filled by ProbeGLESExtensions when the
// GL offers it; both null otherwise.
struct GLMultisampleFunctions
{
    // Storage for the bound renderbuffer (target GL_RENDERBUFFER_OES).
    void (*renderbufferStorageMultisample)(unsigned target, int samples, unsigned format, int width,
                                           int height) = nullptr;
    // Binds read as the read framebuffer and draw as the draw framebuffer and
    // resolves the one into the other.
    void (*resolveMultisampleFramebuffer)(uint32_t readFramebuffer, uint32_t drawFramebuffer) = nullptr;
};

// The samples the surface asks for on a device of the given platform code
// (SI_GetPlatform): 4 on the models fast enough for them, 0 elsewhere and
// for an unknown device (-1).
int WantedSampleCountForPlatform(int platformCode);

// Stores the formats, chooses the sample count and creates the surface.
bool SetupGLSurface(EAGLView& view, uint32_t colorFormat, uint32_t depthFormat, GLSurface& surface);
// Creates the buffers for the view's current size; false when the colour
// storage or the framebuffer cannot be made (nothing is left allocated then).
bool CreateGLSurface(EAGLView& view, GLSurface& surface);
void DestroyGLSurface(GLSurface& surface);
// Finishes the frame and shows it: resolves the multisample framebuffer,
// writes a script's screenshot and hands a latched screenshot to the
// system-information module from the finished frame, then latches the next
// request and switches the sample count for the next frame.
void PresentRenderbuffer(GLSurface& surface);
// Resolves a multisampled render target into the given colour and depth
// targets (a texture preferred over a renderbuffer; 0 for none). Refused
// without multisampling, and for the surface's own framebuffers. The
// framebuffer bound before stays bound.
bool ResolveMSAAFramebuffer(uint32_t sourceFramebuffer, uint32_t colorTexture, uint32_t colorRenderbuffer,
                            uint32_t depthTexture, uint32_t depthRenderbuffer);
// A script's pending screenshot (MirelEngine.Application.CaptureScreenshot),
// read from the bound framebuffer and written as PNG; nothing when none is
// pending.
void CaptureScreenshotIfRequested();
// The surface's finished frame (its single-sample framebuffer) as RGBA rows,
// bottom row first; false without a surface or device.
bool ReadSurfaceFrame(std::vector<unsigned char>& pixels, int& width, int& height);

// The native modules' own screens (the contacts and mail module's picker
// and composer) and the web page view over the frame the player has just
// drawn, so that the frame shown and a screenshot of it carry them.
void DrawModuleScreens();

} // namespace Mirel
