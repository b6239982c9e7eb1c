// Texture fonts baked by the data-folder builder: the glyphs are FreeType's
// own rendering, the same description gives the same bytes, and a bake that
// cannot be done names its place.

#include "Classes/RegisterClasses.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Filters/Misc/Font.h"
#include "tests/support/EngineTestReset.h"
#include "tests/support/ScratchFolder.h"
#include "tools/databuilder/BuildError.h"
#include "tools/databuilder/DataBuilder.h"
#include "tools/databuilder/FontBaker.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace Mirel
{
namespace
{

// These tests bake DejaVu Sans into texture fonts, partly through FontBaker directly and partly by
// building a whole data folder from a JSON description written to a scratch folder. The direct
// test compares each chosen glyph with a fresh FreeType rendering, while the folder tests look
// only at the output file or the error text. Engine classes are registered once for the process,
// but engine objects are shared global state, so they are destroyed after each test and between
// builds within one test.
const char kDejaVuSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A file that cannot be opened reads as an empty string, so callers must check the size before
// trusting a comparison.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& text)
{
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before a build reads it.
    std::ofstream(path, std::ios::binary) << text;
}

// bakedFrom is pasted in as raw JSON, so it must be a complete object. The Font is the second
// entry, which is why its errors are placed at objects[1].
std::string FontDescription(const std::string& bakedFrom, int textureFormat = 1)
{
    return std::string(
               "{\"file\": \"fonts\", \"objects\": [\n"
               "  {\"id\": 1, \"label\": \"Texture\", \"class\": \"Texture2D\", \"fields\": {\"m_TextureFormat\": ") +
           std::to_string(textureFormat) +
           "}},\n"
           "  {\"id\": 2, \"label\": \"Font\", \"class\": \"Font\", \"fields\": {\"m_Texture\": {\"ref\": "
           "\"Texture\"}, "
           "\"baked from\": " +
           bakedFrom + "}}]}\n";
}

class FontBakerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The flag is static because gtest makes a new fixture for each test, while the class
        // registration lasts for the whole process.
        static bool registered = false;
        if (!registered)
        {
            registered = true;
            RegisterAllClasses();
            Object::InitializeAllClasses();
            GetManagerContext().InitializeClassIDs();
        }
        ASSERT_FALSE(m_Scratch.Path().empty());
    }
    void TearDown() override { DestroyAllObjectsForTest(); }

    ScratchFolder m_Scratch;
};

TEST_F(FontBakerTest, GlyphTexelsAreFreeTypesOwnRendering)
{
    // The two bytes are UTF-8 for U+015A, the 0x15A looked for below, which lies outside ASCII and
    // Latin-1.
    const nlohmann::json settings = {{"ttf", kDejaVuSans}, {"size", 16}, {"characters", "\xC5\x9A"}};
    const FontBaker baker(settings, m_Scratch.File("x.json"), "test");
    FT_Library library;
    ASSERT_EQ(0, FT_Init_FreeType(&library));
    FT_Face face;
    ASSERT_EQ(0, FT_New_Face(library, kDejaVuSans, 0, &face));
    ASSERT_EQ(0, FT_Set_Pixel_Sizes(face, 0, 16));
    int checked = 0;
    for (const BakedGlyph& glyph : baker.GetGlyphs())
    {
        if (glyph.character != 'A' && glyph.character != 'g' && glyph.character != 0xE9 && glyph.character != 0x15A)
            continue;
        ++checked;
        ASSERT_EQ(0, FT_Load_Char(face, glyph.character, FT_LOAD_RENDER));
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        // The sizes must match before the texel loop, which indexes FreeType's buffer by the baked
        // glyph's dimensions.
        ASSERT_EQ(int(bitmap.width), glyph.width) << glyph.character;
        ASSERT_EQ(int(bitmap.rows), glyph.height) << glyph.character;
        EXPECT_EQ(face->glyph->bitmap_top, glyph.top) << glyph.character;
        // FreeType gives the advance in 1/64 pixel, so 640 >> 6 is 10 pixels.
        EXPECT_FLOAT_EQ(float(face->glyph->advance.x >> 6), glyph.advance) << glyph.character;
        // FreeType's rows are pitch bytes apart, the atlas rows one atlas width. In an atlas 256
        // wide, a glyph at (10, 5) has its texel (3, 2) at 7 * 256 + 13 = 1805.
        for (int row = 0; row < glyph.height; ++row)
            for (int column = 0; column < glyph.width; ++column)
                ASSERT_EQ(
                    bitmap.buffer[row * bitmap.pitch + column],
                    baker.GetAtlas()[size_t(glyph.y + row) * size_t(baker.GetAtlasWidth()) + size_t(glyph.x + column)])
                    << "character " << glyph.character << " texel (" << column << ", " << row << ")";
    }
    // Without this count, a character absent from the bake would go unnoticed, since the loop
    // visits only glyphs that exist.
    EXPECT_EQ(4, checked) << "ASCII, Latin-1 and the asked-for characters are baked";
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

TEST_F(FontBakerTest, TheSameDescriptionBuildsTheSameBytes)
{
    const std::string description = m_Scratch.File("fonts.json");
    WriteFile(description, FontDescription(std::string("{\"ttf\": \"") + kDejaVuSans + "\", \"size\": 14}"));
    std::string error;
    ASSERT_TRUE(BuildDataFolder({description}, m_Scratch.File("first"), error)) << error;
    // The second build must not find objects left by the first.
    DestroyAllObjectsForTest();
    ASSERT_TRUE(BuildDataFolder({description}, m_Scratch.File("second"), error)) << error;
    const std::string first = ReadFile(m_Scratch.File("first/fonts"));
    // Two unreadable files would compare equal as empty strings, so the size is checked first.
    EXPECT_GT(first.size(), 10000u) << "the glyph texture is in the file";
    EXPECT_TRUE(first == ReadFile(m_Scratch.File("second/fonts"))) << "two runs give the same bytes";
}

TEST_F(FontBakerTest, ABakeThatCannotBeDoneNamesItsPlace)
{
    struct Case
    {
        std::string bakedFrom;
        int format;
        const char* expected;
    } cases[] = {
        {"{\"ttf\": \"missing.ttf\", \"size\": 16}", 1, "cannot read the font file"},
        {std::string("{\"ttf\": \"") + kDejaVuSans + "\", \"size\": 2}", 1, "\"size\" must be"},
        {std::string("{\"ttf\": \"") + kDejaVuSans + "\", \"size\": 16, \"colour\": 1}", 1, "unknown field 'colour'"},
        {std::string("{\"ttf\": \"") + kDejaVuSans + "\", \"size\": 16}", 4, "Alpha8"},
    };
    for (const Case& c : cases)
    {
        const std::string description = m_Scratch.File("bad.json");
        WriteFile(description, FontDescription(c.bakedFrom, c.format));
        std::string error;
        EXPECT_FALSE(BuildDataFolder({description}, m_Scratch.File("bad"), error)) << c.expected;
        EXPECT_NE(std::string::npos, error.find(c.expected)) << error;
        EXPECT_NE(std::string::npos, error.find("objects[1] (Font).baked from")) << error;
        // TearDown runs only after the last case, so each case clears its own leftovers.
        DestroyAllObjectsForTest();
    }
}

} // namespace
} // namespace Mirel
