/*
 * Loads pages into a WebPage from a scripted local HTTP server or from a string, draws them into a
 * canvas and judges the result by counting pixels near a colour. Where a test sets limits,
 * viewport or failure handler, it does so before the load, since LoadHTML and refused addresses
 * finish inside the call. LoadURL otherwise just starts a transfer, so PumpPage must run the
 * page's frames before title or pixels mean anything. Each server handler picks its reply by the
 * request's target, and failures come back through the handler that FailureLog attaches.
 */
#include "Platform/os/OSHttpTransfer.h"
#include "Platform/web/WebCanvas.h"
#include "Platform/web/WebPage.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/ImageFixtures.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <string>
#include <vector>

using namespace Mirel;

namespace
{

// Runs the page's frames until it has stopped loading (at most 20 s).
bool PumpPage(WebPage& page)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline)
    {
        page.Update();
        // The page can stop loading while its pictures are still on the way, so the transfers must
        // have ended too. The count is static and not tied to this page.
        if (!page.IsLoading() && OSHttpTransfer::GetActiveCount() == 0)
            return true;
        OSHttpTransfer::WaitForActivity(20);
    }
    return false;
}

// How many pixels of the area are near the colour (each channel within 40).
int CountNear(const WebCanvas& canvas, const WebRect& area, int r, int g, int b)
{
    int count = 0;
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x)
        {
            // The area is not clipped to the canvas here, so callers keep it inside.
            const uint8_t* p = canvas.PixelAt(x, y);
            // The bytes widen to int before the subtraction, so a difference may be negative. For
            // a target of 0, 0, 0 the grey 40, 40, 40 still counts and 41, 41, 41 does not; a
            // pixel that is not fully opaque is left out whatever its colour.
            if (std::abs(p[0] - r) <= 40 && std::abs(p[1] - g) <= 40 && std::abs(p[2] - b) <= 40 && p[3] == 255)
                ++count;
        }
    return count;
}

HttpTestScript Reply(const std::string& bytes)
{
    return {HttpTestStep::Send(bytes)};
}

std::string PNGBytes(int width, int height, uint8_t r, uint8_t g, uint8_t b)
{
    std::vector<uint8_t> pixels;
    for (int i = 0; i < width * height; ++i)
        pixels.insert(pixels.end(), {r, g, b, 255});
    const std::vector<uint8_t> png = MakePNGFixture(width, height, PNG_FORMAT_RGBA, pixels);
    return std::string(png.begin(), png.end());
}

// The page's failures, as its owner hears them.
struct FailureLog
{
    std::vector<std::string> descriptions;
    void Attach(WebPage& page)
    {
        // The handler holds a pointer to this log, so the log must neither move nor go away while
        // the page can still report. Each report is appended, which lets tests check that there
        // was exactly one.
        page.SetFailureHandler([this](const std::string& text) { descriptions.push_back(text); });
    }
};

const WebRect kWholePage{0, 0, 320, 432};

} // namespace

TEST(WebPage, TextColoursAndPicturesOfAServedPageAreDrawnIntoTheCanvas)
{
    const std::string picture = PNGBytes(40, 30, 20, 160, 40);
    HttpTestServer server(
        [&](const HttpTestRequest& request)
        {
            if (request.target == "/green.png")
                return Reply(HttpTestResponse(200, picture, "Content-Type: image/png\r\n"));
            return Reply(
                HttpTestResponse(200,
                                 "<html><head><title>News</title></head><body style='margin:0'>"
                                 "<div style='background:#2040c0;height:50px'></div>"
                                 "<h1>Vexil news</h1><p>Lantern Path is out.</p><img src='green.png'></body></html>",
                                 "Content-Type: text/html\r\n"));
        });
    WebPage page;
    FailureLog failures;
    failures.Attach(page);
    page.SetViewport(320, 432, 1.0f);
    page.LoadURL(server.Url("/news.html"));
    EXPECT_EQ(page.GetState(), WebPage::kLoading);
    ASSERT_TRUE(PumpPage(page));
    EXPECT_EQ(page.GetState(), WebPage::kLoaded);
    EXPECT_TRUE(failures.descriptions.empty());
    EXPECT_EQ(page.GetTitle(), "News");

    WebCanvas canvas(320, 432);
    page.Draw(canvas, kWholePage);
    // Exact, because the body has no margin and nothing is drawn over the box. Glyph shapes depend
    // on the font, so the text check below uses a loose lower bound.
    EXPECT_EQ(CountNear(canvas, WebRect{0, 0, 320, 50}, 0x20, 0x40, 0xc0), 320 * 50) << "the blue box";
    EXPECT_GT(CountNear(canvas, WebRect{0, 50, 320, 60}, 0, 0, 0), 200) << "the heading's black text";
    EXPECT_GT(CountNear(canvas, WebRect{0, 50, 320, 382}, 255, 255, 255), 320 * 200) << "the white page";
    EXPECT_GE(CountNear(canvas, kWholePage, 20, 160, 40), 40 * 30) << "the picture, once it arrived";
}

