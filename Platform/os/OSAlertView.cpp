#include "Platform/os/OSAlertView.h"

namespace Mirel
{

OSAlertView* OSAlertView::s_Visible = nullptr;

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
    if (s_Visible == this)
        s_Visible = nullptr;
}

void OSAlertView::Show()
{
    s_Visible = this;
}

void OSAlertView::PressButton(int buttonIndex)
{
    if (!IsVisible() || buttonIndex < 0 || buttonIndex >= int(m_ButtonTitles.size()))
        return;
    s_Visible = nullptr;
    if (m_Clicked)
        m_Clicked(*this, buttonIndex);
}

} // namespace Mirel
