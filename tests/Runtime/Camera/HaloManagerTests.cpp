// Halos: the manager's handles, the strip it draws for a camera (read back
// from the headless OpenGL ES device), and the halo a light keeps in it.

#include "Runtime/Camera/HaloManager.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/TextureUploadConversions.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Utilities/LayerState.h"
#include "tests/support/BuiltinShadersForTest.h"
#include "tests/support/GLTestFixture.h"
#include "tests/support/RecordingChunkDevice.h"
#include "tests/support/RenderLoopScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace MirelTest
{
namespace
{

// A new handle is the last record's handle plus one, or 1 for an empty list. Deleting 3 from 1, 2,
// 3 leaves 2 at the end, so 3 comes again; deleting 2 then leaves 1, 3, so 4 follows and the gap
// stays. Handles are therefore not indices into GetHalos().
TEST(HaloHandles, CountUpFromTheLastRecord)
{
    RegisterClassesForTest<HaloManager>(200);
    HaloManager* manager = static_cast<HaloManager*>(Object::Produce(HaloManager::kClassID));
    EXPECT_EQ(1, manager->AddHalo());
    EXPECT_EQ(2, manager->AddHalo());
    EXPECT_EQ(3, manager->AddHalo());
    manager->DeleteHalo(3);
    EXPECT_EQ(3, manager->AddHalo()) << "a handle freed at the end is given out again";
    manager->DeleteHalo(2);
    EXPECT_EQ(4, manager->AddHalo());
    // Handle 99 was never given out, so both calls must leave the three records 1, 3 and 4 as they
    // are.
    manager->DeleteHalo(99);
    manager->UpdateHalo(99, Vector3f(1, 2, 3), ColorRGBA32(1, 2, 3, 4), 7.0f, 2);
    ASSERT_EQ(3u, manager->GetHalos().size()) << "unknown handles change nothing";
    // Record 0 was never updated and so still shows the defaults of AddHalo: size 1, layer 0 and
    // full alpha.
    const HaloManager::Halo& first = manager->GetHalos()[0];
    EXPECT_EQ(1, first.handle);
    EXPECT_EQ(1.0f, first.size);
    EXPECT_EQ(1u, first.layers);
    EXPECT_EQ(255, first.color.a);
    DestroySingleObject(manager);
}

// The fixture renders frames with a halo manager in its slot and reads the pixels back. Tests
// either place halos directly with AddHalo or let a Light keep one, then call Render and look
// mostly at the centre pixel, since the halos lie straight ahead of the camera.
class HaloPixelsTest : public GLDeviceTest
{
protected:
    static constexpr int kSize = 48;

    void SetUp() override
    {
        GLDeviceTest::SetUp();
        SetGfxDevice(&Device());
        m_Scene.reset(new RenderLoopScene());
        RegisterClassesForTest<Texture2D, HaloManager>(200);
        InstallTextureConversions();
        ResetLayerStateForTests("textures");
        InitializeBuiltinTextures();
        EnsureBuiltinShadersForTest();
        m_Halos = static_cast<HaloManager*>(Object::Produce(HaloManager::kClassID));
        // The manager has to be in its slot before the scene's settings and the lights look for
        // it.
        SetManagerPtrInContext(kHaloManagerSlot, m_Halos);
        m_Halos->AwakeObject(0);
        // The halo texture is set up only after the built-in textures exist, because the built-in
        // falloff is used when the level has no texture of its own.
        m_Scene->GetSettings().SetupHaloTexture();
        // Looking down -z from the origin.
        m_Camera = m_Scene->NewCamera(Vector3f(0, 0, 0), Quaternionf::identity(), kSize, kSize);
        m_Camera->SetClearFlags(kClearSolidColor);
        m_Camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
    }
    void TearDown() override
    {
        // The slot is cleared first, so that nothing torn down with the scene reaches the manager
        // through it.
        SetManagerPtrInContext(kHaloManagerSlot, nullptr);
        m_Scene.reset();
        ResetLayerStateForTests("textures");
        ResetBuiltinShadersForTest();
        SetGfxDevice(nullptr);
        GLDeviceTest::TearDown();
    }

    // A halo straight ahead of the camera, at distance in front of it.
    int AddHalo(float distance, float size, ColorRGBA32 color, uint32_t layers = 1)
    {
        const int handle = m_Halos->AddHalo();
        // The camera looks along -z in its own space; the matrix turns that into a world
        // direction. Direction times distance is a position only because the camera stands at the
        // origin.
        const Vector3f forward = m_Camera->GetCameraToWorldMatrix().MultiplyVector3(Vector3f(0, 0, -1));
        m_Halos->UpdateHalo(handle, forward * distance, color, size, layers);
        return handle;
    }

    void Render()
    {
        m_Scene->RenderFrame();
        Device().WaitForGPU();
    }

    ColorRGBA32 Centre() const { return Target().Pixel(kSize / 2, kSize / 2); }

    std::unique_ptr<RenderLoopScene> m_Scene;
    HaloManager* m_Halos = nullptr;
    Camera* m_Camera = nullptr;
};

TEST_F(HaloPixelsTest, AHaloGlowsBrightestAtItsCentre)
{
    AddHalo(10.0f, 2.0f, ColorRGBA32(200, 100, 50, 255));
    Render();
    const ColorRGBA32 centre = Centre();
    EXPECT_GT(centre.r, 150) << "near the full colour at the centre";
    // The colour 200, 100, 50 has the ratio 1 : 1/2 : 1/4. The falloff scales the channels
    // together, so the ratio holds whatever the brightness at the centre.
    EXPECT_TRUE(ColorNear(centre, ColorRGBA32(centre.r, centre.r / 2, centre.r / 4, centre.a), 3)) << "its hue";
    // A halo of size 2 at distance 10 has a radius of about 8 pixels here, so 4 pixels out is
    // about halfway to the rim.
    const ColorRGBA32 halfway = Target().Pixel(kSize / 2 + 4, kSize / 2);
    EXPECT_GT(centre.r, halfway.r) << "fading outwards";
    EXPECT_GT(halfway.r, 0);
    EXPECT_TRUE(ColorNear(Target().Pixel(1, 1), ColorRGBA32(0, 0, 0, 255), 1)) << "nothing far outside";
}

TEST_F(HaloPixelsTest, CloserThanTwoSizesTheColourFades)
{
    // At 1.5 sizes: f = 128, every channel halved.
    AddHalo(10.0f, 1.0f, ColorRGBA32(200, 200, 200, 255));
    Render();
    // The reference is taken at 10 sizes, where no fading applies, so the test needs no fixed
    // value for the texture's centre.
    const int full = Centre().r;
    // Handle 1 is the halo added above, the first one in this test's new manager. The fade runs
    // from full at 2 sizes to nothing at 1, so 1.5 is the middle.
    m_Halos->UpdateHalo(1, m_Camera->GetCameraToWorldMatrix().MultiplyVector3(Vector3f(0, 0, -1)) * 1.5f,
                        ColorRGBA32(200, 200, 200, 255), 1.0f, 1);
    Render();
    EXPECT_NEAR(full / 2, Centre().r, 4) << "halved at 1.5 sizes";
    // Exactly one size away: transparent black; closer: not drawn.
    for (float distance : {1.0f, 0.9f})
    {
        m_Halos->UpdateHalo(1, m_Camera->GetCameraToWorldMatrix().MultiplyVector3(Vector3f(0, 0, -1)) * distance,
                            ColorRGBA32(200, 200, 200, 255), 1.0f, 1);
        Render();
        EXPECT_TRUE(ColorNear(Centre(), ColorRGBA32(0, 0, 0, 255), 1)) << distance;
    }
}

TEST_F(HaloPixelsTest, ACameraDrawsOnlyTheHalosOfItsLayers)
{
    AddHalo(10.0f, 2.0f, ColorRGBA32(200, 200, 200, 255), 1u << 4);
    // The mask holds every layer except 4; the second half of the test turns it round.
    m_Camera->SetCullingMask(~(1u << 4));
    Render();
    EXPECT_TRUE(ColorNear(Centre(), ColorRGBA32(0, 0, 0, 255), 1)) << "layer 4 is not drawn";
    m_Camera->SetCullingMask(1u << 4);
    Render();
    EXPECT_GT(Centre().r, 100);
}

TEST_F(HaloPixelsTest, ALightKeepsAHaloWhileItDrawsOneEnabledAndActive)
{
    m_Scene->GetSettings().SetHaloStrength(0.5f);
    const Vector3f ahead = m_Camera->GetCameraToWorldMatrix().MultiplyVector3(Vector3f(0, 0, -1)) * 10.0f;
    GameObject* object = m_Scene->NewObject("Lamp", ahead);
    Light* light = static_cast<Light*>(AddComponent(*object, Light::kClassID, nullptr, nullptr));
    light->SetColor(ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f));
    light->SetIntensity(0.8f);
    light->SetRange(6.0f);
    // 0 stands for no halo, as handles start at 1; a light's flare handle uses -1 for this.
    EXPECT_EQ(0, light->GetHaloHandle()) << "no halo before it draws one";
    light->SetDrawHalo(true);
    light->UpdateHalo();
    ASSERT_EQ(1u, m_Halos->GetHalos().size());
    const HaloManager::Halo& halo = m_Halos->GetHalos()[0];
    // Colour x strength x intensity x alpha; size strength x range.
    EXPECT_TRUE(ColorNear(halo.color, ColorRGBAf(0.4f, 0.2f, 0.1f, 0.4f).ToColorRGBA32(), 0));
    // 0.5 x 6 = 3. The colour above has the common factor 0.5 x 0.8 = 0.4, which gives 0.4, 0.2,
    // 0.1 and alpha 0.4.
    EXPECT_FLOAT_EQ(3.0f, halo.size);
    EXPECT_EQ(ahead, halo.position);
    Render();
    EXPECT_GT(Centre().r, 40) << "the light glows";

    light->SetEnabled(false);
    EXPECT_EQ(0, light->GetHaloHandle());
    EXPECT_TRUE(m_Halos->GetHalos().empty()) << "disabling removes it";
    // Enabling the light, like activating its object below, brings the halo back without a call to
    // UpdateHalo. After SetDrawHalo the test calls UpdateHalo itself.
    light->SetEnabled(true);
    EXPECT_NE(0, light->GetHaloHandle());
    object->Deactivate(kNormalDeactivate);
    EXPECT_TRUE(m_Halos->GetHalos().empty()) << "deactivating removes it";
    object->Activate();
    EXPECT_EQ(1u, m_Halos->GetHalos().size());
    light->SetDrawHalo(false);
    light->UpdateHalo();
    EXPECT_TRUE(m_Halos->GetHalos().empty()) << "turning the halo off removes it";
    light->SetDrawHalo(true);
    light->UpdateHalo();
    EXPECT_NE(0, light->GetHaloHandle());
}

// The strip as the dynamic buffer receives it: one chunk, at most 3120 halos,
// nothing at all for an empty list.
TEST(HaloStrip, AllHalosOfACameraAreOneChunkOfAtMost3120)
{
    // The device is declared outside the inner block so that it outlives the scene, which is
    // destroyed at the block's end while the device is still current.
    RecordingChunkDevice device;
    SetGfxDevice(&device);
    {
        RenderLoopScene scene;
        RegisterClassesForTest<HaloManager>(200);
        EnsureBuiltinShadersForTest();
        HaloManager* halos = RenderLoopScene::Produce<HaloManager>();
        Camera* camera = scene.NewCamera(Vector3f(0, 0, 0), Quaternionf::identity(), 64, 64);
        // RenderHalos takes no camera argument; it draws for the current camera of the render
        // manager.
        scene.GetRenderManager().SetCurrentCamera(camera);
        halos->RenderHalos();
        EXPECT_EQ(0u, device.buffer.mask) << "an empty list asks for no chunk";

        const Vector3f ahead = camera->GetCameraToWorldMatrix().MultiplyVector3(Vector3f(0, 0, -1)) * 10.0f;
        // Five halos more than the limit are added, and the counts below show that the surplus is
        // left out instead of starting a second draw.
        for (int i = 0; i < HaloManager::kMaxDrawnHalos + 5; ++i)
            halos->UpdateHalo(halos->AddHalo(), ahead, ColorRGBA32(10, 20, 30, 255), 1.0f, 1);
        halos->RenderHalos();
        ASSERT_EQ(1u, device.buffer.drawnTriangles.size()) << "one draw";
        EXPECT_EQ(unsigned(kShaderChannelVertexMask | kShaderChannelColorMask | kShaderChannelTexCoord0Mask),
                  device.buffer.mask);
        // 21 x 3120 = 65520 vertices can still be numbered with 16 bits; one more halo would make
        // 65541, beyond 65536.
        EXPECT_EQ(size_t(21 * 3120), device.buffer.vertices.size()) << "3120 halos of 21 vertices";
        // A strip of 21 vertices has 21 - 2 = 19 triangles, and each halo is counted as its own
        // strip.
        EXPECT_EQ(19 * 3120, device.buffer.drawnTriangles[0]);
        // The first halo's strip: the centre twice, then around the rim.
        const RecordedGUIVertex& centre = device.buffer.vertices[0];
        // The vertices are relative to the camera, with z negative in front of it: 10 units ahead
        // is -10, and a third of size 1 brings the centre to -9.667.
        EXPECT_FLOAT_EQ(-10.0f + 0.333f, centre.z) << "pulled a third of the size towards the camera";
        EXPECT_EQ(ColorRGBA32(10, 20, 30, 255), centre.color);
        EXPECT_EQ(0.5f, centre.u);
        // Vertex 4 is a corner of the halo's square: one size left and one down from the centre,
        // with texture coordinates (0, 0), while the centre has u = 0.5.
        const RecordedGUIVertex& e1 = device.buffer.vertices[4];
        EXPECT_EQ(-1.0f, e1.x);
        EXPECT_EQ(-1.0f, e1.y);
        EXPECT_EQ(0.0f, e1.u);
        EXPECT_EQ(0.0f, e1.v);
        // The render manager must not keep the camera as current when the scene is destroyed.
        scene.GetRenderManager().SetCurrentCamera(nullptr);
        ResetBuiltinShadersForTest();
    }
    SetGfxDevice(nullptr);
    ResetLayerStateForTests("graphics device");
}

TEST_F(HaloPixelsTest, TheLevelsHaloTextureReplacesTheBuiltInFalloff)
{
    // A level texture that is black everywhere: the halo draws nothing.
    Texture2D* black = static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID));
    black->Reset();
    ASSERT_TRUE(black->InitTexture(4, 4, kTexFormatAlpha8, 0, 1));
    // Alpha8 takes one byte per texel, so 4 x 4 texels are 16 bytes.
    std::fill(black->GetRawImageData(), black->GetRawImageData() + 16, uint8_t(0));
    black->UpdateImageDataDontTouchMipmap();
    m_Scene->GetSettings().SetHaloTexture(PPtr<Texture2D>(black));
    // Setting the texture only changes the setting; SetupHaloTexture has to follow before the
    // halos are drawn with it.
    m_Scene->GetSettings().SetupHaloTexture();
    AddHalo(10.0f, 2.0f, ColorRGBA32(200, 200, 200, 255));
    Render();
    EXPECT_TRUE(ColorNear(Centre(), ColorRGBA32(0, 0, 0, 255), 1)) << "the level's texture is sampled";
    // An empty reference selects the built-in falloff. The halo itself is not touched, so the
    // change in brightness comes from the texture alone.
    m_Scene->GetSettings().SetHaloTexture(PPtr<Texture2D>());
    m_Scene->GetSettings().SetupHaloTexture();
    Render();
    EXPECT_GT(Centre().r, 150) << "the built-in falloff again";
}

} // namespace
} // namespace MirelTest