TEST(WebPage, TheViewportsScaleGrowsTextAndPictures)
{
    const std::string html = "<body style='margin:0'><div style='width:100px;height:20px;background:red'></div>"
                             "<p>Scaled text</p></body>";
    WebPage small, large;
    small.SetViewport(320, 432, 1.0f);
    large.SetViewport(640, 864, 2.0f);
    small.LoadHTML(html, "about:blank");
    large.LoadHTML(html, "about:blank");
    EXPECT_GT(large.GetContentHeight(), small.GetContentHeight() * 3 / 2);
    WebCanvas canvas(640, 864);
    large.Draw(canvas, WebRect{0, 0, 640, 864});
    // CSS pixels are the page's own: its box keeps its width in them.
    EXPECT_EQ(CountNear(canvas, WebRect{0, 0, 640, 20}, 255, 0, 0), 100 * 20);
}

TEST(WebPage, ALinkTappedLoadsItsPageAndADragScrollsWithinTheContent)
{
    HttpTestServer server(
        [](const HttpTestRequest& request)
        {
            if (request.target == "/second.html")
                return Reply(HttpTestResponse(200, "<body style='background:#00ff00'><p>Second</p></body>"));
            std::string body = "<body style='margin:0'><a href='second.html' style='display:block;height:60px;"
                               "background:#ff0000'>next</a>";
            for (int i = 0; i < 80; ++i)
                body += "<p>line " + std::to_string(i) + "</p>";
            return Reply(HttpTestResponse(200, body + "</body>"));
        });
    WebPage page;
    page.SetViewport(320, 432, 1.0f);
    page.LoadURL(server.Url("/first.html"));
    ASSERT_TRUE(PumpPage(page));
    const int height = page.GetContentHeight();
    // More than two viewports of content, so the furthest scroll exceeds 432 and carries the
    // 60-pixel link out of view.
    ASSERT_GT(height, 432 * 2);
    page.ScrollBy(-50);
    EXPECT_EQ(page.GetScroll(), 0) << "not above the top";
    page.ScrollBy(100000);
    EXPECT_EQ(page.GetScroll(), height - 432) << "not past the end";
    // Taps are in viewport coordinates: this point lies at scroll + 30 in the content, well below
    // the link.
    EXPECT_FALSE(page.Tap(100, 30)) << "the link has scrolled away";
    page.ScrollBy(-100000);

    EXPECT_FALSE(page.Tap(100, 300)) << "no link there";
    EXPECT_TRUE(page.Tap(100, 30));
    // The address changes within Tap, before the new page has arrived; second.html resolves
    // against the first page's address.
    EXPECT_EQ(page.GetURL(), server.Url("/second.html"));
    ASSERT_TRUE(PumpPage(page));
    WebCanvas canvas(320, 432);
    page.Draw(canvas, kWholePage);
    EXPECT_GT(CountNear(canvas, kWholePage, 0, 255, 0), 320 * 300) << "the second page";
}

