#include "Classes/AlertOverlay.h"

#include "Classes/OverlayDrawing.h"
#include "Classes/PlatformGLView.h"
#include "Platform/os/OSAlertView.h"
#include "Runtime/GUI/GUIStyle.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/ResourceManager.h"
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
constexpr int kAlertMiddleCentre = 4;

// The game skin's panels in the built-in resources: the window behind the
// alert, the button face, and the plain box for the cancel button. Null
// where the data folder has none; the flat colours stand in then.
Texture2D* SkinPanel(const char* name)
{
    const BuiltinResourceTable& table = GetBuiltinResourceTable();
    return table.IsReady() ? table.GetResource<Texture2D>(name) : nullptr;
}
constexpr const char* kWindowPanel = "GameSkin/window.png";
constexpr const char* kButtonPanel = "GameSkin/button.png";
constexpr const char* kCancelPanel = "GameSkin/box.png";
// The panels' borders, as the skin draws them.
constexpr int kPanelBorder = 4;
} // namespace

void DrawAlertOverlay(int frameWidth, int frameHeight, float pointsWidth, float pointsHeight)
{
    const OSAlertView* alert = OSAlertView::GetVisibleAlert();
    if (alert == nullptr || frameWidth <= 0 || frameHeight <= 0 || pointsWidth <= 0 || pointsHeight <= 0)
        return;
    const OSAlertLayout layout = alert->Layout(pointsWidth, pointsHeight);
    const float sx = float(frameWidth) / pointsWidth, sy = float(frameHeight) / pointsHeight;
    OverlayDrawing draw(frameWidth, frameHeight);
    auto scaled = [&](const OSAlertRect& r, float inset)
    { return Rectf((r.x + inset) * sx, (r.y + inset) * sy, (r.width - 2 * inset) * sx, (r.height - 2 * inset) * sy); };
    auto fill = [&](const OSAlertRect& r, const float(&colour)[3], float inset = 0.0f)
    {
        const Rectf area = scaled(r, inset);
        draw.Fill(area.x, area.y, area.width, area.height, colour[0], colour[1], colour[2]);
    };
    GUIStyle style;
    const bool font = OverlayDrawing::BuiltinStyle(style);
    // A panel of the skin behind a part of the alert, drawn as the skin's
    // own styles draw it; false when the skin or the font is missing.
    auto panel = [&](const OSAlertRect& r, const char* name)
    {
        Texture2D* texture = font ? SkinPanel(name) : nullptr;
        if (texture == nullptr)
            return false;
        GUIStyle face;
        OverlayDrawing::BuiltinStyle(face);
        face.states[GUIStyle::kNormal].background = PPtr<Texture2D>(texture);
        face.border.left = face.border.right = face.border.top = face.border.bottom = kPanelBorder;
        const Rectf area = scaled(r, 0.0f);
        return draw.Text(face, area.x, area.y, area.width, area.height, "");
    };
    // The skin's window lets what lies under it show through: over the
    // game the alert's text would be hard to read, so it lies on the dark
    // box.
    fill(layout.box, kBox);
    if (!panel(layout.box, kWindowPanel))
    {
        fill(layout.box, kRim);
        fill(layout.box, kBox, 2.0f);
    }
    for (size_t i = 0; i < layout.buttons.size(); ++i)
    {
        const bool cancel = i == 0 && layout.buttons.size() > 1;
        if (!panel(layout.buttons[i], cancel ? kCancelPanel : kButtonPanel))
            fill(layout.buttons[i], cancel ? kCancel : kButton);
    }
    if (!font)
        return;
    style.alignment = kAlertMiddleCentre;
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
