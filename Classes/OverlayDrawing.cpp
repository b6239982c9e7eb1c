/*
 * Draws flat boxes, textures and text over a finished frame with OpenGL ES. The constructor
 * records the GL state it is about to change and binds the frame's framebuffer. Fill clears a
 * scissored box directly, while Picture and Text go through the GUI code inside a clip group
 * opened on first use. The destructor closes that group and restores the recorded state, so an
 * object should live just as long as the drawing it surrounds.
 */
#include "Classes/OverlayDrawing.h"

#include "Classes/PlatformGLView.h"
#include "Runtime/GfxDevice/opengles/GLESExtensionFunctions.h"

#include "Runtime/Camera/DrawGUITexture.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/GUI/GUIClip.h"
#include "Runtime/GUI/GUIStyle.h"
#include "Runtime/GUI/TextMeshGenerator2.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Input/InputEvent.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Mirel
{

// The lead byte's top bits choose the sequence length, and the payload bits are joined: C3 A9
// gives (3 << 6) | 0x29 = 0xE9. A sequence cut short by the end of the text yields one '?' for
// each byte left.
UTF16String OverlayText(const std::string& text)
{
    std::vector<uint16_t> out;
    for (size_t i = 0; i < text.size();)
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        uint32_t code = '?';
        size_t length = 1;
        if (c < 0x80)
            code = c;
        else if ((c & 0xE0) == 0xC0 && i + 1 < text.size())
        {
            code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
            length = 2;
        }
        else if ((c & 0xF0) == 0xE0 && i + 2 < text.size())
        {
            code = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6) |
                   (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
            length = 3;
        }
        else if ((c & 0xF8) == 0xF0 && i + 3 < text.size())
        {
            // Such characters lie above 0xFFFF and do not fit the one 16-bit unit written per
            // character, so the whole sequence becomes a single '?'.
            code = '?';
            length = 4;
        }
        out.push_back(static_cast<uint16_t>(code));
        i += length;
    }
    // The view's copy owns its characters.
    const UTF16String view(out.data(), static_cast<int>(out.size()));
    return UTF16String(view);
}

struct OverlayDrawing::Saved
{
    GLint framebuffer = 0;
    // Whether a binding was recorded; the destructor leaves the framebuffer alone otherwise.
    bool framebuffers = false;
    GLint viewport[4] = {0, 0, 0, 0};
    GLint scissor[4] = {0, 0, 0, 0};
    GLboolean scissorTest = GL_FALSE;
    GLfloat clear[4] = {0, 0, 0, 0};
    GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
};

OverlayDrawing::OverlayDrawing(int width, int height)
    : m_Saved(new Saved)
    , m_Width(width)
    , m_Height(height)
{
    // Into the frame's own framebuffer, whatever the frame left bound.
    ShellGLState& state = GetShellGLState();
    // Needs both the extension and a framebuffer of the surface's own; without them drawing goes
    // to whatever is bound.
    m_Saved->framebuffers = HasGLESFramebufferObjects() && state.surface.framebuffer != 0;
    if (m_Saved->framebuffers)
    {
        glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &m_Saved->framebuffer);
        const GLuint target =
            state.surface.msaaFramebuffer != 0 ? state.surface.msaaFramebuffer : state.surface.framebuffer;
        GetGLESExtensionFunctions().glBindFramebufferOES(GL_FRAMEBUFFER_OES, target);
    }
    glGetIntegerv(GL_VIEWPORT, m_Saved->viewport);
    glGetIntegerv(GL_SCISSOR_BOX, m_Saved->scissor);
    m_Saved->scissorTest = glIsEnabled(GL_SCISSOR_TEST);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, m_Saved->clear);
    glGetBooleanv(GL_COLOR_WRITEMASK, m_Saved->mask);
    glViewport(0, 0, width, height);
    // glClear obeys the colour mask, so a channel the frame left masked would be missing from
    // Fill's boxes.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

