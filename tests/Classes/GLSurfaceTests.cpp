/*
 * Starts the player's graphics device on a headless GL surface, presents frames, and checks the
 * surface's buffers, the framebuffer bound, the pixels and the printed lines. A test registers a
 * view, calls PlayerStartupGfxDevice, and then draws and presents through the device. The surface
 * and its settings live in the state from GetShellGLState, which outlives a test, so TearDown has
 * to undo the start. Sample counts change at a present, not at start up, so the multisampling
 * tests offer the emulated functions after start up and present once before they expect 4 samples.
 */
#include "Classes/PlatformGLView.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GLESExtensionFunctions.h"
#include "Runtime/Graphics/ImageLoading.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Misc/PlayerGfxDevice.h"
#include "Runtime/Utilities/PlatformServices.h"
#include "support/ConsoleCapture.h"
#include "support/FakeSystemInfoModule.h"
#include "support/ImageTargetForTests.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"
#include "tests/support/EngineTestReset.h"

#include <gtest/gtest.h>

#include <EGL/egl.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

using namespace Mirel;

namespace
{

class GLSurfaceTest : public ::testing::Test
{
protected:
    // Takes the start up apart in order: the device goes while its GL view still exists, then its
    // pointer is cleared, then the view and the two factories. It also copes with a test whose
    // start up failed, since deleting a null device does nothing, and with the test that calls it
    // by hand halfway.
    void TearDown() override
    {
        delete GetGfxDevicePtr();
        SetGfxDevice(nullptr);
        ReleasePlatformGLView();
        SetOSGLContextFactory(nullptr);
        SetPlatformGLViewFactory(nullptr);
        GetShellGLState().targetResolution = 0;
    }

    // Width and height are in points, and scale turns them into pixels: 320 by 480 at scale 2
    // makes a surface of 640 by 960. At the default scale of 1 the two sizes are the same.
    static OSGLContextConfig Headless(int width, int height, float scale = 1.0f)
    {
        OSGLContextConfig config;
        config.headless = true;
        config.width = width;
        config.height = height;
        config.scale = scale;
        return config;
    }
};

// A context factory that gives no context, for the test of a start up that has to end with status
// 1 and no device.
std::unique_ptr<OSGLContext> NoContext(const OSGLContextConfig&)
{
    return nullptr;
}

// A headless context whose platform refuses every present.
class RefusingPresentContext : public OSGLContext
{
public:
    // Wraps a real headless context, so start up and drawing run on actual GL and the present
    // alone fails. The inner context is made from the same config as the base class.
    explicit RefusingPresentContext(const OSGLContextConfig& config)
        : OSGLContext(config)
        , m_Inner(CreateHeadlessGLContext(config))
    {
    }
    // Checks m_Inner because the headless context may not have been made, and then reports
    // failure. The other forwarding methods use m_Inner unchecked, so they need a wrapper whose
    // inner context exists.
    bool MakeCurrent() override { return m_Inner && m_Inner->MakeCurrent(); }
    void* GetCurrentToken() const override { return m_Inner->GetCurrentToken(); }
    void RestoreCurrent(void* token) override { m_Inner->RestoreCurrent(token); }
    void* GetToken() const override { return m_Inner->GetToken(); }
    bool AllocateDrawableStorage(int width, int height) override
    {
        return m_Inner->AllocateDrawableStorage(width, height);
    }
    // Refuses without passing the call on, so the failure comes from the context's answer and not
    // from any GL error.
    bool Present(int, int) override { return false; }

private:
    std::unique_ptr<OSGLContext> m_Inner;
};

std::unique_ptr<OSGLContext> RefusingPresent(const OSGLContextConfig& config)
{
    return std::unique_ptr<OSGLContext>(new RefusingPresentContext(config));
}

// Mesa's OpenGL ES 1.1 offers no multisample framebuffers. These stand in for
// a GL that does, so that the surface's own steps run on real buffers: the
// storage is single-sample, and the resolve records its framebuffers and
// copies the read framebuffer's colour into a texture that the test attached
// to the draw framebuffer (the surface's renderbuffer gets no copy).
struct EmulatedMultisample
{
    // One pair for each resolve, read framebuffer first and draw framebuffer second, in call
    // order. The records are static because Storage and Resolve are static functions with no
    // object to keep them in.
    static inline std::vector<std::pair<uint32_t, uint32_t>> resolves;
    // One entry for each call of Storage, added before the GL call, so a refused request counts
    // too. A complete build leaves {4, 4} for colour and depth; a build refused at its first
    // buffer leaves one entry.
    static inline std::vector<int> storageSamples;
    static inline bool refuseStorage = false;
    // Zero means that a resolve copies nothing. Offer sets it back to 0, so a test that wants the
    // copy sets the texture and its size after calling Offer; the two sizes below are read only
    // when a texture is set.
    static inline GLuint copyTexture = 0;
    static inline int copyWidth = 0;
    static inline int copyHeight = 0;

