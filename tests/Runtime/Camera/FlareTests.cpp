// Lens flares: the manager's slots and fades (on a fake clock), the texture
// cells of the layouts, the quads a flare draws for a camera with a flare
// layer (read back from the headless OpenGL ES device), what hides a flare,
// and the slot a light keeps.

#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/FlareManager.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/Camera/RenderLayers/FlareLayer.h"
#include "Runtime/Camera/RenderingInstallation.h"
#include "Runtime/Filters/Particles/ParticleEmitter.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/GraphicsPhysicsQueries.h"
#include "Runtime/Graphics/TextureUploadConversions.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Utilities/LayerState.h"
#include "support/LayerWiringTests.h"
#include "tests/support/BuiltinShadersForTest.h"
#include "tests/support/FakeClock.h"
#include "tests/support/GLTestFixture.h"
#include "tests/support/ManagerFixture.h"
#include "tests/support/RenderLoopScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>

namespace MirelTest
{
namespace
{

// Slots are plain indices into an array. DeleteFlare marks a slot as unused instead of erasing it,
// so the other lights' indices stay valid, and AddFlare fills a free slot before it appends a new
// one.
TEST(FlareSlots, AFreedSlotIsTakenAgainAndEveryCameraStartsHidden)
{
    // The manager is shared by the whole process; without the reset, slots left by an earlier test
    // would shift the expected indices.
    ResetLayerStateForTests("rendering");
    FlareManager& manager = GetFlareManager();
    EXPECT_EQ(0, manager.AddFlare());
    EXPECT_EQ(1, manager.AddFlare());
    // This reference is used only before further slots are added, since a growing array may move
    // its elements.
    const FlareManager::FlareSlot& fresh = manager.GetFlares()[1];
    EXPECT_EQ(0xFFFFFFFFu, fresh.layers);
    EXPECT_EQ(0xFFFFFFFFu, fresh.ignoredLayers);
    EXPECT_EQ(0, fresh.flare);
    EXPECT_FALSE(fresh.directional);
    manager.DeleteFlare(0);
    EXPECT_FALSE(manager.GetFlares()[0].used);
    EXPECT_EQ(0, manager.AddFlare()) << "slot 0 is reused";
    EXPECT_EQ(2, manager.AddFlare());
    EXPECT_EQ(3u, manager.GetFlares().size()) << "the array never shrinks";
    // Index 7 lies past the three slots and -1 is the value of a light without a slot. Both calls
    // have to return without touching the array.
    manager.DeleteFlare(7);
    manager.UpdateFlare(-1, nullptr, Vector3f(1, 2, 3), false, 1.0f, ColorRGBAf(1, 1, 1, 1), 1, 0);
    ResetLayerStateForTests("rendering");
}

// Cells as (u0, u1, t0, t1), t counted down from the top of the texture,
// with a half texel of (0.01, 0.02).
struct CellCase
{
    int layout;
    int image;
    // u0 and u1 are the left and right edges, t0 and t1 the upper and lower ones.
    float u0, u1, t0, t1;
};

TEST(FlareTextureCells, EachLayoutPlacesItsImages)
{
    // The half texel pulls a cell's edges inwards, so that filtering does not pick up the
    // neighbouring image. The mixed layout's large images, 0 to 2, have no inset on their left and
    // upper edges, so their expected u0 and t0 are bare fractions. In the plain grids the column
    // is image % n and the row image / n: image 5 of 3 x 3 is column 2, row 1.
    const float hx = 0.01f, hy = 0.02f;
    const CellCase cases[] = {
        // One large image over small ones.
        {0, 0, hx, 1 - hx, hy, 0.5f - hy},
        {0, 1, hx, 0.5f - hx, 0.5f + hy, 0.75f - hy},
        {0, 4, 0.5f + hx, 1 - hx, 0.75f + hy, 1 - hy},
        // The mixed layout.
        {1, 0, 0, 1 - hx, 0, 0.5f - hy},
        {1, 1, 0, 0.5f - hx, 0.5f, 0.75f - hy},
        {1, 2, 0, 0.5f - hx, 0.75f, 1 - hy},
        {1, 6, 0.75f + hx, 1 - hx, 0.625f + hy, 0.75f - hy},
        // A 2 x 2 grid: image 3 is the lower right quarter.
        {3, 3, 0.5f + hx, 1 - hx, 0.5f + hy, 1 - hy},
        {3, 0, hx, 0.5f - hx, hy, 0.5f - hy},
        // 3 x 3.
        {4, 5, 2 / 3.0f + hx, 1 - hx, 1 / 3.0f + hy, 2 / 3.0f - hy},
    };
    for (const CellCase& c : cases)
    {
        float u0, u1, t0, t1;
        Flare::GetTextureCell(c.layout, c.image, hx, hy, u0, u1, t0, t1);
        EXPECT_NEAR(c.u0, u0, 1e-6f) << c.layout << "/" << c.image;
        EXPECT_NEAR(c.u1, u1, 1e-6f) << c.layout << "/" << c.image;
        EXPECT_NEAR(c.t0, t0, 1e-6f) << c.layout << "/" << c.image;
        EXPECT_NEAR(c.t1, t1, 1e-6f) << c.layout << "/" << c.image;
    }
}

// The physics scene as the flares see it: a collider on one layer stands
// between every light and the camera.
uint32_t gBlockingLayers = 0;
// The fake queries read both globals at the moment of each call, so a test can change them between
// two frames. SetUp puts them back to no physics and no blocking layer.
bool gHasPhysics = false;

GraphicsPhysicsQueries FakePhysics()
{
    GraphicsPhysicsQueries queries;
    queries.hasPhysics = [] { return gHasPhysics; };
    // Origin, direction and distance are ignored; only the mask decides. With ignored layers 6
    // (bits 1 and 2) left out of the mask, a blocker on layer 2 gives 0 and lets the flare
    // through, while one on layer 0 gives a hit.
    queries.raycastAny = [](const Vector3f&, const Vector3f&, float, int layerMask)
    { return (uint32_t(layerMask) & gBlockingLayers) != 0; };
    return queries;
}

// The fixture renders whole frames with one camera that has a flare layer, and reads the pixels
// back. NewFlare and Element build the asset, AddFlare puts it in a manager slot without needing a
// Light, and Render draws the frame. One frame is enough here to bring a visible flare from hidden
// to full; the test of the fade times drives the clock and UpdateFades itself.
class FlareTest : public GLDeviceTest
{
protected:
    // The expected pixel positions are worked out from this size: the centre is at 32 and half the
    // width is 32 pixels.
    static constexpr int kSize = 64;

