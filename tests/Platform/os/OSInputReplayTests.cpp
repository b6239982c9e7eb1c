/*
 * Parses a text script of input events, plays it back frame by frame and compares the callbacks
 * with expected lines. Parse or Load fills the replay, then each Feed moves on one frame and
 * delivers that frame's events to the recorder. The recorder writes each callback as text with its
 * frame number, so one list comparison covers timing, order and values. The failure tests check
 * the exact message and that an earlier replay survives.
 */
#include "Platform/os/OSEventPump.h"
#include "Platform/os/OSInputReplay.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace Mirel;

namespace
{

// The lookup that Parse is given for key names. It returns 0 for an unknown name, which Parse
// reports as "no key is named". "left shift" holds a space, so the parser must pass on the rest of
// the line and not just one word.
int KeyCode(const std::string& name)
{
    if (name == "a")
        return 97;
    if (name == "left shift")
        return 304;
    return 0;
}

// Every event as one line of text, with the frame it arrived in.
class ReplayRecordingEvents : public OSApplicationEvents
{
public:
    void TouchesBegan(const OSTouchEvent& e) override { Touch("began", e); }
    void TouchesMoved(const OSTouchEvent& e) override { Touch("moved", e); }
    void TouchesEnded(const OSTouchEvent& e) override { Touch("ended", e); }
    void TouchesCancelled(const OSTouchEvent& e) override { Touch("cancelled", e); }
    void WillResignActive() override { Add("resign"); }
    void DidBecomeActive() override { Add("become"); }
    void WillTerminate() override { Add("terminate"); }
    void KeyChanged(int keyCode, bool down) override
    {
        Add("key " + std::to_string(keyCode) + (down ? " down" : " up"));
    }
    void TextInput(const std::string& text) override { Add("text [" + text + "]"); }
    void KeyboardAction(OSKeyboardAction action) override { Add("keyboard " + std::to_string(int(action))); }
    void Accelerated(float x, float y, float z) override
    {
        // A stream prints floats in short form, so 1e-1 becomes "0.1"; std::to_string would give
        // "0.100000" and break the expected lines.
        std::ostringstream line;
        line << "accelerometer " << x << " " << y << " " << z;
        Add(line.str());
    }
    void AttitudeChanged(float x, float y, float z, float w) override
    {
        std::ostringstream line;
        line << "attitude " << x << " " << y << " " << z << " " << w;
        Add(line.str());
    }

    void Touch(const char* what, const OSTouchEvent& e)
    {
        // Records the first changed touch only; at(0) throws if there is none.
        const OSTouch& t = *e.touches.at(0);
        std::ostringstream line;
        // Timestamps are in seconds at 60 frames a second, so multiplying by 60 gives the frame
        // back: frame 3 is at 0.05 s and prints as 3. The stream rounds to six significant digits,
        // which hides small floating-point errors.
        line << what << " " << t.x << "," << t.y << " from " << t.previousX << "," << t.previousY << " at "
             << t.timestamp * 60.0 << " of " << e.allTouches.size();
        Add(line.str());
    }
    void Add(const std::string& line) { seen.push_back(std::to_string(frame) + ": " + line); }

