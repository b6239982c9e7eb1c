// The Animation component and the animation manager: the default clip
// played on awake, states made from the clips, membership in the manager's
// lists, culling by renderers and by boxes, the walk that components leave
// during their own update, the fixed step and deactivation.

#include "AnimationTestFixture.h"

#include "Runtime/Animation/AnimationInstallation.h"
#include "Runtime/Animation/AnimationsState.h"
#include "Runtime/Utilities/LayerState.h"

#include "support/LayerWiringTests.h"
#include "support/TransferRoundTrip.h"

#include <gtest/gtest.h>

#include <thread>

namespace MirelTest
{
namespace
{

// Drives Animation components through the manager and reads the result from their states, from the
// manager's frame and fixed lists and from the local x of the animated object. Most tests set the
// clock, call the manager's update and compare positions. A component counts in a list only while
// it is enabled, has clips and is not culled, so the list counts stand for whether it will be
// advanced. Some tests assemble the component by hand, because culling and physics settings have
// to be in place before it is awakened. The final tests leave the fixture and check the layer's
// global state.
class AnimationComponentTest : public AnimationTest
{
protected:
    // The clip moves x from 0 at time 0 to the given value at one second, and loops. With the
    // default of 2 the halfway point is x = 1, the value that the tests expect at time 0.5.
    AnimationClip* Slide(const char* name, float to = 2.0f)
    {
        AnimationClip* clip = NewClip(name, kWrapModeLoop);
        AddPositionCurve(*clip, "", {{0.0f, 0.0f}, {1.0f, to}});
        return clip;
    }
    static float X(GameObject* gameObject) { return gameObject->QueryComponent<Transform>()->GetLocalPosition().x; }
};

TEST_F(AnimationComponentTest, PlaysItsDefaultClipAtFullWeightAndStopsTheOthers)
{
    AnimationClip* walk = Slide("walk");
    AnimationClip* run = Slide("run");
    GameObject* walker = NewObject("Walker", Vector3f::zero);
    Animation* animation = AddAnimation(walker, {walk, run});
    // The default is changed before the component is awakened again, so the second awake has to
    // play run and leave walk disabled at weight 0.
    animation->SetClip(PPtr<AnimationClip>(run));
    animation->AwakeObject(kActivateAwakeFromLoad);
    ASSERT_EQ(2, animation->GetStateCount());
    for (AnimationState* state : animation->GetStates())
    {
        const bool played = state->GetClip() == run;
        EXPECT_EQ(played, state->GetEnabled()) << state->GetName();
        EXPECT_EQ(played ? 1.0f : 0.0f, state->GetWeight()) << state->GetName();
    }
    // The manager counts components, not states: two clips and a repeated awake still make one
    // entry.
    EXPECT_EQ(1u, m_Manager->GetFrameAnimationCount());
}

TEST_F(AnimationComponentTest, AClipListedTwiceMakesTwoStatesAndTheFirstPlays)
{
    AnimationClip* walk = Slide("walk");
    GameObject* walker = NewObject("Walker", Vector3f::zero);
    // Both entries match the default clip, and both states carry the same name. Only the first
    // match is enabled, so the clip is not blended with itself.
    Animation* animation = AddAnimation(walker, {walk, walk});
    ASSERT_EQ(2, animation->GetStateCount());
    EXPECT_EQ("walk", animation->GetStates()[0]->GetName());
    EXPECT_EQ("walk", animation->GetStates()[1]->GetName());
    EXPECT_TRUE(animation->GetStates()[0]->GetEnabled());
    EXPECT_FALSE(animation->GetStates()[1]->GetEnabled());
}

TEST_F(AnimationComponentTest, WithoutClipsItIsNeverManaged)
{
    GameObject* idle = NewObject("Idle", Vector3f::zero);
    Animation* animation = AddAnimation(idle, {});
    EXPECT_EQ(0, animation->GetStateCount());
    // Enabling is the moment a component could join the manager, so it is switched off and on
    // again to show that one without states stays out. Having no clips also does not count as a
    // missing default, hence no warning.
    animation->SetEnabled(false);
    animation->SetEnabled(true);
    EXPECT_EQ(0u, m_Manager->GetFrameAnimationCount());
    EXPECT_EQ(0, m_Log.Count("Default clip could not be found in attached animations list."));
}

TEST_F(AnimationComponentTest, ADefaultClipNotAmongTheClipsWarnsAndPlaysNothing)
{
    AnimationClip* walk = Slide("walk");
    AnimationClip* other = Slide("other");
    GameObject* walker = NewObject("Walker", Vector3f::zero);
    // The last argument turns automatic play off, so the single warning counted below comes from
    // the explicit call to play the default clip.
    Animation* animation = AddAnimation(walker, {walk}, false);
    animation->SetClip(PPtr<AnimationClip>(other));
    EXPECT_FALSE(animation->PlayDefaultClip());
    // This has to be an assertion that stops the test, because the next lines read the last
    // message and there must be one.
    ASSERT_EQ(1, m_Log.Count("Default clip could not be found in attached animations list."));
    EXPECT_EQ(animation->GetInstanceID(), m_Log.Messages().back().instanceID);
    EXPECT_EQ(kLogModeInfo, m_Log.Messages().back().mode);
    EXPECT_FALSE(animation->GetStates()[0]->GetEnabled());
}

TEST_F(AnimationComponentTest, TheManagerAdvancesFrameComponentsWithTheFrameTime)
{
    GameObject* walker = NewObject("Walker", Vector3f::zero);
    AddAnimation(walker, {Slide("walk")});
    // Half a second into the one-second slide from 0 to 2 gives x = 1.
    m_Time->SetTime(0.5);
    m_Manager->Update();
    EXPECT_FLOAT_EQ(1.0f, X(walker));
}

TEST_F(AnimationComponentTest, AnimatePhysicsAdvancesOnlyInFixedSteps)
{
    GameObject* body = NewObject("Body", Vector3f::zero);
    AnimationClip* slide = NewClip("slide", kWrapModeLoop);
    // The clip lasts ten seconds, so the few hundredths played here stay far from the point where
    // it loops.
    AddPositionCurve(*slide, "", {{0.0f, 0.0f}, {10.0f, 10.0f}});
    slide->AwakeObject(kDidLoadFromDisk);
    Animation* animation = static_cast<Animation*>(Object::Produce(Animation::kClassID));
    animation->SetClips({PPtr<AnimationClip>(slide)});
    animation->SetClip(PPtr<AnimationClip>(slide));
    // Set before the component is attached and awakened, so that it enters the manager's fixed
    // list directly and never shows up in the frame list.
    animation->SetAnimatePhysics(true);
    body->AddComponentInternal(animation);
    animation->AwakeObject(kInstantiateOrCreateFromCodeAwakeFromLoad);
    EXPECT_EQ(1u, m_Manager->GetFixedAnimationCount());
    EXPECT_EQ(0u, m_Manager->GetFrameAnimationCount());

    m_Time->SetFixedDeltaTime(0.02f);
    // With a step of 0.02 and the clock at 0.05, the fixed time can reach 0.02 and 0.04 but not
    // 0.06, so at least two steps run. The state's time has to match the fixed time after each of
    // them.
    m_Time->SetTime(0.05);
    int steps = 0;
    while (m_Time->StepFixedTime())
    {
        m_Manager->Update();
        ++steps;
        EXPECT_DOUBLE_EQ(m_Time->GetFixedTime(), animation->GetStates()[0]->GetTime());
    }
    EXPECT_GE(steps, 2);
    const double fixedTime = animation->GetStates()[0]->GetTime();
    // The loop has ended, so this update runs as a frame update outside the fixed steps. The
    // state's time must not move, or the component would be advanced by both clocks.
    m_Manager->Update();
    EXPECT_DOUBLE_EQ(fixedTime, animation->GetStates()[0]->GetTime()) << "the frame update leaves it";
}

TEST_F(AnimationComponentTest, AComponentDisabledDuringTheWalkLeavesIt)
{
    // Three walkers in the frame list; the first's event disables itself and
    // the third; only the second is still advanced after it.
    std::vector<GameObject*> walkers;
    std::vector<Animation*> animations;
    for (const char* name : {"A", "B", "C"})
    {
        AnimationClip* clip = Slide(name);
        // Only A carries the event, at 0.1, so the hook runs during A's turn, before B and C have
        // had theirs.
        if (std::string(name) == "A")
            AddEvent(*clip, "Stop", 0.1f);
        walkers.push_back(NewObject(name, Vector3f::zero));
        animations.push_back(AddAnimation(walkers.back(), {clip}));
    }
    Animation* third = animations[2];
    // The hook changes the list while the manager is walking it: it removes the component being
    // updated and one that is still to come. The walk has to survive both and still reach B.
    m_Bridge.hook = [third](AnimationEvent&, AnimationState&, Animation& owner)
    {
        owner.SetEnabled(false);
        third->SetEnabled(false);
    };
    // A time of 0.25 lies past the event at 0.1, so this one update fires it.
    m_Time->SetTime(0.25);
    m_Manager->Update();
    EXPECT_EQ(1u, m_Manager->GetFrameAnimationCount());
    EXPECT_FLOAT_EQ(0.0f, X(walkers[2])) << "disabled before its turn: not advanced";
    EXPECT_GT(X(walkers[1]), 0.0f);

    // C is enabled before A, so they rejoin the list in another order than they first entered it.
    animations[2]->SetEnabled(true);
    animations[0]->SetEnabled(true);
    m_Time->SetTime(0.5);
    m_Manager->Update();
    // B was advanced in both updates, to 0.25 and then to 0.5, which puts it halfway at x = 1. The
    // count of three below also shows that the hook did not run again, since that would have taken
    // A and C out once more.
    EXPECT_FLOAT_EQ(1.0f, X(walkers[1]));
    EXPECT_EQ(3u, m_Manager->GetFrameAnimationCount());
}

TEST_F(AnimationComponentTest, ADeactivationOfModeOneKeepsTheStates)
{
    GameObject* walker = NewObject("Walker", Vector3f::zero);
    Animation* animation = AddAnimation(walker, {Slide("walk")});
    // Updated by hand so that there is a time and a set of bindings that a deactivation could
    // lose.
    animation->UpdateAnimation(0.5);
    AnimationState& state = *animation->GetStates()[0];
    // Mode 1 keeps the state enabled, its time at 0.5 and the bindings. Deactivating the game
    // object afterwards is the full form: it stops and rewinds the state, drops the bindings and
    // takes the component out of the manager.
    animation->Deactivate(1);
    EXPECT_TRUE(state.GetEnabled());
    EXPECT_DOUBLE_EQ(0.5, state.GetTime());
    EXPECT_FALSE(animation->GetBindings().empty());
    walker->Deactivate();
    EXPECT_FALSE(state.GetEnabled());
    EXPECT_EQ(0.0, state.GetTime());
    EXPECT_TRUE(animation->GetBindings().empty());
    EXPECT_EQ(0u, m_Manager->GetFrameAnimationCount());
}

TEST_F(AnimationComponentTest, RendererCullingConflictTurnsTheSecondAnimationsCullingOff)
{
    GameObject* root = NewBox("Root", Vector3f(0, 0, -5));
    GameObject* child = NewBox("Child", Vector3f(0, 0, -5));
    // Parenting puts the child's renderer into both hierarchies, its own and the root's, and a
    // renderer has a single culling owner. This is what sets up the conflict.
    child->QueryComponent<Transform>()->SetParent(root->QueryComponent<Transform>());
    Animation* first = AddAnimation(child, {Slide("walk")}, false);
    first->SetCullingType(Animation::kCulling_BasedOnRenderers);
    // The count is not used. The call is made so that the component sets itself up and claims its
    // renderers before the owner is checked.
    first->GetStateCount();
    EXPECT_EQ(first, static_cast<Animation*>(RendererOf(child)->GetCullingOwner()));

    Animation* second = AddAnimation(root, {Slide("run")}, false);
    second->SetCullingType(Animation::kCulling_BasedOnRenderers);
    // The child's renderer already belongs to the first animation, so the second falls back to
    // always animating. It gives up culling as a whole: even the root's own renderer, which nobody
    // else had claimed, is left without an owner.
    second->GetStateCount();
    EXPECT_EQ(Animation::kCulling_AlwaysAnimate, second->GetCullingType());
    EXPECT_EQ(1, m_Log.Count("Multiple visibility culling animations in the same hierarchy, animation culling for "
                             "animation component in Root will be turned off."));
    EXPECT_EQ(nullptr, RendererOf(root)->GetCullingOwner());
    EXPECT_TRUE(second->GetCullingRenderers().empty());
    EXPECT_EQ(first, static_cast<Animation*>(RendererOf(child)->GetCullingOwner())) << "the first keeps it";
}

TEST_F(AnimationComponentTest, ANewlyVisibleAnimationCatchesUpInThatFrame)
{
    GameObject* box = NewBox("Box", Vector3f(0, 0, -5));
    AnimationClip* slide = Slide("slide");
    slide->AwakeObject(kDidLoadFromDisk);
    Animation* animation = static_cast<Animation*>(Object::Produce(Animation::kClassID));
    animation->SetClips({PPtr<AnimationClip>(slide)});
    animation->SetClip(PPtr<AnimationClip>(slide));
    // Chosen before the component is awakened, so it starts out culled and stays out of the
    // manager until its renderer reports being visible.
    animation->SetCullingType(Animation::kCulling_BasedOnRenderers);
    box->AddComponentInternal(animation);
    animation->AwakeObject(kInstantiateOrCreateFromCodeAwakeFromLoad);
    ASSERT_EQ(1u, animation->GetCullingRenderers().size());
    EXPECT_EQ(0u, m_Manager->GetFrameAnimationCount()) << "unseen: not in the manager";

    m_Time->SetTime(0.5);
    m_Manager->Update();
    EXPECT_FLOAT_EQ(0.0f, X(box));
    // No manager update follows this call, so the new position must come from the notification
    // itself. Without that catch-up the box would be drawn for one frame in its old pose, at x = 0
    // instead of 1.
    RendererOf(box)->NotifyBecameVisible();
    EXPECT_EQ(1u, m_Manager->GetFrameAnimationCount());
    EXPECT_FLOAT_EQ(1.0f, X(box)) << "updated at once with the frame's time";
    RendererOf(box)->NotifyBecameInvisible();
    EXPECT_EQ(0u, m_Manager->GetFrameAnimationCount());

    // The animation keeps a list of the renderers it watches, and a destroyed one has to leave it,
    // or the list would hold a dangling entry.
    DestroyObjectHighLevel(RendererOf(box));
    EXPECT_TRUE(animation->GetCullingRenderers().empty());
}

TEST_F(AnimationComponentTest, BoxCullingUsesTheClipBoundsAtTheTransform)
{
    GameObject* walker = NewObject("Walker", Vector3f(3, 0, 0));
    AnimationClip* walk = Slide("walk");
    // The bounds are relative to the transform: center (0, 1, 0) on a walker at (3, 0, 0) gives
    // the world center (3, 1, 0), and the extent stays (1, 1, 1).
    walk->SetBounds(AABB(Vector3f(0, 1, 0), Vector3f(1, 1, 1)));
    AnimationClip* empty = Slide("empty");
    walk->AwakeObject(kDidLoadFromDisk);
    Animation* animation = static_cast<Animation*>(Object::Produce(Animation::kClassID));
    animation->SetClips({PPtr<AnimationClip>(walk)});
    animation->SetClip(PPtr<AnimationClip>(walk));
    animation->SetCullingType(Animation::kCulling_BasedOnClipBounds);
    walker->AddComponentInternal(animation);
    animation->AwakeObject(kInstantiateOrCreateFromCodeAwakeFromLoad);
    EXPECT_EQ(1u, m_Scene->GetBoxCulledCount());
    const AABB box = animation->GetWorldCullingAABB();
    EXPECT_EQ(Vector3f(3, 1, 0), box.m_Center);
    EXPECT_EQ(Vector3f(1, 1, 1), box.m_Extent);
    EXPECT_EQ(0u, m_Manager->GetFrameAnimationCount());

    // Visibility is set by hand here in place of a camera. It holds only until the next frame
    // begins without the box being seen, and then the component leaves the manager again.
    animation->SetBoundsVisible(true);
    EXPECT_EQ(1u, m_Manager->GetFrameAnimationCount());
    m_Scene->BeginFrame(1);
    EXPECT_EQ(0u, m_Manager->GetFrameAnimationCount()) << "no camera saw it since the last frame";

    // Without clips the box is the zero box at the transform's position
    // (which the clip has moved by now).
    animation->SetClips({});
    // The bounds are recomputed explicitly after the clips are removed, so that the box read below
    // no longer reflects the walk clip.
    animation->RecomputeClipBounds();
    EXPECT_EQ(walker->QueryComponent<Transform>()->GetPosition(), animation->GetWorldCullingAABB().m_Center);
    EXPECT_EQ(Vector3f::zero, animation->GetWorldCullingAABB().m_Extent);
    (void)empty;
}

TEST_F(AnimationComponentTest, WritesAndReadsItsSettings)
{
    GameObject* walker = NewObject("Walker", Vector3f::zero);
    Animation* animation = AddAnimation(walker, {Slide("walk")}, false);
    animation->SetWrapMode(kWrapModePingPong);
    animation->SetAnimatePhysics(true);
    animation->SetCullingType(Animation::kCulling_BasedOnUserBounds);
    animation->SetUserAABB(AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6)));
    // The copy is never attached to a game object, so no owner would destroy it; the test does so
    // itself at the end.
    Animation* copy = static_cast<Animation*>(Object::Produce(Animation::kClassID));
    ASSERT_TRUE(ReadObjectBytes(*copy, WriteObjectBytes(*animation)));
    EXPECT_EQ(kWrapModePingPong, copy->GetWrapMode());
    EXPECT_TRUE(copy->GetAnimatePhysics());
    EXPECT_FALSE(copy->GetPlayAutomatically());
    EXPECT_EQ(Animation::kCulling_BasedOnUserBounds, copy->GetCullingType());
    // The clips are stored as references, so the copy points to the same clip objects instead of
    // holding clips of its own.
    EXPECT_EQ(animation->GetClips(), copy->GetClips());
    EXPECT_EQ(animation->GetClip(), copy->GetClip());

