// Scroll views, windows and toolbars drawn by a script's GUI in a repaint of
// the GUI manager, on a headless OpenGL ES device, and read back.

#include "GUIProbeTest.h"

#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/Shader.h"
#include "support/EngineTestReset.h"
#include "support/GLTestFixture.h"
#include "support/GUIDrawingForTest.h"
#include "support/HeadlessDrawingDevice.h"

#include <initializer_list>

namespace MirelTest
{

using namespace Mirel;

namespace
{

// Script GUI probes are repainted into a headless framebuffer, and single pixels are compared with
// the flat colours their styles draw. The fixture starts the drawing device, then the GUI drawing
// on it, and clears the target to black, so black in a test means that nothing was drawn there.
// Each test adds one probe, whose object name picks the scene, repaints once and reads its points
// through At.
const int kScreenWidth = 240;
const int kScreenHeight = 200;
const ColorRGBA32 kBlack(0, 0, 0, 255);
const ColorRGBA32 kRed(255, 0, 0, 255);
const ColorRGBA32 kGreen(0, 255, 0, 255);
const ColorRGBA32 kBlue(0, 0, 255, 255);
const ColorRGBA32 kWhite(255, 255, 255, 255);
const ColorRGBA32 kYellow(255, 255, 0, 255);

class GUIPixelTest : public GUIProbeTest
{
protected:
    void SetUp() override
    {
        GUIProbeTest::SetUp();
        // Kept so that TearDown can put back the state the process had, as it is shared with other
        // tests.
        m_WasPlaying = IsGamePlaying();
        SetIsGamePlaying(true);
        // A fatal failure here skips the rest of SetUp and the test body, but TearDown still runs.
        ASSERT_TRUE(m_Drawing.Start(kScreenWidth, kScreenHeight)) << "headless OpenGL ES context with a framebuffer";
        StartGUIDrawingForTest(kScreenWidth, kScreenHeight);
        m_Drawing.Device().Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    }

    void TearDown() override
    {
        // The loop runs over a copy, so it does not depend on the fixture's list staying unchanged
        // while objects are destroyed.
        for (GameObject* gameObject : std::vector<GameObject*>(m_GameObjects))
            DestroyGameObject(gameObject);
        // Textures and shaders go while the device is still running; the GUI drawing and then the
        // device stop after them.
        DestroyObjectsOfClassesForTest({Texture2D::kClassID, Shader::kClassID});
        StopGUIDrawingForTest();
        m_Drawing.Stop();
        SetIsGamePlaying(m_WasPlaying);
        GUIProbeTest::TearDown();
    }

    // GUI coordinates grow downward, the framebuffer's rows upward; the
    // colour only.
    ColorRGBA32 At(int x, int y)
    {
        // Drawing must have finished before the pixel is read back.
        m_Drawing.Device().WaitForGPU();
        // With a height of 200, GUI row 0 is framebuffer row 199.
        ColorRGBA32 pixel = m_Drawing.Target().Pixel(x, kScreenHeight - 1 - y);
        pixel.a = 255;
        return pixel;
    }

    struct PixelCase
    {
        int x, y;
        ColorRGBA32 colour;
        const char* what;
    };
    // Each point within 8 of its colour on every channel (the failure
    // names the colour found).
    void ExpectPixels(std::initializer_list<PixelCase> cases)
    {
        // Not fatal, so one run reports every wrong point of the scene.
        for (const PixelCase& c : cases)
            EXPECT_TRUE(ColorNear(At(c.x, c.y), c.colour, 8)) << c.what << " at " << c.x << ", " << c.y;
    }

    HeadlessDrawingDevice m_Drawing;
    bool m_WasPlaying = false;
};

TEST_F(GUIPixelTest, AWindowsFrameLiesOverAScrollViewWhoseContentIsCutAtItsEdge)
{
    Probe("GUIPixelProbe", "window over view");
    Repaint();
    ExpectPixels({
        {60, 60, kRed, "the view's content"},
        {125, 100, kWhite, "the window's frame over the content"},
        {160, 100, kWhite, "the window beside the view"},
        {135, 50, kGreen, "the vertical bar"},
        {50, 135, kGreen, "the horizontal bar"},
        {50, 150, kBlack, "the content cut at the view's bottom edge"},
        {150, 40, kBlack, "the content cut at the view's right edge"},
        {15, 40, kBlack, "nothing left of the view"},
        {20, 160, kYellow, "a window of the empty style: its function's box"},
        {45, 160, kBlack, "and no frame beside it"},
    });
}

TEST_F(GUIPixelTest, ToolbarCellsTakeTheirStylesAndOnlyTheSelectedCellIsOn)
{
    Probe("GUIPixelProbe", "toolbar");
    Repaint();
    // The rows at y 20, 50 and 80 are three separate toolbars, and the points 40 apart in x fall
    // in neighbouring cells.
    ExpectPixels({
        {30, 20, kBlue, "the first cell's style"},
        {70, 20, kYellow, "the selected cell, on"},
        {110, 20, kRed, "the last cell: the base style, as the skin has no last-cell style"},
        {30, 50, kRed, "a toolbar of one cell draws it with the base style"},
        {30, 80, kGreen, "a selection outside the range: no cell on"},
        {70, 80, kGreen, ""},
    });
}

} // namespace
} // namespace MirelTest