    static void Storage(unsigned target, int samples, unsigned format, int width, int height)
    {
        storageSamples.push_back(samples);
        // An invalid format makes the GL error a GL without the memory gives.
        GetGLESExtensionFunctions().glRenderbufferStorageOES(target, refuseStorage ? 0 : format, width, height);
    }
    // Records the pair, copies the pixels if a texture was given, and leaves the draw framebuffer
    // bound. Callers therefore have to bind their own framebuffer again, which the tests check
    // with BoundFramebuffer.
    static void Resolve(uint32_t readFramebuffer, uint32_t drawFramebuffer)
    {
        resolves.emplace_back(readFramebuffer, drawFramebuffer);
        const GLESExtensionFunctions& gl = GetGLESExtensionFunctions();
        if (copyTexture != 0)
        {
            std::vector<unsigned char> pixels(size_t(copyWidth) * size_t(copyHeight) * 4);
            // glReadPixels reads from the bound framebuffer, so the read framebuffer has to be
            // bound before it. The buffer above holds four bytes per pixel: 8 by 8 needs 256.
            gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, readFramebuffer);
            glReadPixels(0, 0, copyWidth, copyHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            // The copy needs its own texture bound, so the caller's binding is kept and put back;
            // otherwise later drawing would use the copy's texture.
            GLint previousTexture = 0;
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
            glBindTexture(GL_TEXTURE_2D, copyTexture);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, copyWidth, copyHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            glBindTexture(GL_TEXTURE_2D, GLuint(previousTexture));
        }
        gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, drawFramebuffer);
    }
    // Empties the records and puts the two emulated functions into the shell state as if the GL
    // offered them. It resets refuseStorage and copyTexture, so those are set after this call. It
    // does not touch the surface: the next present is what rebuilds it with samples.
    static void Offer()
    {
        resolves.clear();
        storageSamples.clear();
        refuseStorage = false;
        copyTexture = 0;
        ShellGLState& state = GetShellGLState();
        state.multisampleSupported = true;
        state.multisample.renderbufferStorageMultisample = Storage;
        state.multisample.resolveMultisampleFramebuffer = Resolve;
    }
};

// The framebuffer bound now.
GLuint BoundFramebuffer()
{
    // Asks GL itself, so a test can tell whether the real binding agrees with what
    // GetCurrentFramebuffer says the engine draws into.
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &bound);
    return GLuint(bound);
}

// Returns four bytes per pixel, bottom row first, from whichever framebuffer is bound; the caller
// binds the one it wants first.
std::vector<unsigned char> ReadBound(int width, int height)
{
    std::vector<unsigned char> pixels(size_t(width) * size_t(height) * 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// A white triangle over black, its slanted edge across the frame.
void DrawTriangleFrame(GfxDevice& device)
{
    // With all three matrices at identity the vertices below are already clip coordinates, from -1
    // to 1 across the frame, whatever the surface's size.
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetProjectionMatrix(identity);
    device.SetViewMatrix(identity);
    device.SetWorldMatrix(identity);
    device.Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    device.ImmediateBegin(kPrimitiveTriangles);
    device.ImmediateColor(1, 1, 1, 1);
    device.ImmediateVertex(-1, -1, 0);
    device.ImmediateVertex(1, -1, 0);
    // The top corner at 0.7 makes the edge fall 0.85 of a pixel per column in a square frame: at
    // 64 by 64 it drops 54.4 rows over 64 columns. It so cuts pixels at many different fractions,
    // which gives multisampling something to smooth.
    device.ImmediateVertex(-1, 0.7f, 0);
    device.ImmediateEnd();
}

// Looks at red alone, which is enough for a white shape on black. Pure black and white fall
// outside the limits, while a pixel with one of four samples covered comes out near 64 and is
// counted.
int CountIntermediatePixels(const std::vector<unsigned char>& rgba)
{
    int count = 0;
    for (size_t i = 0; i < rgba.size(); i += 4)
        if (rgba[i] > 16 && rgba[i] < 239)
            ++count;
    return count;
}

} // namespace

TEST_F(GLSurfaceTest, HeadlessSurfaceOfTheConfiguredSizeShowsAClearedFrame)
{
    ConsoleCapture console;
    RegisterPlatformGLView(Headless(320, 480));
    ASSERT_EQ(PlayerStartupGfxDevice(), 0) << console.Text();
    EXPECT_EQ(GetSurfaceWidth(), 320);
    EXPECT_EQ(GetSurfaceHeight(), 480);
    EXPECT_TRUE(GetShellGLState().surfaceExists);
    const GLSurface& surface = GetShellGLState().surface;
    EXPECT_NE(surface.framebuffer, 0u);
    EXPECT_NE(surface.depthRenderbuffer, 0u) << "a 16-bit depth buffer";
    EXPECT_EQ(surface.sampleCount, 0) << "Mesa has no multisample framebuffers";
    EXPECT_EQ(GetCurrentFramebuffer(), surface.framebuffer) << "the engine renders into the surface";

    const std::string text = console.Text();
    EXPECT_NE(text.find("Renderer: "), std::string::npos) << text;
    EXPECT_NE(text.find("Creating OpenGLES1.x graphics device\n"), std::string::npos) << text;

    GfxDevice& device = GetGfxDevice();
    device.Clear(kGfxClearAll, ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f), 1.0f, 0);
    device.PresentFrame();
    std::vector<unsigned char> pixels(320 * 480 * 4);
    ASSERT_TRUE(device.ReadPixels(0, 0, 320, 480, pixels.data()));
    // The clear colour in bytes: 0.2 * 255 = 51, 0.4 * 255 = 102 and 0.6 * 255 = 153. The
    // comparison allows 2 either way for the rounding of the GL.
    const int expected[4] = {51, 102, 153, 255};
    // Samples the first pixel, the one at the start of row 240 and the last one. Each offset is a
    // multiple of 4, so c runs over red, green, blue and alpha.
    for (size_t i : {size_t(0), pixels.size() / 2, pixels.size() - 4})
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(pixels[i + c], expected[c], 2) << "pixel byte " << i + c;
    EXPECT_EQ(console.Text().find("failed to present renderbuffer"), std::string::npos);
}