    TypeTree tree;
    BuildTypeTree(*animation, tree);
    std::vector<std::string> fields = TypeTreeFields(tree);
    // Guards the erase below, which would run past the end of a shorter list.
    ASSERT_GE(fields.size(), 2u);
    fields.erase(fields.begin(), fields.begin() + 2); // the Behaviour part
    EXPECT_EQ((std::vector<std::string>{"m_Animation:PPtr<AnimationClip>:2048", "m_Animations:vector:2048",
                                        "m_WrapMode:int:0", "m_PlayAutomatically:bool:2048",
                                        "m_AnimatePhysics:bool:16384", "m_CullingType:int:0", "m_UserAABB:AABB:1"}),
              fields);
    EXPECT_EQ(3, tree.m_Version);
    DestroySingleObject(copy);
}

// A record that a finalizer thread releases waits for the main thread; a
// reset of the layer frees what still waits (the leak checker of the
// sanitizer trees sees the rest).
TEST(AnimationsState, RecordsReleasedOffTheMainThreadWaitForTheMainThread)
{
    // Each thread is joined at once, so the release is known to have finished, and no other thread
    // is touching the pending list when its size is read.
    std::thread([] { ReleaseAnimationEventRecord(new AnimationEvent()); }).join();
    std::thread([] { ReleaseAnimationEventRecord(new AnimationEvent()); }).join();
    EXPECT_EQ(2u, gAnimationsState->pendingEvents.size());
    FreePendingAnimationEventRecords();
    EXPECT_TRUE(gAnimationsState->pendingEvents.empty());
    EXPECT_FALSE(gAnimationsState->hasPendingEvents.load());

    // One more record is left waiting on purpose, so that the reset has something to free. The
    // flag has to go down together with the list, as it does after the ordinary freeing above.
    std::thread([] { ReleaseAnimationEventRecord(new AnimationEvent()); }).join();
    ResetLayerStateForTests("animation");
    EXPECT_TRUE(gAnimationsState->pendingEvents.empty());
    EXPECT_FALSE(gAnimationsState->hasPendingEvents.load());
}

// The test executable installs the animation layer before its first test,
// as the player does. A second installation, or a reset or a use once it is
// cleaned up, is a wiring fault.
TEST(AnimationsState, InstalledTwiceOrUsedOrResetWithoutItEndsTheProcessNamingTheLayer)
{
    // Installing and cleaning up are handed over as callbacks, so the helper decides when each one
    // runs. The list pairs a name with a call that needs the layer; another entry point that
    // depends on it can be covered by adding a pair.
    MirelTest::ExpectLayerWiringFaultsEndTheProcess(
        "animation", [] { InstallAnimation(); }, [] { CleanupAnimation(); },
        {{"FreePendingAnimationEventRecords", [] { FreePendingAnimationEventRecords(); }}});
}

} // namespace
} // namespace MirelTest
