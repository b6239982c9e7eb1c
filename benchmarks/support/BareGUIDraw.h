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
// vertices' colours. The bare draw runs in the context the engine's device
// drew in, so everything the device may have left behind that changes
// where vertices are read from or what reaches the screen is set back too:
// a vertex or index buffer left bound makes the vertex pointers below
// offsets into it (and the frame draws nothing), another texture unit left
// on multiplies every pixel by its texture.
inline void BeginBareGUIFrame(int width, int height)
{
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
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
    }
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(0, GLfloat(width), GLfloat(height), 0, -1, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_FOG);
    glDisable(GL_STENCIL_TEST);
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

// The two textures of the bare draws: an 8 x 8 grey background and a
// 128 x 16 strip of opaque glyphs, sampled with the filter the engine's
// textures of the same benchmark use (bilinear sampling costs the
// rasteriser more than nearest).
class BareGUITextures
{
public:
    explicit BareGUITextures(GLint filter = GL_NEAREST)
    {
        std::vector<uint8_t> background(8 * 8 * 4, 200);
        glGenTextures(2, m_Ids);
        glBindTexture(GL_TEXTURE_2D, m_Ids[0]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 8, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, background.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        std::vector<uint8_t> glyphs(128 * 16, 255);
        glBindTexture(GL_TEXTURE_2D, m_Ids[1]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, 128, 16, 0, GL_ALPHA, GL_UNSIGNED_BYTE, glyphs.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    ~BareGUITextures() { glDeleteTextures(2, m_Ids); }
    BareGUITextures(const BareGUITextures&) = delete;
    BareGUITextures& operator=(const BareGUITextures&) = delete;

    GLuint operator[](size_t index) const { return m_Ids[index]; }

private:
    GLuint m_Ids[2] = {};
};

// A bordered box's nine cells over the whole background texture, in GUI
// pixels (y down).
inline void WriteBareNineCellBox(const Mirel::Rectf& r, int border, std::vector<Mirel::GUIVertex>& vertices,
                                 std::vector<uint16_t>& indices)
{
    const float b = float(border), uBorder = float(border) / 8.0f;
    const float columns[4] = {r.x, r.x + b, r.x + r.width - b, r.x + r.width};
    const float rows[4] = {r.y + r.height, r.y + r.height - b, r.y + b, r.y};
    const float us[4] = {0, uBorder, 1 - uBorder, 1};
    const float vs[4] = {0, uBorder, 1 - uBorder, 1};
    vertices.resize(16);
    indices.resize(54);
    Mirel::WriteNineCellGrid(vertices.data(), indices.data(), columns, rows, us, vs,
                             Mirel::ColorRGBA32(255, 255, 255, 255));
}

} // namespace MirelBench
