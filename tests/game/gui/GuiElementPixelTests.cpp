// The front end's GUI elements drawn by the engine on the headless OpenGL
// ES device and read back: an image's halves where its source rectangle and
// rotation put them, and a button's face and glow.

#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/GUI/GUIStyle.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/game/SaveFixtureCalls.h"
#include "tests/support/DrawableTestFont.h"
#include "tests/support/EngineTestReset.h"
#include "tests/support/GLTestFixture.h"
#include "tests/support/GUIDrawingForTest.h"
#include "tests/support/HeadlessDrawingDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace Mirel;
using namespace SaveFixtureCalls;

namespace
{

const ColorRGBA32 kBlack(0, 0, 0, 255);
const ColorRGBA32 kRed(255, 0, 0, 255);
const ColorRGBA32 kGreen(0, 255, 0, 255);
const ColorRGBA32 kBlue(0, 0, 255, 255);
const ColorRGBA32 kWhite(255, 255, 255, 255);

class GuiElementPixels : public ::testing::Test
{
protected:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 480;

    void SetUp() override
    {
        ASSERT_TRUE(m_Drawing.Start(kWidth, kHeight)) << "headless OpenGL ES context with a framebuffer";
        StartGUIDrawingForTest(kWidth, kHeight);
        // The GUI texture shader of the player's built-in resources, and the
        // GUI pass's pixel projection (origin top-left).
        Shader* shader = MakeBuiltinResourceForTest<Shader>(9002);
        shader->AssignScriptText(MirelTest::ReadBuiltinShaderText("GUITextureShader"));
        shader->AwakeObject(kDidLoadFromDisk);
        SetGUIDefaultFont(MirelTest::MakeDrawableTestFont());
        LoadPixelMatrix(Rectf(0, 0, float(kWidth), float(kHeight)), true, false);
        m_Drawing.Device().Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    }

    void TearDown() override
    {
        StopGUIDrawingForTest();
        DestroyObjectsOfClassesForTest({Font::kClassID, Material::kClassID, Texture2D::kClassID, Shader::kClassID});
        m_Drawing.Stop();
    }

    // GUI rows count from the top; the framebuffer's from the bottom.
    ColorRGBA32 At(int x, int y) const
    {
        ColorRGBA32 pixel = m_Drawing.Target().Pixel(x, kHeight - 1 - y);
        pixel.a = 255;
        return pixel;
    }

    // The bounding box (left, top, right, bottom) of the pixels near the
    // colour in the area; left above right when there are none.
    std::vector<int> Box(const ColorRGBA32& color, int x0, int y0, int x1, int y1) const
    {
        std::vector<int> box = {x1, y1, x0, y0};
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (ColorNear(At(x, y), color, 60))
                {
                    box[0] = std::min(box[0], x);
                    box[1] = std::min(box[1], y);
                    box[2] = std::max(box[2], x);
                    box[3] = std::max(box[3], y);
                }
        return box;
    }

