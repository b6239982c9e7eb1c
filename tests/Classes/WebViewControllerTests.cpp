/*
 * Drives the web view through its public calls and judges it by what a user would meet: rendered
 * pixels, touch results and the player state reported on closing. The fixture installs a recorder
 * as the player pause function, so a test can compare the exact list of states that closing
 * produced. Pixel counters then check regions of the rendered canvas against the 320 by 480
 * layout. Touches are passed with the canvas size, in the same pixel coordinates as the render.
 */
#include "Classes/WebViewController.h"
#include "Platform/web/WebCanvas.h"
#include "Runtime/Misc/Player.h"
#include "support/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace Mirel;

namespace
{

// The recorder is a plain function with no object behind it, so its log lives in a static that
// outlasts each test and has to be cleared by hand.
std::vector<int>& WebViewPauses()
{
    static std::vector<int> pauses;
    return pauses;
}

void RecordWebViewPause(int state)
{
    WebViewPauses().push_back(state);
}

class WebViewControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WebViewPauses().clear();
        WebViewController::SetPlayerPauseFunction(RecordWebViewPause);
    }
    void TearDown() override
    {
        // Released while the recorder is still installed, so a pause call made during the release
        // would not meet a null function.
        ReleaseWebView();
        WebViewController::SetPlayerPauseFunction(nullptr);
    }
};

} // namespace

namespace
{

// Pixels of the rectangle whose colour is within 40 of (r, g, b), opaque.
int CountOpaqueNear(const WebCanvas& canvas, const WebRect& area, int r, int g, int b)
{
    int count = 0;
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x)
        {
            const uint8_t* p = canvas.PixelAt(x, y);
            // The tolerance is inclusive and per channel: for a wanted red of 50, values 10 to 90
            // pass. Alpha must be exactly 255, so blended pixels over the game don't count.
            if (std::abs(p[0] - r) <= 40 && std::abs(p[1] - g) <= 40 && std::abs(p[2] - b) <= 40 && p[3] == 255)
                ++count;
        }
    return count;
}

int CountTransparent(const WebCanvas& canvas, const WebRect& area)
{
    int count = 0;
    // The area is not clipped to the canvas, so callers must pass a rectangle that lies inside it.
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x)
            count += canvas.PixelAt(x, y)[3] == 0 ? 1 : 0;
    return count;
}

} // namespace

TEST_F(WebViewControllerTest, TheViewLiesInItsFramesScaledToTheViewAndATapOnCloseResumesThePlayer)
{
    WebViewController view;
    EXPECT_EQ(view.GetCloseButtonTitle(), "Close");
    const WebViewFrame page = view.GetWebViewFrame();
    const WebViewFrame button = view.GetCloseButtonFrame();
    // The frames stack without a gap: the page ends at 16 + 432 = 448, where the button starts,
    // and the button ends at 480.
    EXPECT_EQ((std::vector<float>{page.x, page.y, page.width, page.height}),
              (std::vector<float>{0.0f, 16.0f, 320.0f, 432.0f}));
    EXPECT_EQ((std::vector<float>{button.x, button.y, button.width, button.height}),
              (std::vector<float>{0.0f, 448.0f, 320.0f, 32.0f}));

    // One view serves both passes, so the second also proves that a closed view can be loaded and
    // shown again.
    for (const int scale : {1, 2})
    {
        SCOPED_TRACE(scale);
        // The first pass leaves its closing entry in the log, which would break the exact
        // comparison in the second.
        WebViewPauses().clear();
        const int width = 320 * scale, height = 480 * scale;
        view.LoadHTMLString("<body style='margin:0;background:#102030'></body>", "about:blank");
        EXPECT_TRUE(view.IsShown());
        EXPECT_TRUE(view.IsStatusBarShown());
        const WebCanvas& canvas = view.Render(width, height);
        ASSERT_EQ(canvas.GetWidth(), width);
        EXPECT_EQ(CountTransparent(canvas, WebRect{0, 0, width, 16 * scale}), width * 16 * scale)
            << "the status bar's strip shows the game";
        EXPECT_EQ(CountOpaqueNear(canvas, WebRect{0, 16 * scale, width, 432 * scale}, 0x10, 0x20, 0x30),
                  width * 432 * scale)
            << "the page fills its frame";
        // Half of the button's 32 rows is enough, which leaves room for the title and edges.
        EXPECT_GT(CountOpaqueNear(canvas, WebRect{0, 448 * scale, width, 32 * scale}, 250, 250, 252),
                  width * 16 * scale)
            << "the button's white face";
        // The threshold grows with the area, 20 pixels at scale 1 and 80 at scale 2.
        EXPECT_GT(CountOpaqueNear(canvas, WebRect{100 * scale, 448 * scale, 120 * scale, 32 * scale}, 50, 79, 133),
                  20 * scale * scale)
            << "its blue title";

        // A tap on the page is no tap on the button.
        view.TouchBegan(160.0f * scale, 200.0f * scale, width, height);
        view.TouchEnded(160.0f * scale, 200.0f * scale, width, height);
        EXPECT_TRUE(view.IsShown());
        // Down on the button and up beside it closes nothing either.
        view.TouchBegan(160.0f * scale, 464.0f * scale, width, height);
        view.TouchEnded(160.0f * scale, 300.0f * scale, width, height);
        EXPECT_TRUE(view.IsShown());
        EXPECT_TRUE(WebViewPauses().empty());
        // Far left of the title, with one point of drift: the whole frame takes the tap, and a
        // small movement doesn't cancel it.
        view.TouchBegan(20.0f * scale, 470.0f * scale, width, height);
        view.TouchEnded(21.0f * scale, 470.0f * scale, width, height);
        EXPECT_FALSE(view.IsShown());
        EXPECT_FALSE(view.IsStatusBarShown());
        EXPECT_EQ(WebViewPauses(), std::vector<int>{kPlayerStateRunning});
    }
}