    // The target's size is set in the constructor so that it is already in place when
    // GLDeviceTest::SetUp runs.
    FlareTest()
    {
        m_TargetWidth = kSize;
        m_TargetHeight = kSize;
    }

    void SetUp() override
    {
        // The order matters: the device comes first, then the rendering reset and the scene, then
        // the classes, which must be registered before any of their objects is produced. The
        // built-in textures and shaders follow, before anything is drawn.
        GLDeviceTest::SetUp();
        SetGfxDevice(&Device());
        ResetLayerStateForTests("rendering");
        m_Scene.reset(new RenderLoopScene());
        RegisterClassesForTest<Texture2D, Flare, FlareLayer, TimeManager>(200);
        InstallTextureConversions();
        ResetLayerStateForTests("textures");
        InitializeBuiltinTextures();
        EnsureBuiltinShadersForTest();
        gBlockingLayers = 0;
        gHasPhysics = false;
        SetGraphicsPhysicsQueries(FakePhysics());
        // Looking down +z of the world from the origin.
        m_Camera = m_Scene->NewCamera(Vector3f(0, 0, 0), Quaternionf::identity(), kSize, kSize);
        m_Camera->SetClearFlags(kClearSolidColor);
        m_Camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
        // Adding the layer also enters the camera in the manager's fade table, so the tests need
        // not call AddCamera for m_Camera.
        m_Layer = static_cast<FlareLayer*>(
            AddComponent(*m_Camera->GetGameObjectPtr(), FlareLayer::kClassID, nullptr, nullptr));
    }
    void TearDown() override
    {
        // The fade test fills this slot; it is emptied here too, so that no later test finds a
        // time manager left over from this one.
        SetManagerPtrInContext(kTimeManagerSlot, nullptr);
        // The scene goes while the device and the rendering state still exist; the device pointer
        // is cleared only after everything that may use it.
        m_Scene.reset();
        SetGraphicsPhysicsQueries(GraphicsPhysicsQueries());
        ResetLayerStateForTests("rendering");
        ResetLayerStateForTests("textures");
        ResetBuiltinShadersForTest();
        SetGfxDevice(nullptr);
        GLDeviceTest::TearDown();
    }