OverlayDrawing::~OverlayDrawing()
{
    // Closed in the reverse order of OpenClip, and before the restore below, so that the restore
    // has the last word on the recorded state.
    if (m_ClipOpen)
    {
        InputEvent repaint;
        repaint.type = InputEvent::kRepaint;
        GUIClip& clip = GetGUIClip();
        clip.Pop(repaint, InputEvent::kRepaint);
        clip.End(InputEvent::kRepaint);
    }
    const Saved& s = *m_Saved;
    glViewport(s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]);
    glScissor(s.scissor[0], s.scissor[1], s.scissor[2], s.scissor[3]);
    if (s.scissorTest)
        glEnable(GL_SCISSOR_TEST);
    else
        glDisable(GL_SCISSOR_TEST);
    glClearColor(s.clear[0], s.clear[1], s.clear[2], s.clear[3]);
    glColorMask(s.mask[0], s.mask[1], s.mask[2], s.mask[3]);
    if (s.framebuffers)
        GetGLESExtensionFunctions().glBindFramebufferOES(GL_FRAMEBUFFER_OES, GLuint(s.framebuffer));
    delete m_Saved;
}

void OverlayDrawing::Fill(float x, float y, float width, float height, float r, float g, float b)
{
    // The edges are rounded, not the size, so boxes that touch leave no gap: x 10.4 with width 5.2
    // covers columns 10 to 15, and a neighbour starting at 15.6 begins at 16.
    const int left = std::max(0, int(std::lround(x)));
    const int top = std::max(0, int(std::lround(y)));
    const int right = std::min(m_Width, int(std::lround(x + width)));
    const int bottom = std::min(m_Height, int(std::lround(y + height)));
    // Covers empty and negative sizes as well as boxes wholly outside the view.
    if (right <= left || bottom <= top)
        return;
    // The scissor is what limits glClear to the box. In a view 480 high, a box from 20 to 60 gets
    // the scissor y 480 - 60 = 420 and the height 40.
    glEnable(GL_SCISSOR_TEST);
    // GL's rows count from the bottom.
    glScissor(left, m_Height - bottom, right - left, bottom - top);
    glClearColor(r, g, b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // Switched off so that a later Picture or Text is not cut to this box; the destructor brings
    // back the frame's own setting.
    glDisable(GL_SCISSOR_TEST);
}

bool OverlayDrawing::BuiltinStyle(GUIStyle& style)
{
    Font* font = TextMeshGenerator2::GetBuiltinFont();
    // The style is left untouched when there is no font.
    if (!font)
        return false;
    style.font = PPtr<Font>(font);
    style.states[GUIStyle::kNormal].textColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    style.alignment = 3; // middle left
    style.clipping = 0;
    return true;
}

void OverlayDrawing::OpenClip()
{
    // Several pictures and texts share one group, which stays open until the destructor.
    if (m_ClipOpen)
        return;
    InputEvent repaint;
    repaint.type = InputEvent::kRepaint;
    GUIClip& clip = GetGUIClip();
    clip.Begin(repaint, InputEvent::kRepaint);
    // The screen as the clip area, as a GUI pass's own group.
    clip.Push(repaint, InputEvent::kRepaint, Rectf(0.0f, 0.0f, float(m_Width), float(m_Height)), Vector2f(0.0f, 0.0f),
              Vector2f(0.0f, 0.0f), false);
    m_ClipOpen = true;
}

bool OverlayDrawing::Picture(Texture2D& texture, float x, float y, float width, float height)
{
    Material* material = GetGUIBlendMaterial();
    // Checked before OpenClip, so a failed call opens no group.
    if (material == nullptr)
        return false;
    OpenClip();
    DrawGUITexture(Rectf(x, y, width, height), &texture, Rectf(0.0f, 0.0f, 1.0f, 1.0f), 0, 0, 0, 0,
                   ColorRGBA32(255, 255, 255, 255), material);
    return true;
}

bool OverlayDrawing::Text(GUIStyle& style, float x, float y, float width, float height, const std::string& text)
{
    // This is the case for a fresh style that BuiltinStyle could not fill.
    if (style.font.IsNull())
        return false;
    OpenClip();
    style.Draw(Rectf(x, y, width, height), OverlayText(text), nullptr, false, false, false, false);
    return true;
}

} // namespace Mirel
