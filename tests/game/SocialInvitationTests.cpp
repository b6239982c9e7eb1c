// The new-game panel's social-network invitation on the game's scripts in the
// embedded runtime, over the social module's stand-ins and a friend chooser
// that the tests steer: the log-in, the chooser, the post and its parts.

#include "Runtime/Misc/StartupRegistry.h"
#include "SaveFixtureCalls.h"
#include "SocialStandIns.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace SaveFixtureCalls;

namespace
{

// One line holds the whole state of the invitation, so each comparison also catches a field that
// changed when it should not have.
std::string InvitationState()
{
    return CallText("SocialInvitationFixtures.State", {});
}

void InvitationCall(const char* name)
{
    Call(std::string("SocialInvitationFixtures.") + name, {});
}

int CallInvitationInt(const std::string& name, std::vector<void*> arguments)
{
    return *static_cast<int*>(mono_object_unbox(Call(name, std::move(arguments))));
}

class SocialInvitation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SocialStandIns::Reset();
        SocialStandIns::web = 1;
        InvitationCall("Reset");
    }
    void TearDown() override { SocialStandIns::Reset(); }
};

TEST_F(SocialInvitation, LoggedInTheChooserOpensWithoutALogInAndAConfirmedFriendGetsOnePost)
{
    SocialStandIns::loggedIn = true;
    Call("NewGameFixtures.SetDisplayName", {ToText("Ann Bo")});
    int invitationCode = 24;
    // The events are compared as a difference, so ones recorded before this test do not matter.
    const int eventsBefore = CallInvitationInt("SocialInvitationFixtures.EventCount", {&invitationCode});
    InvitationCall("Start");
    EXPECT_EQ(SocialStandIns::logIns, 0) << "already logged in: no log-in";
    InvitationCall("Step");
    EXPECT_EQ("waiting True, shown False, choosers 0, confirm False, released 0", InvitationState())
        << "the friend list is not there yet";
    SocialStandIns::haveFriends = true;
    // Three friends have the indexes 0 to 2, so the index 2 confirmed below is the last one and
    // has the ID "F2".
    SocialStandIns::friendCount = 3;
    InvitationCall("Step");
    EXPECT_EQ("waiting False, shown True, choosers 1, confirm True, released 0", InvitationState());
    EXPECT_EQ("Invite Bob to a game?", CallText("SocialInvitationFixtures.ConfirmationFor", {ToText("Bob")}))
        << "the confirmation names the friend";
    InvitationCall("Step");
    EXPECT_TRUE(SocialStandIns::posts.empty()) << "nothing before a friend is confirmed";

    int friendIndex = 2;
    Call("SocialInvitationFixtures.Confirm", {&friendIndex});
    InvitationCall("Step");
    // The second step would show a post that is sent again on each frame.
    InvitationCall("Step");
    char* link =
        reinterpret_cast<char* (*)()>(Mirel::GetStartupRegistry().FindNativeEntryPoint("SI_GetAppPurchaseLink"))();
    const std::string purchase = link ? link : "(null)";
    std::free(link);
    ASSERT_EQ(SocialStandIns::posts.size(), 1u) << "one post";
    EXPECT_EQ(SocialStandIns::posts[0], "F2 | Ann Bo invites you to a game of Vexil! | Vexil for iPhone | " + purchase +
                                            " | https://vexil.invalid/icon.png | (null) | (null)");
    EXPECT_EQ("waiting False, shown False, choosers 1, confirm True, released 1", InvitationState())
        << "the chooser goes, its pictures released";
    int code = 24;
    EXPECT_EQ(CallInvitationInt("SocialInvitationFixtures.EventCount", {&code}), eventsBefore + 1)
        << "condition 24 once";
    Call("NewGameFixtures.RestoreDisplayName", {});
}

TEST_F(SocialInvitation, ALogInThatEndsOrNoFriendsEndTheWaitSilently)
{
    InvitationCall("Start");
    EXPECT_EQ(SocialStandIns::logIns, 1) << "logged out: the log-in starts";
    SocialStandIns::loggingIn = true;
    InvitationCall("Step");
    EXPECT_EQ("waiting True, shown False, choosers 0, confirm False, released 0", InvitationState());
    // With neither a session nor a running log-in, the next step ends the wait.
    SocialStandIns::loggingIn = false;
    InvitationCall("Step");
    EXPECT_EQ("waiting False, shown False, choosers 0, confirm False, released 0", InvitationState())
        << "the log-in failed";

    // Logged in with an empty friend list: no chooser.
    SocialStandIns::loggedIn = SocialStandIns::haveFriends = true;
    InvitationCall("Start");
    InvitationCall("Step");
    EXPECT_EQ("waiting False, shown False, choosers 0, confirm False, released 0", InvitationState());

    // Friends, but no web when the list arrives: no chooser either.
    SocialStandIns::friendCount = 2;
    // The friend list stays loaded and is no longer empty, so only the missing web can keep the
    // chooser away.
    SocialStandIns::web = 0;
    InvitationCall("Start");
    InvitationCall("Step");
    EXPECT_EQ("waiting False, shown False, choosers 0, confirm False, released 0", InvitationState());
    EXPECT_TRUE(SocialStandIns::posts.empty());
}

TEST_F(SocialInvitation, TheBackButtonClosesTheChooserOnlyWithoutItsConfirmation)
{
    SocialStandIns::loggedIn = SocialStandIns::haveFriends = true;
    SocialStandIns::friendCount = 1;
    InvitationCall("Start");
    InvitationCall("Step");
    int on = 1, off = 0;
    Call("SocialInvitationFixtures.SetConfirming", {&on});
    // The back button is ignored while the confirmation is open, and the state line below must
    // equal that of a freshly opened chooser.
    EXPECT_EQ("kept", CallText("SocialInvitationFixtures.Back", {}));
    EXPECT_EQ("waiting False, shown True, choosers 1, confirm True, released 0", InvitationState());
    Call("SocialInvitationFixtures.SetConfirming", {&off});
    EXPECT_EQ("closed", CallText("SocialInvitationFixtures.Back", {}));
    // The confirm field stays True after the confirmation is switched off and the chooser closed,
    // so it does not tell whether one is open. The released count going from 0 to 1 shows the
    // clean-up.
    EXPECT_EQ("waiting False, shown False, choosers 1, confirm True, released 1", InvitationState())
        << "a dropped chooser releases its pictures";
    EXPECT_TRUE(SocialStandIns::posts.empty());
}

} // namespace
