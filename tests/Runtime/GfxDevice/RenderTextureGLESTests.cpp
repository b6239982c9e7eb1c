// Render-texture surfaces on the OpenGL ES device: their byte counts, the
// formats and sizes it refuses, drawing into a surface and reading it back,
// binding the same target twice, the way back to the screen, copying the
// screen into a surface, destroying the active surface, the screen's
// colour format, and skipped screen draws or a frame kept off the screen
// beside a surface that still gets its pixels.

#include "Runtime/GfxDevice/opengles/GLESDispatch.h"
#include "Runtime/GfxDevice/opengles/GLESExtensionFunctions.h"
#include "Runtime/GfxDevice/opengles/RenderTextureGLES.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "tests/support/GLTestFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TexturedQuad.h"

using namespace Mirel;

namespace
{

const ColorRGBA32 kRed(255, 0, 0, 255);
const ColorRGBA32 kBlue(0, 0, 255, 255);

class RenderSurfaceTest : public GLDeviceTest
{
protected:
    void TearDown() override
    {
        Device().SetRenderTargets(nullptr, nullptr, -1);
        for (RenderSurfaceGLES*& surface : m_Surfaces)
            Device().DestroyRenderSurface(surface, 0);
        GLDeviceTest::TearDown();
    }

    // A colour surface (with a new texture) and a depth surface; both are
    // destroyed by the fixture unless a test destroys them first.
    void MakeTarget(int width, int height, int format = 0, int depthFormat = 2)
    {
        int bytes = 0;
        m_Color = Device().CreateRenderColorSurface(Device().CreateTextureID(), width, height, format, false, false,
                                                    false, bytes);
        m_Depth = Device().CreateRenderDepthSurface(0, width, height, depthFormat, false, bytes);
        m_Surfaces.push_back(m_Color);
        m_Surfaces.push_back(m_Depth);
    }
    // A 16 x 8 target beside a screen cleared blue, for the tests of draws
    // that leave the screen's pixels; false when no target could be made.
    bool MakeTargetBesideBlueScreen()
    {
        MakeTarget(16, 8);
        Device().Clear(kGfxClearAll, ColorRGBAf(0, 0, 1, 1), 1.0f, 0);
        return m_Color != nullptr;
    }
    // The lower left pixel of the bound 16 x 8 target.
    ColorRGBA32 FirstTargetPixel()
    {
        std::vector<unsigned char> pixels(16 * 8 * 4);
        if (!Device().ReadPixels(0, 0, 16, 8, pixels.data()))
            return ColorRGBA32(0, 0, 0, 0);
        return ColorRGBA32(pixels[0], pixels[1], pixels[2], pixels[3]);
    }
    // Binds the 16 x 8 target, clears it red and reads it back, then binds
    // the screen again: whether both bindings took and the target is red.
    bool ClearTargetRedBesideScreen()
    {
        if (!Device().SetRenderTargets(m_Color, m_Depth, -1))
            return false;
        Device().SetViewport(0, 0, 16, 8);
        Device().Clear(kGfxClearAll, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
        const bool red = ColorNear(FirstTargetPixel(), kRed, 0);
        const bool screen = Device().SetRenderTargets(nullptr, nullptr, -1);
        Device().SetViewport(0, 0, kWidth, kHeight);
        return red && screen;
    }
    RenderSurfaceGLES*& Color() { return m_Surfaces[m_Surfaces.size() - 2]; }
    RenderSurfaceGLES*& Depth() { return m_Surfaces[m_Surfaces.size() - 1]; }

    GLint BoundFramebuffer() const
    {
        GLint bound = -1;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &bound);
        return bound;
    }