    int frame = 0;
    std::vector<std::string> seen;
};

std::vector<std::string> Replay(OSInputReplay& replay, int frames)
{
    ReplayRecordingEvents events;
    for (int i = 0; i < frames; ++i)
    {
        // Frames count from 1, and the number must be set before Feed, because the recorder reads
        // it while the events are being delivered.
        events.frame = i + 1;
        replay.Feed(events);
    }
    return events.seen;
}

TEST(OSInputReplay, EventsArriveAtTheStartOfTheirFramesInFileOrder)
{
    OSInputReplay replay;
    std::string error;
    // The script mixes line endings, a tab as separator, an indented comment and a blank line,
    // none of which may change the result. Frames 1 and 5 have no events, and their Feed calls
    // must deliver nothing.
    ASSERT_TRUE(replay.Parse("# a comment\n"
                             "\n"
                             "2 touch down 0 10 20\r\n"
                             "2 touch down 5 30 40\n"
                             "  # indented comment\n"
                             "3 touch move 0 11.5 21\n"
                             "3 key down left shift\n"
                             "4 text  two  words \n"
                             "4 touch up 5 30 40\n"
                             "4\ttouch up 0 12 22\n"
                             "6 key up a\n"
                             "6 keyboard return\n"
                             "6 keyboard done\n"
                             "6 keyboard backspace\n"
                             "6 keyboard hide\n"
                             "7 accelerometer 0.5 -1 1e-1\n"
                             "7 text\n"
                             "8 attitude 0 0 0.5 0.866\n"
                             "8 app resign\n"
                             "9 app active\n",
                             KeyCode, error))
        << error;
    // Twenty lines less two comments and one blank leave 17 events.
    EXPECT_EQ(17u, replay.GetEventCount());
    EXPECT_TRUE(replay.HasAttitude());
    // A new touch reports its own position as the previous one, and a move reports the last
    // position, so finger 0 goes from 10,20 to 11.5,21. An ending finger still counts among all
    // touches, hence "of 2" and then "of 1" in frame 4. Text starts after a single separator and
    // keeps its other spaces, including the one at the end.
    const std::vector<std::string> expected = {
        "2: began 10,20 from 10,20 at 2 of 1",
        "2: began 30,40 from 30,40 at 2 of 2",
        "3: moved 11.5,21 from 10,20 at 3 of 2",
        "3: key 304 down",
        "4: text [ two  words ]",
        "4: ended 30,40 from 30,40 at 4 of 2",
        "4: ended 12,22 from 11.5,21 at 4 of 1",
        "6: key 97 up",
        "6: keyboard 0",
        "6: keyboard 1",
        "6: keyboard 2",
        "6: keyboard 3",
        "7: accelerometer 0.5 -1 0.1",
        "7: text []",
        "8: attitude 0 0 0.5 0.866",
        "8: resign",
        "9: become",
    };
    EXPECT_EQ(expected, Replay(replay, 9));
    EXPECT_EQ(9, replay.GetFrame());
}

TEST(OSInputReplay, MistakesNameTheirLineAndKeepNothing)
{
    struct Case
    {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"1 touch down 0 1 2\n\n3 jump\n", "line 3: unknown event 'jump'"},
        {"0 text a\n", "line 1: the frame '0' is not a whole number from 1"},
        {"-2 text a\n", "line 1: the frame '-2' is not a whole number from 1"},
        {"1.5 text a\n", "line 1: the frame '1.5' is not a whole number from 1"},
        {"99999999999999999999 text a\n", "line 1: the frame '99999999999999999999' is not a whole number from 1"},
        {"7\n", "line 1: an event is missing after the frame"},
        {"5 text a\n4 text b\n", "line 2: frame 4 comes after frame 5"},
        {"1 touch press 0 1 2\n", "line 1: a touch is 'down', 'move' or 'up', not 'press'"},
        {"1 touch down 0 1\n", "line 1: a touch needs a finger, x and y"},
        {"1 touch down 0 1 2 3\n", "line 1: a touch needs a finger, x and y"},
        {"1 touch down -1 1 2\n", "line 1: the finger '-1' is not a whole number from 0"},
        {"1 touch down 0 1 2x\n", "line 1: '2x' is not a number"},
        {"1 touch down 0 nan 2\n", "line 1: 'nan' is not a number"},
        {"1 touch down 0 1e39 2\n", "line 1: '1e39' is not a number"},
        {"1 touch down 0 1 2\n2 touch down 0 1 2\n", "line 2: finger 0 is already down"},
        {"1 touch move 3 1 2\n", "line 1: finger 3 is not down"},
        {"1 touch down 3 1 2\n2 touch up 3 1 2\n3 touch up 3 1 2\n", "line 3: finger 3 is not down"},
        {"1 key press a\n", "line 1: a key goes 'down' or 'up', not 'press'"},
        {"1 key down A\n", "line 1: no key is named 'A'"},
        {"1 key down\n", "line 1: no key is named ''"},
        {"1 keyboard close\n", "line 1: the keyboard's action is 'return', 'done', 'backspace' or 'hide', not 'close'"},
        {"1 keyboard done now\n", "line 1: 'now' follows the keyboard's action"},
        {"1 accelerometer 0 1\n", "line 1: an accelerometer reading needs x, y and z"},
        {"1 accelerometer 0 1 inf\n", "line 1: 'inf' is not a number"},
        {"1 attitude 0 0 1\n", "line 1: an attitude needs x, y, z and w"},
        {"1 attitude 0 0 0 1 2\n", "line 1: an attitude needs x, y, z and w"},
        {"1 attitude 0 0 0 one\n", "line 1: 'one' is not a number"},
        {"1 attitude 0 0 0 0\n", "line 1: an attitude is a quaternion of non-zero length"},
        {"1 app pause\n", "line 1: the application goes 'resign' or 'active', not 'pause'"},
        {"1 app\n", "line 1: the application goes 'resign' or 'active', not ''"},
        {"1 app active now\n", "line 1: 'now' follows the application's change"},
    };
    for (const Case& c : cases)
    {
        OSInputReplay replay;
        std::string error;
        // Loads one good event first, so the count of 1 after the failure shows that the new text
        // neither replaced nor cleared it. The lines ahead of a mistake, such as the valid touch
        // before 'jump', must not be kept either.
        ASSERT_TRUE(replay.Parse("1 text kept\n", KeyCode, error));
        EXPECT_FALSE(replay.Parse(c.text, KeyCode, error)) << c.text;
        EXPECT_EQ(c.error, error) << c.text;
        EXPECT_EQ(1u, replay.GetEventCount()) << "a failed parse keeps the earlier replay: " << c.text;
    }
}

