/*
 * Takes a page from its address to pixels. LoadURL starts a transfer, Update polls it and passes
 * the finished body to ShowDocument, which checks the nesting, has litehtml build the document and
 * lays it out. Pictures the container asks for become fetches of their own; Update decodes them
 * into the container's table and lays the page out again. Loading moves on only through Update, so
 * the owner must keep calling it. Draw and Tap both apply m_Scroll to get between viewport and
 * document.
 */
#include "Platform/web/WebPage.h"

#include "Platform/os/OSHttpTransfer.h"
#include "Platform/web/WebDocumentContainer.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageLoadTarget.h"
#include "Runtime/Graphics/ImageLoading.h"
#include "Runtime/Graphics/TextureFormat.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

namespace Mirel
{

namespace
{

bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    // Only the text is lowered, so the prefix must be given in lower case.
    const size_t length = std::strlen(prefix);
    if (text.size() < length)
        return false;
    for (size_t i = 0; i < length; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

bool IsFetchable(const std::string& url)
{
    if (!StartsWithNoCase(url, "http://") && !StartsWithNoCase(url, "https://"))
        return false;
    // Spaces, line breaks and other control characters are refused, so none of them reaches the
    // request. Bytes from 0x80 up pass, which is why the cast to unsigned matters.
    for (const char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f)
            return false;
    return true;
}

// A picture's pixels, refused beyond the page's limits before they are
// decoded.
class PictureTarget : public ImageLoadTarget
{
public:
    PictureTarget(int64_t maxPixels)
        : m_MaxPixels(maxPixels)
    {
    }
    int GetDataWidth() const override { return m_Image ? m_Image->GetWidth() : 0; }
    int GetDataHeight() const override { return m_Image ? m_Image->GetHeight() : 0; }
    int GetTextureFormat() const override { return m_Image ? m_Image->GetFormat() : 0; }
    bool HasMipMap() const override { return false; }
    bool InitTexture(int width, int height, int format, int, int imageCount) override
    {
        // Widened before multiplying: 65536 by 65536 would overflow an int. Refusing here comes
        // before the image is allocated, and a limit of 0 refuses every picture.
        if (width <= 0 || height <= 0 || imageCount != 1 || int64_t(width) * height > m_MaxPixels)
            return false;
        m_Image = std::make_unique<Image>(width, height, format);
        return m_Image->GetImageData() != nullptr;
    }
    bool GetWriteImageReference(ImageReference* image, int imageIndex, int mipLevel) override
    {
        if (!m_Image || imageIndex != 0 || mipLevel != 0)
            return false;
        *image = *m_Image;
        return true;
    }
    void UpdateImageData() override {}

    // Top row first, RGBA.
    bool TakePicture(WebPicture& picture) const
    {
        if (!m_Image || m_Image->GetImageData() == nullptr)
            return false;
        const int width = m_Image->GetWidth(), height = m_Image->GetHeight();
        Image rgba(width, height, kTexFormatRGBA32);
        if (rgba.GetImageData() == nullptr)
            return false;
        // Brings the decoder's format to four bytes a pixel, which the row copies below count on.
        rgba.BlitImage(*m_Image);
        picture.width = width;
        picture.height = height;
        picture.rgba.resize(size_t(width) * size_t(height) * 4);
        const size_t row = size_t(width) * 4;
        // Images keep their bottom row first.
        for (int y = 0; y < height; ++y)
            std::memcpy(&picture.rgba[size_t(y) * row], rgba.GetRowPtr(height - 1 - y), row);
        return true;
    }

private:
    int64_t m_MaxPixels;
    std::unique_ptr<Image> m_Image;
};

} // namespace

// One fetch: the page's or a picture's bytes, capped.
class WebFetch : public OSHttpTransferListener
{
public:
    WebFetch(const std::string& url, size_t maxBytes)
        : url(url)
        , maxBytes(maxBytes)
    {
    }
    ~WebFetch() override
    {
        // The transfer holds this object as its listener, so it must not outlive it. The pointer
        // is null once the transfer has ended, and then there is nothing to cancel.
        if (transfer)
            transfer->Cancel();
    }
    void OnHttpResponse(uint64_t expectedLength, const std::string&) override
    {
        // Only marks the fetch; the first OnHttpData sees the mark and stops the transfer before
        // storing a byte.
        if (expectedLength > maxBytes)
            tooLarge = true;
    }
    bool OnHttpData(const uint8_t* bytes, size_t length) override
    {
        if (tooLarge || body.size() + length > maxBytes)
        {
            // The transfer stops here and is gone.
            tooLarge = true;
            // Cleared so that the destructor does not cancel a transfer that returning false has
            // ended; done lets Update pick the fetch up.
            transfer = nullptr;
            done = true;
            return false;
        }
        body.append(reinterpret_cast<const char*>(bytes), length);
        return true;
    }
    void OnHttpFinished(const char* failure) override
    {
        transfer = nullptr;
        done = true;
        // error stays empty on success, and Update reads it that way.
        if (failure)
            error = failure;
    }

