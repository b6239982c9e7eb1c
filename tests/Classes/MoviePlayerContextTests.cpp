/*
 * Checks that a full-screen movie holds the player paused while it waits or plays, and lets it run
 * again once it ends, fails, is cancelled or is replaced. The fixture puts a recorder in place of
 * the player's pause function, so tests compare the exact sequence of states, and a fake clock
 * makes waits and picture times exact. Some tests drive a context directly, others go through the
 * shell functions that own the current movie. A context's timing depends on the movie before it,
 * so that shared state is reset around each test. The last test follows the pause through the real
 * player to the scripts.
 */
#include "Classes/Movie/MovieDecoder.h"
#include "Classes/MoviePlayerContext.h"
#include "Classes/PlatformGLView.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerHooks.h"
#include "Runtime/Utilities/LayerState.h"
#include "support/FakeClock.h"
#include "support/LogCapture.h"
#include "support/ManagerFixture.h"
#include "support/ScratchFolder.h"
#include "support/TestMovie.h"
#include "tests/support/EngineTestReset.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

using namespace Mirel;

namespace
{

// RecordPause is handed over as a plain function and cannot carry a pointer to the test, so the
// states it receives go into this static list. It outlives a single test, which is why SetUp
// empties it.
std::vector<int>& Pauses()
{
    static std::vector<int> pauses;
    return pauses;
}

void RecordPause(int state)
{
    Pauses().push_back(state);
}

const float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};

class MoviePlayerContextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Pauses().clear();
        // Also forgets when the last movie finished. Without this, a movie from an earlier test
        // could make the next one wait for the gap instead of starting at once.
        MoviePlayerContext::ResetForNewRun();
        MoviePlayerContext::SetPlayerPauseFunction(RecordPause);
        GetShellGLState().rotationRefreshPending = false;
        ASSERT_TRUE(MirelTest::MakeTestMovie(m_Movie));
    }
    void TearDown() override
    {
        // Comes before the pause function is taken away, so that a resume caused by releasing a
        // movie still goes to the recorder and not to the player itself.
        ReleaseFullScreenMovie();
        MoviePlayerContext::SetPlayerPauseFunction(nullptr);
        MoviePlayerContext::ResetForNewRun();
        GetShellGLState().rotationRefreshPending = false;
    }

    FakeClock m_Clock{100.0};
    ScratchFolder m_Folder;
    // Built from m_Folder, so it has to stay declared after it: members are initialised in the
    // order of their declaration. The file exists only once SetUp has made the movie.
    std::string m_Movie = m_Folder.File("intro.mp4");
};

} // namespace

// The shell's record owns the full-screen movie: cleaning the shell up with
// a movie still playing finishes it (the player runs again) without reaching
// into the record that is going.
TEST_F(MoviePlayerContextTest, AMovieStillPlayingWhenTheShellGoesLetsThePlayerRunAgain)
{
    PlayFullScreenMovie("file://" + m_Movie, kBlack, 1, 2, false);
    ASSERT_TRUE(MoviePlayerContext::IsPlaying());
    ResetLayerStateForTests("shell");
    EXPECT_EQ(Pauses(), (std::vector<int>{kPlayerStatePausedOrQuitting, kPlayerStateRunning}));
    EXPECT_EQ(GetFullScreenMovie(), nullptr);
    EXPECT_FALSE(MoviePlayerContext::IsPlaying());
}

TEST_F(MoviePlayerContextTest, MoviePausesThePlayerUntilItsLastPictureHasShownAndThenResumesIt)
{
    MoviePlayerContext movie("file://" + m_Movie, kBlack, 1, 2, false);
    EXPECT_TRUE(MoviePlayerContext::IsPlaying());
    EXPECT_TRUE(movie.HasStarted()) << "no movie finished before: it starts at once";
    EXPECT_EQ(Pauses(), std::vector<int>{kPlayerStatePausedOrQuitting});

    // Ten pictures a second for a second.
    int frames = 0;
    // The limit of 100 ends the loop if the movie never finishes. Update number n runs (n - 1) /
    // 30 s after the start, so the movie's second is reached in update 31; the tolerance of 1
    // below takes up the rounding of the summed steps.
    while (!movie.IsFinished() && frames < 100)
    {
        movie.Update();
        // Asked again after the update, because the update that finishes the movie has already let
        // the player run and requested the refresh.
        if (!movie.IsFinished())
        {
            EXPECT_TRUE(MoviePlayerContext::IsPlaying());
            EXPECT_FALSE(GetShellGLState().rotationRefreshPending);
        }
        m_Clock.Advance(1.0 / 30.0);
        ++frames;
    }
    EXPECT_GE(movie.GetPictureCount(), 9) << "the last picture may repeat the one before";
    EXPECT_NEAR(frames, 31, 1) << "it ends after its second";
    EXPECT_FALSE(MoviePlayerContext::IsPlaying());
    EXPECT_EQ(Pauses(), (std::vector<int>{kPlayerStatePausedOrQuitting, kPlayerStateRunning}));
    EXPECT_TRUE(GetShellGLState().rotationRefreshPending) << "the view refreshes its layout at the next rotation";
    movie.Update();
    EXPECT_EQ(Pauses().size(), 2u) << "finished once";
}

