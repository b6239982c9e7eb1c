/*
 * Paints the contacts module's current screen over the finished frame with fixed-function GL.
 * DrawContactsScreen fetches a fresh layout for the surface size, then paints back to front: page,
 * title bar, title, buttons with their labels, text lines. Rectangles and text go through two
 * small helpers that set their own texture state, so they can be mixed in any order. Neither
 * enables GL_VERTEX_ARRAY, which must be on beforehand. The font atlas is made on first use and
 * its name kept in gContactsState, which must therefore exist during drawing and release.
 */
#include "Classes/Contacts/ContactsOverlay.h"

#include "Classes/Contacts/ContactsLib.h"
#include "Classes/Contacts/ContactsState.h"
#include "Classes/ScopedGLOverlay.h"
#include "Runtime/GfxDevice/GfxDevice.h"

#include "ShellFont.h"

#include <GLES/gl.h>
#include <GLES/glext.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Mirel
{

namespace
{

void MakeFontTexture()
{
    unsigned& texture = gContactsState->fontTexture;
    // A nonzero name alone is not enough: if the context no longer knows it as a texture, the
    // atlas is uploaded again under a new name.
    if (texture != 0 && glIsTexture(texture))
        return;
    // A name from the engine's texture counter, which numbers its textures
    // without asking GL: a name GL handed out would later be taken by an
    // engine texture, whose upload would then land in the atlas.
    texture = unsigned(CreateTextureIDForTexture());
    glBindTexture(GL_TEXTURE_2D, texture);
    // Atlas rows are tightly packed single bytes; the default alignment of 4 would skew them
    // whenever the width is not a multiple of 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, ShellFont::kAtlasWidth, ShellFont::kAtlasHeight, 0, GL_ALPHA,
                 GL_UNSIGNED_BYTE, ShellFont::kAtlas);
    // There is only one mipmap level, and GL's default minifying filter expects a full chain,
    // without which the texture would not be applied.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void FillRect(float x, float y, float width, float height, float r, float g, float b, float a)
{
    // Strip order: top left, top right, bottom left, bottom right.
    const GLfloat vertices[8] = {x, y, x + width, y, x, y + height, x + width, y + height};
    glDisable(GL_TEXTURE_2D);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glColor4f(r, g, b, a);
    glVertexPointer(2, GL_FLOAT, 0, vertices);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

float TextWidth(const std::string& text, float scale)
{
    float width = 0;
    for (unsigned char c : text)
        if (c >= ShellFont::kFirstCharacter && c - ShellFont::kFirstCharacter < ShellFont::kCharacterCount)
            width += float(ShellFont::kGlyphs[c - ShellFont::kFirstCharacter].advance) * scale;
    return width;
}

// One line of text from (x, top), cut where it would pass maxWidth;
// characters outside printable ASCII show as '?'.
void DrawText(const std::string& text, float x, float top, float scale, float maxWidth, float r, float g, float b)
{
    std::vector<GLfloat> vertices, uvs;
    const float baseline = top + float(ShellFont::kAscent) * scale;
    float penX = x;
    for (unsigned char c : text)
    {
        // Works on single bytes, so a two-byte UTF-8 character shows as two question marks.
        if (c < ShellFont::kFirstCharacter || c - ShellFont::kFirstCharacter >= ShellFont::kCharacterCount)
            c = '?';
        const ShellFont::Glyph& glyph = ShellFont::kGlyphs[c - ShellFont::kFirstCharacter];
        // The advance decides, and a glyph is never split: with advances of 10 and a maxWidth of
        // 25, two are drawn and the third, ending at 30, stops the line.
        if (penX + float(glyph.advance) * scale > x + maxWidth)
            break;
        const float left = penX + float(glyph.left) * scale, right = left + float(glyph.width) * scale;
        // The glyph's top counts upward from the baseline while y grows downward, hence the
        // subtraction.
        const float upper = baseline - float(glyph.top) * scale, lower = upper + float(glyph.height) * scale;
        const float u0 = float(glyph.x) / ShellFont::kAtlasWidth,
                    u1 = float(glyph.x + glyph.width) / ShellFont::kAtlasWidth;
        const float v0 = float(glyph.y) / ShellFont::kAtlasHeight,
                    v1 = float(glyph.y + glyph.height) / ShellFont::kAtlasHeight;
        const GLfloat quad[12] = {left, upper, right, upper, left, lower, right, upper, right, lower, left, lower};
        const GLfloat quadUV[12] = {u0, v0, u1, v0, u0, v1, u1, v0, u1, v1, u0, v1};
        vertices.insert(vertices.end(), quad, quad + 12);
        uvs.insert(uvs.end(), quadUV, quadUV + 12);
        penX += float(glyph.advance) * scale;
    }
    if (vertices.empty())
        return;
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, gContactsState->fontTexture);
    // The atlas holds only alpha, so modulating takes the colour from glColor4f and the glyph's
    // shape from the texture.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glColor4f(r, g, b, 1.0f);
    glVertexPointer(2, GL_FLOAT, 0, vertices.data());
    glTexCoordPointer(2, GL_FLOAT, 0, uvs.data());
    // Two floats make a vertex and six vertices a glyph: three glyphs give 36 floats, 18 vertices.
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(vertices.size() / 2));
}

} // namespace

