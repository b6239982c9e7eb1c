#pragma once

// OpenGL ES 1.1 extension entry points that the GL library does not export
// and that are looked up at run time (framebuffer objects, discard).

#include <GLES/gl.h>
#include <GLES/glext.h>

namespace Mirel
{

struct GLESExtensionFunctions
{
    PFNGLGENFRAMEBUFFERSOESPROC glGenFramebuffersOES;
    PFNGLDELETEFRAMEBUFFERSOESPROC glDeleteFramebuffersOES;
    PFNGLBINDFRAMEBUFFEROESPROC glBindFramebufferOES;
    PFNGLCHECKFRAMEBUFFERSTATUSOESPROC glCheckFramebufferStatusOES;
    PFNGLFRAMEBUFFERRENDERBUFFEROESPROC glFramebufferRenderbufferOES;
    PFNGLFRAMEBUFFERTEXTURE2DOESPROC glFramebufferTexture2DOES;
    PFNGLGENRENDERBUFFERSOESPROC glGenRenderbuffersOES;
    PFNGLDELETERENDERBUFFERSOESPROC glDeleteRenderbuffersOES;
    PFNGLBINDRENDERBUFFEROESPROC glBindRenderbufferOES;
    PFNGLRENDERBUFFERSTORAGEOESPROC glRenderbufferStorageOES;
    PFNGLDISCARDFRAMEBUFFEREXTPROC glDiscardFramebufferEXT; // null without the extension
    PFNGLBINDVERTEXARRAYOESPROC glBindVertexArrayOES;       // null without the extension
};

// Looked up once; true when every framebuffer-object entry point exists.
bool HasGLESFramebufferObjects();
const GLESExtensionFunctions& GetGLESExtensionFunctions();

} // namespace Mirel
