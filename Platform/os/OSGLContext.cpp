#include "Platform/os/OSGLContext.h"

#include <EGL/egl.h>
#include <GLES/gl.h>
#include <GLES/glext.h>

#include <algorithm>
#include <cstdlib>

namespace Mirel
{

bool OSGLContext::AllocateDrawableStorage(int width, int height)
{
    static const auto storage =
        reinterpret_cast<PFNGLRENDERBUFFERSTORAGEOESPROC>(eglGetProcAddress("glRenderbufferStorageOES"));
    if (storage == nullptr || width <= 0 || height <= 0)
        return false;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE_OES, &maxSize);
    if (width > maxSize || height > maxSize)
        return false;
    while (glGetError() != GL_NO_ERROR)
    {
    }
    storage(GL_RENDERBUFFER_OES, GL_RGBA8_OES, width, height);
    return glGetError() == GL_NO_ERROR;
}

LetterboxRect FitLetterbox(int surfaceWidth, int surfaceHeight, int drawableWidth, int drawableHeight)
{
    LetterboxRect rect;
    if (surfaceWidth <= 0 || surfaceHeight <= 0 || drawableWidth <= 0 || drawableHeight <= 0)
        return rect;
    // Compare the two width-to-height ratios in integers: the side that fits exactly
    // keeps the drawable's size, the other is scaled and rounded.
    if ((long long)drawableWidth * surfaceHeight >= (long long)drawableHeight * surfaceWidth)
    {
        rect.height = drawableHeight;
        rect.width = int(((long long)drawableHeight * surfaceWidth * 2 + surfaceHeight) / (2LL * surfaceHeight));
    }
    else
    {
        rect.width = drawableWidth;
        rect.height = int(((long long)drawableWidth * surfaceHeight * 2 + surfaceWidth) / (2LL * surfaceWidth));
    }
    rect.width = std::max(1, std::min(rect.width, drawableWidth));
    rect.height = std::max(1, std::min(rect.height, drawableHeight));
    rect.x = (drawableWidth - rect.width) / 2;
    rect.y = (drawableHeight - rect.height) / 2;
    return rect;
}

bool HasDisplay()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

std::unique_ptr<OSGLContext> CreateOSGLContext(const OSGLContextConfig& config)
{
    if (!config.headless && HasDisplay())
        return CreateWindowGLContext(config);
    return CreateHeadlessGLContext(config);
}

} // namespace Mirel
