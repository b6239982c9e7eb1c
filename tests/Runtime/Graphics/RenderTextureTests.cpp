// Render textures as engine objects on the OpenGL ES device: drawing into
// one and reading it back, the bytes its surfaces count, setting the same
// target twice, the sizes and formats it refuses with their messages, the
// normalisation at awake, the setters refused once created, releasing the
// active texture, grabbing with a clipped rectangle, the stored fields, and
// the temporary-buffer pool (reuse, the 15-frame collection, camera-sized
// requests, cube-map requests, releases of textures never lent).

#include "Runtime/GfxDevice/opengles/GLESDispatch.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Serialize/GenerateIDFunctor.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RenderTextureTestFixture.h"
#include "tests/support/TexturedQuad.h"
#include "tests/support/TransferRoundTrip.h"

#include <functional>

using namespace Mirel;

namespace
{

const ColorRGBA32 kGreen(0, 255, 0, 255);
// The source name that log messages carry, without a file extension; the refusal test compares it
// with each captured message.
const char kRenderTextureSource[] = "Runtime/Graphics/RenderTexture";

class RenderTextureTest : public RenderTextureDeviceTest<>
{
protected:
    std::vector<int> Viewport() const
    {
        int viewport[4];
        // The cast lets this const helper reach the fixture's Device(); the viewport is only read.
        // Returning a vector lets a whole rectangle be compared and printed by one EXPECT_EQ.
        const_cast<RenderTextureTest*>(this)->Device().GetViewport(viewport);
        return std::vector<int>(viewport, viewport + 4);
    }
};

// Follows one texture through its life as a target: created by the first SetActive, cleared, read
// back, left for the screen and finally sampled by a quad.
TEST_F(RenderTextureTest, DrawsIntoTheTextureAndSamplesItOnTheScreen)
{
    RenderTexture* texture = MakeRT(32, 16);
    EXPECT_FALSE(texture->IsCreated()) << "surfaces come with the first use";
    // Counting starts here so that the total below covers just this test's switches: one to the
    // texture and one back to the screen. The repeated SetActive must add nothing.
    Device().ResetFrameStats();
    ASSERT_TRUE(RenderTexture::SetActive(texture));
    ASSERT_TRUE(texture->IsCreated());
    EXPECT_EQ(RenderTexture::GetActive(), texture);
    EXPECT_EQ(Viewport(), (std::vector<int>{0, 0, 32, 16})) << "the whole texture";
    Device().Clear(kGfxClearAll, ColorRGBAf(0, 1, 0, 1), 1.0f, 0);
    std::vector<unsigned char> pixels(32 * 16 * 4);
    ASSERT_TRUE(Device().ReadPixels(0, 0, 32, 16, pixels.data()));
    EXPECT_TRUE(ColorNear(ColorRGBA32(pixels[0], pixels[1], pixels[2], pixels[3]), kGreen, 0));
    // The first and last pixels are opposite corners, so together they show that the clear reached
    // the whole 32 x 16 surface.
    const size_t last = pixels.size() - 4;
    EXPECT_TRUE(ColorNear(ColorRGBA32(pixels[last], pixels[last + 1], pixels[last + 2], pixels[last + 3]), kGreen, 0));

    EXPECT_FALSE(RenderTexture::SetActive(texture)) << "already the target";
    // Set while the texture is still the target. The rectangle has to be applied by the switch
    // back to the screen, which replaces the texture's 0, 0, 32, 16.
    m_RenderManager->SetCurrentViewPort(RectInt(8, 4, 40, 20));
    ASSERT_TRUE(RenderTexture::SetActive(nullptr));
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    EXPECT_EQ(Viewport(), (std::vector<int>{8, 4, 40, 20})) << "the current camera's rectangle on the screen";
    EXPECT_EQ(Device().GetFrameStats().renderTargetChanges, 2);

    // The switch left the viewport at the camera's rectangle, so it is opened to the full target
    // before the quad is drawn and its centre pixel read.
    Device().SetViewport(0, 0, kWidth, kHeight);
    DrawTexturedQuad(Device(), texture->GetTextureID());
    EXPECT_TRUE(ColorNear(Target().Pixel(kWidth / 2, kHeight / 2), kGreen, 1)) << "what was drawn into it";
}

TEST_F(RenderTextureTest, ViewportFlagLeavesTheViewport)
{
    RenderTexture* texture = MakeRT(32, 16);
    Device().SetViewport(1, 2, 3, 4);
    // With these extra arguments the target changes but the viewport stays as it was; the plain
    // call in the test above sets it to the texture's size.
    ASSERT_TRUE(RenderTexture::SetActive(texture, -1, 1));
    EXPECT_EQ(Viewport(), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(RenderTextureTest, SurfacesCountTheirBytesUntilReleased)
{
    RenderTexture* texture = MakeRT(256, 256);
    ASSERT_TRUE(texture->Create());
    EXPECT_EQ(texture->GetColorSurfaceBytes(), 262144);
    EXPECT_EQ(texture->GetDepthSurfaceBytes(), 262144) << "24-bit depth, 4 bytes a pixel";
    // MakeRT takes width, height, the power-of-two flag, the depth format and the colour format.
    // Depth format 0 means no depth surface, and colour format 4 takes 2 bytes a pixel.
    RenderTexture* noDepth = MakeRT(64, 64, false, 0, 4);
    ASSERT_TRUE(noDepth->Create());
    EXPECT_EQ(noDepth->GetColorSurfaceBytes(), 64 * 64 * 2) << "RGB565";
    EXPECT_EQ(noDepth->GetDepthSurfaceBytes(), 0);
    // 256 * 256 * 4 bytes twice, for colour and depth, plus 8192 for the small texture: 532480.
    // The device's total must match what the textures report themselves.
    EXPECT_EQ(Device().GetFrameStats().renderTextureBytes, 2 * 262144 + 64 * 64 * 2);

    // Release drops the surfaces but keeps the object and its settings, which is what allows the
    // same texture to be activated again at the end of the test.
    texture->Release();
    EXPECT_FALSE(texture->IsCreated());
    EXPECT_EQ(texture->GetColorSurfaceBytes(), 0);
    EXPECT_EQ(Device().GetFrameStats().renderTextureBytes, 64 * 64 * 2);
    DestroySingleObject(noDepth);
    EXPECT_EQ(Device().GetFrameStats().renderTextureBytes, 0) << "destruction releases";

    ASSERT_TRUE(RenderTexture::SetActive(texture)) << "a released texture is made again on its next use";
    EXPECT_EQ(Device().GetFrameStats().renderTextureBytes, 2 * 262144);
}

// Each row breaks one condition of Create and expects a single message, no surfaces, no bytes
// counted and an unchanged target.
TEST_F(RenderTextureTest, RefusedTexturesReportWhyAndHaveNoSurfaces)
{
    struct Case
    {
        const char* what;
        std::function<void(RenderTexture&)> setup;
        int maxSize;
        const char* message;
        int line;
    };
    // The limit matters in two rows. 2048 against 1024 fails because a texture without the
    // power-of-two flag is not shrunk. With the flag set, a limit of 2 still fails, as shrinking
    // does not go below 4.
    const Case cases[] = {
        {"a power-of-two texture sized 100",
         [](RenderTexture& t)
         {
             t.SetIsPowerOfTwo(true);
             t.SetWidth(100);
         },
         1024, "RenderTexture.Create failed: width or height is not a power of two", 151},
        {"width 0", [](RenderTexture& t) { t.SetWidth(0); }, 1024,
         "RenderTexture.Create failed: width & height must be larger than 0", 157},
        {"a cube map without the power-of-two flag", [](RenderTexture& t) { t.SetIsCubemap(true); }, 1024,
         "RenderTexture.Create failed: cube maps must be power of two and width must match height", 163},
        {"larger than the device takes", [](RenderTexture& t) { t.SetWidth(2048); }, 1024,
         "RenderTexture.Create failed: requested size is too large.", 187},
        {"a power-of-two texture on a device taking 2", [](RenderTexture& t) { t.SetIsPowerOfTwo(true); }, 2,
         "RenderTexture.Create failed: maxRenderTextureSize is too small", 173},
        {"format 2", [](RenderTexture& t) { t.SetColorFormat(2); }, 1024,
         "RenderTexture.Create failed: format unsupported.", 194},
        {"a depth format this device cannot render", [](RenderTexture& t) { t.SetColorFormat(1); }, 1024,
         "RenderTexture.Create failed: format unsupported.", 194},
    };
    for (const Case& c : cases)
    {
        GetGraphicsCaps().maxRenderTextureSize = c.maxSize;
        RenderTexture* texture = MakeRT(64, 64);
        // The change is made after MakeRT on purpose. Awake would round a power-of-two width of
        // 100 to 128 and raise a width of 0 to 1, and Create would then have nothing to refuse.
        c.setup(*texture);
        LogCapture log;
        EXPECT_FALSE(texture->Create()) << c.what;
        // A copy, taken before SetActive below tries to create the texture again, so that a second
        // report cannot disturb the count of one.
        const std::vector<CapturedLogMessage> messages = log.Messages();
        ASSERT_EQ(messages.size(), 1u) << c.what;
        EXPECT_EQ(messages[0].message, c.message) << c.what;
        EXPECT_EQ(messages[0].file, kRenderTextureSource);
        EXPECT_EQ(messages[0].line, c.line) << c.what;
        EXPECT_EQ(messages[0].instanceID, texture->GetInstanceID());
        EXPECT_FALSE(texture->IsCreated()) << c.what;
        EXPECT_EQ(Device().GetFrameStats().renderTextureBytes, 0) << c.what;

        EXPECT_FALSE(RenderTexture::SetActive(texture)) << c.what << ": the screen stays the target";
        EXPECT_EQ(RenderTexture::GetActive(), nullptr) << c.what;
        DestroySingleObject(texture);
    }
}

TEST_F(RenderTextureTest, PowerOfTwoTexturesShrinkToTheDevicesLimit)
{
    GetGraphicsCaps().maxRenderTextureSize = 1024;
    // Width and height as asked for, then as created. 2048 x 16 is halved once to 1024 x 8. 4096 x
    // 8 is halved twice, which would leave a height of 2, so it is held at 4 and the proportions
    // change.
    const int sizes[][4] = {{2048, 2048, 1024, 1024}, {2048, 16, 1024, 8}, {4096, 8, 1024, 4}};
    for (const auto& size : sizes)
    {
        RenderTexture* texture = MakeRT(size[0], size[1], true);
        ASSERT_TRUE(texture->Create()) << size[0] << " x " << size[1];
        EXPECT_EQ(texture->GetWidth(), size[2]);
        EXPECT_EQ(texture->GetHeight(), size[3]) << "halved together, at least 4";
        DestroySingleObject(texture);
    }
}

TEST_F(RenderTextureTest, AwakeNormalisesSizeFlagsAndWrapMode)
{
    // 100 is 28 away from 128 and 36 from 64. 48 is 16 away from both 32 and 64, and the tie goes
    // to the larger.
    RenderTexture* pot = MakeRT(100, 48, true);
    EXPECT_EQ(pot->GetWidth(), 128) << "100 is nearer to 128";
    EXPECT_EQ(pot->GetHeight(), 64) << "48 ties and goes up";
    // Sizes of zero and below are raised to 1 at awake, so a texture loaded with such values can
    // still be created.
    RenderTexture* tiny = MakeRT(0, -5);
    EXPECT_EQ(tiny->GetWidth(), 1);
    EXPECT_EQ(tiny->GetHeight(), 1);
    EXPECT_EQ(tiny->GetSettings().m_WrapMode, 1) << "clamped without the power-of-two flag";

    // Built by hand because MakeRT returns a texture that has already been through awake; here the
    // flags, the uneven size and the wrap mode must all be in place before it runs.
    RenderTexture* cube = static_cast<RenderTexture*>(Object::Produce(RenderTexture::kClassID));
    cube->SetWidth(64);
    cube->SetHeight(32);
    cube->SetIsCubemap(true);
    cube->SetMipMap(true);
    cube->GetSettings().m_WrapMode = 0;
    cube->SetIsPowerOfTwo(true);
    // Awake takes the width as the side of the cube, so the height goes from 32 to 64. The texel
    // size checked below follows from the corrected size.
    cube->AwakeObject(0);
    EXPECT_EQ(cube->GetHeight(), 64) << "a cube map is square";
    EXPECT_EQ(cube->GetDimension(), Texture::kDimensionCube);
    EXPECT_TRUE(cube->HasMipMap());
    EXPECT_EQ(cube->GetSettings().m_WrapMode, 0) << "power-of-two textures may repeat";
    EXPECT_FLOAT_EQ(cube->GetTexelSizeX(), 1.0f / 64.0f);
}

TEST_F(RenderTextureTest, PropertiesOfACreatedTextureCannotChange)
{
    struct Case
    {
        std::function<void(RenderTexture&)> change;
        const char* message;
        int line;
    };
    // Every value differs from what the texture holds (32 x 32, depth format 2, colour format 0,
    // no cube map), so the unchanged getters after the loop prove that each setter was refused.
    const Case cases[] = {
        {[](RenderTexture& t) { t.SetWidth(8); }, "Resizing of render texture that is loaded not supported!", 440},
        {[](RenderTexture& t) { t.SetHeight(8); }, "Resizing of render texture that is loaded not supported!", 450},
        {[](RenderTexture& t) { t.SetDepthFormat(0); }, "Setting depth of render texture that is loaded not supported!",
         458},
        {[](RenderTexture& t) { t.SetColorFormat(4); },
         "Changing format of render texture that is loaded not supported!", 471},
        {[](RenderTexture& t) { t.SetIsCubemap(true); },
         "Setting cubemap mode of render texture that is loaded not supported!", 380},
    };
    RenderTexture* texture = MakeRT(32, 32);
    ASSERT_TRUE(texture->Create());
    // A fresh capture for each row keeps the count at one message per refused setter.
    for (const Case& c : cases)
    {
        LogCapture log;
        c.change(*texture);
        const std::vector<CapturedLogMessage> messages = log.Messages();
        ASSERT_EQ(messages.size(), 1u) << c.message;
        EXPECT_EQ(messages[0].message, c.message);
        EXPECT_EQ(messages[0].line, c.line) << c.message;
    }
    EXPECT_EQ(texture->GetWidth(), 32);
    EXPECT_EQ(texture->GetHeight(), 32);
    EXPECT_EQ(texture->GetDepthFormat(), 2);
    EXPECT_EQ(texture->GetColorFormat(), 0);
    EXPECT_FALSE(texture->GetIsCubemap());

    // The power-of-two flag is taken: the surfaces are made again.
    LogCapture log;
    // Unlike the setters above, this one is accepted without a message, and the texture must come
    // out of it still created.
    texture->SetIsPowerOfTwo(true);
    EXPECT_TRUE(log.Messages().empty());
    EXPECT_TRUE(texture->GetIsPowerOfTwo());
    EXPECT_TRUE(texture->IsCreated());
}

TEST_F(RenderTextureTest, ReleasingTheActiveTextureReportsItAndLeavesTheScreenActive)
{
    RenderTexture* texture = MakeRT(32, 32);
    ASSERT_TRUE(RenderTexture::SetActive(texture));
    LogCapture log;
    // The texture is the current target here. Its surfaces cannot go while the device draws into
    // them, so both the engine's active texture and the device's colour surface must return to the
    // screen.
    texture->Release();
    EXPECT_EQ(log.Count("Releasing render texture that is set to be RenderTexture.active!"), 1);
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    EXPECT_FALSE(texture->IsCreated());
    EXPECT_EQ(Device().GetActiveRenderColorSurface(), nullptr) << "the device fell back to the screen";

    // ReleaseAll makes the screen the target first: no report.
    ASSERT_TRUE(RenderTexture::SetActive(texture));
    // Created but not active, so that ReleaseAll is seen to cover more than the current target.
    RenderTexture* other = MakeRT(16, 16);
    ASSERT_TRUE(other->Create());
    // A second capture, since the first already holds the report about the active texture and
    // could not show that ReleaseAll is silent.
    LogCapture quiet;
    RenderTexture::ReleaseAll();
    EXPECT_TRUE(quiet.Messages().empty());
    EXPECT_FALSE(texture->IsCreated());
    EXPECT_FALSE(other->IsCreated());
    EXPECT_EQ(Device().GetFrameStats().renderTextureBytes, 0);
}

TEST_F(RenderTextureTest, GrabPixelsClipsTheRectangleToTheTexture)
{
    RenderTexture* texture = MakeRT(32, 32);
    GLESCallRecorder recorder(true);
    texture->GrabPixels(-10, 4, 50, 60);
    EXPECT_TRUE(texture->IsCreated()) << "the grab creates the surfaces";
    // Asserted before the loop, which would otherwise pass without comparing anything if no such
    // call had been recorded.
    ASSERT_EQ(recorder.Count("glCopyTexSubImage2D"), 1);
    for (const GLESRecordedCall& call : recorder.Calls())
    {
        if (call.name == "glCopyTexSubImage2D")
        {
            // The last four arguments are the rectangle read from the target. The width goes from
            // 50 to 40 and then to 32; y stays 4 while the height is cut from 60 to 32, the
            // texture's own height, not what is left above y.
            EXPECT_EQ(call.ToString(), "glCopyTexSubImage2D(3553, 0, 0, 0, 0, 4, 32, 32)")
                << "x -10 takes 10 off the width, then width and height are held to the texture's";
        }
    }
    EXPECT_EQ(Device().GetFrameStats().renderTextureGrabs, 1);
}

TEST_F(RenderTextureTest, TheStoredFields)
{
    RenderTexture* texture = MakeRT(128, 64, true, 1, 4);
    TypeTree tree;
    BuildTypeTree(*texture, tree);
    EXPECT_EQ(tree.m_Type, "RenderTexture");
    // Name, type and flags of each field in stored order. Saved data is laid out this way, so a
    // change to the order, a type or a flag has to be deliberate.
    EXPECT_EQ(TypeTreeFields(tree),
              (std::vector<std::string>{"m_Name:string:1", "m_Width:int:0", "m_Height:int:0", "m_DepthFormat:int:0",
                                        "m_ColorFormat:int:0", "m_IsPowerOfTwo:bool:16", "m_IsCubemap:bool:0",
                                        "m_MipMap:bool:16384", "m_TextureSettings:GLTextureSettings:0"}));

    // The copy starts as a fresh object and gets its values from the bytes alone. Depth format 1
    // and colour format 4 are not MakeRT's defaults, so they show that those fields really travel.
    const std::vector<unsigned char> bytes = WriteObjectBytes(*texture);
    RenderTexture* copy = static_cast<RenderTexture*>(Object::Produce(RenderTexture::kClassID));
    ASSERT_TRUE(ReadObjectBytes(*copy, bytes));
    EXPECT_EQ(copy->GetWidth(), 128);
    EXPECT_EQ(copy->GetHeight(), 64);
    EXPECT_EQ(copy->GetDepthFormat(), 1);
    EXPECT_EQ(copy->GetColorFormat(), 4);
    EXPECT_TRUE(copy->GetIsPowerOfTwo());
    EXPECT_EQ(copy->GetClassIDVirtual(), 84);
    EXPECT_EQ(copy->GetMemoryFootprint(), 136);
}

// Points a camera's target texture at a render texture, as a loaded level
// would (the target is the camera's one plain reference).
class TargetTextureSetter : public GenerateIDFunctor
{
public:
    explicit TargetTextureSetter(int textureID)
        : m_TextureID(textureID)
    {
    }
    // Called for each reference during the remap. A reference with no flags is the target texture
    // and gets the new ID; the others are handed back unchanged, so the camera keeps its remaining
    // links.
    int GenerateInstanceID(int instanceID, int metaFlags) override { return metaFlags == 0 ? m_TextureID : instanceID; }

private:
    int m_TextureID;
};

// Renders an offscreen camera and then a screen camera, to show that each sets its own target and
// viewport and that the second does not inherit those of the first.
TEST_F(RenderTextureTest, ACameraWithATargetTextureDrawsIntoItAndAScreenCameraOntoTheScreen)
{
    RenderTexture* texture = MakeRT(32, 16);
    Camera* offscreen = MakeCurrentCamera();
    TargetTextureSetter setter(texture->GetInstanceID());
    // The remap walks the camera's references and replaces each with the ID that the setter
    // returns, which stores the target without a setter on the camera.
    PPtrRemapTransfer remap(setter, true);
    offscreen->VirtualTransferRemap(remap);
    ASSERT_EQ(offscreen->GetTargetTexture().GetInstanceID(), texture->GetInstanceID());
    offscreen->SetClearFlags(kClearSolidColor);
    offscreen->SetBackgroundColor(ColorRGBAf(0, 1, 0, 1));
    // The screen is made black first. The last pixel check relies on it: black outside the second
    // camera's rectangle means that neither camera touched that part.
    Device().Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);

    offscreen->Render(2);
    // The texture is still the target when Render returns, so the screen camera below has to
    // switch back by itself.
    EXPECT_EQ(RenderTexture::GetActive(), texture);
    EXPECT_EQ(Viewport(), (std::vector<int>{0, 0, 32, 16}));
    std::vector<unsigned char> pixels(32 * 16 * 4);
    ASSERT_TRUE(Device().ReadPixels(0, 0, 32, 16, pixels.data()));
    EXPECT_TRUE(ColorNear(ColorRGBA32(pixels[0], pixels[1], pixels[2], pixels[3]), kGreen, 0)) << "cleared";
    EXPECT_EQ(offscreen->GetCurrentTargetTexture(), texture) << "after its render the camera's picture is its target";

    Camera* screen = MakeCurrentCamera();
    screen->SetClearFlags(kClearSolidColor);
    screen->SetBackgroundColor(ColorRGBAf(0, 0, 1, 1));
    // The right half of the screen: x 32, width 32 and full height in pixels. Pixel (48, 16) lies
    // inside it and must be blue; (16, 16) lies in the left half and must stay black.
    screen->SetNormalizedViewportRect(Rectf(0.5f, 0, 0.5f, 1));
    screen->Render(2);
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    EXPECT_EQ(Viewport(), (std::vector<int>{32, 0, 32, 32})) << "the camera's own rectangle on the screen";
    EXPECT_EQ(screen->GetCurrentTargetTexture(), nullptr) << "a screen camera's picture is the screen";
    EXPECT_TRUE(ColorNear(Target().Pixel(48, 16), ColorRGBA32(0, 0, 255, 255), 0));
    EXPECT_TRUE(ColorNear(Target().Pixel(16, 16), ColorRGBA32(0, 0, 0, 255), 0)) << "outside the camera";

    // The camera still holds the texture's ID at this point. Looking it up must give null, and the
    // pixel rectangle must then fall back to the one on the screen.
    DestroySingleObject(texture);
    EXPECT_EQ(offscreen->GetCurrentTargetTexture(), nullptr) << "a destroyed target is gone, not dangling";
    EXPECT_EQ(offscreen->GetTargetPixelRect(), offscreen->GetScreenViewportRect()) << "no texture to read";
}

class RenderBufferPoolTest : public RenderTextureDeviceTest<>
{
protected:
    RenderBufferManager& Pool() { return GetRenderBufferManager(); }
    // Plain requests share depth format 2 and colour format 0, so in these tests two of them match
    // whenever their sizes do.
    RenderTexture* Get(int width, int height) { return Pool().GetTempBuffer(width, height, 2, 0, false, false); }
    // Asks by ID because the pool may have destroyed the texture, and a pointer kept from before
    // could not be used to find out.
    static bool Exists(int instanceID) { return Object::LookupInstanceID(instanceID) != nullptr; }
};

// Each GarbageCollect call stands for one frame. A released buffer must survive 15 of them and go
// at the 16th.
TEST_F(RenderBufferPoolTest, AFreeBufferIsReusedForFifteenFramesThenDestroyed)
{
    RenderTexture* first = Get(64, 32);
    ASSERT_NE(first, nullptr);
    const int id = first->GetInstanceID();
    // Changed so that the reset is visible: the filter mode must be back at 1 when the same
    // texture is handed out again.
    first->GetSettings().m_FilterMode = 0;
    Pool().ReleaseTempBuffer(first);
    for (int frame = 0; frame < 15; ++frame)
        Pool().GarbageCollect();
    RenderTexture* again = Get(64, 32);
    EXPECT_EQ(again, first) << "15 frames after its release it is still there";
    EXPECT_EQ(again->GetSettings().m_FilterMode, 1) << "handed out with reset sampler settings";
    // The extra texture made here stays lent to the end, so it does not enter the free list, which
    // the last check expects to be empty.
    EXPECT_EQ(Get(64, 32) != first, true) << "lent: a second request makes another";

    // A new release starts the count afresh: the 15 collections before the reuse do not shorten
    // this wait.
    Pool().ReleaseTempBuffer(again);
    for (int frame = 0; frame < 15; ++frame)
        Pool().GarbageCollect();
    EXPECT_TRUE(Exists(id));
    Pool().GarbageCollect();
    EXPECT_FALSE(Exists(id)) << "destroyed by the collection 16 frames after its release";
    EXPECT_TRUE(Pool().GetFreeList().empty());
}

TEST_F(RenderBufferPoolTest, OnlyAnExactMatchIsReusedAndTheOldestFirst)
{
    RenderTexture* a = Get(64, 32);
    RenderTexture* b = Get(64, 32);
    RenderTexture* small = Get(32, 32);
    // Released before the other two, yet not given to the 64 x 32 requests: age decides only among
    // buffers that match.
    Pool().ReleaseTempBuffer(small);
    Pool().ReleaseTempBuffer(b);
    Pool().ReleaseTempBuffer(a);
    EXPECT_EQ(Get(64, 32), b) << "released first, handed out first";
    EXPECT_EQ(Get(64, 32), a);
    RenderTexture* larger = Get(64, 64);
    EXPECT_NE(larger, small) << "no larger or smaller buffer stands in";
    // Has to come before the next request, while the small buffer is still free and could be
    // handed out by mistake.
    EXPECT_NE(Pool().GetTempBuffer(32, 32, 0, 0, false, false), small) << "another depth format";
    // 7 is resolved to an actual format before the search; it becomes format 0, with which the
    // small buffer was made, so the two match.
    EXPECT_EQ(Pool().GetTempBuffer(32, 32, 2, 7, false, false), small) << "7 asks for the device default (RGBA)";
}

TEST_F(RenderBufferPoolTest, CameraSizedRequestsTakeTheCurrentCamerasPixels)
{
    // A size of -1 is taken from the current camera, so without one the request has no size and
    // returns null.
    EXPECT_EQ(Get(-1, 256), nullptr) << "no current camera";
    m_RenderManager->SetWindowRect(Rectf(0, 0, 480, 320));
    MakeCurrentCamera();
    // The two sizes are resolved separately: -1 becomes the window's 480 pixels, while 256 is kept
    // as given.
    RenderTexture* texture = Get(-1, 256);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetWidth(), 480);
    EXPECT_EQ(texture->GetHeight(), 256);
    // Number 1 although this is the second request: the refused one used no number.
    EXPECT_EQ(texture->GetName(), std::string("TempBuffer 1"));
    EXPECT_EQ(texture->GetObjectFlags(), 4);
    EXPECT_FALSE(texture->IsCreated()) << "surfaces come with the first use";
    EXPECT_EQ(Get(-1, -1)->GetName(), std::string("TempBuffer 2"));
}

TEST_F(RenderBufferPoolTest, CubeMapRequests)
{
    // The sizes are refused as they stand. Where a plain power-of-two texture would be rounded or
    // a cube made square at awake, the pool returns null and the caller has to ask for a valid
    // size.
    EXPECT_EQ(Pool().GetTempBuffer(64, 32, 2, 0, true, true), nullptr) << "not square";
    EXPECT_EQ(Pool().GetTempBuffer(48, 48, 2, 0, true, true), nullptr) << "not a power of two";
    EXPECT_EQ(Pool().GetTempBuffer(-1, 64, 2, 0, true, true), nullptr) << "camera-sized";
    RenderTexture* cube = Pool().GetTempBuffer(64, 64, 2, 0, true, true);
    ASSERT_NE(cube, nullptr);
    EXPECT_TRUE(cube->GetIsCubemap());
    EXPECT_EQ(cube->GetHeight(), 64);
}

TEST_F(RenderBufferPoolTest, ReleasingATextureNeverLentIsReported)
{
    RenderTexture* own = MakeRT(16, 16);
    RenderTexture* lent = Get(16, 16);
    // Done before the capture starts, so the messages counted below come from the three releases
    // after it.
    Pool().ReleaseTempBuffer(nullptr);
    LogCapture log;
    Pool().ReleaseTempBuffer(own);
    Pool().ReleaseTempBuffer(lent);
    // The first release moved the texture from the lent ones to the free list, so the pool no
    // longer knows it as lent and treats it like one it did not hand out.
    Pool().ReleaseTempBuffer(lent);
    const std::vector<CapturedLogMessage> messages = log.Messages();
    ASSERT_EQ(messages.size(), 2u) << "the texture never lent, and the second release";
    for (const CapturedLogMessage& message : messages)
    {
        EXPECT_EQ(message.message, "Attempting to release RenderTexture that were not gotten as a temp buffer");
        EXPECT_EQ(message.file, "Runtime/Graphics/RenderBufferManager");
        // Both faults come from the same place in the pool: it looks for the texture among those
        // lent and reports when it is missing.
        EXPECT_EQ(message.line, 213);
    }
    EXPECT_EQ(messages[0].instanceID, own->GetInstanceID());
    // A second entry for the same texture would let the pool lend it to two users at once.
    EXPECT_EQ(Pool().GetFreeList().size(), 1u) << "one entry for the one real release";
}

TEST_F(RenderBufferPoolTest, CleanupDestroysLentAndFreeTextures)
{
    // Only IDs are used after Cleanup, which destroys textures even when they are still lent;
    // pointers held by borrowers are not valid past that call.
    const int lent = Get(16, 16)->GetInstanceID();
    RenderTexture* free = Get(32, 32);
    const int freeID = free->GetInstanceID();
    Pool().ReleaseTempBuffer(free);
    Pool().Cleanup();
    EXPECT_FALSE(Exists(lent));
    EXPECT_FALSE(Exists(freeID));
    EXPECT_TRUE(Pool().GetFreeList().empty());
    EXPECT_TRUE(Pool().GetTakenTextures().empty());
}

} // namespace
