// The social friends panel: pages of fourteen, picture requests paced one at
// a time from a second after a page shows, pictures fitted into their square,
// failed pictures leaving the placeholder, and what a tap, a drag and the
// confirmation box select. The panel runs frame by frame over a friend list
// of the fixture's own.

#include "tests/game/SaveFixtureCalls.h"

#include <gtest/gtest.h>

#include <string>

using namespace SaveFixtureCalls;

namespace
{

TEST(SocialFriendsPanel, PagesOfFourteenWrapBothWays)
{
    const struct
    {
        int friends;
        const char* taps;
        const char* trace;
    } cases[] = {
        {15, "nnp",
         "page 0 rows 14 tiles 7 caption '1 of 2' | page 1 rows 1 tiles 1 caption '2 of 2' | page 0 rows 14 tiles 7 "
         "caption '1 of 2' | page 1 rows 1 tiles 1 caption '2 of 2' | count 2"},
        {14, "np",
         "page 0 rows 14 tiles 7 caption '1 of 1' | page 0 rows 14 tiles 7 caption '1 of 1' | page 0 rows 14 "
         "tiles 7 caption '1 of 1' | count 1"},
        {3, "", "page 0 rows 3 tiles 2 caption '1 of 1' | count 1"},
        // No friends: one empty page that the arrows keep.
        {0, "np",
         "page 0 rows 0 tiles 0 caption '1 of 0' | page 0 rows 0 tiles 0 caption '1 of 0' | page 0 rows 0 "
         "tiles 0 caption '1 of 0' | count 0"},
    };
    for (const auto& c : cases)
    {
        int friends = c.friends;
        EXPECT_EQ(CallText("FriendsPanelFixtures.Paging", {&friends, ToText(c.taps)}), c.trace)
            << c.friends << " friends, taps " << c.taps;
    }
}

TEST(SocialFriendsPanel, PicturesAreRequestedOneAtATimeAfterASecond)
{
    const struct
    {
        const char* what;
        const char* failing;
        int showAgain;
        const char* trace;
    } cases[] = {
        // 1 s at 1/32 s a frame: the first request in frame 32 at the
        // earliest; each request runs 3 frames.
        {"all arrive", "", 0, "first at frame 32 at once 1 order 01234 pictures 5 in flight 0"},
        {"a failed one keeps the placeholder", "1", 0,
         "first at frame 32 at once 1 order 01234 pictures 4 in flight 0"},
        // Shown again, the module still holds the failures: they are not
        // requested again and do not let more requests run at once.
        {"failures already in the module", "13", 1, "first at frame 32 at once 1 order 024 pictures 3 in flight 0"},
    };
    for (const auto& c : cases)
    {
        int again = c.showAgain;
        EXPECT_EQ(CallText("FriendsPanelFixtures.Pacing", {ToText(c.failing), &again}), c.trace) << c.what;
    }
}

TEST(SocialFriendsPanel, PictureFitsItsSquareKeepingItsShape)
{
    const struct
    {
        int w, h;
        const char* box;
    } cases[] = {
        {200, 100, "97.75 x 48.875 moved 0, 24.4375"},
        {100, 200, "48.875 x 97.75 moved 24.4375, 0"},
        {64, 64, "97.75 x 97.75 moved 0, 0"},
    };
    for (const auto& c : cases)
    {
        int w = c.w, h = c.h;
        EXPECT_EQ(CallText("FriendsPanelFixtures.Fitting", {&w, &h}), c.box) << c.w << " x " << c.h;
    }
}

TEST(SocialFriendsPanel, TapSelectsForAFrameDragNeverSelects)
{
    const struct
    {
        const char* how;
        const char* trace;
    } cases[] = {
        {"tap", "selected 2 next frame -1"},
        {"drag", "selected -1 touched False"},
        {"confirm", "selected -1 box True 'Play against F2?' then 2 box False next frame -1"},
        {"cancel", "selected -1 box True 'Play against F2?' then -1 box False next frame -1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CallText("FriendsPanelFixtures.Select", {ToText(c.how)}), c.trace) << c.how;
}

TEST(SocialFriendsPanel, DrawsPicturesInTheirRowsOverTheShade)
{
    // 320 x 480 (scale 0.5), three friends, the second one's picture
    // failed: the shade over the screen, the frame (top cap, the two tiles
    // that hold three rows, bottom cap) and the arrows, then each row's
    // square two rows a tile, with the separator centred on the frame under
    // it, in the middle of the gap below the row.
    EXPECT_EQ(CallText("FriendsPanelFixtures.Drawn", {ToText("1")}),
              "FriendsShade (0,0,320,480); top (13,10,294,50); tile (13,60,294,115); tile (13,175,294,115); "
              "bottom (13,290,294,30); FrontEnd/SetupLeftArrow (60,45,35,35); FrontEnd/SetupRightArrow "
              "(225,45,35,35); picture0 (35,68.625,48.875,48.875); FriendsShade (101.2,121.313,117.6,2); "
              "placeholder (35,126.125,48.875,48.875); FriendsShade (101.2,178.813,117.6,2); picture2 "
              "(35,183.625,48.875,48.875); FriendsShade (101.2,236.313,117.6,2)");
}

} // namespace
