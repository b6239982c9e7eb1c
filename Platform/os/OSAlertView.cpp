/*
 * Keeps one alert at a time as the visible one, through a pointer in gPlatformOSState that does
 * not own it. Show sets the pointer, and PressButton or the destructor clears it. Layout computes
 * the rectangles from the view size and the texts on each call, and ButtonAt tests a point against
 * them to give the index that PressButton takes.
 */
#include "Platform/os/OSAlertView.h"
#include "Platform/os/PlatformOSState.h"
#include "Runtime/Utilities/LogAssert.h"

namespace Mirel
{

OSAlertView::OSAlertView(std::string title, std::string message, std::vector<std::string> buttonTitles,
                         ClickedButton clicked)
    : m_Title(std::move(title))
    , m_Message(std::move(message))
    , m_ButtonTitles(std::move(buttonTitles))
    , m_Clicked(std::move(clicked))
{
}

OSAlertView::~OSAlertView()
{
    // The pointer is cleared only when it is this alert's, so destroying a replaced alert leaves
    // the newer one showing.
    if (IsVisible())
        gPlatformOSState->visibleAlert = nullptr;
}

bool OSAlertView::IsVisible() const
{
    return gPlatformOSState->visibleAlert == this;
}

OSAlertView* OSAlertView::GetVisibleAlert()
{
    return gPlatformOSState->visibleAlert;
}

void OSAlertView::Show()
{
    // An alert already showing is replaced without its callback being run.
    gPlatformOSState->visibleAlert = this;
    // What the player sees, for a run without a window to look at.
    std::string line = "Alert: \"" + m_Title + "\" \"" + m_Message + "\"";
    for (const std::string& title : m_ButtonTitles)
        line += " [" + title + "]";
    PrintConsoleLevel0("%s\n", line.c_str());
}

namespace
{
// The message in lines of at most OSAlertView::kLineCharacters bytes,
// broken at spaces where it can be.
std::vector<std::string> WrapAlertMessage(const std::string& message)
{
    std::vector<std::string> lines;
    std::string line;
    size_t at = 0;
    while (at < message.size())
    {
        size_t end = message.find(' ', at);
        if (end == std::string::npos)
            end = message.size();
        std::string word = message.substr(at, end - at);
        // Steps over the space; after the last word this passes the end and stops the loop.
        at = end + 1;
        // A word too long for any line is cut: 70 bytes give pieces of 32 and 32, and the last 6
        // start the next line.
        while (word.size() > OSAlertView::kLineCharacters)
        {
            if (!line.empty())
                lines.push_back(line), line.clear();
            lines.push_back(word.substr(0, OSAlertView::kLineCharacters));
            word = word.substr(OSAlertView::kLineCharacters);
        }
        // The 1 counts the space that would join the word to the line.
        if (!line.empty() && line.size() + 1 + word.size() > OSAlertView::kLineCharacters)
            lines.push_back(line), line.clear();
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}
} // namespace

OSAlertLayout OSAlertView::Layout(float viewWidth, float viewHeight) const
{
    OSAlertLayout layout;
    const float width = viewWidth - 2 * kMargin < kBoxWidth ? viewWidth - 2 * kMargin : kBoxWidth;
    layout.messageLines = WrapAlertMessage(m_Message);
    const size_t buttonRows = m_ButtonTitles.size() == 2 ? 1 : m_ButtonTitles.size();
    const float titleHeight = m_Title.empty() ? 0.0f : kLineHeight + kMargin / 2;
    // With a title, one message line and two buttons this is 12 + 26 + 20 + 12 + 50 + 6 = 126,
    // which leaves a full margin of 12 under the buttons.
    const float height = kMargin + titleHeight + kLineHeight * float(layout.messageLines.size()) + kMargin +
                         float(buttonRows) * (kButtonHeight + kMargin / 2) + kMargin / 2;
    layout.box = {(viewWidth - width) / 2, (viewHeight - height) / 2, width, height};
    float y = layout.box.y + kMargin;
    if (!m_Title.empty())
    {
        layout.title = {layout.box.x + kMargin, y, width - 2 * kMargin, kLineHeight};
        y += titleHeight;
    }
    for (size_t i = 0; i < layout.messageLines.size(); ++i, y += kLineHeight)
        layout.messageLineRects.push_back({layout.box.x + kMargin, y, width - 2 * kMargin, kLineHeight});
    y += kMargin;
    if (m_ButtonTitles.size() == 2)
    {
        // Three margins: left, between and right. In a box 284 wide each button gets (284 - 36) /
        // 2 = 124.
        const float buttonWidth = (width - 3 * kMargin) / 2;
        layout.buttons.push_back({layout.box.x + kMargin, y, buttonWidth, kButtonHeight});
        layout.buttons.push_back({layout.box.x + 2 * kMargin + buttonWidth, y, buttonWidth, kButtonHeight});
    }
    else
    {
        for (size_t i = 0; i < m_ButtonTitles.size(); ++i, y += kButtonHeight + kMargin / 2)
            layout.buttons.push_back({layout.box.x + kMargin, y, width - 2 * kMargin, kButtonHeight});
    }
    return layout;
}

int OSAlertView::ButtonAt(float viewWidth, float viewHeight, float x, float y) const
{
    // The hit test matches what is drawn only if the caller passes the same view size it drew
    // with.
    const OSAlertLayout layout = Layout(viewWidth, viewHeight);
    for (size_t i = 0; i < layout.buttons.size(); ++i)
        if (layout.buttons[i].Contains(x, y))
            return int(i);
    return -1;
}

void OSAlertView::PressButton(int buttonIndex)
{
    if (!IsVisible() || buttonIndex < 0 || buttonIndex >= int(m_ButtonTitles.size()))
        return;
    // Cleared before the callback runs, so that an alert the callback shows is not wiped out
    // afterwards.
    gPlatformOSState->visibleAlert = nullptr;
    if (m_Clicked)
        m_Clicked(*this, buttonIndex);
}

} // namespace Mirel