    Flare* NewFlare()
    {
        Flare* flare = static_cast<Flare*>(Object::Produce(Flare::kClassID));
        // On a white texture a quad shows the plain colour of its element, which is what the pixel
        // checks compare with.
        flare->SetTexture(GetBuiltinWhiteTexture());
        return flare;
    }

    FlareElement Element(float position, float size, const ColorRGBAf& color)
    {
        FlareElement element;
        element.m_Position = position;
        element.m_Size = size;
        element.m_Color = color;
        // With the light's colour switched off, the result depends on the element's colour alone.
        element.m_UseLightColor = false;
        return element;
    }

    // A point light's slot at the position, drawn with the flare.
    int AddFlare(Flare* flare, const Vector3f& position, uint32_t layers = 1)
    {
        FlareManager& manager = GetFlareManager();
        const int slot = manager.AddFlare();
        // The last argument is the mask of ignored layers: 6 is bits 1 and 2. The layers default
        // to 1, which is layer 0.
        manager.UpdateFlare(slot, flare, position, false, 1.0f, ColorRGBAf(1, 1, 1, 1), layers, 6);
        return slot;
    }

    void Render()
    {
        // The statistics are cleared before the frame so that drawCalls counts this frame alone.
        Device().ResetFrameStats();
        m_Scene->RenderFrame();
        // The pixels are read right after this, so the GPU must have finished the frame.
        Device().WaitForGPU();
    }

    ColorRGBA32 Pixel(int x, int y) const { return Target().Pixel(x, y); }