TEST_F(GLSurfaceTest, ContentScaleFollowsTheTargetResolutionSetting)
{
    RegisterPlatformGLView(Headless(320, 480, 2.0f));
    ASSERT_EQ(PlayerStartupGfxDevice(), 0);
    EXPECT_EQ(GetSurfaceWidth(), 640);
    EXPECT_EQ(GetSurfaceHeight(), 960);
    EXPECT_FLOAT_EQ(GetContentScale(), 2.0f);
    // Ends the first start so that a second can follow in the same test; the fixture runs TearDown
    // once more after the test. targetResolution has to be set after this call, because TearDown
    // puts it back to 0.
    TearDown();

    GetShellGLState().targetResolution = 1;
    // Put back to 1 so that a scale left by the first start cannot decide the second surface's
    // size.
    GetShellGLState().contentScale = 1.0f;
    RegisterPlatformGLView(Headless(320, 480, 2.0f));
    ASSERT_EQ(PlayerStartupGfxDevice(), 0);
    EXPECT_EQ(GetSurfaceWidth(), 320) << "targetResolution 1 keeps the point size";
    EXPECT_EQ(GetSurfaceHeight(), 480);
}

TEST_F(GLSurfaceTest, ContextThatCannotBeCreatedFailsStartUpWithStatus1)
{
    ConsoleCapture console;
    SetOSGLContextFactory(NoContext);
    RegisterPlatformGLView(Headless(320, 480));
    EXPECT_EQ(PlayerStartupGfxDevice(), 1);
    EXPECT_EQ(GetGfxDevicePtr(), nullptr);
    // The whole text is compared, so any further line printed during the failed start up fails the
    // test as well.
    EXPECT_EQ(console.Text(), "   gfx device intialization failed\n");
}

TEST_F(GLSurfaceTest, SurfaceWithoutStorageFailsStartUpInsteadOfReportingSuccess)
{
    ConsoleCapture console;
    // At four bytes a pixel this asks for 40 billion bytes, so the storage request has to fail
    // although the context itself can be made.
    RegisterPlatformGLView(Headless(100000, 100000));
    EXPECT_EQ(PlayerStartupGfxDevice(), 1);
    EXPECT_FALSE(GetShellGLState().surfaceExists);
    EXPECT_EQ(GetShellGLState().surface.framebuffer, 0u) << "nothing half-made is left";
    const std::string text = console.Text();
    EXPECT_NE(text.find("FAILED allocating render buffer storage from gles context\n"), std::string::npos) << text;
    EXPECT_NE(text.find("   gfx device intialization failed\n"), std::string::npos) << text;
}

