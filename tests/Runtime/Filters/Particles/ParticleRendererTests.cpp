// Particles on the screen: a test emitter's particles drawn by the particle
// renderer through the render loop on the headless OpenGL ES device, read
// back. The frame runs as the player runs it: the particle step, the
// renderers' scene update, then the cameras.

#include "Runtime/Filters/Particles/ParticleAnimator.h"
#include "Runtime/Filters/Particles/ParticleRenderer.h"
#include "tests/support/EngineTestReset.h"
#include "tests/support/GLTestFixture.h"
#include "tests/support/RenderLoopScene.h"
#include "tests/support/TestParticleEmitter.h"

#include <gtest/gtest.h>

#include <memory>

namespace MirelTest
{
namespace
{

// The vertex colour, unlit and untextured.
constexpr const char* kParticleShader = "Shader \"Test/ParticleColour\" {\n"
                                        "  SubShader { Tags { \"Queue\" = \"Transparent\" } Pass {\n"
                                        "    ZWrite Off Cull Off Lighting Off\n"
                                        "    BindChannels { Bind \"vertex\", vertex Bind \"color\", color }\n"
                                        "  } }\n"
                                        "}\n";

const ColorRGBA32 kBlack(0, 0, 0, 255);
const ColorRGBA32 kOrange(255, 128, 0, 255);

class ParticlePixelsTest : public GLDeviceTest
{
protected:
    void SetUp() override
    {
        GLDeviceTest::SetUp();
        SetGfxDevice(&Device());
        m_Scene.reset(new RenderLoopScene());
        // The renderer's message handlers are built with the others'.
        RegisterClassesForTest<ParticleEmitter, TestParticleEmitter, ParticleAnimator, ParticleRenderer>(200);
        GameObject::InitializeMessageHandlers();
        // Looking down +z from the origin: at distance 10 a unit is about
        // 2.8 pixels, the screen's centre at (32, 16).
        Camera* camera = m_Scene->NewCamera(Vector3f(0, 0, 0), Quaternionf::identity(), kWidth, kHeight);
        camera->SetClearFlags(kClearSolidColor);
        camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
        m_Material = RenderLoopScene::MakeMaterial(RenderLoopScene::MakeShader(kParticleShader));
    }
    void TearDown() override
    {
        m_Scene.reset();
        SetGfxDevice(nullptr);
        GLDeviceTest::TearDown();
        ResetEngineGlobalsForTests();
    }

    // A one-shot emitter of one particle of size 2 and a life of 10 s, with
    // a particle renderer.
    TestParticleEmitter* NewEmitter(const Vector3f& position, const Vector3f& velocity, bool worldSpace = true)
    {
        GameObject* gameObject = m_Scene->NewObject("Sparks", position);
        TestParticleEmitter* emitter = static_cast<TestParticleEmitter*>(
            AddComponent(*gameObject, TestParticleEmitter::kClassID, nullptr, nullptr));
        emitter->SetOneShot(true);
        emitter->SetEmission(1.0f, 1.0f);
        emitter->SetEnergy(10.0f, 10.0f);
        emitter->SetSize(2.0f, 2.0f);
        emitter->SetWorldVelocity(velocity);
        emitter->SetEmitterVelocityScale(0.0f);
        emitter->SetUseWorldSpace(worldSpace);
        emitter->color = kOrange;
        ParticleRenderer* renderer =
            static_cast<ParticleRenderer*>(AddComponent(*gameObject, ParticleRenderer::kClassID, nullptr, nullptr));
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(m_Material, 0);
        return emitter;
    }

    ParticleAnimator* AddAnimator(TestParticleEmitter* emitter)
    {
        return static_cast<ParticleAnimator*>(
            AddComponent(*emitter->GetGameObjectPtr(), ParticleAnimator::kClassID, nullptr, nullptr));
    }

    void Frame(float deltaTime)
    {
        for (ParticleEmitter* emitter : ParticleEmitter::GetEmitters())
            emitter->UpdateParticleSystem(deltaTime);
        Renderer::UpdateAllDirtyRenderers();
        m_Scene->RenderFrame();
        Device().WaitForGPU();
    }