    HeadlessDrawingDevice m_Drawing;
};

TEST_F(GuiElementPixels, AnImageShowsItsHalvesWhereItsSourceAndTurnPutThem)
{
    const struct
    {
        const char* steps;
        // Samples left and right of the centre (40, 30), above and below it,
        // and outside the unturned image.
        ColorRGBA32 left, right, above, below, outside;
    } cases[] = {
        {"", kRed, kGreen, kBlack, kBlack, kBlack},
        {"flipH", kGreen, kRed, kBlack, kBlack, kBlack},
        // A quarter turn about the centre: the 40 x 20 image stands 20 x 40.
        {"rotate90", kBlack, kBlack, kRed, kGreen, kBlack},
        {"hidden", kBlack, kBlack, kBlack, kBlack, kBlack},
        {"layout", kBlack, kBlack, kBlack, kBlack, kBlack},
    };
    for (const auto& c : cases)
    {
        m_Drawing.Device().Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        Call("GuiPixelFixtures.Image", {ToText(c.steps)});
        EXPECT_TRUE(ColorNear(At(25, 30), c.left, 24)) << c.steps << ": left";
        EXPECT_TRUE(ColorNear(At(55, 30), c.right, 24)) << c.steps << ": right";
        EXPECT_TRUE(ColorNear(At(40, 14), c.above, 24)) << c.steps << ": above";
        EXPECT_TRUE(ColorNear(At(40, 46), c.below, 24)) << c.steps << ": below";
        EXPECT_TRUE(ColorNear(At(62, 30), c.outside, 24)) << c.steps << ": outside";
    }
}

// A picture with a half-size copy is drawn from the copy only where it lands
// at exactly half its size, unturned, and not once the front end has let its
// pictures go for play (the copy here is blue, not the picture's means, to
// show which of the two is drawn).
TEST_F(GuiElementPixels, APictureIsDrawnFromItsHalfSizeCopyOnlyAtExactlyHalfItsSizeUnturned)
{
    const struct
    {
        int size;
        const char* steps;
        bool fromCopy;
    } cases[] = {
        {4, "", true},
        {8, "", false},
        {6, "", false},
        {4, "rotate90", false},
        // Play draws no front-end picture: the copies go with the pictures.
        {4, "release", false},
    };
    for (const auto& c : cases)
    {
        m_Drawing.Device().Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        int size = c.size;
        Call("GuiPixelFixtures.HalfCopy", {&size, ToText(c.steps)});
        const ColorRGBA32 corner = At(20, 20 + c.size / 2);
        EXPECT_EQ(c.fromCopy, ColorNear(corner, kBlue, 24))
            << c.size << " " << c.steps << ": " << int(corner.r) << " " << int(corner.g) << " " << int(corner.b);
        if (!c.fromCopy)
        {
            EXPECT_TRUE(ColorNear(corner, kRed, 24) || ColorNear(At(20 + c.size - 1, 20 + c.size / 2), kGreen, 24))
                << c.size << " " << c.steps << ": the picture itself";
        }
    }
}

TEST_F(GuiElementPixels, AButtonLightsItsGlowWhileTouchedAndScalesAboutItsCentre)
{
    bool pressed = false;
    float scale = 1;
    Call("GuiPixelFixtures.Button", {&pressed, &scale});
    EXPECT_TRUE(ColorNear(At(110, 120), kRed, 24)) << "the face's left half";
    EXPECT_TRUE(ColorNear(At(123, 120), kGreen, 24)) << "no glow over the centre while untouched";

    m_Drawing.Device().Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    pressed = true;
    Call("GuiPixelFixtures.Button", {&pressed, &scale});
    EXPECT_TRUE(ColorNear(At(110, 120), kRed, 24)) << "the face outside the glow";
    EXPECT_TRUE(ColorNear(At(122, 120), kBlue, 24)) << "the 12 x 12 glow centred on the touch rectangle";

    // Half size about the centre (120, 120): the face spans 110 to 130.
    m_Drawing.Device().Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    pressed = false;
    scale = 0.5f;
    Call("GuiPixelFixtures.Button", {&pressed, &scale});
    EXPECT_TRUE(ColorNear(At(105, 120), kBlack, 24)) << "outside the halved face";
    EXPECT_TRUE(ColorNear(At(113, 120), kRed, 24)) << "the halved face's left half";
    EXPECT_TRUE(ColorNear(At(127, 120), kGreen, 24)) << "the halved face's right half";
}

TEST_F(GuiElementPixels, StyleTwoDrawsItsRedShadowTwoPixelsRightAndDownUnderTheText)
{
    int style = 2;
    Call("GuiPixelFixtures.Label", {&style});
    const std::vector<int> text = Box(kWhite, 90, 190, 200, 250);
    const std::vector<int> shadow = Box(kRed, 90, 190, 200, 250);
    ASSERT_LE(text[0], text[2]) << "the text is drawn";
    ASSERT_LE(shadow[0], shadow[2]) << "the shadow is drawn";
    EXPECT_EQ(text[2] + 2, shadow[2]) << "the shadow's right edge";
    EXPECT_EQ(text[3] + 2, shadow[3]) << "the shadow's bottom edge";
    EXPECT_GE(text[0], 100) << "within the label";
    EXPECT_LE(shadow[3], 232);

    const struct
    {
        int style;
        bool white, red;
    } others[] = {{0, true, false}, {1, false, true}, {6, false, false}};
    for (const auto& c : others)
    {
        m_Drawing.Device().Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        style = c.style;
        Call("GuiPixelFixtures.Label", {&style});
        const std::vector<int> white = Box(kWhite, 90, 190, 200, 250), red = Box(kRed, 90, 190, 200, 250);
        EXPECT_EQ(c.white, white[0] <= white[2]) << "style " << c.style;
        EXPECT_EQ(c.red, red[0] <= red[2]) << "style " << c.style;
    }
}

} // namespace

TEST_F(GuiElementPixels, OpponentRowsShowTheirPlayButtonsAndInEditModeTheirRemoveButtons)
{
    // The picker's two rows drawn by the engine: each row's play button
    // (red) where the row puts it; in edit mode the remove buttons (green)
    // instead, the play buttons gone.
    for (bool edit : {false, true})
    {
        m_Drawing.Device().Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        const std::string centres = CallText("PickerFixtures.PickerPixels", {&edit});
        const ColorRGBA32 shown = edit ? kGreen : kRed, gone = edit ? kRed : kGreen;
        int rows = 0;
        for (size_t at = 0; at < centres.size();)
        {
            const size_t end = std::min(centres.find(' ', at), centres.size());
            const std::string centre = centres.substr(at, end - at);
            const int x = std::stoi(centre), y = std::stoi(centre.substr(centre.find(',') + 1));
            EXPECT_TRUE(ColorNear(At(x, y), shown, 60)) << (edit ? "remove" : "play") << " button at " << centre;
            ++rows;
            at = end + 1;
        }
        EXPECT_EQ(rows, 2) << centres;
        const std::vector<int> none = Box(gone, 0, 0, kWidth - 1, kHeight - 1);
        EXPECT_GT(none[0], none[2]) << (edit ? "a play button" : "a remove button") << " shows";
    }
}
