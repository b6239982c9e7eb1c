/*
 * Checks what the capabilities record says about the GL driver and how the graphics device's
 * global state starts over. The first tests cover the matching of extension names and the defaults
 * of a fresh record; the next fills a record from a live headless context and compares it with the
 * driver's strings and the expected probe results. The last two change the global state and reset
 * the layer, and check that wiring faults end the process. InitGLES talks to GL, so the context
 * has to exist before it runs.
 */
#include "Platform/os/OSGLContext.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsDeviceInstallation.h"
#include "Runtime/GfxDevice/StaticBatchIndices.h"
#include "Runtime/GfxDevice/opengles/VertexArraysGLES.h"
#include "Runtime/Utilities/LayerState.h"
#include "support/ConsoleCapture.h"
#include "support/LayerWiringTests.h"

#include <GLES/gl.h>
#include <GLES/glext.h>
#include <gtest/gtest.h>

#include <vector>

using namespace Mirel;

TEST(GraphicsCaps, ExtensionLookupMatchesWholeWordsOnly)
{
    struct Case
    {
        const char* name;
        const char* list;
        bool found;
    };
    // A name counts only between spaces or the ends of the list, so a longer word that contains it
    // is no match. In the GL_OES_texture_npot row the longer word comes first, so the search has
    // to go on after a false hit. A name with a space in it is refused even where the list holds
    // that very text, since it could never be one word.
    const Case cases[] = {
        {"GL_OES_depth24", "GL_OES_depth24 GL_A GL_B", true},
        {"GL_OES_depth24", "GL_A GL_OES_depth24 GL_B", true},
        {"GL_OES_depth24", "GL_A GL_B GL_OES_depth24", true},
        {"GL_OES_depth24", "GL_A GL_OES_depth24_extra GL_B", false},
        {"GL_OES_depth24", "GL_A XGL_OES_depth24 GL_B", false},
        {"GL_OES_texture_npot", "GL_OES_texture_npot_extra GL_OES_texture_npot", true},
        {"GL_OES depth24", "GL_OES depth24", false},
        {"", "GL_A", false},
        {nullptr, "GL_A", false},
        {"GL_A", nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindGLExtension(c.name, c.list), c.found)
            << "name '" << (c.name ? c.name : "(null)") << "' in '" << (c.list ? c.list : "(null)") << "'";
}

TEST(GraphicsCaps, DefaultsHoldUntilTheDeviceFillsThem)
{
    GraphicsCaps caps;
    EXPECT_EQ(caps.maxTextureSize, 256);
    EXPECT_EQ(caps.maxRenderTextureSize, 128);
    EXPECT_EQ(caps.maxTexUnits, 1);
    EXPECT_EQ(caps.shaderCaps, 5);
    EXPECT_TRUE(caps.supportsTextureFormat[12]) << "the first 13 format codes default to supported";
    EXPECT_FALSE(caps.supportsTextureFormat[13]);
    EXPECT_TRUE(caps.supportsRenderTextureFormat[7]);
    EXPECT_FALSE(caps.supportsRenderTextureFormat[0]);
    EXPECT_TRUE(caps.hasRGBMVertexLightmaps);
    EXPECT_FALSE(caps.hasBlendColorFactors);
    EXPECT_EQ(caps.maxLights, 8);
    EXPECT_EQ(caps.maxAnisoLevel, 1);
    EXPECT_EQ(caps.maxProgramTextures, 1);
    EXPECT_EQ(caps.npotSupport, 0);
    EXPECT_FALSE(caps.hasAnisoFilter || caps.hasMipLevelBias || caps.hasMipMaxLevel || caps.hasVertexArrayObject ||
                 caps.hasDepth24)
        << "no optional feature before the device looked";
    EXPECT_TRUE(caps.rendererString.empty() && caps.vendorString.empty() && caps.versionString.empty());
    // This record is shared by the whole process, so the check holds only while tests that ran
    // earlier have put back what they changed in it.
    EXPECT_EQ(GetGraphicsCaps().maxTextureSize, 256) << "the global record starts from the same defaults";
}

TEST(GraphicsCaps, InitGLESReadsMesaAndLogsTheDriverStrings)
{
    OSGLContextConfig config;
    // The GL calls below need this context, so it is held until the end of the test.
    std::unique_ptr<OSGLContext> context = CreateHeadlessGLContext(config);
    ASSERT_NE(context, nullptr) << "headless OpenGL ES 1.1 through EGL";

    // Starting from -1, which is no object name, keeps a query that wrote nothing from looking
    // like binding 0.
    GLint framebufferBefore = -1, renderbufferBefore = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &framebufferBefore);
    glGetIntegerv(GL_RENDERBUFFER_BINDING_OES, &renderbufferBefore);

    // Capture has to begin before InitGLES runs, because the driver strings are printed during
    // that call.
    ConsoleCapture console;
    GraphicsCaps caps;
    caps.InitGLES();
    const std::string text = console.Text();

    const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    EXPECT_EQ(caps.rendererString, renderer);
    EXPECT_EQ(caps.driverVersionString, caps.versionString);
    EXPECT_NE(text.find("Renderer: " + renderer + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Vendor:   " + caps.vendorString + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Version:  " + caps.versionString + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("GL_OES_framebuffer_object"), std::string::npos) << "the extension string is printed";

    EXPECT_EQ(caps.shaderCaps, 6);
    EXPECT_TRUE(caps.hasBlendColorFactors);
    EXPECT_FALSE(caps.hasRGBMVertexLightmaps);
    EXPECT_EQ(caps.maxProgramTextures, 0);
    EXPECT_GE(caps.maxTexUnits, 1);
    EXPECT_LE(caps.maxTexUnits, 8);
    EXPECT_GE(caps.maxTextureSize, 1024);
    EXPECT_EQ(caps.npotSupport, 2) << "Mesa has GL_OES_texture_npot";
    EXPECT_TRUE(caps.hasDepth24);
    EXPECT_FALSE(caps.hasVertexArrayObject) << "Mesa names GL_OES_vertex_array_object and makes no objects: the probe "
                                               "clears it";
    EXPECT_FALSE(caps.supportsTextureFormat[10]) << "Mesa names DXT1 and refuses its uploads: the probe clears it";
    EXPECT_FALSE(caps.supportsTextureFormat[5]) << "ARGB32 uploads through its fallback";
    EXPECT_FALSE(caps.supportsTextureFormat[30]) << "no PVRTC";
    EXPECT_TRUE(caps.supportsRenderTextureFormat[0]);
    EXPECT_TRUE(caps.supportsRenderTextureFormat[4]) << "RGB565 render textures pass the framebuffer probe";
    EXPECT_FALSE(caps.supportsRenderTextureFormat[1]);
    EXPECT_FALSE(caps.isPowerVR);
    EXPECT_TRUE(caps.hasRenderToTexture);

    // Probing binds framebuffers and renderbuffers of its own. The names are compared with those
    // read before the call, as a context made by the platform need not start with binding 0.
    GLint framebufferAfter = -1, renderbufferAfter = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &framebufferAfter);
    glGetIntegerv(GL_RENDERBUFFER_BINDING_OES, &renderbufferAfter);
    EXPECT_EQ(framebufferAfter, framebufferBefore) << "the probe leaves the bindings as it found them";
    EXPECT_EQ(renderbufferAfter, renderbufferBefore);
}