TEST(WebPage, BadPagesEndInAFailureWithinTheirLimits)
{
    const std::string big(64 * 1024, 'x');
    HttpTestServer server(
        [&](const HttpTestRequest& request) -> HttpTestScript
        {
            // 800 times 64 KiB is 52428800 bytes, the length announced. The next case sends the
            // same amount with no length, so the excess can be noticed only while the body
            // arrives.
            if (request.target == "/huge-announced")
                return {HttpTestStep::Send("HTTP/1.1 200 OK\r\nContent-Length: 52428800\r\nConnection: close\r\n\r\n"),
                        HttpTestStep::Repeat(big, 800)};
            if (request.target == "/huge-unannounced")
                return {HttpTestStep::Send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n"),
                        HttpTestStep::Repeat(big, 800)};
            // The new name follows the target's length: /loop leads to /loop5, that to /loop6, and
            // /loop6 to itself, so the redirects never end.
            if (request.target.rfind("/loop", 0) == 0)
                return Reply(
                    HttpTestResponse(302, "", "Location: /loop" + std::to_string(request.target.size()) + "\r\n"));
            // Six of the 100 announced bytes come, then nothing until gate 1 opens, so the page's
            // own timeout has to end the load.
            if (request.target == "/never")
                return {HttpTestStep::Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n<html>"),
                        HttpTestStep::WaitGate(1)};
            if (request.target == "/deep")
            {
                std::string body;
                for (int i = 0; i < 5000; ++i)
                    body += "<div>";
                return Reply(HttpTestResponse(200, body));
            }
            return Reply(HttpTestResponse(404, "no"));
        });
    struct Case
    {
        const char* path;
        const char* description; // the start of the failure's description
    };
    const Case cases[] = {
        {"/huge-announced", "The page is too large to be shown."},
        {"/huge-unannounced", "The page is too large to be shown."},
        {"/loop", "Maximum (10) redirects followed"},
        {"/never", "Request timed out"},
        {"/deep", "The page is nested too deeply to be shown."},
    };
    for (const Case& c : cases)
    {
        WebPage page;
        WebPageLimits limits;
        limits.timeoutSeconds = 1.0;
        page.SetLimits(limits);
        FailureLog failures;
        failures.Attach(page);
        page.LoadURL(server.Url(c.path));
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(PumpPage(page)) << c.path;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15)) << c.path;
        EXPECT_EQ(page.GetState(), WebPage::kFailed) << c.path;
        ASSERT_EQ(failures.descriptions.size(), 1u) << c.path;
        // rfind from position 0 can match only at the start, so any detail after the expected
        // words is ignored.
        EXPECT_EQ(failures.descriptions[0].rfind(c.description, 0), 0u) << c.path << ": " << failures.descriptions[0];
        EXPECT_LE(page.GetHTML().size(), limits.maxPageBytes) << c.path;
    }
    // Opened after the cases have run, so /never stalls for the whole of its test; the script
    // waiting on the gate can then go on.
    server.OpenGate(1);

    // HTML given whole is held to the same nesting limit.
    {
        WebPage page;
        FailureLog failures;
        failures.Attach(page);
        page.LoadHTML("<p>shallow</p>", "about:blank");
        EXPECT_EQ(page.GetState(), WebPage::kLoaded);
        std::string deep;
        for (int i = 0; i < 600; ++i)
            deep += "<span>";
        // The same page is used again: the 600 open spans fail, and neither they nor the earlier
        // shallow text remain in GetHTML.
        page.LoadHTML(deep, "about:blank");
        EXPECT_EQ(page.GetState(), WebPage::kFailed);
        EXPECT_EQ(failures.descriptions, std::vector<std::string>{"The page is nested too deeply to be shown."});
        EXPECT_EQ(page.GetHTML(), "");
    }

    // Addresses that are not fetched fail at once.
    for (const char* address : {"no scheme here", "file:///etc/passwd", "javascript:alert(1)", "http://a b/"})
    {
        WebPage page;
        FailureLog failures;
        // The handler has to be in place first, because the failure is reported inside LoadURL
        // with no frame run.
        failures.Attach(page);
        page.LoadURL(address);
        EXPECT_EQ(page.GetState(), WebPage::kFailed) << address;
        EXPECT_EQ(failures.descriptions, std::vector<std::string>{"unsupported URL"}) << address;
    }
}