    std::unique_ptr<RenderLoopScene> m_Scene;
    Camera* m_Camera = nullptr;
    FlareLayer* m_Layer = nullptr;
};

TEST_F(FlareTest, ElementsLieAlongTheLineThroughTheScreenCentre)
{
    // An element's position p is measured from the light (0) through the centre (1) and beyond.
    // The light is about 11 pixels right of the centre, so the quads are centred near 32 + 11 x (1
    // - p): 43, 32 and 21.
    Flare* flare = NewFlare();
    flare->GetElements().push_back(Element(0.0f, 10.0f, ColorRGBAf(1, 0, 0, 1)));
    flare->GetElements().push_back(Element(1.0f, 10.0f, ColorRGBAf(0, 1, 0, 1)));
    flare->GetElements().push_back(Element(2.0f, 10.0f, ColorRGBAf(0, 0, 1, 1)));
    // Two units right of the axis at distance 10: x = 32 + 2 / (10 tan 30) x 32,
    // about 43; each quad is one unit to a side of its centre, about 5 pixels.
    AddFlare(flare, Vector3f(2, 0, 10));
    Render();
    EXPECT_TRUE(ColorNear(Pixel(43, 32), ColorRGBA32(255, 0, 0, 255), 3)) << "element 0 at the light";
    EXPECT_TRUE(ColorNear(Pixel(32, 32), ColorRGBA32(0, 255, 0, 255), 3)) << "element 1 at the centre";
    EXPECT_TRUE(ColorNear(Pixel(21, 32), ColorRGBA32(0, 0, 255, 255), 3)) << "element 2 mirrored";
    EXPECT_TRUE(ColorNear(Pixel(32, 8), ColorRGBA32(0, 0, 0, 255), 1)) << "nothing off the line";
    // Element 0 reaches from about 38 to 49, so 55 is past the end of the line of quads.
    EXPECT_TRUE(ColorNear(Pixel(55, 32), ColorRGBA32(0, 0, 0, 255), 1));
    EXPECT_EQ(1, Device().GetFrameStats().drawCalls) << "one draw for the whole flare";
}

TEST_F(FlareTest, OnlyCamerasWithAnEnabledFlareLayerDrawFlares)
{
    Flare* flare = NewFlare();
    // Position 1 puts the quad at the screen centre wherever the light is, so the checks can read
    // pixel (32, 32).
    flare->GetElements().push_back(Element(1.0f, 10.0f, ColorRGBAf(1, 1, 1, 1)));
    AddFlare(flare, Vector3f(2, 0, 10));
    m_Layer->SetEnabled(false);
    EXPECT_FALSE(GetFlareManager().HasCamera(*m_Camera)) << "the layer leaves the fade table";
    Render();
    EXPECT_TRUE(ColorNear(Pixel(32, 32), ColorRGBA32(0, 0, 0, 255), 1));
    m_Layer->SetEnabled(true);
    // The camera was taken out of the table and added again, so its earlier fade is not kept; the
    // next frame has to bring the flare back.
    EXPECT_EQ(0.0f, GetFlareManager().GetFade(*m_Camera, 0)) << "it enters hidden";
    Render();
    EXPECT_TRUE(ColorNear(Pixel(32, 32), ColorRGBA32(255, 255, 255, 255), 3));
}

TEST_F(FlareTest, ASlotWithoutAssetOrFadeDrawsNothing)
{
    // A light behind the camera (on the camera's axis) and one whose asset
    // is gone.
    Flare* flare = NewFlare();
    flare->GetElements().push_back(Element(0.0f, 10.0f, ColorRGBAf(1, 1, 1, 1)));
    // The point behind the camera is on its axis, so a projection that ignored the sign of the
    // depth would put the flare right on the tested pixel.
    AddFlare(flare, Vector3f(0, 0, -10));
    Flare* gone = NewFlare();
    gone->GetElements().push_back(Element(0.0f, 10.0f, ColorRGBAf(1, 1, 1, 1)));
    AddFlare(gone, Vector3f(0, 0, 10));
    // The asset is destroyed after its slot was filled. The slot holds an instance ID, not a
    // pointer, so the draw can find that the flare is gone and skip it.
    DestroySingleObject(gone);
    Render();
    EXPECT_TRUE(ColorNear(Pixel(32, 32), ColorRGBA32(0, 0, 0, 255), 1));
    // Zero draw calls says more than a black pixel: a flare drawn with zero brightness would look
    // the same.
    EXPECT_EQ(0, Device().GetFrameStats().drawCalls);
}

TEST_F(FlareTest, ColliderOnAnIgnoredLayerDoesNotHideTheFlare)
{
    Flare* flare = NewFlare();
    flare->GetElements().push_back(Element(0.0f, 10.0f, ColorRGBAf(1, 1, 1, 1)));
    AddFlare(flare, Vector3f(0, 0, 10));
    gHasPhysics = true;
    // Bit 2 is part of the ignored mask 6 that AddFlare passes.
    gBlockingLayers = 1u << 2;
    Render();
    EXPECT_TRUE(ColorNear(Pixel(32, 32), ColorRGBA32(255, 255, 255, 255), 3)) << "layer 2 is ignored";
    gBlockingLayers = 1u << 0;
    Render();
    EXPECT_EQ(0.0f, GetFlareManager().GetFade(*m_Camera, 0)) << "a layer-0 collider hides it";
    EXPECT_TRUE(ColorNear(Pixel(32, 32), ColorRGBA32(0, 0, 0, 255), 1));
}

TEST_F(FlareTest, FadesInOverAThirdAndOutOverTwoThirdsOfASecondAtAnyFrameRate)
{
    Flare* flare = NewFlare();
    flare->GetElements().push_back(Element(0.0f, 10.0f, ColorRGBAf(1, 1, 1, 1)));
    const int slot = AddFlare(flare, Vector3f(0, 0, 10));
    // The fake clock is in place before the time manager is created, so the manager's times come
    // from it from the start.
    FakeClock clock(10.0);
    TimeManager* time = CreateManagerInSlot<TimeManager>(kTimeManagerSlot);
    FlareManager& manager = GetFlareManager();
    for (int fps : {15, 30, 60, 144})
    {
        const double step = 1.0 / fps;
        manager.AddCamera(*m_Camera);
        // After a reset the second frame takes the default step.
        time->ResetTime();
        time->Update();
        time->Update();
        // Seconds until the fade reaches the target.
        auto secondsUntil = [&](float target)
        {
            // The exact comparison works because the fade stops at its target instead of
            // overshooting. If it never arrives, the limit of 1000 frames ends the loop and gives
            // at least 1000 / 144 = 6.9 seconds, which fails the upper bounds below.
            int frames = 0;
            while (manager.GetFade(*m_Camera, slot) != target && frames < 1000)
            {
                // The clock moves first, then the time manager takes the new time, and only then
                // can UpdateFades see a step of the right length.
                clock.Advance(step);
                time->Update();
                manager.UpdateFades(*m_Camera);
                ++frames;
            }
            return frames * step;
        };
        const double in = secondsUntil(1.0f);
        // The time is counted in whole frames, so up to one frame more than the ideal is allowed.
        // At 15 fps a third of a second is 5 frames, and 6 still pass. The 1e-4 covers rounding.
        EXPECT_GE(in, 1.0 / 3.0 - 1e-4) << fps << " fps";
        EXPECT_LE(in, 1.0 / 3.0 + step + 1e-4) << fps << " fps";
        // Out of the viewport.
        manager.UpdateFlare(slot, flare, Vector3f(30, 0, 10), false, 1.0f, ColorRGBAf(1, 1, 1, 1), 1, 6);
        // At x 30 and distance 10 the light projects to 30 / (10 tan 30), about 5.2 half widths
        // from the centre, far outside the view, so the fade runs down.
        const double out = secondsUntil(0.0f);
        EXPECT_GE(out, 2.0 / 3.0 - 1e-4) << fps << " fps";
        EXPECT_LE(out, 2.0 / 3.0 + step + 1e-4) << fps << " fps";
        // The light returns to the axis so that the next frame rate can fade in again.
        manager.UpdateFlare(slot, flare, Vector3f(0, 0, 10), false, 1.0f, ColorRGBAf(1, 1, 1, 1), 1, 6);
    }
    // The slot is emptied before the manager is destroyed, so that it never points to a dead
    // object.
    SetManagerPtrInContext(kTimeManagerSlot, nullptr);
    DestroySingleObject(time);
}

TEST_F(FlareTest, ADestroyedCameraLeavesTheFadeTable)
{
    Camera* other = m_Scene->NewCamera(Vector3f(0, 0, 0), Quaternionf::identity(), kSize, kSize);
    GetFlareManager().AddCamera(*other);
    EXPECT_TRUE(GetFlareManager().HasCamera(*other));
    // The two are the fixture's camera, entered by its flare layer, and the one added here.
    EXPECT_EQ(2u, GetFlareManager().GetCameraCount());
    DestroyObjectHighLevel(other);
    EXPECT_EQ(1u, GetFlareManager().GetCameraCount()) << "only the flare layer's camera is left";
}

TEST_F(FlareTest, ALightKeepsASlotWhileItHasAFlareEnabledAndActive)
{
    Flare* flare = NewFlare();
    GameObject* object = m_Scene->NewObject("Lamp", Vector3f(1, 2, 10));
    object->SetLayer(3);
    Light* light = static_cast<Light*>(AddComponent(*object, Light::kClassID, nullptr, nullptr));
    light->SetType(kLightPoint);
    light->SetColor(ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f));
    light->SetIntensity(0.5f);
    // -1 stands for no slot, since 0 is a valid index.
    EXPECT_EQ(-1, light->GetFlareHandle());
    light->SetFlare(PPtr<Flare>(flare));
    light->UpdateFlare();
    ASSERT_EQ(0, light->GetFlareHandle());
    const FlareManager::FlareSlot& slot = GetFlareManager().GetFlares()[0];
    EXPECT_EQ(flare->GetInstanceID(), slot.flare);
    EXPECT_EQ(Vector3f(1, 2, 10), slot.position);
    EXPECT_FALSE(slot.directional);
    // 0.5 x 0.5 = 0.25 for green; alpha is scaled too, 1 x 0.5.
    EXPECT_FLOAT_EQ(0.25f, slot.color.g) << "colour x intensity";
    EXPECT_FLOAT_EQ(0.5f, slot.color.a);
    EXPECT_EQ(1u << 3, slot.layers);
    EXPECT_EQ(6u, slot.ignoredLayers);
    EXPECT_FLOAT_EQ(m_Scene->GetSettings().GetFlareStrength(), slot.brightness);

