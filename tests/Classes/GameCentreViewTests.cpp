// The game centre's screen over the game: what it takes of the touches and
// keys while it shows, and which touch closes it.

#include "Classes/GameCentreView.h"
#include "support/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <string>

using namespace Mirel;

namespace
{

// The shown view outlives a single call and is reached through free functions, so the tests share
// it. Closing it after each test lets the next one start with no view.
class GameCentreViewTest : public ::testing::Test
{
protected:
    void TearDown() override { CloseGameCentreView(); }

    // Makes rows numbered from 1 whose score is 100 minus the number, so row 39 reads "39. P39
    // 61".
    static GameCentreBoardView Board(int lines)
    {
        GameCentreBoardView view;
        view.title = "Game Centre: target";
        for (int i = 1; i <= lines; ++i)
            view.lines.push_back(std::to_string(i) + ". P" + std::to_string(i) + "  " + std::to_string(100 - i));
        return view;
    }
};

} // namespace

TEST_F(GameCentreViewTest, TakesTheTouchesAndOnlyATouchThatBeganOnItCloses)
{
    EXPECT_FALSE(GameCentreViewTakesTouch(false)) << "no view: the game has the touches";
    EXPECT_FALSE(GameCentreViewTakesKey(27, true));
    ShowGameCentreView(Board(2));
    ASSERT_NE(GetShownGameCentreView(), nullptr);
    // The release of the tap that opened it ends over the view.
    EXPECT_TRUE(GameCentreViewTakesTouch(true));
    EXPECT_NE(GetShownGameCentreView(), nullptr) << "the opening tap's release closed the view";
    // False reports a touch that begins and true one that ends. This beginning happens with the
    // view already up, so the next release closes it.
    EXPECT_TRUE(GameCentreViewTakesTouch(false));
    EXPECT_NE(GetShownGameCentreView(), nullptr);
    EXPECT_TRUE(GameCentreViewTakesTouch(true));
    EXPECT_EQ(GetShownGameCentreView(), nullptr);
}

TEST_F(GameCentreViewTest, EscapeClosesOtherKeysPass)
{
    ShowGameCentreView(Board(1));
    // A key other than 27 is left to the game even while the view is up.
    EXPECT_FALSE(GameCentreViewTakesKey(32, true));
    EXPECT_TRUE(GameCentreViewTakesKey(27, true));
    EXPECT_EQ(GetShownGameCentreView(), nullptr);
    EXPECT_FALSE(GameCentreViewTakesKey(27, false)) << "the key's release after the view closed is the game's";
}

TEST_F(GameCentreViewTest, ALongBoardIsCutWithALineSayingHowManyMore)
{
    ConsoleCapture console(ConsoleCapture::kOpen);
    ShowGameCentreView(Board(100));
    const GameCentreBoardView* shown = GetShownGameCentreView();
    ASSERT_NE(shown, nullptr);
    // Of 100 rows the first 39 stay and the fortieth line counts the rest, 100 - 39 = 61. That row
    // 39 also scores 61 is chance.
    ASSERT_EQ(shown->lines.size(), 40u);
    EXPECT_EQ(shown->lines[38], "39. P39  61");
    EXPECT_EQ(shown->lines[39], "... 61 more");
    // The logged count is taken after the cut: 40, not 100.
    EXPECT_NE(console.Text().find("Game centre: showing Game Centre: target (40 lines)"), std::string::npos)
        << console.Text();
}
