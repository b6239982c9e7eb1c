#include "Classes/AlertOverlay.h"

#include "Classes/OverlayDrawing.h"
#include "Classes/PlatformGLView.h"
#include "Platform/os/OSAlertView.h"
#include "Runtime/GUI/GUIStyle.h"
#include "Runtime/Misc/ScreenManager.h"

namespace Mirel
{

namespace
{
// The alert's colours: a dark slate box with a light rim, the cancel button
// (index 0) grey and the others blue.
constexpr float kRim[3] = {0.78f, 0.80f, 0.86f};
constexpr float kBox[3] = {0.11f, 0.13f, 0.19f};
constexpr float kCancel[3] = {0.33f, 0.35f, 0.41f};
constexpr float kButton[3] = {0.20f, 0.42f, 0.78f};
constexpr int kMiddleCentre = 4;
} // namespace

void DrawAlertOverlay(int frameWidth, int frameHeight, float pointsWidth, float pointsHeight)
{
    const OSAlertView* alert = OSAlertView::GetVisibleAlert();
    if (alert == nullptr || frameWidth <= 0 || frameHeight <= 0 || pointsWidth <= 0 || pointsHeight <= 0)
        return;
    const OSAlertLayout layout = alert->Layout(pointsWidth, pointsHeight);
    const float sx = float(frameWidth) / pointsWidth, sy = float(frameHeight) / pointsHeight;
    OverlayDrawing draw(frameWidth, frameHeight);
    auto fill = [&](const OSAlertRect& r, const float(&colour)[3], float inset = 0.0f)
    {
        draw.Fill((r.x + inset) * sx, (r.y + inset) * sy, (r.width - 2 * inset) * sx, (r.height - 2 * inset) * sy,
                  colour[0], colour[1], colour[2]);
    };
    fill(layout.box, kRim);
    fill(layout.box, kBox, 2.0f);
    for (size_t i = 0; i < layout.buttons.size(); ++i)
        fill(layout.buttons[i], i == 0 && layout.buttons.size() > 1 ? kCancel : kButton);

    GUIStyle style;
    if (!OverlayDrawing::BuiltinStyle(style))
        return;
    style.alignment = kMiddleCentre;
    auto text = [&](const OSAlertRect& r, const std::string& line)
    { draw.Text(style, r.x * sx, r.y * sy, r.width * sx, r.height * sy, line); };
    if (!alert->GetTitle().empty())
        text(layout.title, alert->GetTitle());
    for (size_t i = 0; i < layout.messageLines.size(); ++i)
        text(layout.messageLineRects[i], layout.messageLines[i]);
    for (size_t i = 0; i < layout.buttons.size(); ++i)
        text(layout.buttons[i], alert->GetButtonTitles()[i]);
}

void DrawVisibleAlert()
{
    if (OSAlertView::GetVisibleAlert() == nullptr)
        return;
    ScreenManager* screen = GetScreenManagerPtr();
    if (!screen)
        return;
    // The touches the shell hands to ButtonAt are in the view's points.
    const OSGLContextConfig& config = GetShellGLState().config;
    DrawAlertOverlay(screen->GetWidth(), screen->GetHeight(), float(config.width), float(config.height));
}

} // namespace Mirel
