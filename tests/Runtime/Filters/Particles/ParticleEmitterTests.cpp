// The legacy particle emitter with a test-only shape: its capacity, the
// emission through the rate accumulator, the per-frame step over every
// emitter, and the particle generators that every level load seeds again.

#include "Runtime/BaseClasses/AddComponent.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Particles/ParticleEmitter.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "tests/support/ClassRegistration.h"
#include "tests/support/EngineTestReset.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ManagerFixture.h"
#include "tests/support/TestParticleEmitter.h"

#include <gtest/gtest.h>

namespace Mirel
{

namespace
{

// Drives emitters by hand with fixed time steps and counts the particles in their lists.
// NewEmitter builds a game object with a Transform and an emitter whose lowest and highest values
// are equal, so that the counts follow from rate times time. Most cases step one emitter directly;
// the player loop case goes through the global list of emitters, which they join when added and
// leave when destroyed. The last test needs no objects and checks only the two shared random
// generators.
class ParticleEmitterTest : public FreshEngineTest
{
protected:
    void SetUp() override
    {
        FreshEngineTest::SetUp();
        RegisterClassesForTest<GameObject, Component, Transform, ParticleEmitter, TestParticleEmitter>(200);
    }
    void TearDown() override
    {
        DestroyAllObjectsForTest();
        FreshEngineTest::TearDown();
    }

