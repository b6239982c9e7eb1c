#pragma once

// The framebuffer the engine draws into: a colour renderbuffer whose storage
// comes from the view's drawable, an optional depth renderbuffer and, where
// the GL can, multisample buffers resolved into it at present.

#include <cstdint>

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

// Stores the formats, chooses the sample count and creates the surface.
bool SetupGLSurface(EAGLView& view, uint32_t colorFormat, uint32_t depthFormat, GLSurface& surface);
// Creates the buffers for the view's current size; false when the colour
// storage or the framebuffer cannot be made (nothing is left allocated then).
bool CreateGLSurface(EAGLView& view, GLSurface& surface);
void DestroyGLSurface(GLSurface& surface);
// Finishes the frame and shows it.
void PresentRenderbuffer(GLSurface& surface);

} // namespace Mirel
