/*
 * Looks up the framebuffer, discard and vertex-array extension functions through EGL at the first
 * request and answers from that one lookup afterwards. HasGLESFramebufferObjects goes through the
 * same table, so either function may be called first.
 */
#include "Runtime/GfxDevice/opengles/GLESExtensionFunctions.h"

#include <EGL/egl.h>

namespace Mirel
{

namespace
{

// T is taken from the member that is filled, so the cast follows its declared type; the name has
// to belong to that same function.
template <typename T>
void Load(T& function, const char* name)
{
    function = reinterpret_cast<T>(eglGetProcAddress(name));
}

GLESExtensionFunctions LoadAll()
{
    GLESExtensionFunctions f{};
    Load(f.glGenFramebuffersOES, "glGenFramebuffersOES");
    Load(f.glDeleteFramebuffersOES, "glDeleteFramebuffersOES");
    Load(f.glBindFramebufferOES, "glBindFramebufferOES");
    Load(f.glCheckFramebufferStatusOES, "glCheckFramebufferStatusOES");
    Load(f.glFramebufferRenderbufferOES, "glFramebufferRenderbufferOES");
    Load(f.glFramebufferTexture2DOES, "glFramebufferTexture2DOES");
    Load(f.glGenRenderbuffersOES, "glGenRenderbuffersOES");
    Load(f.glDeleteRenderbuffersOES, "glDeleteRenderbuffersOES");
    Load(f.glBindRenderbufferOES, "glBindRenderbufferOES");
    Load(f.glRenderbufferStorageOES, "glRenderbufferStorageOES");
    Load(f.glDiscardFramebufferEXT, "glDiscardFramebufferEXT");
    Load(f.glBindVertexArrayOES, "glBindVertexArrayOES");
    return f;
}

} // namespace

const GLESExtensionFunctions& GetGLESExtensionFunctions()
{
    // Initialised once, on the first call. Null results are kept too and are not looked up again.
    static const GLESExtensionFunctions functions = LoadAll();
    return functions;
}

bool HasGLESFramebufferObjects()
{
    // Discard and vertex arrays are left out, as framebuffer objects work without them.
    const GLESExtensionFunctions& f = GetGLESExtensionFunctions();
    return f.glGenFramebuffersOES && f.glDeleteFramebuffersOES && f.glBindFramebufferOES &&
           f.glCheckFramebufferStatusOES && f.glFramebufferRenderbufferOES && f.glFramebufferTexture2DOES &&
           f.glGenRenderbuffersOES && f.glDeleteRenderbuffersOES && f.glBindRenderbufferOES &&
           f.glRenderbufferStorageOES;
}

} // namespace Mirel