TEST_F(GLSurfaceTest, MultisamplingSmoothsEdgesWhereOfferedAndChangesNothingWhereNot)
{
    FakeSystemInfoModule module(64, 64);
    // Set before start up, because the wanted sample count is already expected right after it.
    module.platform = 8; // a device that asks for 4 samples
    RegisterPlatformGLView(Headless(64, 64));
    ASSERT_EQ(PlayerStartupGfxDevice(), 0);
    EXPECT_EQ(GetShellGLState().wantedSampleCount, 4);
    EXPECT_EQ(GetShellGLState().surface.sampleCount, 0) << "the extension is probed after the surface exists";
    // Sets multisampleSupported from what the running GL really offers. This test does not use
    // EmulatedMultisample, so the smoothing it checks is the GL's own.
    ProbeGLESExtensions();
    GfxDevice& device = GetGfxDevice();
    std::vector<unsigned char> singleSample, latest;
    int width = 0, height = 0;

    // This frame is drawn before the first present and is therefore single-sample even on a GL
    // with the extension. Its present switches the surface over, so the frame after it is the
    // first that can have smooth edges.
    DrawTriangleFrame(device);
    device.PresentFrame();
    ASSERT_TRUE(ReadSurfaceFrame(singleSample, width, height));
    EXPECT_EQ(CountIntermediatePixels(singleSample), 0) << "a single-sample edge is hard";

    DrawTriangleFrame(device);
    device.PresentFrame();
    ASSERT_TRUE(ReadSurfaceFrame(latest, width, height));
    const GLSurface& surface = GetShellGLState().surface;
    if (!GetShellGLState().multisampleSupported)
    {
        EXPECT_EQ(surface.sampleCount, 0);
        EXPECT_EQ(surface.msaaFramebuffer, 0u);
        EXPECT_EQ(latest, singleSample) << "without the extension every frame is drawn as before";
        // The skip also leaves the test, so the checks below run only where multisampling is real.
        GTEST_SKIP() << "this GL offers no GL_APPLE_framebuffer_multisample: only the 0-sample path ran";
    }
    EXPECT_EQ(surface.sampleCount, 4);
    EXPECT_GT(CountIntermediatePixels(latest), 0) << "the resolved edge has intermediate pixels";
    // Points well away from the edge, where multisampling must not change the colour. With row 0
    // at the bottom the edge is about 45 rows up at column 10, so (10, 40) and (4, 4) are in the
    // white and (60, 60) is in the black.
    for (const std::pair<int, int>& at : {std::make_pair(4, 4), std::make_pair(60, 60), std::make_pair(10, 40)})
    {
        const size_t i = (size_t(at.second) * 64 + size_t(at.first)) * 4;
        EXPECT_NEAR(latest[i], singleSample[i], 2) << "solid area at " << at.first << ", " << at.second;
    }
}

TEST_F(GLSurfaceTest, MultisampledFramesDrawIntoTheirOwnFramebufferAndResolveIntoTheSurfaceAtPresent)
{
    FakeSystemInfoModule module(32, 32);
    module.platform = 2;
    RegisterPlatformGLView(Headless(32, 32));
    ASSERT_EQ(PlayerStartupGfxDevice(), 0);
    EmulatedMultisample::Offer();
    GfxDevice& device = GetGfxDevice();
    device.PresentFrame(); // the first present switches to the wanted count

    const GLSurface& surface = GetShellGLState().surface;
    ASSERT_EQ(surface.sampleCount, 4);
    EXPECT_EQ(EmulatedMultisample::storageSamples, (std::vector<int>{4, 4})) << "colour and depth";
    EXPECT_NE(surface.msaaFramebuffer, 0u);
    EXPECT_NE(surface.msaaColorRenderbuffer, 0u);
    EXPECT_NE(surface.msaaDepthRenderbuffer, 0u);
    // In this mode the surface's own framebuffer only receives the resolved colour, so its depth
    // buffer is given up and depth lives beside the multisampled colour.
    EXPECT_EQ(surface.depthRenderbuffer, 0u) << "the multisample framebuffer has the depth buffer";
    EXPECT_EQ(GetCurrentFramebuffer(), surface.msaaFramebuffer);
    EXPECT_EQ(BoundFramebuffer(), surface.msaaFramebuffer);

    device.Clear(kGfxClearAll, ColorRGBAf(0, 1, 0, 1), 1.0f, 0);
    EmulatedMultisample::resolves.clear();
    device.PresentFrame();
    EXPECT_EQ(EmulatedMultisample::resolves,
              (std::vector<std::pair<uint32_t, uint32_t>>{{surface.msaaFramebuffer, surface.framebuffer}}));
    // The emulated resolve leaves the surface's framebuffer bound, so this holds only if the
    // present binds the multisample framebuffer again afterwards.
    EXPECT_EQ(BoundFramebuffer(), surface.msaaFramebuffer) << "the next frame draws multisampled again";
    EXPECT_EQ(module.grabs, 0) << "nothing is grabbed without a request";
}

