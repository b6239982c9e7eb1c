#pragma once

// The platform's small modal alert: a title, a message and buttons (the
// cancel button is index 0). The alert that is shown is kept; the shell lays
// it out over the game's view (Layout), takes the touches while it is shown
// and a tap on one of its buttons tells its delegate the index and closes
// it.

#include <functional>
#include <string>
#include <vector>

namespace Mirel
{

struct OSAlertRect
{
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    bool Contains(float px, float py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};

// Where an alert's parts lie in a view of the given size (points, origin
// top left): the box centred, the title and message lines in it, and the
// buttons along its foot (two side by side, the cancel button left; one or
// three and more, one under the other).
struct OSAlertLayout
{
    OSAlertRect box;
    OSAlertRect title;
    std::vector<std::string> messageLines;
    std::vector<OSAlertRect> messageLineRects;
    std::vector<OSAlertRect> buttons;
};

class OSAlertView
{
public:
    static constexpr float kBoxWidth = 284.0f;
    static constexpr float kLineHeight = 20.0f;
    static constexpr float kButtonHeight = 44.0f;
    static constexpr float kMargin = 12.0f;
    // Characters of the message on one line.
    static constexpr size_t kLineCharacters = 32;

    using ClickedButton = std::function<void(OSAlertView& alert, int buttonIndex)>;

    OSAlertView(std::string title, std::string message, std::vector<std::string> buttonTitles, ClickedButton clicked);
    ~OSAlertView();
    OSAlertView(const OSAlertView&) = delete;
    OSAlertView& operator=(const OSAlertView&) = delete;

    void Show();
    bool IsVisible() const;
    // Out of range: nothing.
    void PressButton(int buttonIndex);

    const std::string& GetTitle() const { return m_Title; }
    const std::string& GetMessage() const { return m_Message; }
    const std::vector<std::string>& GetButtonTitles() const { return m_ButtonTitles; }

    OSAlertLayout Layout(float viewWidth, float viewHeight) const;
    // The button under a point of the view, or -1.
    int ButtonAt(float viewWidth, float viewHeight, float x, float y) const;

    // The alert on screen, or null.
    static OSAlertView* GetVisibleAlert();

private:
    std::string m_Title;
    std::string m_Message;
    std::vector<std::string> m_ButtonTitles;
    ClickedButton m_Clicked;
};

} // namespace Mirel
