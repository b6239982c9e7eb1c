// A camera's image filters on the headless OpenGL ES device: the chain's
// order and its textures, the blit through a material, the error paths, and
// the picture a filter makes of the camera's.

#include "External/shaderlab/Library/FastPropertyName.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/TextureUploadConversions.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Utilities/LayerState.h"
#include "tests/support/BuiltinShadersForTest.h"
#include "tests/support/GLTestFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RenderLoopScene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace MirelTest
{
namespace
{

// The combiner gives 1 - texture for the colour and keeps the texture's alpha, so a pixel of (51,
// 153, 255) becomes (204, 102, 0). The depth test passes everywhere, nothing is culled and no
// depth is written, so a full-screen quad drawn with it covers the target whatever the scene left
// in the depth buffer.
constexpr const char* kInvertShader = "Shader \"Test/Invert\" {\n"
                                      "  Properties { _MainTex (\"Base\", 2D) = \"white\" {} }\n"
                                      "  SubShader { Pass { ZTest Always Cull Off ZWrite Off Lighting Off\n"
                                      "    SetTexture [_MainTex] { combine one - texture, texture }\n"
                                      "  } }\n"
                                      "}\n";

// What one filter saw in one call.
struct FilterCall
{
    // The id of the filter that ran, which is its place in the order of creation and not its place
    // in the chain.
    int filter;
    RenderTexture* source;
    // Null stands for the screen.
    RenderTexture* destination;
};

// A native filter: records its call, then draws its source into its
// destination through its material (the built-in copy when none), and may
// remove a filter from the chain (itself too) while the chain runs.
struct TestFilter
{
    // Written into each call record, so a test can tell which filter ran.
    int id = 0;
    // The sort key handed to the chain through Order; filters with a lower key run earlier.
    int key = 0;
    Material* material = nullptr;
    // Not owned. Render writes through it without a check, so it has to be set before the filter
    // joins a chain; NewFilter does that.
    std::vector<FilterCall>* calls = nullptr;
    // Null means the filter removes nothing; otherwise toRemove is taken out of this chain at the
    // end of each call.
    ImageFilters* removeFrom = nullptr;
    ImageFilter toRemove;

    // A record is this object's address plus the two static callbacks. Two records made from the
    // same filter therefore match, which lets the tests remove a filter with a newly made record
    // instead of keeping the one they added.
    ImageFilter Record() { return ImageFilter{this, &Render, &Order}; }

    // The chain calls this through a plain function pointer, so the filter comes in as an untyped
    // object and is cast back first. The call is recorded before anything is drawn.
    static void Render(void* object, RenderTexture* source, RenderTexture* destination)
    {
        TestFilter* self = static_cast<TestFilter*>(object);
        self->calls->push_back(FilterCall{self->id, source, destination});
        if (self->material)
            ImageFilters::Blit(source, destination, self->material, 0);
        else
            ImageFilters::BlitCopy(source, destination);
        // The removal comes after the blit, so this filter's picture is complete, but still inside
        // the callback, so the list changes while the chain is working through it.
        if (self->removeFrom)
            self->removeFrom->RemoveImageFilter(self->toRemove);
    }
    static int Order(void* object) { return static_cast<TestFilter*>(object)->key; }
};

// Each test starts with a red box in front of a camera with a solid blue background, drawn into a
// small window and read back pixel by pixel. Tests add filters made by NewFilter, draw frames with
// Render, then look at m_Calls, at the pixels and at the textures the buffer manager holds.
class ImageFiltersTest : public GLDeviceTest
{
protected:
    // Even, so half the window is a whole number of pixels: 24 of 48.
    static constexpr int kSize = 48;

    // The device is made current before the scene, shaders and materials are created on it.
    // TearDown goes the other way and frees them while the device is still current.
    void SetUp() override
    {
        GLDeviceTest::SetUp();
        SetGfxDevice(&Device());
        m_Scene.reset(new RenderLoopScene());
        RegisterClassesForTest<Texture2D, RenderTexture>(200);
        InstallTextureConversions();
        ResetLayerStateForTests("textures");
        ResetLayerStateForTests("rendering");
        InitializeRenderBufferManager();
        EnsureBuiltinShadersForTest();
        Material* red = RenderLoopScene::MakeMaterial(
            RenderLoopScene::MakeShader("Shader \"Test/Red\" { SubShader { Pass { Color (1, 0, 0, 1) } } }"));
        m_Scene->NewBox("Box", RenderLoopScene::MakeCube(), red, Vector3f(0, 0, -3));
        // A camera looks along +z, so half a turn about y makes it face the box at z = -3.
        m_Camera =
            m_Scene->NewCamera(Vector3f(0, 0, 0), AxisAngleToQuaternion(Vector3f(0, 1, 0), float(M_PI)), kSize, kSize);
        m_Camera->SetClearFlags(kClearSolidColor);
        // The three channels differ, 0.2, 0.6 and 1.0, or 51, 153 and 255 in bytes, so a swapped
        // or lost channel shows up in the corner pixel.
        m_Camera->SetBackgroundColor(ColorRGBAf(0.2f, 0.6f, 1.0f, 1.0f));
    }
    void TearDown() override
    {
        // No texture may stay the active target when the buffer manager frees its textures in the
        // next two lines.
        RenderTexture::SetActive(nullptr);
        GetRenderBufferManager().Cleanup();
        CleanupRenderBufferManager();
        m_Scene.reset();
        ResetLayerStateForTests("textures");
        ResetLayerStateForTests("rendering");
        ResetBuiltinShadersForTest();
        SetGfxDevice(nullptr);
        GLDeviceTest::TearDown();
    }

    // Makes a filter the fixture owns but does not add it to a chain. The returned reference and
    // records made from it stay good when more filters are created, because the vector holds
    // pointers and growing it does not move the filters themselves.
    TestFilter& NewFilter(int key, Material* material = nullptr)
    {
        m_Filters.emplace_back(new TestFilter());
        TestFilter& filter = *m_Filters.back();
        filter.id = int(m_Filters.size()) - 1;
        filter.key = key;
        filter.material = material;
        filter.calls = &m_Calls;
        return filter;
    }

    // Draws one frame and waits for it to finish, so the pixels can be read straight afterwards.
    void Render()
    {
        // White is neither the box's nor the background's colour, filtered or not, so a frame that
        // fails to reach the window cannot pass for a good one.
        Device().Clear(kGfxClearAll, ColorRGBAf(1, 1, 1, 1), 1.0f, 0);
        m_Scene->RenderFrame();
        Device().WaitForGPU();
    }

    // The middle pixel lies on the box, the one near the corner on the background.
    ColorRGBA32 Centre() const { return Target().Pixel(kSize / 2, kSize / 2); }
    ColorRGBA32 Corner() const { return Target().Pixel(1, 1); }

    std::unique_ptr<RenderLoopScene> m_Scene;
    Camera* m_Camera = nullptr;
    std::vector<std::unique_ptr<TestFilter>> m_Filters;
    // Grows over all frames of a test; clear it before counting the calls of a later frame.
    std::vector<FilterCall> m_Calls;
};

// Follows one filter from the unfiltered picture to the filtered one and back.
TEST_F(ImageFiltersTest, AnInvertingFilterInvertsTheCamerasPicture)
{
    // The plain picture is checked first, so a wrong colour later on can be laid to the filter and
    // not to the scene.
    Render();
    ASSERT_TRUE(ColorNear(Corner(), ColorRGBA32(51, 153, 255, 255), 2)) << "unfiltered background";
    ASSERT_TRUE(ColorNear(Centre(), ColorRGBA32(255, 0, 0, 255), 2)) << "unfiltered box";

    Material* invert = RenderLoopScene::MakeMaterial(RenderLoopScene::MakeShader(kInvertShader));
    m_Camera->GetImageFilters().AddImageFilter(NewFilter(0, invert).Record());
    Render();
    // 255 - 51 = 204, 255 - 153 = 102 and 255 - 255 = 0.
    EXPECT_TRUE(ColorNear(Corner(), ColorRGBA32(204, 102, 0, 255), 2)) << "inverted background";
    EXPECT_TRUE(ColorNear(Centre(), ColorRGBA32(0, 255, 255, 255), 2)) << "inverted box";
    ASSERT_EQ(1u, m_Calls.size());
    ASSERT_NE(nullptr, m_Calls[0].source) << "the camera drew into a texture";
    EXPECT_EQ(kSize, m_Calls[0].source->GetDataWidth()) << "of the camera's pixel size";
    EXPECT_EQ(nullptr, m_Calls[0].destination) << "one filter writes the screen";
    EXPECT_EQ(1u, GetRenderBufferManager().GetFreeList().size()) << "no extra texture, and it went back";
    EXPECT_TRUE(GetRenderBufferManager().GetTakenTextures().empty());

    m_Camera->GetImageFilters().RemoveImageFilter(m_Filters[0]->Record());
    Render();
    EXPECT_TRUE(ColorNear(Centre(), ColorRGBA32(255, 0, 0, 255), 2)) << "straight again without filters";
}

// The filters have ids 0, 1, 2 and keys 2, 0, 2, so they run as 1, 0, 2. With A the camera's
// texture and B the spare, the pictures go from A to B, from B to A, and from A to the screen. Two
// textures are enough for a chain of three, since each step may overwrite what the step before it
// has read.
TEST_F(ImageFiltersTest, FiltersRunByKeyAndPingPongOverTwoTextures)
{
    ImageFilters& filters = m_Camera->GetImageFilters();
    filters.AddImageFilter(NewFilter(2).Record());
    filters.AddImageFilter(NewFilter(0).Record());
    filters.AddImageFilter(NewFilter(2).Record());
    Render();

    ASSERT_EQ(3u, m_Calls.size());
    EXPECT_EQ(1, m_Calls[0].filter) << "key 0 first";
    EXPECT_EQ(0, m_Calls[1].filter) << "then the key-2 filters in the order they came";
    EXPECT_EQ(2, m_Calls[2].filter);
    RenderTexture* cameraTexture = m_Calls[0].source;
    RenderTexture* spare = m_Calls[0].destination;
    ASSERT_NE(nullptr, cameraTexture);
    ASSERT_NE(nullptr, spare);
    // A filter must not read the texture it is writing.
    EXPECT_NE(cameraTexture, spare);
    EXPECT_EQ(spare, m_Calls[1].source);
    EXPECT_EQ(cameraTexture, m_Calls[1].destination) << "back into the camera's texture";
    EXPECT_EQ(cameraTexture, m_Calls[2].source);
    EXPECT_EQ(nullptr, m_Calls[2].destination);
    EXPECT_EQ(2u, GetRenderBufferManager().GetFreeList().size()) << "both textures went back";
    EXPECT_TRUE(GetRenderBufferManager().GetTakenTextures().empty());
    EXPECT_TRUE(ColorNear(Centre(), ColorRGBA32(255, 0, 0, 255), 2)) << "three copies keep the picture";
    EXPECT_TRUE(ColorNear(Corner(), ColorRGBA32(51, 153, 255, 255), 2));

    // Removing one twice, or one never added, changes nothing.
    filters.RemoveImageFilter(m_Filters[1]->Record());
    filters.RemoveImageFilter(m_Filters[1]->Record());
    filters.RemoveImageFilter(NewFilter(7).Record());
    // Three were added and one was taken out; the repeated removal and the filter with key 7,
    // which was created but not added, leave the count at two.
    EXPECT_EQ(2u, filters.GetFilters().size());
}

// Covers both ways a running filter can shorten its chain: by removing one still to come, and by
// removing itself.
TEST_F(ImageFiltersTest, AFilterThatRemovesFiltersDuringTheChainDoesNotBreakIt)
{
    ImageFilters& filters = m_Camera->GetImageFilters();
    Material* invert = RenderLoopScene::MakeMaterial(RenderLoopScene::MakeShader(kInvertShader));
    TestFilter& first = NewFilter(0, invert);
    TestFilter& second = NewFilter(1);
    filters.AddImageFilter(first.Record());
    filters.AddImageFilter(second.Record());
    // The first filter takes the second (the last) out: the first one's
    // picture still reaches the screen.
    first.removeFrom = &filters;
    // The second filter is still waiting when the first one's callback takes it out, so one call
    // is recorded in this frame.
    first.toRemove = second.Record();
    Render();
    ASSERT_EQ(1u, m_Calls.size());
    EXPECT_TRUE(ColorNear(Centre(), ColorRGBA32(0, 255, 255, 255), 2)) << "inverted picture on the screen";
    EXPECT_TRUE(GetRenderBufferManager().GetTakenTextures().empty());

    // A filter that removes itself.
    m_Calls.clear();
    // The first frame took the second filter out, so it has to be added again.
    filters.AddImageFilter(second.Record());
    second.removeFrom = &filters;
    second.toRemove = second.Record();
    // Otherwise the first filter would remove the second again before its turn.
    first.removeFrom = nullptr;
    Render();
    ASSERT_EQ(2u, m_Calls.size());
    EXPECT_EQ(nullptr, m_Calls[1].destination);
    // The second filter has no material and just copies, so the first one's inverted picture
    // arrives unchanged.
    EXPECT_TRUE(ColorNear(Centre(), ColorRGBA32(0, 255, 255, 255), 2));
    EXPECT_EQ(1u, filters.GetFilters().size());
}

// Both passes add the source to the target, so the brightness of a pixel tells how many passes
// drew. The source is 0.25 grey: over black, two passes give 0.5, about 128, and one pass gives
// about 64.
TEST_F(ImageFiltersTest, BlitDrawsEveryPassForMinusOneAndRefusesABadPass)
{
    Material* twoPasses = RenderLoopScene::MakeMaterial(RenderLoopScene::MakeShader(
        "Shader \"Test/Twice\" {\n"
        "  Properties { _MainTex (\"Base\", 2D) = \"white\" {} }\n"
        "  SubShader {\n"
        "  Pass { ZTest Always Cull Off ZWrite Off Blend One One SetTexture [_MainTex] { combine texture } }\n"
        "  Pass { ZTest Always Cull Off ZWrite Off Blend One One SetTexture [_MainTex] { combine texture } }\n"
        "} }"));
    // A source of a quarter grey; the screen's viewport that of a frame.
    Render();
    RenderManager& manager = m_Scene->GetRenderManager();
    // The screen texture is asked for while the test's camera is the current one; the current
    // camera is set back to null right after.
    manager.SetCurrentCamera(m_Camera);
    RenderTexture* quarter = GetTemporaryScreenTexture(false);
    manager.SetCurrentCamera(nullptr);
    ASSERT_NE(nullptr, quarter);
    // Clear works on the active target, so the grey goes into the texture here, and the black
    // clear goes to the window once the target is null again.
    RenderTexture::SetActive(quarter);
    Device().Clear(kGfxClearAll, ColorRGBAf(0.25f, 0.25f, 0.25f, 1), 1.0f, 0);
    RenderTexture::SetActive(nullptr);
    Device().Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    ImageFilters::Blit(quarter, nullptr, twoPasses, -1);
    Device().WaitForGPU();
    EXPECT_TRUE(ColorNear(Target().Pixel(5, 5), ColorRGBA32(128, 128, 128, 255), 3)) << "both passes drew";

    Device().Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    ImageFilters::Blit(quarter, nullptr, twoPasses, 1);
    Device().WaitForGPU();
    EXPECT_TRUE(ColorNear(Target().Pixel(5, 5), ColorRGBA32(64, 64, 64, 255), 3)) << "one pass";

    // A view matrix that is not the identity, so that it shows if a refused blit leaves another
    // one behind.
    Matrix4x4f view;
    view.SetTranslate(Vector3f(1, 2, 3));
    Device().SetViewMatrix(view);
    Device().Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    LogCapture log;
    // 2 is just past the last of the two passes, numbered 0 and 1; -2 is just below -1, which asks
    // for every pass.
    for (int pass : {2, -2})
        ImageFilters::Blit(quarter, nullptr, twoPasses, pass);
    Device().WaitForGPU();
    EXPECT_EQ(2, log.Count("Invalid pass number for Graphics.Blit"));
    EXPECT_TRUE(ColorNear(Target().Pixel(5, 5), ColorRGBA32(0, 0, 0, 255), 1)) << "nothing drawn";
    EXPECT_TRUE(CompareApproximately(view, Device().GetViewMatrix())) << "matrices restored";
    // This texture was taken by hand and not by a filter chain, so the test gives it back itself.
    GetRenderBufferManager().ReleaseTempBuffer(quarter);
}

// Two frames are drawn and one message is expected, so the warning must not come back with each
// frame.
TEST_F(ImageFiltersTest, WithoutRenderTexturesTheCameraRendersStraightAndSaysSoOnce)
{
    m_Camera->GetImageFilters().AddImageFilter(NewFilter(0).Record());
    GetGraphicsCaps().hasRenderToTexture = false;
    LogCapture log;
    Render();
    Render();
    EXPECT_EQ(1, log.Count("can't use image filters (npot-RT are not supported or RT are disabled completely)"));
    EXPECT_TRUE(m_Calls.empty()) << "the chain does not run";
    EXPECT_TRUE(ColorNear(Centre(), ColorRGBA32(255, 0, 0, 255), 2)) << "the picture reaches the screen";
}

// The camera covers 24 by 48 pixels starting at x = 24. While filters run it draws into a texture
// of just that size, so its target rectangle starts at x = 0; after the frame it starts at 24
// again.
TEST_F(ImageFiltersTest, TheTargetRectIsTheFilterTexturesWhileFiltersRun)
{
    // A camera over the right half of the window.
    m_Camera->SetNormalizedViewportRect(Rectf(0.5f, 0.0f, 0.5f, 1.0f));
    struct Probe
    {
        static void Render(void* object, RenderTexture* source, RenderTexture* destination)
        {
            Probe* self = static_cast<Probe*>(object);
            // Read inside the callback, because once the frame is over the camera reports its
            // window rectangle again.
            self->rect = self->camera->GetTargetPixelRect();
            ImageFilters::BlitCopy(source, destination);
        }
        static int Order(void*) { return 0; }
        Camera* camera;
        Rectf rect;
    } probe{m_Camera, Rectf()};
    m_Camera->GetImageFilters().AddImageFilter(ImageFilter{&probe, &Probe::Render, &Probe::Order});
    Render();
    EXPECT_EQ(Rectf(0, 0, kSize / 2, kSize), probe.rect) << "the whole filter texture";
    EXPECT_EQ(Rectf(kSize / 2, 0, kSize / 2, kSize), m_Camera->GetTargetPixelRect()) << "the camera's own after";
}

// The blit quad as the device's immediate mode receives it.
class ImmediateRecordingDevice : public GfxDeviceNull
{
public:
    void ImmediateBegin(int type) override { primitive = type; }
    // As in immediate-mode drawing, a texture coordinate stays current until the next one and is
    // attached to the vertices that follow it.
    void ImmediateTexCoordAll(float u, float v) override { uv = {u, v}; }
    // One row for each vertex: x, y, z, u, v.
    void ImmediateVertex(float x, float y, float z) override { vertices.push_back({x, y, z, uv[0], uv[1]}); }
    int primitive = -1;
    std::vector<float> uv = {0, 0};
    // Not emptied by ImmediateBegin, so the test clears it between two blits.
    std::vector<std::vector<float>> vertices;
};

// Checks the quad's numbers without drawing, on a device that records what it is sent. With no
// fixture, the test installs the device and removes it again itself.
TEST(BlitQuad, CornersAndTextureCoordinatesOfTheFullScreenQuadWithAndWithoutFlip)
{
    ImmediateRecordingDevice device;
    SetGfxDevice(&device);
    {
        // The inner block ends the scene's life before the device is taken away below.
        RenderLoopScene scene;
        RegisterClassesForTest<Texture2D, RenderTexture>(200);
        ResetLayerStateForTests("textures");
        Material* material = RenderLoopScene::MakeMaterial(RenderLoopScene::MakeShader(kInvertShader));
        RenderTexture* source = static_cast<RenderTexture*>(Object::Produce(RenderTexture::kClassID));
        source->Reset();
        source->SetWidth(8);
        source->SetHeight(8);
        source->AwakeObject(kInstantiateOrCreateFromCodeAwakeFromLoad);
        ImageFilters::Blit(source, nullptr, material, 0);
        EXPECT_EQ(int(kPrimitiveQuads), device.primitive);
        // The corners run (0, 0), (0, 1), (1, 1), (1, 0), with u equal to x and v equal to y.
        EXPECT_EQ((std::vector<std::vector<float>>{
                      {0, 0, 0.1f, 0, 0}, {0, 1, 0.1f, 0, 1}, {1, 1, 0.1f, 1, 1}, {1, 0, 0.1f, 1, 0}}),
                  device.vertices);
        EXPECT_EQ(source, material->GetTexture(GetPropertyID("_MainTex"))) << "the source is the material's _MainTex";

        // A source whose texel height is negative is drawn upside down: the
        // texture's bottom row at the top of the target.
        device.vertices.clear();
        source->SetTexelSize(source->GetTexelSizeX(), -source->GetTexelSizeY());
        ImageFilters::Blit(source, nullptr, material, 0);
        // The corners stay where they were and v becomes 1 - y, so the corner (0, 0) now reads the
        // texture at (0, 1).
        EXPECT_EQ((std::vector<std::vector<float>>{
                      {0, 0, 0.1f, 0, 1}, {0, 1, 0.1f, 0, 0}, {1, 1, 0.1f, 1, 0}, {1, 0, 0.1f, 1, 1}}),
                  device.vertices);
        ResetLayerStateForTests("textures");
    }
    SetGfxDevice(nullptr);
    ResetLayerStateForTests("graphics device");
}

} // namespace
} // namespace MirelTest
