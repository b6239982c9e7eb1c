#include "Classes/WebViewController.h"
#include "Runtime/Misc/Player.h"
#include "support/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Mirel;

namespace
{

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
        ReleaseWebView();
        WebViewController::SetPlayerPauseFunction(nullptr);
    }
};

} // namespace

TEST_F(WebViewControllerTest, LoadShowsTheViewWithItsURLUntilCloseResumesThePlayer)
{
    ConsoleCapture console;
    WebViewController view;
    EXPECT_EQ(view.GetCloseButtonTitle(), "Close");
    const WebViewFrame page = view.GetWebViewFrame();
    const WebViewFrame button = view.GetCloseButtonFrame();
    EXPECT_EQ((std::vector<float>{page.x, page.y, page.width, page.height}),
              (std::vector<float>{0.0f, 16.0f, 320.0f, 432.0f}));
    EXPECT_EQ((std::vector<float>{button.x, button.y, button.width, button.height}),
              (std::vector<float>{0.0f, 448.0f, 320.0f, 32.0f}));

    view.Load("http://example.invalid/news?id=3");
    EXPECT_TRUE(view.IsShown());
    EXPECT_TRUE(view.IsStatusBarShown());
    EXPECT_EQ(view.GetURL(), "http://example.invalid/news?id=3");
    EXPECT_EQ(view.GetLoadedHTML(), "") << "nothing is rendered";
    EXPECT_EQ(console.Text(), "Web page not displayed on this platform: http://example.invalid/news?id=3\n");
    EXPECT_TRUE(WebViewPauses().empty());

    view.Action();
    EXPECT_FALSE(view.IsShown());
    EXPECT_FALSE(view.IsStatusBarShown());
    EXPECT_EQ(WebViewPauses(), std::vector<int>{kPlayerStateRunning});
}

TEST_F(WebViewControllerTest, FailedLoadShowsTheRedErrorPageWithTheDescriptionEscapedAndCloseStillCloses)
{
    ConsoleCapture console;
    WebViewController view;
    view.Load("no scheme here");
    EXPECT_TRUE(view.IsShown());
    EXPECT_EQ(view.GetLoadedHTML(),
              "<html><center><font size=+5 color='red'>An error occurred:<br>unsupported URL</font></center></html>");

    view.DidFailLoadWithError("<script>alert('x')</script> & \"more\"");
    EXPECT_EQ(view.GetLoadedHTML(), "<html><center><font size=+5 color='red'>An error occurred:<br>"
                                    "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;more&quot;"
                                    "</font></center></html>");
    view.Action();
    EXPECT_FALSE(view.IsShown());
    EXPECT_EQ(WebViewPauses(), std::vector<int>{kPlayerStateRunning});
}

TEST_F(WebViewControllerTest, TheShellsWebViewClosesOnItsCloseActionOnce)
{
    ConsoleCapture console;
    EXPECT_FALSE(CloseOpenWebView()) << "nothing open";
    OpenWebView("https://example.invalid/");
    ASSERT_NE(GetOpenWebView(), nullptr);
    EXPECT_TRUE(CloseOpenWebView());
    EXPECT_EQ(GetOpenWebView(), nullptr);
    EXPECT_FALSE(CloseOpenWebView());
    EXPECT_EQ(WebViewPauses(), std::vector<int>{kPlayerStateRunning});
}
