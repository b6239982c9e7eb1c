// Fonts: glyph indices, grid and listed glyphs, widths, line spacing,
// kerning, the messages of refused overrides and dynamic fonts, and fonts
// whose data does not hang together.

#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Graphics/Texture2D.h"
#include "support/ClassRegistration.h"
#include "support/EngineTestReset.h"
#include "support/LogCapture.h"
#include "support/TestFont.h"
#include "support/TransferRoundTrip.h"

#include <gtest/gtest.h>

namespace Mirel
{
namespace
{

using namespace MirelTest;

// Builds fonts in memory and checks the numbers that text layout takes from them: glyph indices,
// rectangles, widths, kerning, line spacing and pixel scale. A test starts from a reset font or a
// ready-made test font, changes its settings, and calls AwakeObject before it asks for glyphs or
// widths, since that call prepares the glyph data from the settings. Refused input is judged by
// the captured log as well as by the values returned. TearDown destroys the objects made, so tests
// do not free their fonts.
class FontTest : public ::testing::Test
{
protected:
    void SetUp() override { RegisterClassesForTest<Font, Texture2D>(200); }
    void TearDown() override { DestroyAllObjectsForTest(); }

    Font* MakeFont()
    {
        Font* font = static_cast<Font*>(Object::Produce(Font::kClassID));
        font->Reset();
        return font;
    }
};

// Compares the four fields without stopping at the first mismatch. The label matters because a
// failure is reported at a line in here and not at the caller's.
void ExpectRect(const Rectf& expected, const Rectf& actual, const char* what)
{
    EXPECT_FLOAT_EQ(expected.x, actual.x) << what;
    EXPECT_FLOAT_EQ(expected.y, actual.y) << what;
    EXPECT_FLOAT_EQ(expected.width, actual.width) << what;
    EXPECT_FLOAT_EQ(expected.height, actual.height) << what;
}

TEST_F(FontTest, AGridFontMapsGlyphIndicesToCellsFromTheTopRow)
{
    Font* font = MakeFont();
    font->AwakeObject(0);
    Rectf vert, uv;
    // Starts as true so that the false expected below must have been written by the call.
    bool flipped = true;
    font->GetCharacterRenderInfo(17, 0, 0, vert, uv, flipped);
    // 17 = 1 * 16 + 1, so x is 1/16. Rows count from the top while v counts from the bottom, so y
    // is 1 - 2/16 = 14/16.
    ExpectRect(Rectf(1.0f / 16, 14.0f / 16, 1.0f / 16, 1.0f / 16), uv, "glyph 17 is row 1, column 1");
    ExpectRect(Rectf(0, 0, 1, -1), vert, "a grid cell is one unit");
    EXPECT_FALSE(flipped);
    EXPECT_FLOAT_EQ(1.0f, font->GetCharacterWidth('x')) << "no per-character advance: the kerning multiplier";
    font->GetPerCharacterKerning() = {{'x', 0.5f}, {'x', 0.75f}};
    font->SetKerningMultiplier(2.0f);
    // The font has to be awakened again for the new advances to reach the widths.
    font->AwakeObject(0);
    // 0.5 * 2 = 1; had the second entry won, the width would be 1.5.
    EXPECT_FLOAT_EQ(1.0f, font->GetCharacterWidth('x')) << "the first advance of a character wins, times 2";
}

TEST_F(FontTest, GlyphIndicesTakeTheOffsetAndCaseConversionOfWholeCodeUnits)
{
    Font* font = MakeFont();
    font->SetAsciiStartOffset(32);
    font->SetConvertCase(1);
    // Mode 1 converts to upper case before the offset is taken off: 'a' becomes 'A', 65 - 32 = 33.
    EXPECT_EQ(33, font->GetGlyphIndex('a'));
    EXPECT_EQ(33, font->GetGlyphIndex('A'));
    EXPECT_EQ(0x161 - 32, font->GetGlyphIndex(0x161)) << "a code unit whose low byte is 'a' is not upper-cased";
    font->SetConvertCase(2);
    // Mode 2 converts to lower case, so 'A' becomes 97 - 32 = 65.
    EXPECT_EQ('a' - 32, font->GetGlyphIndex('A'));
    font->SetConvertCase(0);
    EXPECT_EQ(0x4E2D - 32, font->GetGlyphIndex(0x4E2D));
}

TEST_F(FontTest, ListedGlyphsFillTheCacheAndTheExtendedSet)
{
    Font* font = MakeFont();
    // With the grid off, glyphs come from the list of character rectangles.
    font->SetGrid(false, 16, 16);
    std::vector<CharacterInfo>& rects = font->GetCharacterRects();
    for (int i = 0; i < 6; ++i)
    {
        CharacterInfo info;
        // Entries 0 to 4 carry the indices 100 to 104. Entry 5 carries the all-ones value, which
        // makes its position in the list its index.
        info.index = i == 5 ? 0xFFFFFFFFu : unsigned(100 + i);
        info.uv = Rectf(0.1f * i, 0, 0.1f, 0.5f);
        info.vert = Rectf(0, 0, 3, -4);
        info.width = float(i + 1);
        rects.push_back(info);
    }
    CharacterInfo wide;
    wide.index = 0x263A;
    wide.uv = Rectf(0.5f, 0.5f, 0.25f, 0.25f);
    wide.width = 9.0f;
    rects.push_back(wide);
    font->AwakeObject(0);

    Rectf vert, uv;
    bool flipped;
    font->GetCharacterRenderInfo(5, 0, 0, vert, uv, flipped);
    ExpectRect(Rectf(0.5f, 0, 0.1f, 0.5f), uv, "the all-ones index at position 5 is glyph 5");
    // Entry 5 was given the width 5 + 1 = 6.
    EXPECT_FLOAT_EQ(6.0f, font->GetCharacterWidth(5));
    EXPECT_FLOAT_EQ(9.0f, font->GetCharacterWidth(0x263A)) << "above 255: the extended set";
    // U+263B is next to the one listed wide glyph, so this shows that an absent character yields
    // empty rectangles and not those of a neighbour.
    font->GetCharacterRenderInfo(0x263B, 0, 0, vert, uv, flipped);
    ExpectRect(Rectf(0, 0, 0, 0), uv, "a character above 255 without a glyph");
    ExpectRect(Rectf(0, 0, 0, 0), vert, "a character above 255 without a glyph");
    EXPECT_FLOAT_EQ(0.0f, font->GetCharacterWidth(0x263B));
    EXPECT_FLOAT_EQ(0.0f, font->GetCharacterWidth(7)) << "an empty cache slot";
}

TEST_F(FontTest, LineSpacingScalesWithTheRequestedSize)
{
    Font* font = MakeFont();
    font->SetLineSpacing(14.0f);
    font->SetFontSize(12);
    // 14 * 24 / 12 = 28. A requested size of 0 means the font's own size and leaves the spacing as
    // it is.
    EXPECT_FLOAT_EQ(28.0f, font->GetLineSpacing(24));
    EXPECT_FLOAT_EQ(14.0f, font->GetLineSpacing(0));
    font->SetFontSize(0);
    // A font size of 0 cannot serve as a divisor, so the spacing comes back unscaled.
    EXPECT_FLOAT_EQ(14.0f, font->GetLineSpacing(24));
}

TEST_F(FontTest, KerningPairsAreKeyedByWholeCodeUnits)
{
    Font* font = MakeTestFont(true);
    float value = 0;
    ASSERT_TRUE(font->FindKerning('A', 'V', value));
    EXPECT_FLOAT_EQ(-2.0f, value);
    EXPECT_FALSE(font->FindKerning('A', 0x156, value)) << "U+0156 shares only its low byte with 'V'";
    EXPECT_FALSE(font->FindKerning(0x141, 'V', value));
    // Pairs are ordered: a value for 'A' then 'V' says nothing about 'V' then 'A'.
    EXPECT_FALSE(font->FindKerning('V', 'A', value));
}

TEST_F(FontTest, TextureFontsRefuseSizeAndStyleOverrides)
{
    Font* font = MakeTestFont();
    font->SetFontSize(16);
    // One capture spans both requests, so the count going from 0 to 1 ties the message to the
    // second.
    LogCapture log;
    EXPECT_FLOAT_EQ(kGlyphAdvance * 1.0f, font->GetCharacterWidth('a', 16, 0)) << "the font's own size counts as 0";
    EXPECT_EQ(0, log.Count("Font size and style overrides are only supported for dynamic fonts."));
    EXPECT_FLOAT_EQ(kGlyphAdvance, font->GetCharacterWidth('a', 20, 1)) << "the override is dropped";
    EXPECT_EQ(1, log.Count("Font size and style overrides are only supported for dynamic fonts."));
}

TEST_F(FontTest, ADynamicFontReportsThatItCannotRender)
{
    Font* font = MakeFont();
    // This case conversion value is what makes the font a dynamic one.
    font->SetConvertCase(-2);
    font->SetGrid(false, 16, 16);
    LogCapture log;
    font->AwakeObject(0);
    EXPECT_EQ(1, log.Count("Font does not contain font names!"));
    EXPECT_EQ(1, log.Count("Dynamic Font Rendering is not supported on this platform!"));
    ASSERT_EQ(1u, font->GetFontNames().size());
    // The empty list of names is filled with a fallback after the message.
    EXPECT_EQ("Arial", font->GetFontNames()[0]);
    EXPECT_FLOAT_EQ(0.0f, font->GetCharacterWidth('a')) << "no glyph is ever rendered";
}

TEST_F(FontTest, ThePixelScaleOfAGridFontIsOneCellOfItsTexture)
{
    Font* font = MakeFont();
    LogCapture log;
    // Without a texture the scale falls back to 1 and the lack is logged.
    EXPECT_FLOAT_EQ(1.0f, font->GetPixelScale());
    EXPECT_EQ(1, log.Count("Unable to find texture for font"));
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID));
    texture->Reset();
    ASSERT_TRUE(texture->InitTexture(256, 256, kTexFormatAlpha8, 0, 1));
    font->SetTexture(PPtr<Texture>(texture));
    // 256 pixels / 16 columns = 16 pixels for each cell, hence 1/16.
    EXPECT_FLOAT_EQ(1.0f / 16.0f, font->GetPixelScale());
    ASSERT_TRUE(texture->InitTexture(8, 8, kTexFormatAlpha8, 0, 1));
    // 8 / 16 is 0 in whole pixels, so the scale falls back to 1.
    EXPECT_FLOAT_EQ(1.0f, font->GetPixelScale()) << "a texture narrower than the grid divides by nothing";
    font->SetGrid(false, 16, 16);
    EXPECT_FLOAT_EQ(1.0f, font->GetPixelScale());
}

