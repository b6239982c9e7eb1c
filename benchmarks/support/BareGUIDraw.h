#pragma once

// The baseline of the GUI benchmarks: the same quads and glyphs the engine
// draws, put on the screen with bare OpenGL ES 1.1 calls and nothing else.

#include "Runtime/Camera/DrawGUITexture.h"

#include <GLES/gl.h>

#include <cstdint>
#include <string>
#include <vector>

namespace MirelBench
{

// Clears the frame and sets what every bare GUI draw needs: a top-left
// origin in pixels, alpha blending, and one texture modulated by the
// vertices' colours.
inline void BeginBareGUIFrame(int width, int height)
{
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(0, GLfloat(width), GLfloat(height), 0, -1, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
}

inline void DrawBareGUIRun(GLuint texture, const std::vector<Mirel::GUIVertex>& vertices,
                           const std::vector<uint16_t>& indices)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    glVertexPointer(3, GL_FLOAT, sizeof(Mirel::GUIVertex), &vertices[0].position);
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(Mirel::GUIVertex), &vertices[0].color);
    glTexCoordPointer(2, GL_FLOAT, sizeof(Mirel::GUIVertex), &vertices[0].u);
    glDrawElements(GL_TRIANGLES, GLsizei(indices.size()), GL_UNSIGNED_SHORT, indices.data());
}

// One white 6 x 8 quad a character, 8 pixels apart, from a 128-column strip
// of glyphs starting at the space character.
inline void AppendBareGlyphs(const std::string& text, float x0, float y0, std::vector<Mirel::GUIVertex>& vertices,
                             std::vector<uint16_t>& indices)
{
    const Mirel::ColorRGBA32 white(255, 255, 255, 255);
    for (size_t c = 0; c < text.size(); ++c)
    {
        const float x = x0 + 8.0f * float(c) + 1.0f;
        const float u = float(unsigned(text[c]) - 32) / 128.0f;
        const uint16_t b = uint16_t(vertices.size());
        vertices.push_back({Mirel::Vector3f(x, y0 + 2, 0), white, u, 1});
        vertices.push_back({Mirel::Vector3f(x + 6, y0 + 2, 0), white, u + 1.0f / 128.0f, 1});
        vertices.push_back({Mirel::Vector3f(x + 6, y0 + 10, 0), white, u + 1.0f / 128.0f, 0});
        vertices.push_back({Mirel::Vector3f(x, y0 + 10, 0), white, u, 0});
        for (uint16_t k : {1, 2, 0, 2, 3, 0})
            indices.push_back(uint16_t(b + k));
    }
}

} // namespace MirelBench