    std::unique_ptr<RenderLoopScene> m_Scene;
    Material* m_Material = nullptr;
};

TEST_F(ParticlePixelsTest, AParticleShowsInItsColourWhereItIs)
{
    NewEmitter(Vector3f(0, 0, 10), Vector3f(0, 0, 0));
    Frame(0.0f);
    EXPECT_TRUE(ColorNear(Target().Pixel(32, 16), kOrange, 2)) << "the particle at the centre";
    EXPECT_TRUE(ColorNear(Target().Pixel(32 + 2, 16 - 2), kOrange, 2)) << "two units across";
    EXPECT_TRUE(ColorNear(Target().Pixel(32 + 4, 16), kBlack, 0)) << "and no wider";
    EXPECT_TRUE(ColorNear(Target().Pixel(32, 16 - 4), kBlack, 0));
    EXPECT_TRUE(ColorNear(Target().Pixel(2, 2), kBlack, 0));
}

TEST_F(ParticlePixelsTest, TheAnimatorColoursItFromBirthToDeath)
{
    TestParticleEmitter* emitter = NewEmitter(Vector3f(0, 0, 10), Vector3f(0, 0, 0));
    ParticleAnimator* animator = AddAnimator(emitter);
    animator->SetDoesAnimateColor(true);
    const ColorRGBA32 keys[5] = {ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 255, 0, 255), ColorRGBA32(0, 0, 255, 255),
                                 ColorRGBA32(255, 255, 0, 255), ColorRGBA32(0, 255, 255, 255)};
    for (int key = 0; key < 5; ++key)
        animator->SetColorAnimation(key, keys[key]);
    Frame(0.0f);
    EXPECT_TRUE(ColorNear(Target().Pixel(32, 16), keys[0], 2)) << "newborn";
    Frame(5.0f);
    EXPECT_TRUE(ColorNear(Target().Pixel(32, 16), keys[2], 2)) << "half its life";
    Frame(4.999f);
    EXPECT_TRUE(ColorNear(Target().Pixel(32, 16), keys[4], 2)) << "dying";
    Frame(0.01f);
    EXPECT_TRUE(emitter->GetParticles().empty());
    EXPECT_TRUE(ColorNear(Target().Pixel(32, 16), kBlack, 0)) << "dead";
}

// The renderer's bounds follow the particles: one that flies in from off
// the screen is not culled by where it started.
TEST_F(ParticlePixelsTest, AParticleFlyingIntoViewIsDrawn)
{
    TestParticleEmitter* emitter = NewEmitter(Vector3f(-40, 0, 10), Vector3f(10, 0, 0));
    AddAnimator(emitter);
    Frame(0.0f);
    EXPECT_TRUE(ColorNear(Target().Pixel(32, 16), kBlack, 0));
    for (int frame = 0; frame < 4; ++frame)
        Frame(1.0f);
    ASSERT_EQ(1u, emitter->GetParticles().size());
    EXPECT_NEAR(0.0f, emitter->GetParticles()[0].position.x, 1e-4f);
    EXPECT_TRUE(ColorNear(Target().Pixel(32, 16), kOrange, 2)) << "drawn where it flew to";
}

// Local-space particles move with their game object.
TEST_F(ParticlePixelsTest, LocalSpaceParticlesFollowTheirGameObject)
{
    TestParticleEmitter* emitter = NewEmitter(Vector3f(0, 0, 10), Vector3f(0, 0, 0), false);
    Frame(0.0f);
    EXPECT_TRUE(ColorNear(Target().Pixel(32, 16), kOrange, 2));
    emitter->GetGameObjectPtr()->QueryComponent<Transform>()->SetPosition(Vector3f(5, 0, 10));
    Frame(0.1f);
    EXPECT_TRUE(ColorNear(Target().Pixel(32, 16), kBlack, 0)) << "gone from where it was";
    EXPECT_TRUE(ColorNear(Target().Pixel(32 + 14, 16), kOrange, 2)) << "five units to the right";
}

} // namespace
} // namespace MirelTest