TEST_F(GLSurfaceTest, ScreenshotRequestTakesExactlyOneFrameWithoutMultisamplingAndGrabsItBeforeItsPresent)
{
    constexpr int kSize = 16;
    FakeSystemInfoModule module(kSize, kSize);
    module.platform = 9;
    RegisterPlatformGLView(Headless(kSize, kSize));
    ASSERT_EQ(PlayerStartupGfxDevice(), 0);
    EmulatedMultisample::Offer();
    GfxDevice& device = GetGfxDevice();
    // A reference into the shell state, so the checks below see each rebuild of the surface
    // without fetching it again.
    const GLSurface& surface = GetShellGLState().surface;
    device.PresentFrame();
    ASSERT_EQ(surface.sampleCount, 4);
    // The first switch to 4 samples has already made its two buffers, so later checks count from
    // here.
    const size_t storageBefore = EmulatedMultisample::storageSamples.size();

    // Frame N: the request comes during the frame and is latched after it.
    device.Clear(kGfxClearAll, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
    // Set after the clear, so the request arrives while the frame is being drawn multisampled. The
    // present below therefore only latches it and rebuilds the surface without samples.
    module.requested = true;
    device.PresentFrame();
    EXPECT_TRUE(GetShellGLState().screenshotLatch);
    EXPECT_EQ(module.grabs, 0) << "frame N was drawn multisampled: not grabbed";
    EXPECT_EQ(surface.sampleCount, 0);
    EXPECT_EQ(surface.msaaFramebuffer, 0u);
    EXPECT_NE(surface.depthRenderbuffer, 0u);
    EXPECT_EQ(GetCurrentFramebuffer(), surface.framebuffer);

    // Frame N+1: drawn into the surface itself and grabbed before its present.
    EmulatedMultisample::resolves.clear();
    device.Clear(kGfxClearAll, ColorRGBAf(0, 0, 1, 1), 1.0f, 0);
    device.PresentFrame();
    EXPECT_EQ(module.grabs, 1);
    // The fake module notes whether the request was still set when it was asked to grab. Clearing
    // the request first would lose the reason for the grab.
    EXPECT_TRUE(module.requestedAtGrab) << "grabbed before the request was cleared";
    EXPECT_EQ(module.clears, 1);
    EXPECT_TRUE(EmulatedMultisample::resolves.empty()) << "a single-sample frame is not resolved";
    ASSERT_EQ(module.grabbed.size(), size_t(kSize * kSize * 4));
    // The first and the last pixel of 16 * 16 * 4 = 1024 bytes, at offsets 0 and 1020. Blue is
    // frame N+1's colour; red here would mean that frame N was taken.
    for (size_t i : {size_t(0), module.grabbed.size() - 4})
        EXPECT_EQ(std::vector<unsigned char>(module.grabbed.begin() + i, module.grabbed.begin() + i + 4),
                  (std::vector<unsigned char>{0, 0, 255, 255}))
            << "the grab sees frame N+1's pixels";
    EXPECT_FALSE(GetShellGLState().screenshotLatch);

    // Frame N+2: multisampled again.
    EXPECT_EQ(surface.sampleCount, 4);
    EXPECT_NE(surface.msaaFramebuffer, 0u);
    EXPECT_EQ(GetCurrentFramebuffer(), surface.msaaFramebuffer);
    device.Clear(kGfxClearAll, ColorRGBAf(0, 1, 0, 1), 1.0f, 0);
    device.PresentFrame();
    EXPECT_EQ(module.grabs, 1);
    EXPECT_EQ(EmulatedMultisample::resolves.size(), 1u);
    EXPECT_EQ(EmulatedMultisample::storageSamples.size() - storageBefore, 2u)
        << "the multisample buffers were made once more: rebuilt to 0 and back to 4";
}

TEST_F(GLSurfaceTest, RenderTextureGivesTheFrameBackToTheFramebufferTheSurfaceDrawsIntoNow)
{
    constexpr int kSize = 16;
    FakeSystemInfoModule module(kSize, kSize);
    module.platform = 10;
    RegisterPlatformGLView(Headless(kSize, kSize));
    ASSERT_EQ(PlayerStartupGfxDevice(), 0);
    EmulatedMultisample::Offer();
    GfxDevice& device = GetGfxDevice();
    const GLSurface& surface = GetShellGLState().surface;
    device.PresentFrame();
    ASSERT_EQ(surface.sampleCount, 4);

    int colorBytes = 0, depthBytes = 0;
    RenderSurfaceGLES* color = device.CreateRenderColorSurface(0, 8, 8, 0, true, false, false, colorBytes);
    RenderSurfaceGLES* depth = device.CreateRenderDepthSurface(0, 8, 8, 1, true, depthBytes);
    ASSERT_NE(color, nullptr);
    ASSERT_NE(depth, nullptr);
    device.SetRenderTargets(color, depth, 0);
    // Null targets mean the frame's own framebuffer, which has to be the multisample one while the
    // surface has 4 samples.
    device.SetRenderTargets(nullptr, nullptr, 0);
    EXPECT_EQ(BoundFramebuffer(), surface.msaaFramebuffer);

    // The screenshot frame draws into the surface itself: a render texture
    // used during it hands the frame back there, not to the multisample
    // framebuffer that no longer exists.
    module.requested = true;
    device.PresentFrame();
    ASSERT_EQ(surface.sampleCount, 0);
    // The same two render surfaces are used again after the rebuild. A framebuffer remembered from
    // the first use would now be the deleted multisample one, so the way back has to be looked up
    // at the time of the switch.
    device.SetRenderTargets(color, depth, 0);
    device.SetRenderTargets(nullptr, nullptr, 0);
    EXPECT_EQ(BoundFramebuffer(), surface.framebuffer);
    device.Clear(kGfxClearAll, ColorRGBAf(0, 0, 1, 1), 1.0f, 0);
    device.PresentFrame();
    ASSERT_EQ(module.grabs, 1);
    EXPECT_EQ(std::vector<unsigned char>(module.grabbed.begin(), module.grabbed.begin() + 4),
              (std::vector<unsigned char>{0, 0, 255, 255}));
    // Released while the device still exists, since TearDown deletes it. The byte counts filled in
    // at creation are handed back here.
    device.DestroyRenderSurface(color, colorBytes);
    device.DestroyRenderSurface(depth, depthBytes);
}

namespace
{
// ScreenshotDocumentsPath takes no argument, so it finds the folder through this pointer. The
// folder is a local of the test that sets it, and the pointer is good only while that test runs.
ScratchFolder* gScreenshotHome = nullptr;
std::string ScreenshotDocumentsPath()
{
    return gScreenshotHome->File("Documents");
}
} // namespace

TEST_F(GLSurfaceTest, ScriptScreenshotIsWrittenFromTheResolvedFrameAtPresent)
{
    // The request is the player runtime's, as in the player.
    ScopedLayerState playerRuntime("player runtime");
    ScratchFolder home;
    gScreenshotHome = &home;
    PlatformServices services;
    services.getDocumentsPath = &ScreenshotDocumentsPath;
    SetPlatformServices(services);
    FakeSystemInfoModule module(16, 16);
    module.platform = 3;
    // Wider than it is high, so an image written with width and height exchanged would be noticed.
    RegisterPlatformGLView(Headless(16, 8));
    ASSERT_EQ(PlayerStartupGfxDevice(), 0);
    GfxDevice& device = GetGfxDevice();

    // The single-sample pass has to come first: once Offer and a present have switched the surface
    // to 4 samples, it stays there for the rest of the test.
    for (bool multisampled : {false, true})
    {
        SCOPED_TRACE(multisampled ? "multisampled" : "single-sample");
        if (multisampled)
        {
            EmulatedMultisample::Offer();
            device.PresentFrame();
            ASSERT_EQ(GetShellGLState().surface.sampleCount, 4);
            // The emulated resolve cannot copy into the surface's renderbuffer:
            // the multisample frame is drawn into the surface's colour by hand
            // below, so the capture must read the surface, not the bound
            // multisample framebuffer (which holds another colour).
        }
        device.Clear(kGfxClearAll, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
        if (multisampled)
        {
            // Paints the surface yellow while the multisample framebuffer keeps the red from the
            // clear, then binds the latter again as the engine expects. Green in the file is then
            // 255 if the surface was read and 0 if the bound framebuffer was.
            GetGLESExtensionFunctions().glBindFramebufferOES(GL_FRAMEBUFFER_OES, GetShellGLState().surface.framebuffer);
            glClearColor(1, 1, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            GetGLESExtensionFunctions().glBindFramebufferOES(GL_FRAMEBUFFER_OES, GetCurrentFramebuffer());
        }
        // Both passes use the same file name. A second capture that was not written would leave
        // the first pass's red picture, and the green check of 255 would fail.
        ASSERT_TRUE(QueueScreenshot("shot.png"));
        device.PresentFrame();
        EXPECT_FALSE(IsScreenshotRequested());
        std::ifstream file(home.File("Documents/shot.png"), std::ios::binary);
        ASSERT_TRUE(file.good());
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        ImageTargetForTests image;
        ASSERT_TRUE(LoadPNGIntoTexture(image, bytes.data(), bytes.size()));
        EXPECT_EQ(image.GetDataWidth(), 16);
        EXPECT_EQ(image.GetDataHeight(), 8);
        ASSERT_EQ(image.GetTextureFormat(), kTexFormatARGB32) << "how the PNG loader stores pixels";
        // In ARGB32 alpha comes first, so one byte further on pixel[0] is red, pixel[1] green and
        // pixel[2] blue.
        const uint8_t* pixel = image.Level0().GetImageData() + 1;
        EXPECT_EQ(pixel[0], 255);
        EXPECT_EQ(pixel[1], multisampled ? 255 : 0) << "the surface's finished frame, not the bound framebuffer";
        EXPECT_EQ(pixel[2], 0);
    }

    // A Documents folder gone before the present: the request is dropped
    // with the capture's line.
    ASSERT_TRUE(QueueScreenshot("lost.png"));
    std::filesystem::remove_all(home.File("Documents"));
    // Begun after the request was queued, so the one message expected below can come only from the
    // present.
    LogCapture log;
    device.PresentFrame();
    EXPECT_FALSE(IsScreenshotRequested());
    const std::vector<CapturedLogMessage> messages = log.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, "Failed to store screen shot");
    EXPECT_EQ(messages[0].file, "Runtime/Misc/CaptureScreenshot");
    EXPECT_EQ(messages[0].line, 108);
    EXPECT_EQ(messages[0].logType, kLogTypeError);
    // Takes ScreenshotDocumentsPath out of the services before the folder it points to goes out of
    // scope.
    SetPlatformServices(PlatformServices());
}

TEST_F(GLSurfaceTest, ResolveMSAAFramebufferIsRefusedForTheSurfaceAndWithoutMultisampling)
{
    FakeSystemInfoModule module(8, 8);
    module.platform = 8;
    RegisterPlatformGLView(Headless(8, 8));
    ASSERT_EQ(PlayerStartupGfxDevice(), 0);
    const GLESExtensionFunctions& gl = GetGLESExtensionFunctions();
    ShellGLState& state = GetShellGLState();

    // A render target: a framebuffer cleared to one colour, and a texture to
    // resolve it into.
    GLuint source = 0, sourceColor = 0, target = 0;
    gl.glGenRenderbuffersOES(1, &sourceColor);
    gl.glBindRenderbufferOES(GL_RENDERBUFFER_OES, sourceColor);
    gl.glRenderbufferStorageOES(GL_RENDERBUFFER_OES, GL_RGBA8_OES, 8, 8);
    gl.glGenFramebuffersOES(1, &source);
    glGenTextures(1, &target);
    glBindTexture(GL_TEXTURE_2D, target);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 8, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, source);
    gl.glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, sourceColor);
    glClearColor(0, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Gives the binding back to the surface, so that the presents in the loop start from the
    // framebuffer the engine expects.
    gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, GetCurrentFramebuffer());

    struct Case
    {
        const char* what;
        bool offered;
        bool presentFirst; // the present switches the surface to 4 samples
        int sourceKind;    // 0 the render target, 1 the surface, 2 its multisample framebuffer
        bool resolved;
    };
    // The first four cases each break one condition and leave the others met; the last meets them
    // all and is the one that resolves.
    const Case cases[] = {
        {"sample count 0", true, false, 0, false},
        {"multisampling not supported", false, true, 0, false},
        {"the surface's own framebuffer", true, true, 1, false},
        {"the surface's multisample framebuffer", true, true, 2, false},
        {"a multisampled render target", true, true, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EmulatedMultisample::Offer();
        EmulatedMultisample::copyTexture = target;
        EmulatedMultisample::copyWidth = 8;
        EmulatedMultisample::copyHeight = 8;
        // Makes each case begin as a single-sample surface, so that a present finds 4 samples
        // wanted and rebuilds with the functions just offered. The first case makes no present and
        // keeps the 0.
        state.surface.sampleCount = 0;
        if (c.presentFirst)
            GetGfxDevice().PresentFrame();
        // Support is withdrawn only after the present, so the surface still has 4 samples and the
        // refusal can come from nothing but the missing support.
        if (!c.offered)
        {
            state.multisampleSupported = false;
            ASSERT_EQ(state.surface.sampleCount, 4);
        }
        // Chosen after the present, because the rebuild can give the surface's framebuffers new
        // names.
        const uint32_t sourceFramebuffer = c.sourceKind == 1   ? state.surface.framebuffer
                                           : c.sourceKind == 2 ? state.surface.msaaFramebuffer
                                                               : source;
        const GLuint boundBefore = BoundFramebuffer();
        EXPECT_EQ(ResolveMSAAFramebuffer(sourceFramebuffer, target, 0, 0, 0), c.resolved);
        EXPECT_EQ(BoundFramebuffer(), boundBefore) << "the previous framebuffer binding is restored";
        // The switching present ends a frame drawn without samples and records no resolve, so a
        // recorded one comes from the call above.
        ASSERT_EQ(EmulatedMultisample::resolves.size(), c.resolved ? 1u : 0u);
        if (!c.resolved)
            continue;
        EXPECT_EQ(EmulatedMultisample::resolves[0].first, source);
        // The target texture holds the render target's pixels.
        GLuint check = 0;
        // OpenGL ES 1.1 cannot read a texture back directly, so it is attached to a framebuffer of
        // its own and read from there. Cyan is the colour the source was cleared to.
        gl.glGenFramebuffersOES(1, &check);
        gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, check);
        gl.glFramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, target, 0);
        const std::vector<unsigned char> pixels = ReadBound(8, 8);
        EXPECT_EQ(std::vector<unsigned char>(pixels.begin(), pixels.begin() + 4),
                  (std::vector<unsigned char>{0, 255, 255, 255}));
        // Bound again before the delete, because deleting the bound framebuffer would make the
        // binding fall back to 0.
        gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, boundBefore);
        gl.glDeleteFramebuffersOES(1, &check);
    }
    gl.glDeleteFramebuffersOES(1, &source);
    gl.glDeleteRenderbuffersOES(1, &sourceColor);
    glDeleteTextures(1, &target);
}