    light->SetEnabled(false);
    EXPECT_EQ(-1, light->GetFlareHandle());
    EXPECT_FALSE(GetFlareManager().GetFlares()[0].used);
    // Enabling is enough to get a slot back; no UpdateFlare call is needed.
    light->SetEnabled(true);
    EXPECT_EQ(0, light->GetFlareHandle()) << "the freed slot again";
    object->Deactivate(kNormalDeactivate);
    EXPECT_FALSE(GetFlareManager().GetFlares()[0].used);
    object->Activate();
    light->SetType(kLightDirectional);
    light->UpdateFlare();
    EXPECT_TRUE(GetFlareManager().GetFlares()[0].directional);
    // For a directional light the position field holds a direction instead of a place. The lamp is
    // not rotated, so its forward axis is (0, 0, 1), and its position (1, 2, 10) no longer
    // appears.
    EXPECT_EQ(Vector3f(0, 0, 1), GetFlareManager().GetFlares()[0].position) << "the forward axis";
    DestroySingleObject(flare);
    // Destroying the asset does not tell the light; the next UpdateFlare finds that the reference
    // resolves to nothing and gives the slot back.
    light->UpdateFlare();
    EXPECT_EQ(-1, light->GetFlareHandle()) << "a flare that no longer resolves counts as none";
}

// What a life of the player changed in the rendering (the particle
// generators' sequence, the temporary-buffer pool) starts over with the
// rendering's reset: a later test sees what a fresh player sees.
TEST(RenderingState, AResetStartsTheParticleGeneratorsAndTheBufferPoolOver)
{
    ResetLayerStateForTests("rendering");
    const uint32_t firstEmission = GetParticleEmissionRandom().Get();
    const uint32_t firstAnimator = GetParticleAnimatorRandom().Get();
    // Both sequences are moved further on, so the first values can come back below only if the
    // reset restarts the generators.
    GetParticleEmissionRandom().Get();
    GetParticleAnimatorRandom().Get();
    InitializeRenderBufferManager();
    ASSERT_NE(nullptr, GetRenderBufferManagerPtr());

    ResetLayerStateForTests("rendering");
    EXPECT_EQ(firstEmission, GetParticleEmissionRandom().Get());
    EXPECT_EQ(firstAnimator, GetParticleAnimatorRandom().Get());
    EXPECT_EQ(nullptr, GetRenderBufferManagerPtr());
}

// The test executable installs the rendering before its first test, as the
// player does. A second installation, or a reset or a rendering call once it
// is cleaned up, is a wiring fault.
TEST(RenderingState, InstalledTwiceOrUsedOrResetWithoutItEndsTheProcessNamingTheLayer)
{
    // The helper receives the layer's name, its install and cleanup functions, and a named list of
    // calls that need the layer to be installed.
    ExpectLayerWiringFaultsEndTheProcess(
        "rendering", [] { Mirel::InstallRendering(); }, [] { Mirel::CleanupRendering(); },
        {{"GetRenderingActiveCount", [] { Mirel::GetRenderingActiveCount(); }}});
}

} // namespace
} // namespace MirelTest