TEST_F(FontTest, AFontReadsBackWithItsGlyphsAndKerning)
{
    Font* font = MakeTestFont(true);
    font->SetName("Test");
    const std::vector<unsigned char> bytes = WriteObjectBytes(*font);
    Font* copy = MakeFont();
    ASSERT_TRUE(ReadObjectBytes(*copy, bytes));
    copy->AwakeObject(0);
    // A font from MakeFont starts as a grid font, so this value must have come from the bytes.
    EXPECT_FALSE(copy->IsGridFont());
    EXPECT_FLOAT_EQ(kGlyphAdvance, copy->GetCharacterWidth('q'));
    EXPECT_FLOAT_EQ(kLineSpacing, copy->GetLineSpacing(0));
    float value = 0;
    EXPECT_TRUE(copy->FindKerning('A', 'V', value));
}

TEST_F(FontTest, AFontWhoseDataDoesNotFitIsRefusedOnRead)
{
    struct Case
    {
        const char* what;
        // A plain function pointer is enough, because the lambdas below capture nothing.
        void (*spoil)(Font&);
    } cases[] = {
        {"a glyph outside its texture", [](Font& f) { f.GetCharacterRects()[3].uv = Rectf(0.9f, 0.0f, 0.5f, 1.0f); }},
        {"a glyph quad of no sane size", [](Font& f) { f.GetCharacterRects()[1].vert.width = 1e9f; }},
        {"a grid without columns",
         [](Font& f)
         {
             // With the listed glyphs gone, the column count of 0 is what is left to refuse.
             f.GetCharacterRects().clear();
             f.SetGrid(true, 0, 16);
         }},
    };
    for (const Case& c : cases)
    {
        Font* font = MakeTestFont();
        font->SetName("Spoilt");
        c.spoil(*font);
        const std::vector<unsigned char> bytes = WriteObjectBytes(*font);
        Font* copy = MakeFont();
        LogCapture log;
        // The result is not checked; the test relies on the message and on the emptied font. The
        // capture covers both reading and awakening, and the message must appear exactly once
        // across the two.
        ReadObjectBytes(*copy, bytes);
        copy->AwakeObject(0);
        EXPECT_EQ(1, log.CountStartingWith("Font 'Spoilt' has unusable data")) << c.what;
        // The whole list is dropped, even though only one glyph was spoilt.
        EXPECT_TRUE(copy->GetCharacterRects().empty()) << c.what;
        EXPECT_FLOAT_EQ(0.0f, copy->GetCharacterWidth('a')) << c.what << ": the font draws nothing";
        Rectf vert, uv;
        bool flipped;
        copy->GetCharacterRenderInfo('a', 0, 0, vert, uv, flipped);
        EXPECT_FLOAT_EQ(0.0f, uv.width) << c.what;
    }
}

} // namespace
} // namespace Mirel