void DrawContactsScreen(int width, int height)
{
    const ContactsScreen screen = GetContactsScreen(width, height);
    if (!screen.shown || width <= 0 || height <= 0)
        return;
    // Created after the early return, so GL is left alone when there is nothing to show; it must
    // outlive all the drawing below.
    const ScopedGLOverlay overlay(width, height);
    MakeFontTexture();

    const float w = float(width), h = float(height), unit = h / 24.0f;
    const float scale = unit * 1.1f / float(ShellFont::kLineHeight);
    // The screen: a light page with a bar of buttons under the title.
    FillRect(0, 0, w, h, 0.96f, 0.96f, 0.97f, 1.0f);
    FillRect(0, 0, w, unit * 4.2f, 0.82f, 0.85f, 0.90f, 1.0f);
    const float titleWidth = TextWidth(screen.title, scale * 1.2f);
    DrawText(screen.title, std::max(0.0f, (w - titleWidth) / 2), unit * 0.5f, scale * 1.2f, w, 0.1f, 0.1f, 0.15f);
    for (const ContactsScreenButton& button : screen.buttons)
    {
        FillRect(button.x, button.y, button.width, button.height, 0.25f, 0.45f, 0.85f, 1.0f);
        const float textWidth = std::min(TextWidth(button.label, scale), button.width - unit * 0.6f);
        // Buttons wider than half the surface read as list rows and start their label at the left
        // margin; narrower ones centre it.
        const float textX =
            button.width > w * 0.5f ? button.x + unit * 0.3f : button.x + (button.width - textWidth) / 2;
        DrawText(button.label, textX, button.y + (button.height - float(ShellFont::kLineHeight) * scale) / 2, scale,
                 button.width - unit * 0.6f, 1.0f, 1.0f, 1.0f);
    }
    for (size_t i = 0; i < screen.lines.size(); ++i)
        DrawText(screen.lines[i], unit * 0.5f, screen.lineTop + float(i) * screen.lineHeight, scale, w - unit, 0.1f,
                 0.1f, 0.1f);
}

// Needs the context that owns the texture to be current. Zeroing the stored name lets the next
// draw build the atlas anew, and makes a second call harmless.
void ReleaseContactsScreenResources()
{
    unsigned& texture = gContactsState->fontTexture;
    if (texture != 0)
    {
        const GLuint name = texture;
        glDeleteTextures(1, &name);
    }
    texture = 0;
}

} // namespace Mirel
