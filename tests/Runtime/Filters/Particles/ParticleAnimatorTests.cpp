// The particle animator and the world collider on a test emitter's game
// object: colours over a particle's life, motion, growth and death, the
// destruction of a spent emitter's game object, and bounces off a physics
// scene that the test stands in for (a floor at y = 0).

#include "Runtime/BaseClasses/AddComponent.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Filters/Particles/ParticleAnimator.h"
#include "Runtime/Filters/Particles/WorldParticleCollider.h"
#include "Runtime/Graphics/GraphicsPhysicsQueries.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "tests/support/ClassRegistration.h"
#include "tests/support/EngineTestReset.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ManagerFixture.h"
#include "tests/support/MathMatchers.h"
#include "tests/support/TestParticleEmitter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace Mirel
{

// Records "OnParticleCollision" as "receiver<other"; a receiver named
// "Destroyer" destroys the other game object when it hears it.
class ParticleCollisionProbe : public Component
{
    MIREL_DECLARE_OBJECT(ParticleCollisionProbe, Component, 185)
    ParticleCollisionProbe(BaseAllocator* allocator, ObjectCreationMode mode)
        : Component(allocator, mode)
    {
    }

    // One list for the whole process, which outlives a test; SetUp empties it.
    static std::vector<std::string>& Heard()
    {
        static std::vector<std::string> heard;
        return heard;
    }
    // The receiver is the probe component and not its game object, whose name has to be fetched.
    // The other game object travels as a pointer in the message's data field, so this handler fits
    // only messages sent with a game object.
    static void Record(Object* receiver, int, MessageData& data)
    {
        GameObject& self = static_cast<ParticleCollisionProbe*>(receiver)->GetGameObject();
        GameObject* other = reinterpret_cast<GameObject*>(data.data);
        const std::string name = self.GetName();
        // Recorded before the destruction below, while the other object's name can still be read.
        Heard().push_back(name + "<" + (other ? other->GetName() : "null"));
        if (name == "Destroyer" && other)
            DestroyObjectHighLevel(other);
    }
};

namespace
{

const ColorRGBA32 kKeys[5] = {ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 255, 0, 255), ColorRGBA32(0, 0, 255, 255),
                              ColorRGBA32(255, 255, 0, 128), ColorRGBA32(0, 255, 255, 0)};

// A floor at y = 0 facing up, on layer mask 1, belonging to one game object.
GameObject* gFloor = nullptr;
// Solves origin.y + t * direction.y = 0 for t. The direction must have unit length, or t could not
// be compared with the distance: from y = 0.1 straight down, t is 0.1, a hit for a ray 0.4 long
// and a miss for one of 0.05.
bool RaycastFloor(const Vector3f& origin, const Vector3f& direction, float distance, int layerMask,
                  GraphicsRaycastHit& hit)
{
    // Rays that are level or go up are turned away here, which also keeps the division below from
    // dividing by zero. An origin exactly on the floor passes and hits at t = 0; one below it
    // misses.
    if ((layerMask & 1) == 0 || direction.y >= 0.0f || origin.y < 0.0f)
        return false;
    const float t = origin.y / -direction.y;
    if (t > distance)
        return false;
    hit.point = origin + direction * t;
    // Takes the rounding error out of the point, so that the expected positions can be worked out
    // from a floor at exactly 0.
    hit.point.y = 0.0f;
    hit.normal = Vector3f(0.0f, 1.0f, 0.0f);
    hit.gameObject = gFloor;
    return true;
}

class ParticleAnimatorTest : public FreshEngineTest
{
protected:
    void SetUp() override
    {
        FreshEngineTest::SetUp();
        RegisterClassesForTest<GameObject, Component, Transform, ParticleEmitter, TestParticleEmitter, ParticleAnimator,
                               WorldParticleCollider, ParticleCollisionProbe, TimeManager, DelayedCallManager>(200);
        GameObject::InitializeMessageIdentifiers();
        // The handler is registered once its class is, and before InitializeMessageHandlers runs.
        // The last argument names the type that Record reads from the message data, a game object.
        GameObject::RegisterMessageHandler(ParticleCollisionProbe::kClassID, kOnParticleCollision,
                                           ParticleCollisionProbe::Record, GameObject::kClassID);
        GameObject::InitializeMessageHandlers();
        ParticleCollisionProbe::Heard().clear();
        // The playing flag is global: it is kept here and put back in TearDown. The tests need it
        // on, since autodestruct does nothing while the game does not play.
        m_WasPlaying = IsGamePlaying();
        SetIsGamePlaying(true);
        // Both particle generators start from their fixed seeds, so no test depends on the draws
        // of those run before it.
        ReseedParticleRandomGenerators();
    }
    void TearDown() override
    {
        // The queries and gFloor go before the objects do, as gFloor points at a game object that
        // DestroyAllObjectsForTest deletes.
        SetGraphicsPhysicsQueries(GraphicsPhysicsQueries());
        gFloor = nullptr;
        SetIsGamePlaying(m_WasPlaying);
        DestroyAllObjectsForTest();
        FreshEngineTest::TearDown();
    }

    // Gives an active game object with a Transform at the position. The Transform is added first,
    // so components that a test adds later find it there.
    GameObject* NewObject(const char* name, const Vector3f& position)
    {
        GameObject* gameObject = static_cast<GameObject*>(Object::Produce(GameObject::kClassID));
        gameObject->Reset();
        gameObject->SetName(name);
        gameObject->Activate();
        static_cast<Transform*>(AddComponent(*gameObject, Transform::kClassID, nullptr, nullptr))
            ->SetPosition(position);
        return gameObject;
    }

    // The cast is unchecked; it holds because the component is made from T's own class id. T has
    // to be among the classes registered in SetUp.
    template <class T>
    T* Add(GameObject* gameObject)
    {
        return static_cast<T*>(AddComponent(*gameObject, T::kClassID, nullptr, nullptr));
    }

    // An emitter that emits nothing by itself: tests fill its list.
    TestParticleEmitter* NewEmitter(const char* name, const Vector3f& position = Vector3f(0, 0, 0))
    {
        TestParticleEmitter* emitter = Add<TestParticleEmitter>(NewObject(name, position));
        emitter->SetEmit(false);
        return emitter;
    }

    // The tag sits in the rotation field because removing a particle changes the order of the
    // list, so an index does not identify one. It stays as given while the particle has no angular
    // velocity.
    static Particle MakeParticle(const Vector3f& position, const Vector3f& velocity, float energy,
                                 float startEnergy = 4.0f, float tag = 0.0f)
    {
        Particle particle = Particle();
        particle.position = position;
        particle.velocity = velocity;
        particle.size = 0.2f;
        particle.energy = energy;
        particle.startEnergy = startEnergy;
        particle.rotation = tag;
        return particle;
    }

    // Only the raycast is filled in. The floor object need not lie at y = 0, since RaycastFloor
    // uses it just as the owner reported in a hit.
    void InstallFloor(GameObject* floor)
    {
        gFloor = floor;
        GraphicsPhysicsQueries queries;
        queries.raycast = &RaycastFloor;
        SetGraphicsPhysicsQueries(queries);
    }

    bool m_WasPlaying = false;
};

TEST_F(ParticleAnimatorTest, ColoursRunFromTheFirstKeyAtBirthToTheLastWhenDying)
{
    TestParticleEmitter* emitter = NewEmitter("Sparks");
    ParticleAnimator* animator = Add<ParticleAnimator>(emitter->GetGameObjectPtr());
    animator->SetDoesAnimateColor(true);
    for (int key = 0; key < 5; ++key)
        animator->SetColorAnimation(key, kKeys[key]);
    struct Case
    {
        float energy;
        float startEnergy;
        ColorRGBA32 color;
        int tolerance;
    };
    // The five keys lie a quarter of the life apart. With energy 2.5 of 4, 0.375 of the life is
    // gone, and 0.375 x 4 = 1.5 lies half way between keys 1 and 2: green and blue both come to
    // 127.5, hence the tolerance of one step.
    const Case cases[] = {
        {4.0f, 4.0f, kKeys[0], 1},                      // newborn: within one step of the first key
        {3.0f, 4.0f, kKeys[1], 0},                      // a quarter of the life gone
        {2.0f, 4.0f, kKeys[2], 0},                      // half
        {1e-4f, 4.0f, kKeys[4], 1},                     // dying
        {1.0f, 0.0f, kKeys[4], 0},                      // no start energy: dying, not a NaN index
        {2.5f, 4.0f, ColorRGBA32(0, 127, 128, 255), 1}, // half way from key 2 to key 1
    };
    ParticleArray& particles = emitter->GetParticles();
    for (const Case& c : cases)
        particles.push_back(MakeParticle(Vector3f(0, 0, 0), Vector3f(0, 0, 0), c.energy, c.startEnergy));
    ParticleSystemState state;
    // A step of zero ages nothing, so each particle is coloured for exactly the energy in its
    // case.
    animator->UpdateParticles(particles, state, 0.0f);
    // The loop pairs particle i with case i, which holds only if no particle was removed.
    ASSERT_EQ(std::size(cases), particles.size());
    for (size_t i = 0; i < particles.size(); ++i)
    {
        const ColorRGBA32 actual = particles[i].color;
        const ColorRGBA32 expected = cases[i].color;
        const int channels[4][2] = {
            {actual.r, expected.r}, {actual.g, expected.g}, {actual.b, expected.b}, {actual.a, expected.a}};
        for (const auto& channel : channels)
            EXPECT_NEAR(channel[1], channel[0], cases[i].tolerance)
                << "energy " << cases[i].energy << " of " << cases[i].startEnergy;
    }
}

TEST_F(ParticleAnimatorTest, ParticlesAreDampedPushedGrownSpunAndDieWhenSpent)
{
    TestParticleEmitter* emitter = NewEmitter("Sparks");
    ParticleAnimator* animator = Add<ParticleAnimator>(emitter->GetGameObjectPtr());
    // Damping is the share of velocity left after one second, so half a second keeps 0.25 to the
    // power 0.5, which is 0.5. Growth works alike: 1 + 3 = 4 a second gives 2 over half a second.
    animator->SetDamping(0.25f);            // half the velocity kept over half a second
    animator->SetForce(Vector3f(0, -1, 0)); // -0.5 over half a second
    animator->SetSizeGrow(3.0f);            // x 4 a second: x 2 over half a second
    ParticleArray& particles = emitter->GetParticles();
    // First in the list on purpose: its removal puts the last particle into a slot that the loop
    // has already reached, and that particle must still get its step.
    particles.push_back(MakeParticle(Vector3f(0, 0, 0), Vector3f(0, 0, 0), 0.2f, 4.0f, 1.0f)); // dies
    particles.push_back(MakeParticle(Vector3f(0, 0, 0), Vector3f(2, 0, 0), 3.0f, 4.0f, 2.0f));
    particles.push_back(MakeParticle(Vector3f(1, 1, 1), Vector3f(0, 0, 0), 3.0f, 4.0f, 3.0f)); // moved up, still aged
    particles[1].angularVelocity = 90.0f;
    ParticleSystemState state;
    state.maxSize = 0.2f;
    state.maxEnergy = 2.0f;
    animator->Update(particles, state, 0.5f);

    ASSERT_EQ(2u, particles.size()) << "the spent particle is gone";
    EXPECT_EQ(3.0f, particles[0].rotation) << "the last particle took its place";
    EXPECT_FLOAT_EQ(2.5f, particles[0].energy) << "and was aged too";
    const Particle& moved = particles[1];
    // Damping comes before the force: (2, 0, 0) x 0.5 plus (0, -0.5, 0).
    EXPECT_TRUE(Near(Vector3f(1.0f, -0.5f, 0.0f), moved.velocity, 1e-5f));
    // The particle moves by its new velocity, 1 x 0.5 = 0.5 along x; the old one would have taken
    // it to 1.
    EXPECT_TRUE(Near(Vector3f(0.5f, -0.25f, 0.0f), moved.position, 1e-5f));
    EXPECT_FLOAT_EQ(0.4f, moved.size);
    EXPECT_FLOAT_EQ(2.0f + 45.0f, moved.rotation);
    // The box holds the particles' positions after the step, without their sizes. The dead
    // particle at the origin is left out, or the lowest x would be 0.
    EXPECT_TRUE(Near(Vector3f(0.5f, -0.25f, 0.0f), state.bounds.m_Min, 1e-5f));
    EXPECT_TRUE(Near(Vector3f(1.0f, 0.75f, 1.0f), state.bounds.m_Max, 1e-5f));
    // Growth over the longest life of 2 s: 4 x 4 = 16 times the largest starting size.
    EXPECT_FLOAT_EQ(0.2f * 16.0f, state.maxSize) << "the size after the longest life";

    // A spin about the world's z axis turns the velocity towards y.
    animator->SetDamping(1.0f);
    animator->SetForce(Vector3f(0, 0, 0));
    // The step adds axis x velocity x time, here (0, 2, 0) x 0.5 = (0, 1, 0). The old velocity
    // stays as it was, so the particle also gets faster: the result is longer than 1.
    animator->SetWorldRotationAxis(Vector3f(0, 0, 2));
    particles.assign(1, MakeParticle(Vector3f(0, 0, 0), Vector3f(1, 0, 0), 3.0f));
    animator->Update(particles, state, 0.5f);
    EXPECT_TRUE(Near(Vector3f(1.0f, 1.0f, 0.0f), particles[0].velocity, 1e-5f));
}

TEST_F(ParticleAnimatorTest, TheRandomForceStaysWithinItsRangeAndRepeatsAfterAReseed)
{
    TestParticleEmitter* emitter = NewEmitter("Sparks");
    ParticleAnimator* animator = Add<ParticleAnimator>(emitter->GetGameObjectPtr());
    animator->SetRandomForce(Vector3f(4, 0, 2));
    // Every run draws from the shared animator generator where the last draw left it, so each call
    // needs a reseed first to give the same particles.
    auto run = [&]
    {
        ParticleArray particles(50, MakeParticle(Vector3f(0, 0, 0), Vector3f(0, 0, 0), 3.0f));
        ParticleSystemState state;
        animator->Update(particles, state, 0.25f);
        return particles;
    };
    ReseedParticleRandomGenerators();
    const ParticleArray first = run();
    float largestX = 0.0f;
    for (const Particle& particle : first)
    {
        // The range is the force times the step, either way: 4 x 0.25 = 1 along x and 2 x 0.25 =
        // 0.5 along z. No force along y has to leave exactly 0.
        EXPECT_LE(std::fabs(particle.velocity.x), 1.0f);
        EXPECT_EQ(0.0f, particle.velocity.y);
        EXPECT_LE(std::fabs(particle.velocity.z), 0.5f);
        largestX = std::max(largestX, std::fabs(particle.velocity.x));
    }
    // Without this, a force that does nothing would meet the limits above. The fixed seed gives
    // the same 50 draws each time, so the outcome does not vary.
    EXPECT_GT(largestX, 0.5f) << "the force does push";
    ReseedParticleRandomGenerators();
    const ParticleArray second = run();
    // Exact equality: the same draws through the same arithmetic give the same bits.
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(first[i].velocity, second[i].velocity) << i;
}

TEST_F(ParticleAnimatorTest, ASpentOneShotBurstDestroysItsGameObjectAndDoesNotStartAgain)
{
    FakeClock clock(1.0);
    TimeManager* time = CreateManagerInSlot<TimeManager>(kTimeManagerSlot);
    DelayedCallManager* calls = CreateManagerInSlot<DelayedCallManager>(kDelayedCallManagerSlot);
    time->Update();
    time->Update();
    TestParticleEmitter* emitter = NewEmitter("Burst");
    // NewEmitter switched emission off; the burst needs it on.
    emitter->SetEmit(true);
    emitter->SetOneShot(true);
    emitter->SetEmission(5.0f, 5.0f);
    // A life shorter than the step of 0.1, so the particles are born and die within one update,
    // and the animator has to notice them although the list ends up empty.
    emitter->SetEnergy(0.05f, 0.05f);
    ParticleAnimator* animator = Add<ParticleAnimator>(emitter->GetGameObjectPtr());
    animator->SetAutodestruct(ParticleAnimator::kAutodestructWhenDone);
    // The id is kept because the pointer would dangle once the object is destroyed.
    const int gameObject = emitter->GetGameObjectPtr()->GetInstanceID();

    emitter->UpdateParticleSystem(0.1f); // five emitted, and all spent at once
    EXPECT_EQ(ParticleAnimator::kAutodestructArmed, animator->GetAutodestruct()) << "armed once particles existed";
    EXPECT_TRUE(emitter->GetParticles().empty());
    // Arming and destroying take separate steps: the first update only arms, the second finds the
    // list empty and queues the destruction.
    EXPECT_EQ(0u, calls->GetCallCount());
    emitter->UpdateParticleSystem(0.1f);
    // A one-shot emitter fills its list whenever it is empty, so a spent burst would start over
    // here if the animator did not stop it.
    EXPECT_TRUE(emitter->GetParticles().empty()) << "the burst does not start again";
    EXPECT_EQ(1u, calls->GetCallCount());
    calls->Update(2);
    EXPECT_EQ(nullptr, Object::LookupInstanceID(gameObject)) << "destroyed at the next delayed-call pass";
}

TEST_F(ParticleAnimatorTest, AutodestructWaitsForTheEmitterToStopAndForPlay)
{
    FakeClock clock(1.0);
    CreateManagerInSlot<TimeManager>(kTimeManagerSlot)->Update();
    DelayedCallManager* calls = CreateManagerInSlot<DelayedCallManager>(kDelayedCallManagerSlot);
    TestParticleEmitter* emitter = NewEmitter("Fountain");
    ParticleAnimator* animator = Add<ParticleAnimator>(emitter->GetGameObjectPtr());
    animator->SetAutodestruct(ParticleAnimator::kAutodestructWhenDone);
    emitter->SetEmit(true);
    // The list stays empty throughout, so in the first step only the emit flag holds the
    // destruction back.
    emitter->SetEmission(0.0f, 0.0f); // emitting, but nothing comes out
    emitter->UpdateParticleSystem(0.1f);
    EXPECT_EQ(0u, calls->GetCallCount()) << "still emitting";
    // From here the emitter has stopped, and the playing flag is the one condition left to test.
    emitter->SetEmit(false);
    SetIsGamePlaying(false);
    emitter->UpdateParticleSystem(0.1f);
    EXPECT_EQ(0u, calls->GetCallCount()) << "not while the game does not play";
    SetIsGamePlaying(true);
    emitter->UpdateParticleSystem(0.1f);
    EXPECT_EQ(1u, calls->GetCallCount()) << "it emitted and stopped: the empty emitter goes";

    // NewEmitter leaves emission off and nothing switches it on. The count of 1 below is the
    // fountain's call, which is still queued as the manager is not updated here.
    TestParticleEmitter* never = NewEmitter("Never");
    Add<ParticleAnimator>(never->GetGameObjectPtr())->SetAutodestruct(ParticleAnimator::kAutodestructWhenDone);
    never->UpdateParticleSystem(0.1f);
    EXPECT_EQ(1u, calls->GetCallCount()) << "an emitter that never emitted stays";
}

TEST_F(ParticleAnimatorTest, TheColliderBouncesParticlesOffTheFloorAndTellsBothGameObjects)
{
    GameObject* floor = NewObject("Floor", Vector3f(0, 0, 0));
    Add<ParticleCollisionProbe>(floor);
    InstallFloor(floor);
    TestParticleEmitter* emitter = NewEmitter("Sparks");
    Add<ParticleCollisionProbe>(emitter->GetGameObjectPtr());
    // There is no animator on this emitter, so nothing else moves or ages the particles and every
    // change comes from the collider.
    WorldParticleCollider* collider = Add<WorldParticleCollider>(emitter->GetGameObjectPtr());
    collider->SetBounceFactor(0.5f);
    collider->SetCollisionEnergyLoss(0.25f);
    collider->SetMinKillVelocity(1.0f);
    collider->SetSendCollisionMessage(true);

    // Each has moved by its step already (as the animator moves them), the
    // first three through the floor. Tags in the rotation field.
    ParticleArray& particles = emitter->GetParticles();
    // The collider traces back one step: from -0.3 + 4 x 0.1 = 0.1 down to -0.3, so the floor is
    // met after a quarter of the path.
    particles.push_back(MakeParticle(Vector3f(0, -0.3f, 0), Vector3f(0, -4, 0), 1.0f, 4.0f, 1.0f)); // bounces
    // The same hit, but 0.2 of energy less the loss of 0.25 leaves nothing.
    particles.push_back(MakeParticle(Vector3f(1, -0.3f, 0), Vector3f(0, -4, 0), 0.2f, 4.0f, 2.0f)); // spent by it
    // Starts its step at y = 0, which the raycast still counts as above the floor. It leaves at 1
    // x 0.5 = 0.5, below the kill velocity of 1.
    particles.push_back(MakeParticle(Vector3f(2, -0.1f, 0), Vector3f(0, -1, 0), 1.0f, 4.0f, 3.0f)); // too slow after
    particles.push_back(MakeParticle(Vector3f(3, 0.5f, 0), Vector3f(0, 4, 0), 1.0f, 4.0f, 4.0f));   // going up
    emitter->UpdateParticleSystem(0.1f);

    ASSERT_EQ(2u, particles.size());
    // Found by tag, as removing the two others may have changed the order.
    const Particle& bounced = particles[0].rotation == 1.0f ? particles[0] : particles[1];
    const Particle& missed = particles[0].rotation == 4.0f ? particles[0] : particles[1];
    EXPECT_TRUE(Near(Vector3f(0, 2, 0), bounced.velocity, 1e-5f)) << "reflected, times the bounce factor";
    // The hit point, lifted by 0.51 sizes, and the rest of the step (three
    // quarters of it) along the new velocity.
    EXPECT_TRUE(Near(Vector3f(0, 0.2f * 0.51f + 0.15f, 0), bounced.position, 1e-5f));
    // Energy 1 less the loss of 0.25; the time of the step is not taken off.
    EXPECT_FLOAT_EQ(0.75f, bounced.energy);
    EXPECT_TRUE(Near(Vector3f(3, 0.5f, 0), missed.position, 0.0f));
    // Three hits make six messages. For each hit the object that was struck hears it first, then
    // the emitter's own.
    EXPECT_EQ((std::vector<std::string>{"Floor<Sparks", "Sparks<Floor", "Floor<Sparks", "Sparks<Floor", "Floor<Sparks",
                                        "Sparks<Floor"}),
              ParticleCollisionProbe::Heard())
        << "both game objects hear every hit, the killed particles' too";
}

TEST_F(ParticleAnimatorTest, LocalSpaceParticlesCollideInTheWorld)
{
    InstallFloor(NewObject("Floor", Vector3f(0, 0, 0)));
    TestParticleEmitter* emitter = NewEmitter("Sparks", Vector3f(0, 1, 0));
    emitter->SetUseWorldSpace(false);
    Add<WorldParticleCollider>(emitter->GetGameObjectPtr())->SetBounceFactor(0.5f);
    ParticleArray& particles = emitter->GetParticles();
    // With the emitter at y = 1 this is the same fall as in the test above, so the bounce ends at
    // world y 0.102 + 0.15 = 0.252, which is 0.252 - 1 in local space.
    particles.push_back(MakeParticle(Vector3f(0, -1.3f, 0), Vector3f(0, -4, 0), 1.0f)); // world y -0.3
    emitter->UpdateParticleSystem(0.1f);
    ASSERT_EQ(1u, particles.size());
    EXPECT_TRUE(Near(Vector3f(0, 0.252f - 1.0f, 0), particles[0].position, 1e-5f)) << "back in local space";
    // The emitter is not rotated, so the velocity is the same in both spaces.
    EXPECT_TRUE(Near(Vector3f(0, 2, 0), particles[0].velocity, 1e-5f));
}

TEST_F(ParticleAnimatorTest, AReceiverThatDestroysTheEmitterEndsTheMessages)
{
    // The name makes the probe destroy what hit it. The struck object hears a hit first, so the
    // emitter's game object is gone before its own message is due.
    GameObject* floor = NewObject("Destroyer", Vector3f(0, 0, 0));
    Add<ParticleCollisionProbe>(floor);
    InstallFloor(floor);
    TestParticleEmitter* emitter = NewEmitter("Sparks");
    Add<ParticleCollisionProbe>(emitter->GetGameObjectPtr());
    Add<WorldParticleCollider>(emitter->GetGameObjectPtr())->SetSendCollisionMessage(true);
    const int emitterObject = emitter->GetGameObjectPtr()->GetInstanceID();
    // Three particles that all hit would make six messages; one is expected. After the update the
    // emitter pointer and its list must not be used, hence the lookup by id.
    emitter->GetParticles().assign(3, MakeParticle(Vector3f(0, -0.3f, 0), Vector3f(0, -4, 0), 1.0f));
    emitter->UpdateParticleSystem(0.1f);
    EXPECT_EQ(nullptr, Object::LookupInstanceID(emitterObject));
    EXPECT_EQ((std::vector<std::string>{"Destroyer<Sparks"}), ParticleCollisionProbe::Heard())
        << "nothing is sent to or about a destroyed game object";
}

} // namespace
} // namespace Mirel
