#pragma once

// A web page as the player shows it: fetched over HTTP (the stand-ins'
// non-blocking transfers, polled by Update on the main thread), laid out
// and drawn by litehtml into a software canvas with DejaVu text and the
// engine's PNG and JPEG readers for pictures, scrolled, and followed
// through its links. Everything a page brings is bounded: its size, its
// pictures' bytes and pixels, the time it takes, how deeply it nests.

#include "Platform/web/WebCanvas.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Mirel
{

struct WebPageLimits
{
    // The page's own bytes.
    size_t maxPageBytes = size_t(4) << 20;
    // One picture's bytes, and how many pictures a page may ask for.
    size_t maxImageBytes = size_t(4) << 20;
    int maxImages = 64;
    // One picture's pixels, and all of a page's pictures' together.
    int64_t maxImagePixels = int64_t(2048) * 2048;
    int64_t maxTotalImagePixels = int64_t(4096) * 4096;
    // A fetch that has not finished after this long fails (a picture is
    // then left out); so does one that receives nothing for this long.
    double timeoutSeconds = 30.0;
    // Elements open inside each other.
    int maxNesting = 512;
};

class WebPage
{
public:
    enum State
    {
        kEmpty,
        kLoading,
        kLoaded,
        kFailed
    };

    WebPage();
    ~WebPage();
    WebPage(const WebPage&) = delete;
    WebPage& operator=(const WebPage&) = delete;

    void SetLimits(const WebPageLimits& limits) { m_Limits = limits; }
    const WebPageLimits& GetLimits() const { return m_Limits; }

    // The area the page is laid out in, in pixels, and the pixels of one
    // CSS pixel (the view's scale: text and lengths grow with it).
    void SetViewport(int width, int height, float scale);

    // Starts fetching the address (http and https; "about:blank" is an empty
    // page). What was shown before stays until the new page arrives.
    void LoadURL(const std::string& url);
    // Stops every fetch under way (what is shown stays).
    void Stop();
    // Shows the HTML at once; relative addresses in it are resolved against
    // baseURL.
    void LoadHTML(const std::string& html, const std::string& baseURL);
    // Called when a load fails, with a description of the failure (the
    // page's owner shows its error page).
    void SetFailureHandler(std::function<void(const std::string& description)> handler);

    // Hands on what the fetches received and lays the page out again when
    // something arrived. Once a frame.
    void Update();

    State GetState() const { return m_State; }
    const std::string& GetURL() const { return m_URL; }
    const std::string& GetTitle() const { return m_Title; }
    // The HTML shown now ("" while none).
    const std::string& GetHTML() const { return m_HTML; }
    bool IsLoading() const;

    // The page's height laid out, and how far it is scrolled (0 at the top,
    // at most the height less the viewport's).
    int GetContentHeight() const;
    int GetScroll() const { return m_Scroll; }
    void ScrollBy(int pixels);

    // A tap at a point of the viewport: a link under it is followed (its
    // page loads here). True when it was.
    bool Tap(int x, int y);

    // Draws the visible part into the area of the canvas (white under the
    // page). DrawChanged tells whether anything changed since the last draw.
    void Draw(WebCanvas& canvas, const WebRect& area);
    bool DrawChanged() const { return m_Changed; }

private:
    struct Impl;
    friend struct Impl;
    void Fail(const std::string& description);
    void ShowDocument(const std::string& html);
    void Layout();
    void CancelFetches();

    std::unique_ptr<Impl> m_Impl;
    WebPageLimits m_Limits;
    State m_State = kEmpty;
    std::string m_URL;
    std::string m_Title;
    std::string m_HTML;
    std::function<void(const std::string&)> m_OnFailure;
    int m_Width = 320, m_Height = 432;
    float m_Scale = 1.0f;
    int m_Scroll = 0;
    bool m_Changed = true;
};

// How deeply the HTML's elements nest, counted from its tags the way a
// reader of sloppy HTML would see them at worst (void elements and
// self-closed tags do not nest).
int HTMLNestingDepth(const std::string& html);

} // namespace Mirel
