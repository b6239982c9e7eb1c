/*
 * Keeps one board on show over the game and draws it as a titled panel of text lines. Showing
 * stores a copy in the shell state, the touch and key handlers decide when it goes, and drawing
 * reads it afresh on each call. The held pointer is the sign that a view is up: while it is null
 * the handlers decline input and drawing returns at once. A pressed flag beside it remembers
 * whether a touch has begun since the view appeared.
 */
#include "Classes/GameCentreView.h"

#include "Classes/OverlayDrawing.h"
#include "Classes/ShellState.h"
#include "Runtime/GUI/GUIStyle.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Utilities/LogAssert.h"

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

GameCentreViewState& ShownGameCentre()
{
    return gShellState->gameCentreView;
}

} // namespace

void ShowGameCentreView(const GameCentreBoardView& view)
{
    ShownGameCentre().view = std::make_unique<GameCentreBoardView>(view);
    if (ShownGameCentre().view->lines.size() > kMaxLines)
    {
        // The closing line takes one of the 40 places, so 39 real lines stay. With 45 lines, more
        // is 45 - 39 = 6 and the last line reads "... 6 more".
        const size_t more = ShownGameCentre().view->lines.size() - (kMaxLines - 1);
        ShownGameCentre().view->lines.resize(kMaxLines - 1);
        ShownGameCentre().view->lines.push_back("... " + std::to_string(more) + " more");
    }
    // A view being replaced may already have been pressed; the new one must wait for a touch of
    // its own.
    ShownGameCentre().pressed = false;
    PrintConsoleLevel0("Game centre: showing %s (%d lines)\n", ShownGameCentre().view->title.c_str(),
                       int(ShownGameCentre().view->lines.size()));
}

const GameCentreBoardView* GetShownGameCentreView()
{
    return ShownGameCentre().view.get();
}

void CloseGameCentreView()
{
    if (!ShownGameCentre().view)
        return;
    // Logged before the reset, which frees the title along with the view.
    PrintConsoleLevel0("Game centre: closed %s\n", ShownGameCentre().view->title.c_str());
    ShownGameCentre().view.reset();
    ShownGameCentre().pressed = false;
}

bool GameCentreViewTakesTouch(bool ended)
{
    if (!ShownGameCentre().view)
        return false;
    // The touch that opened the view ends over it: only a touch that began
    // on the view closes it.
    if (!ended)
        ShownGameCentre().pressed = true;
    else if (ShownGameCentre().pressed)
        CloseGameCentreView();
    return true;
}

bool GameCentreViewTakesKey(int keyCode, bool down)
{
    // Keys other than Escape are declined even while the view shows.
    if (!ShownGameCentre().view || keyCode != kEscape)
        return false;
    // The press closes. A release that arrives while a view shows is taken but changes nothing.
    if (down)
        CloseGameCentreView();
    return true;
}

void DrawGameCentreView()
{
    if (!ShownGameCentre().view)
        return;
    ScreenManager* screen = GetScreenManagerPtr();
    if (!screen || screen->GetWidth() <= 0 || screen->GetHeight() <= 0)
        return;
    const int width = screen->GetWidth(), height = screen->GetHeight();
    const int margin = width / 16;
    OverlayDrawing draw(width, height);

    // A dark panel with a lighter title bar.
    const int titleHeight = height / 12;
    draw.Fill(float(margin), float(margin), float(width - 2 * margin), float(height - 2 * margin), 0.08f, 0.09f, 0.12f);
    draw.Fill(float(margin), float(margin), float(width - 2 * margin), float(titleHeight), 0.18f, 0.32f, 0.55f);

    GUIStyle style;
    if (!OverlayDrawing::BuiltinStyle(style))
        return;
    // Text sits half a margin inside the panel on both sides. At a width of 320 the margin is 20,
    // the panel spans 20 to 300 and the text 30 to 290.
    const float left = float(margin) * 1.5f, lineWidth = float(width - 3 * margin);
    draw.Text(style, left, float(margin), lineWidth, float(titleHeight), ShownGameCentre().view->title);
    // The floor of 1 keeps y moving down even if the style reports no line height.
    const float lineHeight = std::max(style.GetLineHeight() * 1.25f, 1.0f);
    float y = float(margin + titleHeight) + lineHeight * 0.5f;
    for (const std::string& line : ShownGameCentre().view->lines)
    {
        // Lines that would cross the panel's bottom edge are dropped, so a low screen may show
        // fewer than were kept.
        if (y + lineHeight > float(height - margin))
            break;
        draw.Text(style, left, y, lineWidth, lineHeight, line);
        y += lineHeight;
    }
}

} // namespace Mirel
