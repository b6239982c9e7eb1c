#pragma once

// A web page over the game with a "Close" button. The page is fetched,
// laid out and drawn by the web page view (Platform/web) into a picture of
// the view's size, shown over the frame the player has just drawn: the page
// in its frame, the button in its own; both frames are in the phone's
// points (a 320 x 480 screen) and scale with the view. A drag over the page
// scrolls it, a tap on a link opens the link in the view, a tap on the
// button (or Escape, in a window or from an input replay) closes the view
// and resumes the player. A page that fails to load shows the red error
// page; whatever the page, the view is drawn and the button works.

#include "Platform/web/WebCanvas.h"
#include "Platform/web/WebPage.h"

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

    // A view laid out otherwise: the page's frame, a toolbar's with its
    // bordered button's title (the button centred on the bar).
    WebViewController(WebViewFrame webViewFrame, WebViewFrame buttonFrame, std::string buttonTitle);

    // Shows the view and the button over the key window, shows the status
    // bar and loads the URL. A URL that is not http or https (nor
    // "about:blank") fails to load.
    void Load(const std::string& url);
    // Shows the view with the HTML as its page (a page kept on disk).
    void LoadHTMLString(const std::string& html, const std::string& baseURL);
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
    WebPage& GetPage() { return m_Page; }

    // Hands on what the page's fetches received. Once a frame.
    void Update();
    // The view as a picture of a view of that many pixels (transparent
    // outside the page and the button). Drawn again only when it changed.
    const WebCanvas& Render(int viewWidth, int viewHeight);

    // A finger on a view of that many pixels, at a point in its pixels
    // (origin top left): a drag over the page scrolls it; lifted without a
    // drag, over the button it closes the view, over the page it taps the
    // page (a link opens).
    void TouchBegan(float x, float y, int viewWidth, int viewHeight);
    void TouchMoved(float x, float y, int viewWidth, int viewHeight);
    void TouchEnded(float x, float y, int viewWidth, int viewHeight);

    // The red error page, the description HTML-escaped.
    static std::string ErrorPageHTML(const std::string& description);
    // The player's pause; null restores SetPlayerPause (tests record it).
    static void SetPlayerPauseFunction(void (*setPlayerPause)(int));

    // The GL texture that holds the picture (the shell's drawing).
    unsigned texture = 0;
    int textureWidth = 0, textureHeight = 0;
    bool textureStale = true;

private:
    void RemoveFromSuperview();
    WebRect PixelRect(const WebViewFrame& frame, int viewWidth, int viewHeight) const;
    // Where the button lies and takes taps: its whole frame, or the centre
    // of the toolbar.
    WebRect ButtonRect(int viewWidth, int viewHeight) const;
    void Fit(int viewWidth, int viewHeight);
    void DrawButton(int viewWidth, int viewHeight);

    WebViewFrame m_WebViewFrame;
    WebViewFrame m_CloseButtonFrame;
    std::string m_CloseTitle;
    bool m_Toolbar = false;
    std::string m_URL;
    std::string m_LoadedHTML;
    bool m_Shown = false;
    bool m_StatusBarShown = false;
    WebPage m_Page;
    WebCanvas m_Canvas;
    bool m_CanvasStale = true;
    // The finger: where it went down and last was, and whether it drags.
    bool m_Touching = false;
    bool m_Dragging = false;
    bool m_ButtonHeld = false;
    float m_TouchStartX = 0, m_TouchStartY = 0, m_TouchLastY = 0;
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
// The open view's fetches, once a frame.
void UpdateOpenWebView();
// Draws the open view over the frame in the bound framebuffer, of that many
// pixels (GLSurface's DrawModuleScreens).
void DrawOpenWebView(int width, int height);

} // namespace Mirel
