// The in-game interface's messages: the pictures and texts that a received
// message shows (numbers of ASCII digits below six only; texts decoded,
// masked, cut by whole characters and wrapped), the message a typed text is
// sent as, and the picture a tap on the panel's grid picks.

#include "SaveFixtureCalls.h"

#include <gtest/gtest.h>

#include <string>

using namespace SaveFixtureCalls;

namespace
{

int Picture(const std::string& message)
{
    MonoObject* result = Call("MessageFixtures.Picture", {ToText(message)});
    return result ? *static_cast<int*>(mono_object_unbox(result)) : -99;
}

std::string Received(const std::string& words, const std::string& message)
{
    return CallText("MessageFixtures.Received", {ToText(words), ToText(message)});
}

std::string Encode(const std::string& words, const std::string& text)
{
    return CallText("MessageFixtures.Encode", {ToText(words), ToText(text)});
}

} // namespace

TEST(InGameMessages, PictureNumbersAreAsciiDigitsBelowSix)
{
    const struct
    {
        const char* message;
        int picture;
    } cases[] = {
        {"<pic>0", 0},
        {"<pic>5", 5},
        {"<pic>05", 5},
        // Out of range, signed, not a number, or another kind of message.
        {"<pic>6", -1},
        {"<pic>-1", -1},
        {"<pic>+1", -1},
        {"<pic> 1", -1},
        {"<pic>1x", -1},
        {"<pic>", -1},
        {"<pic>99999999999999999999", -1},
        // Digits of other scripts are no picture numbers.
        {"<pic>\xd9\xa3", -1},
        {"<pic>\xef\xbc\x91", -1},
        {"<txt>1", -1},
        {"", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.picture, Picture(c.message)) << c.message;
}

TEST(InGameMessages, ReceivedTextsAreMaskedCutAndWrapped)
{
    EXPECT_EQ("well done", Received("", "<txt>well%20done"));
    // The opponent's text is masked with the word list, whatever the case.
    EXPECT_EQ("x***x and ***", Received("abc", "<txt>xabcx%20and%20ABC"));
    EXPECT_EQ("(none)", Received("", "<txt>"));
    EXPECT_EQ("(none)", Received("", "<pic>1"));
    // Wrapped at 30 characters.
    EXPECT_EQ("one two three four five six\nseven", Received("", "<txt>one%20two%20three%20four%20five%20six%20seven"));
    // A long text is cut to 128 characters before it is wrapped; a
    // character outside the basic plane is kept whole or left out whole.
    std::string words;
    for (int i = 0; i < 12; ++i)
        words += "aaaaaaaaa ";
    words += "aaaaaaa"; // 127 characters
    std::string shown = Received("", "<txt>" + words + "%F0%9F%98%80b");
    for (char& c : shown)
        c = c == '\n' ? ' ' : c;
    EXPECT_EQ(words, shown) << "the pair that the 128th character would split is left out whole";
    shown = Received("", "<txt>" + words + "cd");
    for (char& c : shown)
        c = c == '\n' ? ' ' : c;
    EXPECT_EQ(words + "c", shown);
}

TEST(InGameMessages, TypedTextsAreMaskedEscapedAndCutByCharacters)
{
    EXPECT_EQ("good+luck", Encode("", "good luck"));
    EXPECT_EQ("x***x+%3c3", Encode("abc", "xAbCx <3"));
    // 128 escaped characters fit; more are cut at whole characters and end
    // in the tail, so no escape is cut apart.
    EXPECT_EQ(std::string(128, 'a'), Encode("", std::string(128, 'a')));
    EXPECT_EQ(std::string(128, 'a') + "...", Encode("", std::string(129, 'a')));
    std::string text(126, 'a');
    text += "\xc3\xa9\xc3\xa9"; // two of "e acute", six escaped characters each
    EXPECT_EQ(std::string(126, 'a') + "...", Encode("", text));
}

TEST(InGameMessages, GridCellsPickPictures)
{
    // Top-left 0, bottom-right 5; the right and top edges count for the last
    // column and row.
    EXPECT_EQ("0 2 3 5 5 2 0",
              CallText("MessageFixtures.GridPicks", {ToText("10,79 129,79 10,20 129,20 130,20 130,80 10,80")}));
}
