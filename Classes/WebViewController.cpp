/*
 * Shows a web page and a close button over the player, painted into a canvas in memory and drawn
 * as one GL texture. The shell state owns a single view, and the free functions at the end open,
 * update, draw and release it. Painting and touches use the same conversion from points to pixels,
 * so a touch hits what is seen. A change marks the canvas stale, Render repaints it and marks the
 * texture stale, and DrawOpenWebView uploads it and clears that mark.
 */
#include "Classes/WebViewController.h"

#include "Classes/ScopedGLOverlay.h"
#include "Classes/ShellState.h"
#include "Platform/web/WebFonts.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Misc/Player.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace Mirel
{

namespace
{

// Called when a view closes, to set the player running again; one pointer serves all views.
void (*gWebSetPlayerPause)(int) = SetPlayerPause;

// The phone's screen in points: the frames are given on it.
constexpr float kScreenPointsWidth = 320.0f;
constexpr float kScreenPointsHeight = 480.0f;
// A finger that moves this far (in points) drags the page rather than
// tapping it.
constexpr float kDragPoints = 6.0f;

// One pass over the input, so the ampersands it inserts are not escaped again.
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

// 320 gives 512, and 512 stays 512; zero or less gives 1.
int NextPowerOfTwo(int value)
{
    int result = 1;
    while (result < value)
        result <<= 1;
    return result;
}

} // namespace

// The page ends at point 448 (16 + 432), where the button's strip begins, and that strip ends at
// 480. Without the toolbar the button fills its whole frame.
WebViewController::WebViewController()
    : WebViewController(WebViewFrame{0.0f, 16.0f, 320.0f, 432.0f}, WebViewFrame{0.0f, 448.0f, 320.0f, 32.0f}, "Close")
{
    m_Toolbar = false;
}

WebViewController::WebViewController(WebViewFrame webViewFrame, WebViewFrame buttonFrame, std::string buttonTitle)
    : m_WebViewFrame(webViewFrame)
    , m_CloseButtonFrame(buttonFrame)
    , m_CloseTitle(std::move(buttonTitle))
    , m_Toolbar(true)
{
    // The handler keeps this pointer, so the controller has to stay at its address for as long as
    // the page can report a failure.
    m_Page.SetFailureHandler([this](const std::string& description) { DidFailLoadWithError(description); });
}

// The texture goes with the view, so a view that was drawn has to be destroyed while its GL
// context is current.
WebViewController::~WebViewController()
{
    RemoveFromSuperview();
    if (texture != 0)
    {
        const GLuint name = texture;
        glDeleteTextures(1, &name);
    }
}

void WebViewController::Load(const std::string& url)
{
    m_Shown = true;
    m_StatusBarShown = true;
    m_URL = url;
    // Cleared before the load begins: a failure reported during LoadURL puts the error page's text
    // here, and clearing it afterwards would lose that.
    m_LoadedHTML.clear();
    m_CanvasStale = true;
    m_Page.LoadURL(url);
}

void WebViewController::LoadHTMLString(const std::string& html, const std::string& baseURL)
{
    m_Shown = true;
    m_StatusBarShown = true;
    m_URL = baseURL;
    m_LoadedHTML = html;
    m_CanvasStale = true;
    m_Page.LoadHTML(html, baseURL);
}

// Closes the view but does not destroy it, so TouchEnded can call this on its own object. The
// object stays until ReleaseWebView or the next OpenWebView.
void WebViewController::Action()
{
    RemoveFromSuperview();
    m_StatusBarShown = false;
    gWebSetPlayerPause(kPlayerStateRunning);
}

// Shows the error in place of the page; m_URL keeps the address that failed.
void WebViewController::DidFailLoadWithError(const std::string& description)
{
    m_LoadedHTML = ErrorPageHTML(description);
    m_CanvasStale = true;
    m_Page.LoadHTML(m_LoadedHTML, "about:blank");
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
    gWebSetPlayerPause = setPlayerPause ? setPlayerPause : SetPlayerPause;
}

void WebViewController::RemoveFromSuperview()
{
    // With both flags off, the rest of a touch under way is ignored.
    m_Shown = false;
    m_Touching = false;
    // A closed view loads nothing more.
    m_Page.Stop();
}

void WebViewController::Update()
{
    if (m_Shown)
        m_Page.Update();
}

// Rounds the edges rather than the sizes, so that frames which touch in points also touch in
// pixels. In a view of 480 by 720 the scale is 1.5: the default page runs from 24 to 672, and the
// button's frame starts at 672.
WebRect WebViewController::PixelRect(const WebViewFrame& frame, int viewWidth, int viewHeight) const
{
    const float sx = float(viewWidth) / kScreenPointsWidth, sy = float(viewHeight) / kScreenPointsHeight;
    const int left = int(std::lround(frame.x * sx)), top = int(std::lround(frame.y * sy));
    const int right = int(std::lround((frame.x + frame.width) * sx));
    const int bottom = int(std::lround((frame.y + frame.height) * sy));
    return WebRect{left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

// Called before scrolling and tapping as well as before painting, so that the page is laid out for
// the view size the coordinates belong to.
void WebViewController::Fit(int viewWidth, int viewHeight)
{
    const WebRect page = PixelRect(m_WebViewFrame, viewWidth, viewHeight);
    // Pages are laid out for the phone's width, scaled to fit the view.
    m_Page.SetViewport(page.width, page.height, float(viewWidth) / kScreenPointsWidth);
}

WebRect WebViewController::ButtonRect(int viewWidth, int viewHeight) const
{
    const WebRect frame = PixelRect(m_CloseButtonFrame, viewWidth, viewHeight);
    if (!m_Toolbar)
        return frame;
    // A bordered button on the bar: 30 points high, as wide as its title
    // and a margin.
    const float scale = float(viewHeight) / kScreenPointsHeight;
    const int height = std::min(frame.height, int(std::lround(30 * scale)));
    // "Close" has five characters: 12 * 5 + 24 = 84 points. In a bar of 320 by 44 at scale 1 the
    // button is 84 by 30 and stands 118 from the left and 7 from the top. The minimum keeps a long
    // title's button inside the bar.
    const int width = std::min(frame.width, int(std::lround((12.0f * float(m_CloseTitle.size()) + 24.0f) * scale)));
    return WebRect{frame.x + (frame.width - width) / 2, frame.y + (frame.height - height) / 2, width, height};
}

void WebViewController::DrawButton(int viewWidth, int viewHeight)
{
    const float scale = float(viewHeight) / kScreenPointsHeight;
    if (m_Toolbar)
    {
        const WebRect bar = PixelRect(m_CloseButtonFrame, viewWidth, viewHeight);
        m_Canvas.Clear(bar, WebColor{176, 186, 200, 255});
        // A darker line along the bar's top edge, at least one pixel high even when the scale is
        // below 1.
        m_Canvas.Clear(WebRect{bar.x, bar.y, bar.width, std::max(1, int(scale))}, WebColor{120, 130, 145, 255});
    }
    const WebRect area = ButtonRect(viewWidth, viewHeight);
    if (area.width <= 2 || area.height <= 2)
        return;
    // A rounded white button with a grey rim and its title in blue; darker
    // while the finger holds it.
    const int inset = std::max(1, int(std::lround(2 * scale)));
    const WebColor rim{150, 155, 165, 255};
    const WebColor face = m_ButtonHeld ? WebColor{200, 210, 228, 255} : WebColor{250, 250, 252, 255};
    const WebRect outer{area.x + inset, area.y + inset, area.width - 2 * inset, area.height - 2 * inset};
    // At most half the height, so that the upper and lower corners do not overlap.
    const int corner = std::min(outer.height / 2, std::max(2, int(std::lround(6 * scale))));
    for (int row = 0; row < outer.height; ++row)
    {
        const int fromEdge = std::min(row, outer.height - 1 - row);
        int cut = 0;
        if (fromEdge < corner)
        {
            // How far a circle of this radius draws the row in, measured at the row's middle. For
            // a corner of 6 the outermost row has d = 5.5 and is cut by 4 pixels; the sixth has d
            // = 0.5 and is not cut.
            const float d = float(corner - fromEdge) - 0.5f;
            cut = int(std::lround(float(corner) - std::sqrt(std::max(0.0f, float(corner * corner) - d * d))));
        }
        m_Canvas.FillRect(WebRect{outer.x + cut, outer.y + row, outer.width - 2 * cut, 1}, rim);
        // The face is one pixel narrower on each side than the rim below it, and the first and
        // last rows get none, which leaves a rim one pixel wide all round.
        if (fromEdge > 0)
            m_Canvas.FillRect(WebRect{outer.x + cut + 1, outer.y + row, outer.width - 2 * cut - 2, 1}, face);
    }
    std::unique_ptr<WebFont> font = WebFont::Open("sans-serif", std::max(6, int(std::lround(15 * scale))), true, false);
    if (!font)
        return;
    const int width = font->TextWidth(m_CloseTitle.c_str());
    // Centres the text's full height: in an area 32 high, with ascent 12 and descent 4, the
    // baseline is at 20 and the text runs from 8 to 24.
    const int baseline = area.y + (area.height + font->GetAscent() - font->GetDescent()) / 2;
    // Cuts off a title wider than the button. The clip has to be reset, since the same canvas is
    // painted again later.
    m_Canvas.SetClip(outer);
    font->Draw(m_Canvas, m_CloseTitle.c_str(), area.x + (area.width - width) / 2, baseline, WebColor{50, 79, 133, 255});
    m_Canvas.ResetClip();
}

// Returns the kept canvas when neither the view nor the page has changed. Fit comes before that
// question, so that the page answers it for the current size.
const WebCanvas& WebViewController::Render(int viewWidth, int viewHeight)
{
    if (viewWidth <= 0 || viewHeight <= 0)
        return m_Canvas;
    Fit(viewWidth, viewHeight);
    if (m_Canvas.GetWidth() != viewWidth || m_Canvas.GetHeight() != viewHeight)
    {
        m_Canvas.Resize(viewWidth, viewHeight);
        m_CanvasStale = true;
    }
    if (!m_CanvasStale && !m_Page.DrawChanged())
        return m_Canvas;
    // Cleared to transparent, so that nothing of the earlier picture remains outside the frames.
    m_Canvas.Clear(WebRect{0, 0, viewWidth, viewHeight}, WebColor{0, 0, 0, 0});
    m_Page.Draw(m_Canvas, PixelRect(m_WebViewFrame, viewWidth, viewHeight));
    DrawButton(viewWidth, viewHeight);
    m_CanvasStale = false;
    textureStale = true;
    return m_Canvas;
}

// Coordinates are pixels of the view. A repaint is asked for only when the button is hit, because
// its colour changes; a mark already set is kept.
void WebViewController::TouchBegan(float x, float y, int viewWidth, int viewHeight)
{
    if (!m_Shown)
        return;
    m_Touching = true;
    m_Dragging = false;
    m_TouchStartX = x;
    m_TouchStartY = m_TouchLastY = y;
    m_ButtonHeld = ButtonRect(viewWidth, viewHeight).Contains(int(x), int(y));
    m_CanvasStale = m_CanvasStale || m_ButtonHeld;
}

void WebViewController::TouchMoved(float x, float y, int viewWidth, int viewHeight)
{
    if (!m_Shown || !m_Touching)
        return;
    // Six points are 12 pixels in a view 960 high.
    const float limit = kDragPoints * float(viewHeight) / kScreenPointsHeight;
    // A touch that began on the button does not become a drag, so the finger may leave the button
    // and return to it.
    if (!m_Dragging && (std::fabs(x - m_TouchStartX) > limit || std::fabs(y - m_TouchStartY) > limit))
        m_Dragging = !m_ButtonHeld;
    if (m_Dragging)
    {
        Fit(viewWidth, viewHeight);
        // Moving up by 10 pixels passes 10. The last position starts where the touch began, so the
        // first scroll also makes up the way covered before the limit was passed.
        m_Page.ScrollBy(int(std::lround(m_TouchLastY - y)));
        m_TouchLastY = y;
    }
}

void WebViewController::TouchEnded(float x, float y, int viewWidth, int viewHeight)
{
    if (!m_Shown || !m_Touching)
        return;
    // The end point is handled as a move first, so a touch released far from its start counts as a
    // drag even when no move came between.
    TouchMoved(x, y, viewWidth, viewHeight);
    m_Touching = false;
    const bool held = m_ButtonHeld;
    m_ButtonHeld = false;
    m_CanvasStale = m_CanvasStale || held;
    if (m_Dragging)
        return;
    // Closing needs the touch both to begin and to end on the button.
    if (held && ButtonRect(viewWidth, viewHeight).Contains(int(x), int(y)))
    {
        Action();
        return;
    }
    const WebRect page = PixelRect(m_WebViewFrame, viewWidth, viewHeight);
    if (page.Contains(int(x), int(y)))
    {
        Fit(viewWidth, viewHeight);
        // The page takes coordinates from its own corner, not the view's.
        if (m_Page.Tap(int(x) - page.x, int(y) - page.y))
            m_URL = m_Page.GetURL();
    }
}

// The reset destroys an earlier view along with its texture, so references to it end here.
WebViewController& OpenWebView(const std::string& url)
{
    gShellState->openWebView.reset(new WebViewController());
    gShellState->openWebView->Load(url);
    return *gShellState->openWebView;
}

// Loads nothing itself: the caller goes on with Load or LoadHTMLString, which mark the view as
// shown.
WebViewController& OpenWebView(WebViewFrame webViewFrame, WebViewFrame buttonFrame, const std::string& buttonTitle)
{
    gShellState->openWebView.reset(new WebViewController(webViewFrame, buttonFrame, buttonTitle));
    return *gShellState->openWebView;
}

// A closed view counts as none, although the shell state still holds it.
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

void UpdateOpenWebView()
{
    if (WebViewController* view = GetOpenWebView())
        view->Update();
}

void DrawOpenWebView(int width, int height)
{
    WebViewController* view = GetOpenWebView();
    if (view == nullptr || width <= 0 || height <= 0)
        return;
    const WebCanvas& canvas = view->Render(width, height);
    // The upload below reads width by height pixels from the canvas, so the sizes have to agree.
    if (canvas.GetWidth() != width || canvas.GetHeight() != height)
        return;

    const ScopedGLOverlay overlay(width, height);

    // The picture in a texture of power-of-two sides (what OpenGL ES 1.1
    // asks for), its changed pixels uploaded.
    const int textureWidth = NextPowerOfTwo(width), textureHeight = NextPowerOfTwo(height);
    // A kept name may no longer be a texture, as in a new context, hence the question to GL. When
    // only the size differs, the name is kept and gets new storage.
    if (view->texture == 0 || !glIsTexture(view->texture) || view->textureWidth != textureWidth ||
        view->textureHeight != textureHeight)
    {
        if (view->texture == 0 || !glIsTexture(view->texture))
        {
            // The engine numbers its textures itself, counting up without
            // asking GL: a name GL handed out would be taken by one of the
            // engine's later textures, whose upload then lands in the page.
            // The engine's own counter hands out a name it never reuses.
            view->texture = GLuint(CreateTextureIDForTexture());
        }
        glBindTexture(GL_TEXTURE_2D, view->texture);
        // This reserves the storage without filling it, which is why the texture is marked stale
        // below.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, textureWidth, textureHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // There is one level only; GL's default filter expects mipmaps, and without them the
        // texture would count as incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        view->textureWidth = textureWidth;
        view->textureHeight = textureHeight;
        view->textureStale = true;
    }
    glBindTexture(GL_TEXTURE_2D, view->texture);
    if (view->textureStale)
    {
        // Set here because other GL code may have left another value; rows of four-byte pixels fit
        // an alignment of 4.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, canvas.GetPixels());
        view->textureStale = false;
    }

    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    const GLfloat w = GLfloat(width), h = GLfloat(height);
    // Only the canvas's part of the texture is shown: 320 by 480 in 512 by 512 gives u = 0.625 and
    // v = 0.9375.
    const GLfloat u = w / GLfloat(textureWidth), v = h / GLfloat(textureHeight);
    const GLfloat vertices[8] = {0, 0, w, 0, 0, h, w, h};
    // The corners come in the same order as the vertices, which a strip of two triangles joins
    // into the rectangle.
    const GLfloat uvs[8] = {0, 0, u, 0, 0, v, u, v};
    glVertexPointer(2, GL_FLOAT, 0, vertices);
    glTexCoordPointer(2, GL_FLOAT, 0, uvs);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

} // namespace Mirel