    RenderSurfaceGLES* m_Color = nullptr;
    RenderSurfaceGLES* m_Depth = nullptr;
    std::vector<RenderSurfaceGLES*> m_Surfaces;
};

TEST_F(RenderSurfaceTest, SurfacesCountTheirBytesAndGiveThemBack)
{
    struct Case
    {
        bool color;
        int format; // colour format, or depth format
        int expectedBytes;
    };
    const Case cases[] = {
        {true, 0, 256 * 256 * 4},
        {true, 4, 256 * 256 * 2},
        {true, 5, 256 * 256 * 2},
        {true, 6, 256 * 256 * 2},
        {false, 2, 256 * 256 * 4},
        {false, 1, 256 * 256 * 2},
        {false, 0, 0},
    };
    ASSERT_TRUE(GetGraphicsCaps().hasDepth24) << "Mesa offers 24-bit depth";
    for (const Case& c : cases)
    {
        if (c.color && !GetGraphicsCaps().supportsRenderTextureFormat[c.format])
            continue;
        int bytes = -1;
        RenderSurfaceGLES* surface = c.color ? Device().CreateRenderColorSurface(Device().CreateTextureID(), 256, 256,
                                                                                 c.format, true, false, false, bytes)
                                             : Device().CreateRenderDepthSurface(0, 256, 256, c.format, true, bytes);
        ASSERT_NE(surface, nullptr) << (c.color ? "colour " : "depth ") << c.format;
        EXPECT_EQ(bytes, c.expectedBytes) << (c.color ? "colour " : "depth ") << c.format;
        EXPECT_EQ(Device().GetFrameStats().renderTextureBytes, c.expectedBytes) << "counted while it lives";
        Device().DestroyRenderSurface(surface, bytes);
        EXPECT_EQ(surface, nullptr);
        EXPECT_EQ(Device().GetFrameStats().renderTextureBytes, 0) << "given back on destruction";
    }
}

TEST_F(RenderSurfaceTest, RefusedSurfacesAnswerNullWithNoBytes)
{
    int bytes = -1;
    EXPECT_EQ(Device().CreateRenderColorSurface(Device().CreateTextureID(), 64, 64, 2, false, false, false, bytes),
              nullptr)
        << "format 2 is never supported";
    EXPECT_EQ(bytes, 0);
    bytes = -1;
    EXPECT_EQ(Device().CreateRenderColorSurface(Device().CreateTextureID(), 64, 64, 0, true, true, false, bytes),
              nullptr)
        << "no cube-map surfaces";
    EXPECT_EQ(bytes, 0);

    GetGraphicsCaps().npotSupport = 0;
    bytes = -1;
    EXPECT_EQ(Device().CreateRenderColorSurface(Device().CreateTextureID(), 100, 100, 0, false, false, false, bytes),
              nullptr)
        << "100 x 100 without non-power-of-two support";
    EXPECT_EQ(bytes, 0);
    EXPECT_EQ(Device().CreateRenderDepthSurface(0, 100, 100, 2, false, bytes), nullptr);
    EXPECT_EQ(Device().GetFrameStats().renderTextureBytes, 0);
}

TEST_F(RenderSurfaceTest, DrawsIntoTheSurfaceAndSamplesItOnTheScreen)
{
    MakeTarget(16, 8);
    ASSERT_NE(m_Color, nullptr);
    ASSERT_NE(m_Depth, nullptr);
    const GLint screen = BoundFramebuffer();

    ASSERT_TRUE(Device().SetRenderTargets(m_Color, m_Depth, -1));
    EXPECT_NE(BoundFramebuffer(), screen) << "the device's own framebuffer object";
    ASSERT_EQ(GetGLESExtensionFunctions().glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES),
              GLenum(GL_FRAMEBUFFER_COMPLETE_OES));
    Device().SetViewport(0, 0, 16, 8);
    Device().Clear(kGfxClearAll, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
    std::vector<unsigned char> pixels(16 * 8 * 4);
    ASSERT_TRUE(Device().ReadPixels(0, 0, 16, 8, pixels.data()));
    EXPECT_TRUE(ColorNear(ColorRGBA32(pixels[0], pixels[1], pixels[2], pixels[3]), kRed, 0));
    EXPECT_TRUE(ColorNear(ColorRGBA32(pixels[pixels.size() - 4], pixels[pixels.size() - 3], pixels[pixels.size() - 2],
                                      pixels[pixels.size() - 1]),
                          kRed, 0));

    ASSERT_TRUE(Device().SetRenderTargets(nullptr, nullptr, -1));
    EXPECT_EQ(BoundFramebuffer(), screen) << "back on the main framebuffer";
    Device().SetViewport(0, 0, kWidth, kHeight);
    EXPECT_TRUE(ColorNear(Target().Pixel(1, 1), ColorRGBA32(0, 0, 0, 0), 0)) << "the screen was not drawn into";
    DrawTexturedQuad(Device(), int(m_Color->texture));
    EXPECT_TRUE(ColorNear(Target().Pixel(kWidth / 2, kHeight / 2), kRed, 1)) << "the render texture, sampled";
}

TEST_F(RenderSurfaceTest, SkippedScreenDrawsLeaveThePixelsButRenderTexturesStillGetTheirs)
{
    ASSERT_TRUE(MakeTargetBesideBlueScreen());

    Device().SetScreenDrawsSkipped(true);
    EXPECT_TRUE(Device().AreScreenDrawsSkipped());
    const int drawsBefore = Device().GetFrameStats().drawCalls;
    Device().Clear(kGfxClearAll, ColorRGBAf(0, 1, 0, 1), 1.0f, 0);
    DrawViewportQuad(Device());
    EXPECT_EQ(Device().GetFrameStats().drawCalls, drawsBefore + 1) << "a skipped draw is still counted";
    EXPECT_TRUE(ColorNear(Target().Pixel(kWidth / 2, kHeight / 2), kBlue, 0)) << "the screen kept its pixels";

    // A render texture drawn into while the screen's draws are skipped.
    EXPECT_TRUE(ClearTargetRedBesideScreen()) << "the render texture was cleared, the screen bound again";
    DrawTexturedQuad(Device(), int(m_Color->texture));
    EXPECT_TRUE(ColorNear(Target().Pixel(kWidth / 2, kHeight / 2), kBlue, 0)) << "back on the skipped screen";

    // The active surface destroyed: the device falls back to the screen,
    // whose draws stay skipped.
    MakeTarget(16, 8);
    ASSERT_TRUE(Device().SetRenderTargets(m_Color, m_Depth, -1));
    {
        LogCapture log;
        Device().DestroyRenderSurface(Color(), 0);
    }
    Device().Clear(kGfxClearAll, ColorRGBAf(0, 1, 0, 1), 1.0f, 0);
    EXPECT_TRUE(ColorNear(Target().Pixel(1, 1), kBlue, 0)) << "the fallback to the screen is skipped too";

    Device().SetScreenDrawsSkipped(false);
    DrawTexturedQuad(Device(), int(m_Surfaces[0]->texture));
    EXPECT_TRUE(ColorNear(Target().Pixel(kWidth / 2, kHeight / 2), kRed, 1)) << "drawn again";
}

// Unlike skipped draws, a frame kept off the screen hands its draws and
// clears to GL (the driver readies its drawing code for them); only the
// screen's pixels stay. The scissor the device is asked for meanwhile is
// the one GL has once the frame ends, and in a render texture at once.
TEST_F(RenderSurfaceTest, AFrameKeptOffScreenDrawsWithoutPixelsThereAndKeepsTheDevicesScissor)
{
    ASSERT_TRUE(MakeTargetBesideBlueScreen());

    Device().SetFrameKeptOffScreen(true);
    EXPECT_TRUE(Device().IsFrameKeptOffScreen());
    {
        GLESCallRecorder calls(true);
        Device().Clear(kGfxClearAll, ColorRGBAf(0, 1, 0, 1), 1.0f, 0);
        DrawViewportQuad(Device());
        EXPECT_EQ(calls.Count("glClear"), 1) << "the clear reaches GL";
        EXPECT_EQ(calls.Count("glDrawArrays") + calls.Count("glDrawElements"), 1) << "the draw reaches GL";
    }
    EXPECT_TRUE(ColorNear(Target().Pixel(kWidth / 2, kHeight / 2), kBlue, 0)) << "the screen kept its pixels";
    EXPECT_TRUE(ColorNear(Target().Pixel(1, 1), kBlue, 0)) << "the screen kept its pixels";

    // The left half, kept for later on the screen; a render texture (inside
    // that rectangle) is cleared whole now.
    Device().SetScissorRect(0, 0, kWidth / 2, kHeight);
    EXPECT_TRUE(ClearTargetRedBesideScreen()) << "the render texture was cleared, the screen bound again";
    Device().Clear(kGfxClearAll, ColorRGBAf(0, 1, 0, 1), 1.0f, 0);
    EXPECT_TRUE(ColorNear(Target().Pixel(1, 1), kBlue, 0)) << "back on the screen, still kept";

    Device().SetFrameKeptOffScreen(false);
    Device().Clear(kGfxClearAll, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
    EXPECT_TRUE(ColorNear(Target().Pixel(1, 1), kRed, 0)) << "inside the device's scissor";
    EXPECT_TRUE(ColorNear(Target().Pixel(kWidth - 2, 1), kBlue, 0)) << "outside the device's scissor";
    Device().DisableScissor();
    Device().Clear(kGfxClearAll, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
    EXPECT_TRUE(ColorNear(Target().Pixel(kWidth - 2, 1), kRed, 0)) << "no scissor";
}

TEST_F(RenderSurfaceTest, TheSameTargetTwiceAnswersFalseAndCountsOneChange)
{
    MakeTarget(16, 16);
    Device().ResetFrameStats();
    EXPECT_TRUE(Device().SetRenderTargets(m_Color, m_Depth, -1));
    EXPECT_FALSE(Device().SetRenderTargets(m_Color, m_Depth, -1));
    EXPECT_EQ(Device().GetFrameStats().renderTargetChanges, 1);
    EXPECT_EQ(Device().GetActiveRenderColorSurface(), m_Color);
    EXPECT_EQ(Device().GetActiveRenderDepthSurface(), m_Depth);
    EXPECT_TRUE(Device().SetRenderTargets(m_Color, m_Depth, 2)) << "another face is another target";
    EXPECT_TRUE(Device().SetRenderTargets(nullptr, nullptr, -1));
    EXPECT_FALSE(Device().SetRenderTargets(nullptr, nullptr, -1));
    EXPECT_EQ(Device().GetFrameStats().renderTargetChanges, 3);
    EXPECT_EQ(Device().GetActiveRenderColorSurface(), nullptr);
}

TEST_F(RenderSurfaceTest, ReturningToTheScreenDetachesOnlyWhenTheScreenIsNotBound)
{
    MakeTarget(16, 16);
    const GLint screen = BoundFramebuffer();
    ASSERT_TRUE(Device().SetRenderTargets(m_Color, m_Depth, -1));
    {
        GLESCallRecorder recorder(true);
        ASSERT_TRUE(Device().SetRenderTargets(nullptr, nullptr, -1));
        EXPECT_EQ(recorder.Count("glFramebufferTexture2DOES", {GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES}), 1)
            << "the colour texture is detached";
        EXPECT_EQ(recorder.Count("glFramebufferRenderbufferOES", {GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES}), 1);
        EXPECT_EQ(recorder.Count("glBindFramebufferOES", {GL_FRAMEBUFFER_OES, double(screen)}), 1);
    }

    // Something else bound the screen meanwhile: nothing to detach.
    ASSERT_TRUE(Device().SetRenderTargets(m_Color, m_Depth, -1));
    GetGLESExtensionFunctions().glBindFramebufferOES(GL_FRAMEBUFFER_OES, GLuint(screen));
    GLESCallRecorder recorder(true);
    ASSERT_TRUE(Device().SetRenderTargets(nullptr, nullptr, -1));
    EXPECT_EQ(recorder.Count("glFramebufferTexture2DOES"), 0);
    EXPECT_EQ(recorder.Count("glFramebufferRenderbufferOES"), 0);
    EXPECT_EQ(recorder.Count("glBindFramebufferOES"), 0);
}

TEST_F(RenderSurfaceTest, GrabCopiesTheCurrentTargetIntoTheSurface)
{
    MakeTarget(8, 8);
    // Left half blue, right half red on the screen.
    Device().SetScissorRect(0, 0, kWidth / 2, kHeight);
    Device().Clear(kGfxClearAll, ColorRGBAf(0, 0, 1, 1), 1.0f, 0);
    Device().SetScissorRect(kWidth / 2, 0, kWidth / 2, kHeight);
    Device().Clear(kGfxClearAll, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
    Device().DisableScissor();

    // An 8 x 8 block straddling the middle.
    Device().GrabIntoRenderTexture(m_Color, m_Depth, kWidth / 2 - 4, 0, 8, 8);
    DrawTexturedQuad(Device(), int(m_Color->texture));
    EXPECT_TRUE(ColorNear(Target().Pixel(2, kHeight / 2), kBlue, 1)) << "left of the copied block";
    EXPECT_TRUE(ColorNear(Target().Pixel(kWidth - 3, kHeight / 2), kRed, 1)) << "right of the copied block";
}

TEST_F(RenderSurfaceTest, DestroyingTheActiveSurfaceWarnsAndFallsBackToTheScreen)
{
    MakeTarget(16, 16);
    const GLint screen = BoundFramebuffer();
    ASSERT_TRUE(Device().SetRenderTargets(m_Color, m_Depth, -1));
    LogCapture log;
    Device().DestroyRenderSurface(Color(), 16 * 16 * 4);
    EXPECT_EQ(log.Count("RenderTexture warning: Destroying active render texture. Switching to main context."), 1);
    const std::vector<CapturedLogMessage> messages = log.Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0].file, "Runtime/GfxDevice/opengles/RenderTextureGLES");
    EXPECT_EQ(messages[0].line, 413);
    EXPECT_EQ(BoundFramebuffer(), screen);
    EXPECT_EQ(Device().GetActiveRenderColorSurface(), nullptr);
    Device().DestroyRenderSurface(Depth(), 16 * 16 * 4);
    EXPECT_EQ(log.Messages().size(), 1u) << "the depth surface was no longer active";
}

// Every surface destruction forgets the device state; the framebuffer
// object then goes back to GL rather than leaking a name each time, unless a
// render texture is bound to it.
TEST_F(RenderSurfaceTest, ForgettingTheStateGivesTheFramebufferObjectBack)
{
    MakeTarget(16, 16);
    const unsigned first = Device().GetFramebufferObject();
    ASSERT_NE(first, 0u);
    {
        GLESCallRecorder recorder(true);
        Device().DestroyRenderSurface(Color(), 0);
        EXPECT_EQ(recorder.Count("glDeleteFramebuffersOES"), 1);
    }
    EXPECT_EQ(Device().GetState().framebufferObject, 0u) << "made again on next use";

    MakeTarget(16, 16);
    ASSERT_TRUE(Device().SetRenderTargets(m_Color, m_Depth, -1));
    const unsigned bound = Device().GetFramebufferObject();
    GLESCallRecorder recorder(true);
    Device().InvalidateState();
    EXPECT_EQ(recorder.Count("glDeleteFramebuffersOES"), 0) << "a bound render texture keeps its framebuffer";
    EXPECT_EQ(Device().GetFramebufferObject(), bound);
}

TEST_F(RenderSurfaceTest, TheScreensColourBufferGivesTheDefaultFormat)
{
    // The screen's colour format is read from the bound renderbuffer.
    const GLESExtensionFunctions& gl = GetGLESExtensionFunctions();
    struct Case
    {
        GLenum internalFormat;
        int expected;
    };
    const Case cases[] = {{GL_RGB565_OES, 4}, {GL_RGBA4_OES, 5}, {GL_RGB5_A1_OES, 6}, {GL_RGBA8_OES, 0}};
    for (const Case& c : cases)
    {
        GLuint renderbuffer = 0;
        gl.glGenRenderbuffersOES(1, &renderbuffer);
        gl.glBindRenderbufferOES(GL_RENDERBUFFER_OES, renderbuffer);
        gl.glRenderbufferStorageOES(GL_RENDERBUFFER_OES, c.internalFormat, 4, 4);
        const int expected = GetGraphicsCaps().supportsRenderTextureFormat[c.expected] ? c.expected : 0;
        EXPECT_EQ(Device().GetDefaultRTFormat(), expected) << "internal format " << c.internalFormat;
        gl.glDeleteRenderbuffersOES(1, &renderbuffer);
    }

    MakeTarget(16, 16, GetGraphicsCaps().supportsRenderTextureFormat[4] ? 4 : 0);
    ASSERT_TRUE(Device().SetRenderTargets(m_Color, m_Depth, -1));
    EXPECT_EQ(Device().GetDefaultRTFormat(), m_Color->format) << "a render texture as target answers its own";
}

} // namespace