TEST(OSInputReplay, OnlyARegularFileOfBoundedSizeIsRead)
{
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.Path().empty());
    OSInputReplay replay;
    std::string error;

    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before Load opens it.
    std::ofstream(scratch.File("ok.txt")) << "1 text hello\n";
    EXPECT_TRUE(replay.Load(scratch.File("ok.txt"), KeyCode, error)) << error;

    std::ofstream(scratch.File("bad.txt")) << "1 text hello\n2 jump\n";
    EXPECT_FALSE(replay.Load(scratch.File("bad.txt"), KeyCode, error));
    // Load puts the file's path in front of the message that Parse gives for the line.
    EXPECT_EQ("Input replay file '" + scratch.File("bad.txt") + "', line 2: unknown event 'jump'", error);

    EXPECT_FALSE(replay.Load(scratch.Path(), KeyCode, error));
    EXPECT_EQ("Input replay file '" + scratch.Path() + "' is not a regular file", error);

    EXPECT_FALSE(replay.Load(scratch.File("missing.txt"), KeyCode, error));
    EXPECT_EQ("Input replay file '" + scratch.File("missing.txt") + "' cannot be read", error);

    // Sparse: no disk is used.
    std::ofstream(scratch.File("huge.txt")).close();
    // resize_file needs an existing file, hence the empty one created above. One byte over the
    // limit is the smallest size that must be refused.
    std::filesystem::resize_file(scratch.File("huge.txt"), OSInputReplay::kMaxFileSize + 1);
    EXPECT_FALSE(replay.Load(scratch.File("huge.txt"), KeyCode, error));
    EXPECT_EQ("Input replay file '" + scratch.File("huge.txt") + "' is larger than " +
                  std::to_string(OSInputReplay::kMaxFileSize) + " bytes",
              error);
    // The four refused loads all used the object that holds ok.txt, whose single event must still
    // be there.
    EXPECT_EQ(1u, replay.GetEventCount()) << "the replay that loaded stays";
}

} // namespace