// What a device left behind (the global device, its capabilities, the
// framebuffer and vertex arrays it bound, the static batches' index list,
// the program texts it looked up)
// starts over with the graphics device's reset, for a later test's device.
TEST(GraphicsDeviceState, AResetForgetsTheDeviceAndWhatItFoundAndBound)
{
    // The device lives on the stack, so the reset may drop the global pointer but must not delete
    // what it points to.
    GfxDeviceNull device;
    SetGfxDevice(&device);
    // This value and the ones set below differ from their starting values (256 here, 0 for the
    // framebuffer), so each later check fails if the reset skips that piece of state.
    GetGraphicsCaps().maxTextureSize = 4096;
    SetCurrentFramebuffer(7);
    EnabledVertexArraysGLES() = kArrayPosition | kArrayColor;
    GetStaticBatchIndexList().push_back(3);
    std::vector<GpuProgramError> errors;
    GetOrCreateGpuProgram("!!GLES", errors);

    ResetLayerStateForTests("graphics device");
    EXPECT_EQ(nullptr, GetGfxDevicePtr());
    EXPECT_EQ(256, GetGraphicsCaps().maxTextureSize);
    EXPECT_EQ(0u, GetCurrentFramebuffer());
    EXPECT_EQ(0u, EnabledVertexArraysGLES());
    EXPECT_TRUE(GetStaticBatchIndexList().empty());
    EXPECT_EQ(0, GetGpuProgramCacheStats().created);
    // This is the same text as before the reset, so an entry that survived in the cache would be
    // counted as a hit.
    GetOrCreateGpuProgram("!!GLES", errors);
    EXPECT_EQ(0, GetGpuProgramCacheStats().hits) << "the text is looked up anew";
    FreeStaticBatchIndexList();
}

// The test executable installs the graphics device before its first test,
// as the player does. A second installation, or a reset or a device call
// once it is cleaned up, is a wiring fault.
TEST(GraphicsDeviceState, InstalledTwiceOrUsedOrResetWithoutItEndsTheProcessNamingTheLayer)
{
    // The faults are expected to end the process, so installation, cleanup and the device call are
    // handed over as functions for the helper to run. GetGraphicsCaps stands for the device calls
    // that need the layer installed.
    MirelTest::ExpectLayerWiringFaultsEndTheProcess(
        "graphics device", [] { InstallGraphicsDevice(); }, [] { CleanupGraphicsDevice(); },
        {{"GetGraphicsCaps", [] { GetGraphicsCaps(); }}});
}