TEST(WebPage, PicturesBeyondTheLimitsAreLeftOutAndThePageStillShows)
{
    // A PNG whose header claims 4000 x 4000 pixels (its checksum right), a
    // picture larger than the byte limit and a damaged one.
    std::string claimed = PNGBytes(1, 1, 0, 0, 0);
    const uint8_t huge[8] = {0, 0, 0x0f, 0xa0, 0, 0, 0x0f, 0xa0};
    // Past the 8-byte signature, the 4-byte chunk length and the 4-byte chunk type, the header's
    // width begins at byte 16, with the height after it. Both are big-endian, and 0x0fa0 is 4000.
    claimed.replace(16, 8, reinterpret_cast<const char*>(huge), 8);
    // A PNG checksum covers the chunk type and its data, here 4 + 13 = 17 bytes from byte 12, and
    // is stored high byte first at byte 29. With a wrong one the picture could be left out for its
    // damage instead of its size.
    const uLong sum = crc32(0, reinterpret_cast<const Bytef*>(claimed.data() + 12), 17);
    for (int i = 0; i < 4; ++i)
        claimed[size_t(29 + i)] = char((sum >> (24 - 8 * i)) & 0xff);
    const std::string fine = PNGBytes(20, 20, 250, 0, 250);
    HttpTestServer server(
        [&](const HttpTestRequest& request)
        {
            if (request.target == "/claimed.png")
                return Reply(HttpTestResponse(200, claimed));
            if (request.target == "/large.png")
                return Reply(HttpTestResponse(200, std::string(300000, 'p')));
            if (request.target == "/damaged.png")
                return Reply(HttpTestResponse(200, fine.substr(0, fine.size() / 2)));
            if (request.target == "/fine.png")
                return Reply(HttpTestResponse(200, fine));
            return Reply(HttpTestResponse(200, "<body><img src='claimed.png'><img src='large.png'>"
                                               "<img src='damaged.png'><img src='fine.png'><p>Text</p></body>"));
        });
    WebPage page;
    WebPageLimits limits;
    // Below the 300000 bytes of large.png and far above the small fixture pictures; the other
    // limits keep their defaults.
    limits.maxImageBytes = 200000;
    page.SetLimits(limits);
    page.LoadURL(server.Url("/"));
    ASSERT_TRUE(PumpPage(page));
    EXPECT_EQ(page.GetState(), WebPage::kLoaded);
    WebCanvas canvas(320, 432);
    page.Draw(canvas, kWholePage);
    EXPECT_EQ(CountNear(canvas, kWholePage, 250, 0, 250), 20 * 20) << "only the fine picture";
    EXPECT_GT(CountNear(canvas, kWholePage, 0, 0, 0), 20) << "and the text";
}

TEST(WebPage, MalformedHTMLIsShownAsFarAsItGoes)
{
    const char* const pages[] = {
        "",
        "<",
        "<html><body><p>unclosed <b>bold <i>both</p></div></span>",
        "<table><tr><td>cell<tr><td>cell</table></table></td>",
        "<div style='width:-5px;height:99999999px;font-size:100000px;margin:-1e9px'>x</div>",
        "<img src=''><img src='http://'><a href=''>empty</a><a href='javascript:x'>script</a>",
        "\xff\xfe\x00<p>\xc3\x28 bytes that are no UTF-8 \xe2\x82</p>",
        "<ul><li>one<li>two<ol><li>three</ul><style>p { color: </style><p>after",
    };
    for (const char* html : pages)
    {
        WebPage page;
        page.LoadHTML(html, "http://127.0.0.1:1/");
        EXPECT_EQ(page.GetState(), WebPage::kLoaded) << html;
        EXPECT_EQ(page.GetHTML(), html);
        WebCanvas canvas(320, 432);
        page.Draw(canvas, kWholePage);
        // The results are ignored: scrolling and tapping just have to survive whatever layout came
        // out.
        page.ScrollBy(1000);
        page.Tap(10, 10);
    }
}

TEST(WebPage, NestingDepthCountsOpenElementsAsSloppyHTMLNestsThem)
{
    struct Case
    {
        const char* html;
        int depth;
    };
    // The number is the deepest level reached, not the level at the end. Each li closes the one
    // before it, so the list gives 2 rather than 4; elements without content and self-closed ones
    // add nothing. Tags in a comment or script open nothing, and a > inside a quoted attribute
    // does not end its tag.
    const Case cases[] = {
        {"", 0},
        {"<p>text</p>", 1},
        {"<html><body><div><p>a</p></div></body></html>", 4},
        {"<ul><li>a<li>b<li>c</ul>", 2},
        {"<br><br/><img src='x'><hr><div/>", 0},
        {"<div><span></div></span>", 2},
        {"<!-- <div><div><div> --><p>", 1},
        {"<script>if (a<b) { '<div><div>' }</script>", 1},
        {"<a title='>'><b>x</b></a>", 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HTMLNestingDepth(c.html), c.depth) << c.html;
}