TEST_F(MoviePlayerContextTest, MovieAskedWithinTheGapAfterTheLastOneStartsWhenTheGapAndItsMarginHavePassed)
{
    {
        MoviePlayerContext first(m_Movie, kBlack, 0, 0, false);
        first.Update();
        first.Stop();
        ASSERT_TRUE(first.IsFinished());
    }
    m_Clock.Advance(0.2);
    // The first movie finished at 100.0 and this one is asked for at 100.2. What is left of the
    // gap is 0.55 s, and the margin of 0.1 s puts the start at 100.85.
    MoviePlayerContext second(m_Movie, kBlack, 0, 0, false);
    EXPECT_TRUE(MoviePlayerContext::IsPlaying()) << "the player is paused while the movie waits";
    EXPECT_FALSE(second.HasStarted());
    EXPECT_NEAR(second.GetStartTime() - m_Clock.Now(), 0.65, 1e-9) << "(0.75 - 0.2) + 0.1";
    m_Clock.Advance(0.64);
    second.Update();
    EXPECT_FALSE(second.HasStarted());
    // The clock stood at 100.84, just short of the start. The extra 1e-9 keeps rounding in the
    // sums from leaving it a hair too early.
    m_Clock.Advance(0.01 + 1e-9);
    second.Update();
    EXPECT_TRUE(second.HasStarted());
    EXPECT_NEAR(second.GetStartTime(), m_Clock.Now(), 1e-9) << "it plays from when it started";
    // The update that starts a waiting movie also shows its first picture.
    EXPECT_EQ(second.GetPictureCount(), 1);
    second.Stop();

    m_Clock.Advance(0.75);
    // Exactly 0.75 s counts as past the gap, and the margin is added only when there is a wait at
    // all.
    MoviePlayerContext third(m_Movie, kBlack, 0, 0, false);
    EXPECT_TRUE(third.HasStarted()) << "0.75 s after the last finish there is no wait";
}

TEST_F(MoviePlayerContextTest, TouchCancelsTheMovieOnlyHalfASecondAfterItAppeared)
{
    MoviePlayerContext movie(m_Movie, kBlack, 0, 0, true);
    movie.Update();
    m_Clock.Advance(0.49);
    // The early touch is not remembered either: the update after it leaves the movie playing.
    movie.TouchesEnded();
    movie.Update();
    EXPECT_FALSE(movie.IsFinished()) << "a touch within 0.5 s does not cancel";
    m_Clock.Advance(0.01);
    // At 0.50 s the touch counts, and it finishes the movie itself, with no update in between.
    movie.TouchesEnded();
    EXPECT_TRUE(movie.IsFinished());
    EXPECT_EQ(Pauses(), (std::vector<int>{kPlayerStatePausedOrQuitting, kPlayerStateRunning}));

    // Longer than the gap, so the next movie starts in its constructor and its times count from
    // here.
    m_Clock.Advance(1.0);
    MoviePlayerContext uncancellable(m_Movie, kBlack, 0, 0, false);
    uncancellable.Update();
    m_Clock.Advance(0.8);
    uncancellable.TouchesEnded();
    uncancellable.Update();
    EXPECT_FALSE(uncancellable.IsFinished()) << "without cancel-on-touch a touch does nothing";
    m_Clock.Advance(0.25);
    uncancellable.Update();
    EXPECT_TRUE(uncancellable.IsFinished()) << "it ends after its last picture";
}