TEST_F(GLSurfaceTest, MultisampleBuffersThatCannotBeMadeDropTheRunToNoMultisamplingWithOneLine)
{
    ConsoleCapture console;
    FakeSystemInfoModule module(8, 8);
    module.platform = 7;
    RegisterPlatformGLView(Headless(8, 8));
    ASSERT_EQ(PlayerStartupGfxDevice(), 0);
    EmulatedMultisample::Offer();
    EmulatedMultisample::refuseStorage = true;
    GfxDevice& device = GetGfxDevice();
    // The first present tries the multisample buffers and fails; the other two show that the
    // attempt is not repeated and that frames go on.
    for (int frame = 0; frame < 3; ++frame)
    {
        device.Clear(kGfxClearAll, ColorRGBAf(0, 0, 1, 1), 1.0f, 0);
        device.PresentFrame();
    }
    const GLSurface& surface = GetShellGLState().surface;
    EXPECT_EQ(surface.sampleCount, 0);
    EXPECT_FALSE(GetShellGLState().multisampleSupported) << "not tried again for the run";
    EXPECT_EQ(surface.msaaFramebuffer, 0u);
    EXPECT_EQ(surface.msaaColorRenderbuffer, 0u);
    EXPECT_NE(surface.depthRenderbuffer, 0u);
    EXPECT_EQ(GetCurrentFramebuffer(), surface.framebuffer);
    // One request over three frames: the refused colour buffer ended the attempt before depth was
    // asked for, and no later present tried again.
    EXPECT_EQ(EmulatedMultisample::storageSamples.size(), 1u);
    const std::string text = console.Text();
    const std::string line = "Multisample buffers of 4 samples could not be made: drawing without multisampling\n";
    EXPECT_NE(text.find(line), std::string::npos) << text;
    // The first and the last occurrence are at the same place only if the line was printed once.
    EXPECT_EQ(text.find(line), text.rfind(line)) << "one line";
    std::vector<unsigned char> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(ReadSurfaceFrame(pixels, width, height));
    EXPECT_EQ(std::vector<unsigned char>(pixels.begin(), pixels.begin() + 4),
              (std::vector<unsigned char>{0, 0, 255, 255}))
        << "frames still draw and present";
    EXPECT_EQ(text.find("failed to present"), std::string::npos);
}

TEST_F(GLSurfaceTest, RefusedPresentPrintsItsLine)
{
    ConsoleCapture console;
    SetOSGLContextFactory(RefusingPresent);
    RegisterPlatformGLView(Headless(8, 8));
    ASSERT_EQ(PlayerStartupGfxDevice(), 0);
    // Remembers how much start up printed, so that the comparison below covers exactly what the
    // one refused present adds.
    const size_t before = console.Text().size();
    GetGfxDevice().PresentFrame();
    EXPECT_EQ(console.Text().substr(before), "failed to present renderbuffer (Classes/AppController:575)\n");
}
