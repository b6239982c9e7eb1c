#include "Classes/GameCentreView.h"

#include "Classes/PlatformGLView.h"
#include "Runtime/GfxDevice/opengles/GLESExtensionFunctions.h"

#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/GUI/GUIClip.h"
#include "Runtime/GUI/GUIStyle.h"
#include "Runtime/GUI/TextMeshGenerator2.h"
#include "Runtime/GUI/UTF16String.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Utilities/LogAssert.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace Mirel
{

namespace
{

constexpr int kEscape = 27;
// Lines past this many are left out, with a last line saying how many.
constexpr size_t kMaxLines = 40;

std::unique_ptr<GameCentreBoardView> s_View;
bool s_Pressed = false;

// UTF-8 to UTF-16 (a text of its own); a malformed byte becomes '?'.
UTF16String ToUTF16(const std::string& text)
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

// The viewport, scissor, clear colour and colour mask as they were, put
// back when the scope ends.
class SavedGLState
{
public:
    SavedGLState()
    {
        glGetIntegerv(GL_VIEWPORT, m_Viewport);
        glGetIntegerv(GL_SCISSOR_BOX, m_Scissor);
        m_ScissorTest = glIsEnabled(GL_SCISSOR_TEST);
        glGetFloatv(GL_COLOR_CLEAR_VALUE, m_Clear);
        glGetBooleanv(GL_COLOR_WRITEMASK, m_Mask);
    }
    ~SavedGLState()
    {
        glViewport(m_Viewport[0], m_Viewport[1], m_Viewport[2], m_Viewport[3]);
        glScissor(m_Scissor[0], m_Scissor[1], m_Scissor[2], m_Scissor[3]);
        if (m_ScissorTest)
            glEnable(GL_SCISSOR_TEST);
        else
            glDisable(GL_SCISSOR_TEST);
        glClearColor(m_Clear[0], m_Clear[1], m_Clear[2], m_Clear[3]);
        glColorMask(m_Mask[0], m_Mask[1], m_Mask[2], m_Mask[3]);
    }
    SavedGLState(const SavedGLState&) = delete;
    SavedGLState& operator=(const SavedGLState&) = delete;

private:
    GLint m_Viewport[4] = {0, 0, 0, 0};
    GLint m_Scissor[4] = {0, 0, 0, 0};
    GLboolean m_ScissorTest = GL_FALSE;
    GLfloat m_Clear[4] = {0, 0, 0, 0};
    GLboolean m_Mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
};

} // namespace

void ShowGameCentreView(const GameCentreBoardView& view)
{
    s_View = std::make_unique<GameCentreBoardView>(view);
    if (s_View->lines.size() > kMaxLines)
    {
        const size_t more = s_View->lines.size() - (kMaxLines - 1);
        s_View->lines.resize(kMaxLines - 1);
        s_View->lines.push_back("... " + std::to_string(more) + " more");
    }
    s_Pressed = false;
    PrintConsoleLevel0("Game centre: showing %s (%d lines)\n", s_View->title.c_str(), int(s_View->lines.size()));
}

const GameCentreBoardView* GetShownGameCentreView()
{
    return s_View.get();
}

void CloseGameCentreView()
{
    if (!s_View)
        return;
    PrintConsoleLevel0("Game centre: closed %s\n", s_View->title.c_str());
    s_View.reset();
    s_Pressed = false;
}

bool GameCentreViewTakesTouch(bool ended)
{
    if (!s_View)
        return false;
    // The touch that opened the view ends over it: only a touch that began
    // on the view closes it.
    if (!ended)
        s_Pressed = true;
    else if (s_Pressed)
        CloseGameCentreView();
    return true;
}

bool GameCentreViewTakesKey(int keyCode, bool down)
{
    if (!s_View || keyCode != kEscape)
        return false;
    if (down)
        CloseGameCentreView();
    return true;
}

void DrawGameCentreView()
{
    if (!s_View)
        return;
    ScreenManager* screen = GetScreenManagerPtr();
    if (!screen || screen->GetWidth() <= 0 || screen->GetHeight() <= 0)
        return;
    const int width = screen->GetWidth(), height = screen->GetHeight();
    const int margin = width / 16;
    // Into the frame's own framebuffer, whatever the frame left bound.
    ShellGLState& state = GetShellGLState();
    GLint previous = 0;
    const bool framebuffers = HasGLESFramebufferObjects() && state.surface.framebuffer != 0;
    if (framebuffers)
    {
        glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &previous);
        const GLuint target =
            state.surface.msaaFramebuffer != 0 ? state.surface.msaaFramebuffer : state.surface.framebuffer;
        GetGLESExtensionFunctions().glBindFramebufferOES(GL_FRAMEBUFFER_OES, target);
    }
    // The device keeps its own record of this state: what is changed here
    // is put back before the device draws again.
    const SavedGLState saved;
    glViewport(0, 0, width, height);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    // A dark panel with a lighter title bar.
    glEnable(GL_SCISSOR_TEST);
    glScissor(margin, margin, width - 2 * margin, height - 2 * margin);
    glClearColor(0.08f, 0.09f, 0.12f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    const int titleHeight = height / 12;
    glScissor(margin, height - margin - titleHeight, width - 2 * margin, titleHeight);
    glClearColor(0.18f, 0.32f, 0.55f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    Font* font = TextMeshGenerator2::GetBuiltinFont();
    if (!font)
    {
        if (framebuffers)
            GetGLESExtensionFunctions().glBindFramebufferOES(GL_FRAMEBUFFER_OES, GLuint(previous));
        return;
    }
    GUIStyle style;
    style.font = PPtr<Font>(font);
    style.states[GUIStyle::kNormal].textColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    style.alignment = 3; // middle left
    style.clipping = 0;
    InputEvent repaint;
    repaint.type = InputEvent::kRepaint;
    GUIClip& clip = GetGUIClip();
    clip.Begin(repaint, InputEvent::kRepaint);
    // The screen as the clip area, as a GUI pass's own group.
    clip.Push(repaint, InputEvent::kRepaint, Rectf(0.0f, 0.0f, float(width), float(height)), Vector2f(0.0f, 0.0f),
              Vector2f(0.0f, 0.0f), false);
    const float left = float(margin) * 1.5f, lineWidth = float(width - 3 * margin);
    style.Draw(Rectf(left, float(margin), lineWidth, float(titleHeight)), ToUTF16(s_View->title), nullptr, false, false,
               false, false);
    const float lineHeight = std::max(style.GetLineHeight() * 1.25f, 1.0f);
    float y = float(margin + titleHeight) + lineHeight * 0.5f;
    for (const std::string& line : s_View->lines)
    {
        if (y + lineHeight > float(height - margin))
            break;
        style.Draw(Rectf(left, y, lineWidth, lineHeight), ToUTF16(line), nullptr, false, false, false, false);
        y += lineHeight;
    }
    clip.Pop(repaint, InputEvent::kRepaint);
    clip.End(InputEvent::kRepaint);
    if (framebuffers)
        GetGLESExtensionFunctions().glBindFramebufferOES(GL_FRAMEBUFFER_OES, GLuint(previous));
}

} // namespace Mirel