TEST_F(MoviePlayerContextTest, MovieThatCannotBePlayedLogsThePreloadErrorAndStillResumesThePlayer)
{
    ASSERT_TRUE(MirelTest::MakeTestMovie(m_Folder.File("sound.mp4"), "--no-video"));
    {
        std::ifstream whole(m_Movie, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
        // Half of a good movie makes the damaged file. The temporary stream closes at the end of
        // the statement, so the file is complete before a case opens it.
        std::ofstream(m_Folder.File("cut.mp4"), std::ios::binary)
            .write(bytes.data(), std::streamsize(bytes.size() / 2));
    }
    const struct
    {
        std::string url;
        std::string reason;
    } cases[] = {
        {"file://" + m_Folder.File("missing.m4v"), "the file could not be opened"},
        {m_Folder.File("sound.mp4"), "the file holds no video"},
        {m_Folder.File("cut.mp4"), "not a movie file"},
        {"http://127.0.0.1:1/intro.mp4", "only movie files can be played"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.url);
        Pauses().clear();
        LogCapture log;
        // The failure is dealt with inside the constructor: pause and resume have both happened
        // before any update.
        MoviePlayerContext movie(c.url, kBlack, 0, 0, true);
        EXPECT_TRUE(movie.IsFinished());
        EXPECT_FALSE(MoviePlayerContext::IsPlaying());
        EXPECT_EQ(Pauses(), (std::vector<int>{kPlayerStatePausedOrQuitting, kPlayerStateRunning}));
        const std::vector<CapturedLogMessage> messages = log.Messages();
        ASSERT_EQ(messages.size(), 1u);
        // Left without its closing bracket and compared as a prefix, so that further detail may
        // follow the reason.
        const std::string prefix = "The movie could not be played: " + c.url + " (" + c.reason;
        EXPECT_EQ(messages[0].message.substr(0, prefix.size()), prefix) << messages[0].message;
        EXPECT_EQ(messages[0].file, "PlatformDependent/iPhonePlayer/iPhoneVideo");
        EXPECT_EQ(messages[0].line, 219);
        EXPECT_EQ(messages[0].logType, kLogTypeError);
        // Passes the gap, so that no case can be made to wait by the one before it.
        m_Clock.Advance(1.0);
    }
}

TEST_F(MoviePlayerContextTest, ShellMovieIsReleasedOnceFinishedAndANewOneReplacesTheOld)
{
    PlayFullScreenMovie(m_Movie, kBlack, 0, 0, true);
    ASSERT_NE(GetFullScreenMovie(), nullptr);
    // The old movie has to finish before the new one pauses the player. In the other order the
    // last state recorded would be running, with a movie on the screen.
    PlayFullScreenMovie(m_Movie, kBlack, 0, 0, true);
    EXPECT_EQ(Pauses(),
              (std::vector<int>{kPlayerStatePausedOrQuitting, kPlayerStateRunning, kPlayerStatePausedOrQuitting}))
        << "the replaced movie finished first";
    EXPECT_FALSE(GetFullScreenMovie()->HasStarted()) << "the new one keeps the gap";
    m_Clock.Advance(1.0);
    UpdateFullScreenMovie();
    EXPECT_TRUE(GetFullScreenMovie()->HasStarted());
    // Half a second after the start, the earliest moment at which a touch cancels.
    m_Clock.Advance(0.5);
    EXPECT_TRUE(FullScreenMovieTouchesEnded());
    UpdateFullScreenMovie();
    EXPECT_EQ(GetFullScreenMovie(), nullptr);
    EXPECT_FALSE(FullScreenMovieTouchesEnded()) << "touches go to the game again";
}

namespace
{
// What the player's pause tells every game object's scripts.
std::vector<std::string>& PauseMessages()
{
    static std::vector<std::string> messages;
    return messages;
}

void RecordPauseMessage(const MessageIdentifier& message, MessageData& data)
{
    // The flag arrives as data.data: anything but zero is recorded as true.
    PauseMessages().push_back(std::string(message.messageName) + (data.data ? "(true)" : "(false)"));
}
} // namespace

TEST_F(MoviePlayerContextTest, ScriptsAreToldOfThePauseAndTheResumeThroughThePlayer)
{
    ScopedLayerState playerRuntime("player runtime");
    MoviePlayerContext::SetPlayerPauseFunction(nullptr); // the player's own pause
    RegisterClassesForTest<BuildSettings>();
    BuildSettings* settings = CreateManagerInSlot<BuildSettings>(kBuildSettingsSlot);
    PauseMessages().clear();
    // The hooks are handed over by address, so this local has to be taken out again before the
    // test returns.
    PlayerLibraryHooks recorder;
    recorder.sendMessageToAllGameObjects = &RecordPauseMessage;
    SetPlayerLibraryHooks(&recorder);
    {
        MoviePlayerContext movie(m_Movie, kBlack, 0, 0, false);
        EXPECT_EQ(GetPlayerPauseState(), kPlayerStatePausedOrQuitting);
        movie.Update();
        EXPECT_EQ(GetPlayerPauseState(), kPlayerStatePausedOrQuitting);
        m_Clock.Advance(1.0);
        movie.Update();
        EXPECT_TRUE(movie.IsFinished());
    }
    EXPECT_EQ(GetPlayerPauseState(), kPlayerStateRunning);
    EXPECT_EQ(PauseMessages(), (std::vector<std::string>{"OnApplicationPause(true)", "OnApplicationPause(false)"}));
    SetPlayerLibraryHooks(nullptr);
    // The slot is emptied before the object is destroyed, so that it never points at a manager
    // that is gone.
    SetManagerPtrInContext(kBuildSettingsSlot, nullptr);
    DestroySingleObject(settings);
}
