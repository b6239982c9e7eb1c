#pragma once

// A web page over the game with a "Close" button. No HTML is rendered on
// this platform: a load logs its URL and the view stays open, with its
// frames and button as the phone lays them out, taking the touches, until
// it is closed (the button's action: Escape, in a window or from an input
// replay), which resumes the player. Application.OpenURL shows an address
// here when there is no desktop to open it on.

#include <string>

namespace Mirel
{

struct WebViewFrame
{
    float x, y, width, height;
};

class WebViewController
{
public:
    WebViewController();
    // Removes the view and the button when they are still shown.
    ~WebViewController();
    WebViewController(const WebViewController&) = delete;
    WebViewController& operator=(const WebViewController&) = delete;

    // A view laid out otherwise: the page's frame, the button's (the
    // toolbar's) and its title.
    WebViewController(WebViewFrame webViewFrame, WebViewFrame buttonFrame, std::string buttonTitle);

    // Shows the view and the button over the key window, shows the status
    // bar and loads the URL. A URL without a scheme fails to load.
    void Load(const std::string& url);
    // The "Close" button: removes the view and the button, hides the status
    // bar and resumes the player.
    void Action();
    // The load failed: the view gets the error page with the description.
    void DidFailLoadWithError(const std::string& description);

    bool IsShown() const { return m_Shown; }
    bool IsStatusBarShown() const { return m_StatusBarShown; }
    const std::string& GetURL() const { return m_URL; }
    // The HTML the view was given in place of the page ("" while none).
    const std::string& GetLoadedHTML() const { return m_LoadedHTML; }
    const std::string& GetCloseButtonTitle() const { return m_CloseTitle; }
    WebViewFrame GetWebViewFrame() const { return m_WebViewFrame; }
    WebViewFrame GetCloseButtonFrame() const { return m_CloseButtonFrame; }

    // The red error page, the description HTML-escaped.
    static std::string ErrorPageHTML(const std::string& description);
    // The player's pause; null restores SetPlayerPause (tests record it).
    static void SetPlayerPauseFunction(void (*setPlayerPause)(int));

private:
    void RemoveFromSuperview();

    WebViewFrame m_WebViewFrame;
    WebViewFrame m_CloseButtonFrame;
    std::string m_CloseTitle;
    std::string m_URL;
    std::string m_LoadedHTML;
    bool m_Shown = false;
    bool m_StatusBarShown = false;
};

// The shell's one web view: opening another closes the one before; Escape
// closes it.
WebViewController& OpenWebView(const std::string& url);
// The same for a view of the given layout (the view's owner loads it).
WebViewController& OpenWebView(WebViewFrame webViewFrame, WebViewFrame buttonFrame, const std::string& buttonTitle);
// Null when none is open.
WebViewController* GetOpenWebView();
// Escape while a web view is open: its "Close" action. True when it took it.
bool CloseOpenWebView();
void ReleaseWebView();

} // namespace Mirel
