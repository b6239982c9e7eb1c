#include "Platform/os/OSGLContext.h"

#include <EGL/egl.h>
#include <GLES/gl.h>
#include <GLES/glext.h>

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
