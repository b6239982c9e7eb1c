#include "Classes/WebViewController.h"

#include "Classes/ShellState.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Utilities/LogAssert.h"

#include <memory>
#include <utility>

namespace Mirel
{

namespace
{

void (*gSetPlayerPause)(int) = SetPlayerPause;

std::string EscapeHTML(const std::string& text)
{
    std::string escaped;
    for (char c : text)
    {
        switch (c)
        {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&#39;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

bool HasScheme(const std::string& url)
{
    const size_t colon = url.find("://");
    if (colon == std::string::npos || colon == 0)
        return false;
    for (size_t i = 0; i < colon; ++i)
    {
        const char c = url[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && !(i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')))
            return false;
    }
    return true;
}

} // namespace

WebViewController::WebViewController()
    : m_WebViewFrame{0.0f, 16.0f, 320.0f, 432.0f}
    , m_CloseButtonFrame{0.0f, 448.0f, 320.0f, 32.0f}
    , m_CloseTitle("Close")
{
}

WebViewController::WebViewController(WebViewFrame webViewFrame, WebViewFrame buttonFrame, std::string buttonTitle)
    : m_WebViewFrame(webViewFrame)
    , m_CloseButtonFrame(buttonFrame)
    , m_CloseTitle(std::move(buttonTitle))
{
}

WebViewController::~WebViewController()
{
    RemoveFromSuperview();
}

void WebViewController::Load(const std::string& url)
{
    m_Shown = true;
    m_StatusBarShown = true;
    m_URL = url;
    m_LoadedHTML.clear();
    PrintConsoleLevel0("Web page not displayed on this platform: %s\n", url.c_str());
    if (!HasScheme(url))
        DidFailLoadWithError("unsupported URL");
}

void WebViewController::Action()
{
    RemoveFromSuperview();
    m_StatusBarShown = false;
    gSetPlayerPause(kPlayerStateRunning);
}

void WebViewController::DidFailLoadWithError(const std::string& description)
{
    m_LoadedHTML = ErrorPageHTML(description);
}

std::string WebViewController::ErrorPageHTML(const std::string& description)
{
    // The description comes from outside (a server's or the system's text):
    // escaped, it cannot add markup or script to the page.
    return "<html><center><font size=+5 color='red'>An error occurred:<br>" + EscapeHTML(description) +
           "</font></center></html>";
}

void WebViewController::SetPlayerPauseFunction(void (*setPlayerPause)(int))
{
    gSetPlayerPause = setPlayerPause ? setPlayerPause : SetPlayerPause;
}

void WebViewController::RemoveFromSuperview()
{
    m_Shown = false;
}

WebViewController& OpenWebView(const std::string& url)
{
    gShellState->openWebView.reset(new WebViewController());
    gShellState->openWebView->Load(url);
    return *gShellState->openWebView;
}

WebViewController& OpenWebView(WebViewFrame webViewFrame, WebViewFrame buttonFrame, const std::string& buttonTitle)
{
    gShellState->openWebView.reset(new WebViewController(webViewFrame, buttonFrame, buttonTitle));
    return *gShellState->openWebView;
}

WebViewController* GetOpenWebView()
{
    WebViewController* view = gShellState->openWebView.get();
    return view != nullptr && view->IsShown() ? view : nullptr;
}

bool CloseOpenWebView()
{
    WebViewController* view = GetOpenWebView();
    if (view == nullptr)
        return false;
    view->Action();
    return true;
}

void ReleaseWebView()
{
    gShellState->openWebView.reset();
}

} // namespace Mirel