TEST_F(WebViewControllerTest, FailedLoadShowsTheRedErrorPageWithTheDescriptionEscapedAndCloseStillCloses)
{
    WebViewController view;
    view.Load("no scheme here");
    EXPECT_TRUE(view.IsShown());
    EXPECT_EQ(view.GetLoadedHTML(),
              "<html><center><font size=+5 color='red'>An error occurred:<br>unsupported URL</font></center></html>");
    const WebCanvas& canvas = view.Render(320, 480);
    const WebRect page{0, 16, 320, 432};
    EXPECT_GT(CountOpaqueNear(canvas, page, 255, 0, 0), 300) << "red text";
    EXPECT_GT(CountOpaqueNear(canvas, page, 255, 255, 255), 320 * 300) << "on the white page";
    // Centred: as much red on the left half as on the right, within a third.
    const int left = CountOpaqueNear(canvas, WebRect{0, 16, 160, 432}, 255, 0, 0);
    const int right = CountOpaqueNear(canvas, WebRect{160, 16, 160, 432}, 255, 0, 0);
    // With 200 red pixels left and 160 right, the difference 40 is below 360 / 3 = 120. A page
    // with no red fails too, as 0 is not less than 0.
    EXPECT_LT(std::abs(left - right), (left + right) / 3);

    // Reported straight to the shown view, so the new error page must replace the first. Each
    // ampersand is escaped once; those in the produced entities stay as they are.
    view.DidFailLoadWithError("<script>alert('x')</script> & \"more\"");
    EXPECT_EQ(view.GetLoadedHTML(), "<html><center><font size=+5 color='red'>An error occurred:<br>"
                                    "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;more&quot;"
                                    "</font></center></html>");
    view.TouchBegan(160.0f, 464.0f, 320, 480);
    view.TouchEnded(160.0f, 464.0f, 320, 480);
    EXPECT_FALSE(view.IsShown());
    EXPECT_EQ(WebViewPauses(), std::vector<int>{kPlayerStateRunning});
}

TEST_F(WebViewControllerTest, ADragOverThePageScrollsItAndIsNoTap)
{
    WebViewController view;
    std::string html = "<body style='margin:0'><a href='http://127.0.0.1:1/x' style='display:block;height:40px;"
                       "background:#ff0000'>link</a>";
    // The paragraphs make the page much taller than its 432 pixel frame, so a scroll of 200 is not
    // cut short at the end.
    for (int i = 0; i < 60; ++i)
        html += "<p>line</p>";
    view.LoadHTMLString(html + "</body>", "http://127.0.0.1:1/");
    view.Render(320, 480);
    // The page starts at 16, so this lands 24 pixels down, inside the 40 pixel high link.
    view.TouchBegan(160.0f, 40.0f, 320, 480);
    view.TouchMoved(160.0f, 30.0f, 320, 480);
    view.TouchMoved(160.0f, -160.0f, 320, 480);
    view.TouchEnded(160.0f, -160.0f, 320, 480);
    // The full travel counts, 40 - (-160) = 200, including the first short move and the part above
    // the view's top edge.
    EXPECT_EQ(view.GetPage().GetScroll(), 200);
    EXPECT_EQ(view.GetURL(), "http://127.0.0.1:1/") << "the link under the finger was not followed";
    const WebCanvas& canvas = view.Render(320, 480);
    EXPECT_EQ(CountOpaqueNear(canvas, WebRect{0, 16, 320, 40}, 255, 0, 0), 0) << "the red link scrolled away";
    EXPECT_TRUE(view.IsShown());
}

TEST_F(WebViewControllerTest, TheShellsWebViewClosesOnItsCloseActionOnceAndStopsLoading)
{
    ConsoleCapture console;
    EXPECT_FALSE(CloseOpenWebView()) << "nothing open";
    // The reference is read again after the close, so closing must leave the object alive even
    // though GetOpenWebView then returns null.
    WebViewController& view = OpenWebView("http://127.0.0.1:9/");
    ASSERT_NE(GetOpenWebView(), nullptr);
    EXPECT_TRUE(view.GetPage().IsLoading());
    EXPECT_TRUE(CloseOpenWebView());
    EXPECT_FALSE(view.GetPage().IsLoading()) << "a closed view fetches nothing more";
    EXPECT_EQ(GetOpenWebView(), nullptr);
    EXPECT_FALSE(CloseOpenWebView());
    // A single entry shows that the calls with nothing open did not resume the player again.
    EXPECT_EQ(WebViewPauses(), std::vector<int>{kPlayerStateRunning});
}
