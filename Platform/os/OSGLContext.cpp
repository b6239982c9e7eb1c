#include "Platform/os/OSGLContext.h"

#include <EGL/egl.h>
#include <GLES/gl.h>
#include <GLES/glext.h>

#include <algorithm>
#include <cstdlib>

// GCC says it builds under the address sanitizer with a macro, clang only
// through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define MIREL_GL_CONTEXT_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MIREL_GL_CONTEXT_UNDER_ASAN 1
#endif
#endif

#if defined(MIREL_GL_CONTEXT_UNDER_ASAN)
// Every process that makes a GL context loads the GL driver, whose
// thread-local variables live in dynamic thread-local blocks. The address
// sanitizer's runtime watches those blocks for its exit leak check, but with
// this C library it cannot tell a block's extent and guesses: a block that
// starts 16 bytes past a page boundary is taken for one carrying an old C
// library's header in front, and what it reads there is the allocator's
// chunk header. The range made of those bytes lies near address zero, and
// the leak check crashes scanning it ("Tracer caught signal 11") after the
// process has done its work. Where the driver's block lands depends on the
// heap's layout, so any GL process could hit it. Nothing is lost without the
// watch: for every other block the guess gives no extent at all, and the leak
// check finds the blocks anyway as heap blocks of the dynamic linker, which
// it counts as reachable and scans. Settings in ASAN_OPTIONS still apply on
// top of this.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
#endif
#undef MIREL_GL_CONTEXT_UNDER_ASAN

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
