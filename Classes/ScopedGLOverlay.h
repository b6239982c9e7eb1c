#pragma once

// Raw OpenGL ES 1.1 drawing over the frame the player has just drawn, for
// the shell's screens that draw their own pictures (the web page view, the
// contacts screen) rather than through the graphics device.

#include "Runtime/GfxDevice/GfxDevice.h"

#include <GLES/gl.h>

namespace Mirel
{

// While it lives, drawing goes over the whole view in its pixels, origin top
// left: no buffers bound, texturing off on every unit, no depth, culling,
// lighting, fog, alpha or stencil test, scissor or polygon offset; colour
// writes on, blending by source alpha, vertex arrays on (colours and normals
// off). When it ends, the three matrices, the viewport, the buffer bindings
// and the first unit's 2D texture are put back, texturing, texture
// coordinates and blending are off, and the graphics device is told that its
// record of the GL state no longer holds.
class ScopedGLOverlay
{
public:
    ScopedGLOverlay(int width, int height)
    {
        glGetIntegerv(GL_VIEWPORT, m_Viewport);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &m_ArrayBuffer);
        glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &m_ElementBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        GLint units = 1;
        glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
        for (GLint unit = units - 1; unit >= 0; --unit)
        {
            glActiveTexture(GLenum(GL_TEXTURE0 + unit));
            glClientActiveTexture(GLenum(GL_TEXTURE0 + unit));
            glDisable(GL_TEXTURE_2D);
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &m_Texture);

        glViewport(0, 0, width, height);
        glMatrixMode(GL_TEXTURE);
        glPushMatrix();
        glLoadIdentity();
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glOrthof(0, GLfloat(width), GLfloat(height), 0, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        for (GLenum capability : {GL_DEPTH_TEST, GL_CULL_FACE, GL_LIGHTING, GL_FOG, GL_ALPHA_TEST, GL_SCISSOR_TEST,
                                  GL_STENCIL_TEST, GL_COLOR_MATERIAL, GL_POLYGON_OFFSET_FILL})
            glDisable(capability);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
    }

    ~ScopedGLOverlay()
    {
        glMatrixMode(GL_TEXTURE);
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        glViewport(m_Viewport[0], m_Viewport[1], m_Viewport[2], m_Viewport[3]);
        glBindBuffer(GL_ARRAY_BUFFER, GLuint(m_ArrayBuffer));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, GLuint(m_ElementBuffer));
        glBindTexture(GL_TEXTURE_2D, GLuint(m_Texture));
        glDisable(GL_TEXTURE_2D);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisable(GL_BLEND);
        if (GfxDevice* device = GetGfxDevicePtr())
            device->InvalidateState();
    }

    ScopedGLOverlay(const ScopedGLOverlay&) = delete;
    ScopedGLOverlay& operator=(const ScopedGLOverlay&) = delete;

private:
    GLint m_Viewport[4] = {};
    GLint m_ArrayBuffer = 0, m_ElementBuffer = 0, m_Texture = 0;
};

} // namespace Mirel