    std::string url;
    size_t maxBytes;
    OSHttpTransfer* transfer = nullptr;
    std::string body;
    std::string error;
    bool tooLarge = false;
    bool done = false;
    bool handled = false;
};

namespace
{

// Starts a GET of the address within the page's time limit (connecting, idle
// and in all); null when it could not be started.
std::unique_ptr<WebFetch> StartFetch(const std::string& url, size_t maxBytes, double timeoutSeconds)
{
    auto fetch = std::make_unique<WebFetch>(url, maxBytes);
    OSHttpRequest request;
    request.url = url;
    // The connect limit is in whole seconds, rounded up and at least 1: 0.4 gives 1 and 2.5 gives
    // 3.
    request.connectTimeoutSeconds = std::max(1L, long(std::ceil(timeoutSeconds)));
    request.idleTimeoutSeconds = timeoutSeconds;
    request.totalTimeoutSeconds = timeoutSeconds;
    fetch->transfer = OSHttpTransfer::Start(request, fetch.get());
    if (fetch->transfer == nullptr)
        return nullptr;
    return fetch;
}

} // namespace

// The context and container last as long as the page and serve one document after another, while
// the picture counters belong to the document shown and start again in ShowDocument. The container
// is declared before the document because the document uses it and has to be destroyed first.
struct WebPage::Impl
{
    litehtml::context context;
    std::unique_ptr<WebDocumentContainer> container;
    litehtml::document::ptr document;
    std::unique_ptr<WebFetch> pageFetch;
    std::vector<std::unique_ptr<WebFetch>> pictureFetches;
    int picturesAsked = 0;
    int64_t picturePixels = 0;
    bool relayout = false;
};

// Keeps a stack of open element names while scanning for '<' and returns the largest size it
// reached. In <div><p>a<p>b</div> the div makes 1, the first p 2, the second p takes the first
// one's place, and </div> empties the stack: the result is 2.
int HTMLNestingDepth(const std::string& html)
{
    static const char* const kVoid[] = {"area",  "base",  "br",       "col",   "command", "embed", "hr",
                                        "img",   "input", "keygen",   "link",  "meta",    "param", "source",
                                        "track", "wbr",   "basefont", "frame", "isindex"};
    // Elements whose start closes an open one of their own kind.
    static const char* const kSiblings[] = {"p", "li", "dt", "dd", "tr", "td", "th", "option"};
    std::vector<std::string> open;
    size_t deepest = 0;
    size_t i = 0;
    const size_t size = html.size();
    while ((i = html.find('<', i)) != std::string::npos)
    {
        ++i;
        if (i >= size)
            break;
        if (html.compare(i, 3, "!--") == 0)
        {
            const size_t end = html.find("-->", i + 3);
            i = end == std::string::npos ? size : end + 3;
            continue;
        }
        const bool closing = html[i] == '/';
        size_t start = closing ? i + 1 : i;
        // A '<' with no letter after it, as in "a < b" or a doctype, is not counted. i is already
        // past it, so the search goes on.
        if (start >= size || !std::isalpha(static_cast<unsigned char>(html[start])))
            continue;
        size_t nameEnd = start;
        while (nameEnd < size && (std::isalnum(static_cast<unsigned char>(html[nameEnd])) || html[nameEnd] == '-'))
            ++nameEnd;
        // Start and end tags are cut to 32 characters alike, so long names still match each other.
        std::string name = html.substr(start, std::min<size_t>(nameEnd - start, 32));
        for (char& c : name)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        size_t end = nameEnd;
        char quote = 0;
        // A '>' inside a quoted attribute, as in title="a>b", does not end the tag. A quote left
        // open runs to the end of the text.
        while (end < size && (quote || html[end] != '>'))
        {
            if (quote && html[end] == quote)
                quote = 0;
            else if (!quote && (html[end] == '"' || html[end] == '\''))
                quote = html[end];
            ++end;
        }
        const bool selfClosed = end < size && end > nameEnd && html[end - 1] == '/';
        i = end;
        if (closing)
        {
            // Closes the nearest open element of that name together with everything opened inside
            // it; an end tag that matches nothing is ignored.
            for (size_t k = open.size(); k > 0; --k)
                if (open[k - 1] == name)
                {
                    open.resize(k - 1);
                    break;
                }
            continue;
        }
        if (selfClosed || std::any_of(std::begin(kVoid), std::end(kVoid), [&](const char* v) { return name == v; }))
            continue;
        // The entry on top stands for the new element, so a thousand unclosed <p> in a row count
        // as one level. An li inside a ul inside an li still counts deeper, since the ul is on
        // top.
        if (!open.empty() && open.back() == name &&
            std::any_of(std::begin(kSiblings), std::end(kSiblings), [&](const char* s) { return name == s; }))
            continue;
        open.push_back(name);
        deepest = std::max(deepest, open.size());
        // Script and style text is not markup.
        if (name == "script" || name == "style" || name == "textarea" || name == "title")
        {
            // Resumes at the next "</", which the loop then reads as an end tag.
            const size_t close = html.find("</", i);
            i = close == std::string::npos ? size : close;
        }
    }
    return int(deepest);
}

WebPage::WebPage()
    : m_Impl(new Impl)
{
    m_Impl->context.load_master_stylesheet(WebDocumentContainer::kMasterStyleSheet);
    m_Impl->container = std::make_unique<WebDocumentContainer>(m_Width, m_Height, m_Scale);
}

WebPage::~WebPage()
{
    CancelFetches();
    // The document's fonts belong to the container: the document goes first.
    m_Impl->document.reset();
}

void WebPage::CancelFetches()
{
    // Destroying a WebFetch cancels its transfer, so dropping the pointers is enough.
    m_Impl->pageFetch.reset();
    m_Impl->pictureFetches.clear();
}

void WebPage::Stop()
{
    CancelFetches();
    // A load that is stopped falls back to the document still on show, if there is one; a failed
    // page stays failed.
    if (m_State == kLoading)
        m_State = m_Impl->document ? kLoaded : kEmpty;
}

void WebPage::SetViewport(int width, int height, float scale)
{
    width = std::max(1, width);
    height = std::max(1, height);
    // NaN, infinity, zero and negative scales become 1; finite ones are capped at 8.
    scale = std::isfinite(scale) && scale > 0.0f ? std::min(scale, 8.0f) : 1.0f;
    if (width == m_Width && height == m_Height && scale == m_Scale)
        return;
    // Has to be worked out before m_Scale is overwritten. A rebuild for a new scale goes through
    // ShowDocument, which also returns to the top and asks for the pictures again.
    const bool scaleChanged = scale != m_Scale;
    m_Width = width;
    m_Height = height;
    m_Scale = scale;
    m_Impl->container->SetViewport(width, height, scale);
    // Fonts are made at the document's making: another scale needs another
    // document.
    if (scaleChanged && m_Impl->document && !m_HTML.empty())
        ShowDocument(m_HTML);
    else
        Layout();
}

void WebPage::SetFailureHandler(std::function<void(const std::string&)> handler)
{
    m_OnFailure = std::move(handler);
}

bool WebPage::IsLoading() const
{
    return m_State == kLoading;
}

void WebPage::Fail(const std::string& description)
{
    m_Impl->pageFetch.reset();
    // Set before the handler as well, so that GetState already tells of the failure while it runs.
    m_State = kFailed;
    if (m_OnFailure)
        m_OnFailure(description);
    // The handler may have shown a page of its own: the page stays failed.
    m_State = kFailed;
}

void WebPage::LoadURL(const std::string& url)
{
    // Also drops pictures still on their way for the page on show; its document stays until the
    // new page arrives.
    CancelFetches();
    m_URL = url;
    if (url == "about:blank")
    {
        LoadHTML("", url);
        return;
    }
    if (!IsFetchable(url))
    {
        Fail("unsupported URL");
        return;
    }
    // The size is checked as the bytes come (an announced length first), so
    // that the failure says what it was.
    std::unique_ptr<WebFetch> fetch = StartFetch(url, m_Limits.maxPageBytes, m_Limits.timeoutSeconds);
    if (fetch == nullptr)
    {
        Fail("The page could not be requested.");
        return;
    }
    m_Impl->pageFetch = std::move(fetch);
    m_State = kLoading;
}

void WebPage::LoadHTML(const std::string& html, const std::string& baseURL)
{
    CancelFetches();
    m_URL = baseURL;
    // A blank page has no address to resolve against, so its base is empty.
    m_Impl->container->SetBaseURL(baseURL == "about:blank" ? "" : baseURL);
    // A page that cannot be shown fails in ShowDocument.
    m_State = kLoaded;
    ShowDocument(html);
}

void WebPage::ShowDocument(const std::string& html)
{
    // The old document goes first, then its fetches and pictures. With the counters back at 0,
    // each document gets the full picture limits.
    m_Impl->document.reset();
    m_Impl->pictureFetches.clear();
    m_Impl->container->pictures.clear();
    m_Impl->picturesAsked = 0;
    m_Impl->picturePixels = 0;
    // SetViewport passes m_HTML itself, so html can be this very string: clearing m_HTML before
    // the document is made would empty html too.
    m_HTML = html;
    m_Scroll = 0;
    m_Changed = true;
    m_Title.clear();
    // Checked before litehtml builds a single element. The old document is already gone, so a
    // refused page leaves nothing laid out.
    if (HTMLNestingDepth(html) > m_Limits.maxNesting)
    {
        m_HTML.clear();
        Fail("The page is nested too deeply to be shown.");
        return;
    }
    WebDocumentContainer& container = *m_Impl->container;
    // Set before the document is made, since litehtml can ask for pictures while building it.
    container.onImageWanted = [this](const std::string& url)
    {
        if (m_Impl->picturesAsked >= m_Limits.maxImages || !IsFetchable(url))
            return;
        // Counted even if the fetch then fails to start, so maxImages bounds the attempts, not the
        // successes.
        ++m_Impl->picturesAsked;
        if (std::unique_ptr<WebFetch> fetch = StartFetch(url, m_Limits.maxImageBytes, m_Limits.timeoutSeconds))
            m_Impl->pictureFetches.push_back(std::move(fetch));
    };
    m_Impl->document = litehtml::document::createFromUTF8(html.c_str(), &container, &m_Impl->context);
    m_Title = container.title;
    Layout();
}

void WebPage::Layout()
{
    m_Changed = true;
    if (m_Impl->document)
        m_Impl->document->render(m_Width);
    // A new layout can be shorter than the old one. With a height of 1000 and a viewport of 432
    // the scroll ends at 568; a page shorter than the viewport gives 0.
    m_Scroll = std::clamp(m_Scroll, 0, std::max(0, GetContentHeight() - m_Height));
}

void WebPage::Update()
{
    Impl& impl = *m_Impl;
    if (!impl.pageFetch && impl.pictureFetches.empty())
        return;
    // Moves the transfers on, so that the done flags read below are current.
    OSHttpTransfer::PollAll();
    if (impl.pageFetch && impl.pageFetch->done)
    {
        // Taken out of impl first: Fail resets pageFetch, and its handler may start another load,
        // while the error text passed along still lives in this fetch.
        std::unique_ptr<WebFetch> fetch = std::move(impl.pageFetch);
        if (fetch->tooLarge)
            Fail("The page is too large to be shown.");
        else if (!fetch->error.empty())
            Fail(fetch->error);
        else
        {
            impl.container->SetBaseURL(fetch->url);
            // Set before ShowDocument so that a nesting failure in there has the last word.
            m_State = kLoaded;
            ShowDocument(fetch->body);
        }
    }
    bool arrived = false;
    for (auto& fetch : impl.pictureFetches)
    {
        if (!fetch->done || fetch->handled)
            continue;
        // Only marked here and erased after the loop, as erasing now would upset the iteration. A
        // picture that failed is left out without failing the page.
        fetch->handled = true;
        if (fetch->tooLarge || !fetch->error.empty() || fetch->body.empty())
            continue;
        // What remains of the page's pixel budget. With the default limits four pictures of 2048
        // by 2048 use it up, and a fifth gets a limit of 0.
        const int64_t left = m_Limits.maxTotalImagePixels - impl.picturePixels;
        PictureTarget target(std::min(m_Limits.maxImagePixels, left));
        if (!LoadMemoryBufferIntoTexture(target, reinterpret_cast<const uint8_t*>(fetch->body.data()),
                                         fetch->body.size(), false))
            continue;
        // This creates the entry even if TakePicture then fails; it stays with no size and no
        // pixels, which WebPicture counts as not loaded.
        WebPicture& picture = impl.container->pictures[fetch->url];
        if (target.TakePicture(picture))
        {
            impl.picturePixels += int64_t(picture.width) * picture.height;
            arrived = true;
        }
        fetch->body = std::string();
    }
    impl.pictureFetches.erase(std::remove_if(impl.pictureFetches.begin(), impl.pictureFetches.end(),
                                             [](const std::unique_ptr<WebFetch>& f) { return f->handled; }),
                              impl.pictureFetches.end());
    // One layout serves all the pictures that arrived in this call.
    if (arrived)
        Layout();
}

int WebPage::GetContentHeight() const
{
    return m_Impl->document ? m_Impl->document->height() : 0;
}

void WebPage::ScrollBy(int pixels)
{
    const int scroll = std::clamp(m_Scroll + pixels, 0, std::max(0, GetContentHeight() - m_Height));
    // Pushing against either end changes nothing and so asks for no redraw.
    if (scroll != m_Scroll)
    {
        m_Scroll = scroll;
        m_Changed = true;
    }
}

bool WebPage::Tap(int x, int y)
{
    if (!m_Impl->document || x < 0 || y < 0 || x >= m_Width || y >= m_Height)
        return false;
    WebDocumentContainer& container = *m_Impl->container;
    container.clickedLink.clear();
    litehtml::position::vector redraw;
    // litehtml takes document and viewport coordinates side by side: a tap at y 50 with the page
    // scrolled by 200 is at 250 in the document.
    const int docY = y + m_Scroll;
    // The move comes first so that litehtml knows the element under the point; press and release
    // then make the click that can fill clickedLink, and leaving takes the hover state off again.
    m_Impl->document->on_mouse_over(x, docY, x, y, redraw);
    m_Impl->document->on_lbutton_down(x, docY, x, y, redraw);
    m_Impl->document->on_lbutton_up(x, docY, x, y, redraw);
    m_Impl->document->on_mouse_leave(redraw);
    const std::string link = container.clickedLink;
    container.clickedLink.clear();
    if (link.empty())
        return false;
    // A link within the page moves nothing here; any other one loads.
    const size_t hash = link.find('#');
    // The part before '#' must equal the page's whole address for the link to count as internal.
    if (hash != std::string::npos && link.compare(0, hash, m_URL) == 0)
        return false;
    LoadURL(link);
    return true;
}

void WebPage::Draw(WebCanvas& canvas, const WebRect& area)
{
    canvas.SetClip(area);
    canvas.Clear(area, WebColor{255, 255, 255, 255});
    if (m_Impl->document)
    {
        WebDocumentContainer& container = *m_Impl->container;
        container.canvas = &canvas;
        container.area = canvas.GetClip();
        const litehtml::position clip(area.x, area.y, area.width, area.height);
        // The document's origin moves up by the scroll: with area.y 10 and a scroll of 200 it lies
        // at -190, so document row 200 lands on the area's first row.
        m_Impl->document->draw(reinterpret_cast<litehtml::uint_ptr>(&canvas), area.x, area.y - m_Scroll, &clip);
        // The canvas is the caller's and is only lent for this call, so the pointer must not stay
        // behind.
        container.canvas = nullptr;
    }
    canvas.ResetClip();
    m_Changed = false;
}

} // namespace Mirel
