#pragma once

// The platform's small modal alert: a title, a message and buttons (the
// cancel button is index 0). Nothing is drawn here; the alert that is shown
// is kept, and pressing one of its buttons (a test, or a later window layer)
// tells its delegate the index and closes it.

#include <functional>
#include <string>
#include <vector>

namespace Mirel
{

class OSAlertView
{
public:
    using ClickedButton = std::function<void(OSAlertView& alert, int buttonIndex)>;

    OSAlertView(std::string title, std::string message, std::vector<std::string> buttonTitles, ClickedButton clicked);
    ~OSAlertView();
    OSAlertView(const OSAlertView&) = delete;
    OSAlertView& operator=(const OSAlertView&) = delete;

    void Show();
    bool IsVisible() const { return s_Visible == this; }
    // Out of range: nothing.
    void PressButton(int buttonIndex);

    const std::string& GetTitle() const { return m_Title; }
    const std::string& GetMessage() const { return m_Message; }
    const std::vector<std::string>& GetButtonTitles() const { return m_ButtonTitles; }

    // The alert on screen, or null.
    static OSAlertView* GetVisibleAlert() { return s_Visible; }

private:
    std::string m_Title;
    std::string m_Message;
    std::vector<std::string> m_ButtonTitles;
    ClickedButton m_Clicked;
    static OSAlertView* s_Visible;
};

} // namespace Mirel