    // The emit flag is left at its default, and the tests count on a new emitter emitting at once.
    TestParticleEmitter* NewEmitter(float emission, float energy, bool oneShot = false)
    {
        GameObject* gameObject = static_cast<GameObject*>(Object::Produce(GameObject::kClassID));
        gameObject->Reset();
        gameObject->Activate();
        AddComponent(*gameObject, Transform::kClassID, nullptr, nullptr);
        TestParticleEmitter* emitter = static_cast<TestParticleEmitter*>(
            AddComponent(*gameObject, TestParticleEmitter::kClassID, nullptr, nullptr));
        emitter->SetEmission(emission, emission);
        emitter->SetEnergy(energy, energy);
        emitter->SetOneShot(oneShot);
        return emitter;
    }
};

TEST_F(ParticleEmitterTest, CapacityIsCappedAndNeverNegative)
{
    struct Case
    {
        float emission;
        float energy;
        bool oneShot;
        int capacity;
    };
    // A steady emitter holds emission x energy, rounded up: 10 x 2.05 = 20.5 gives 21. A one-shot
    // emitter holds its rounded emission whatever the energy, so 7.4 gives 7 and not 740.
    const Case cases[] = {
        {10.0f, 2000.0f, false, 16250},                            // 20,000 particles alive at once: capped
        {10.0f, 2.0f, false, 20},       {10.0f, 2.05f, false, 21}, // rounded up
        {7.4f, 100.0f, true, 7},        {100000.0f, 1.0f, true, 16250},
        {-5.0f, 2.0f, false, 0},        {-5.0f, 2.0f, true, 0}, // a negative emission holds nothing
        {10.0f, -1.0f, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.capacity, NewEmitter(c.emission, c.energy, c.oneShot)->GetCapacity())
            << c.emission << " x " << c.energy << (c.oneShot ? " one-shot" : "");
}

TEST_F(ParticleEmitterTest, TheAccumulatorEmitsThreeParticlesInTenFramesAtRateTen)
{
    ReseedParticleRandomGenerators();
    // A life of 2000 s outlasts the run, so the list only grows and its size is the number
    // emitted.
    TestParticleEmitter* emitter = NewEmitter(10.0f, 2000.0f);
    emitter->SetWorldVelocity(Vector3f(0, 1, 0));
    // Leaves out the emitter's own motion, so the particle's velocity is the world velocity alone.
    emitter->SetEmitterVelocityScale(0.0f);
    for (int frame = 0; frame < 10; ++frame)
        emitter->UpdateParticleSystem(0.03f);
    // 0.3 a frame in floats: the third particle may wait for the next frame.
    EXPECT_NEAR(3.0, double(emitter->GetParticles().size()), 1.0);
    emitter->UpdateParticleSystem(0.03f);
    // Eleven frames make 3.3, far enough from a whole number for rounding not to matter.
    EXPECT_EQ(3u, emitter->GetParticles().size());
    // 10 + 1 + 89 = 100 frames, 3 seconds at ten a second.
    for (int frame = 0; frame < 89; ++frame)
        emitter->UpdateParticleSystem(0.03f);
    EXPECT_NEAR(30.0, double(emitter->GetParticles().size()), 1.0) << "3 every 10 frames, on average";
    EXPECT_EQ(Vector3f(0, 1, 0), emitter->GetParticles()[0].velocity) << "the world velocity";
    // Still the full energy after its frames: without an animator the particles do not age.
    EXPECT_EQ(2000.0f, emitter->GetParticles()[0].energy);
}

TEST_F(ParticleEmitterTest, OnlyActiveEnabledEmittingEmittersEmit)
{
    TestParticleEmitter* emitter = NewEmitter(100.0f, 10.0f);
    emitter->SetEnabled(false);
    emitter->UpdateParticleSystem(0.1f);
    emitter->SetEnabled(true);
    emitter->SetEmit(false);
    emitter->UpdateParticleSystem(0.1f);
    emitter->SetEmit(true);
    emitter->GetGameObjectPtr()->Deactivate(kNormalDeactivate);
    emitter->UpdateParticleSystem(0.1f);
    EXPECT_TRUE(emitter->GetParticles().empty());
    emitter->GetGameObjectPtr()->Activate();
    emitter->UpdateParticleSystem(0.1f);
    // 100 x 0.1 = 10 from this step alone. The three idle steps must not have added to the
    // accumulator, or up to 40 would come out now.
    EXPECT_EQ(10u, emitter->GetParticles().size());

    // One-shot: the rounded rate once, while the list is empty.
    TestParticleEmitter* burst = NewEmitter(7.6f, 10.0f, true);
    // The first step emits 7.6 rounded to 8, and the second finds the list filled and adds
    // nothing.
    burst->UpdateParticleSystem(0.1f);
    burst->UpdateParticleSystem(0.1f);
    EXPECT_EQ(8u, burst->GetParticles().size());
}

TEST_F(ParticleEmitterTest, ThePlayerLoopStepsEveryEmitterWithTheFramesDeltaTime)
{
    ParticleEmitter::UpdateAllParticleSystems(); // an empty list does nothing
    FakeClock clock(1.0);
    RegisterClassesForTest<TimeManager>(200);
    TimeManager* time = CreateManagerInSlot<TimeManager>(kTimeManagerSlot);
    time->Update();
    time->Update(); // the default step, 0.02 s
    TestParticleEmitter* first = NewEmitter(100.0f, 10.0f);
    TestParticleEmitter* second = NewEmitter(50.0f, 10.0f);
    EXPECT_EQ(2u, ParticleEmitter::GetEmitters().size());
    ParticleEmitter::UpdateAllParticleSystems();
    // 100 x 0.02 = 2 here and 50 x 0.02 = 1 for the second, so both got the same step.
    EXPECT_EQ(2u, first->GetParticles().size());
    EXPECT_EQ(1u, second->GetParticles().size());
    DestroyObjectHighLevel(second->GetGameObjectPtr());
    EXPECT_EQ(1u, ParticleEmitter::GetEmitters().size()) << "a destroyed emitter leaves the list";
}

TEST(ParticleRandom, EveryReseedRestartsTheSequences)
{
    ReseedParticleRandomGenerators();
    // A braced list is evaluated from left to right, so the three draws are stored in the order
    // they were made.
    const uint32_t emission[3] = {GetParticleEmissionRandom().Get(), GetParticleEmissionRandom().Get(),
                                  GetParticleEmissionRandom().Get()};
    const uint32_t force = GetParticleAnimatorRandom().Get();
    ReseedParticleRandomGenerators();
    EXPECT_EQ(emission[0], GetParticleEmissionRandom().Get());
    EXPECT_EQ(emission[1], GetParticleEmissionRandom().Get());
    EXPECT_EQ(emission[2], GetParticleEmissionRandom().Get());
    // The animator has a generator of its own, so the three emission draws before this one do not
    // shift its sequence.
    EXPECT_EQ(force, GetParticleAnimatorRandom().Get());
    Random seed5(5);
    ReseedParticleRandomGenerators();
    EXPECT_EQ(seed5.Get(), GetParticleEmissionRandom().Get()) << "seeded with 5";
    Random seed2(2);
    // Needs no further reseed: since the last one only the emission generator has been drawn from.
    EXPECT_EQ(seed2.Get(), GetParticleAnimatorRandom().Get()) << "seeded with 2";
}

} // namespace
} // namespace Mirel
