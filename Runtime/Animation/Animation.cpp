/*
 * Plays a component's clips through one AnimationState per clip, with cross-fades, queued plays
 * and synchronised layers. Play requests lead to CrossFade, at once or by way of m_Queue, and only
 * set weights, fades and flags. UpdateAnimation later synchronises layers, advances times, deletes
 * finished clones, starts due queue entries and samples the pose, in that order. m_States owns the
 * states while m_Queue merely points at clones in it, so a state must leave the queue before it is
 * deleted. Event receivers run inside the update and may add states or destroy the component.
 */
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationImpl.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/AnimationScriptBridge.h"
#include "Runtime/Animation/CurveBinder.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/NotificationManager.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <limits>
#include <string>

namespace Mirel
{

namespace
{

void ReportNotAttached(const AnimationState& state, int instanceID)
{
    const std::string message =
        "The animation state " + state.GetName() +
        " could not be played because it is not attached to the animation component!\nYou have to provide an "
        "animation state that is attached to the same animation component.";
    MIREL_LOG_REPORT(message.c_str(), kLogModeError, instanceID);
}

} // namespace

// Finds the longest time left among the enabled states, over all layers and within one. Wrap modes
// other than Default and Clamp count as endless. With nothing enabled both results are 0, which
// lets UpdateQueue start an entry at once.
void CalculateRemainingPlayTime(const std::vector<AnimationState*>& states, int layer, float& all, float& within)
{
    const float infinity = std::numeric_limits<float>::infinity();
    all = 0.0f;
    within = 0.0f;
    for (const AnimationState* state : states)
    {
        if (!state->GetEnabled())
            continue;
        float remaining = infinity;
        const int wrapMode = state->GetWrapMode();
        if (wrapMode == kWrapModeDefault || wrapMode == kWrapModeClamp)
        {
            remaining = state->GetRange().second - float(state->GetTime());
            // Past the end, or no number at all: nothing is left to wait for.
            if (!(remaining > 0.0f))
                remaining = 0.0f;
        }
        all = std::max(all, remaining);
        if (state->GetLayer() == layer)
            within = std::max(within, remaining);
    }
}

// --- the component ---

template <class TransferFunction>
void Animation::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The calls run in the order the data is stored; Align follows the two bools so that the next
    // field starts aligned.
    transfer.SetVersion(3);
    transfer.Transfer(m_Animation, "m_Animation", 0x800);
    transfer.Transfer(m_Animations, "m_Animations", 0x800);
    transfer.Transfer(m_WrapMode, "m_WrapMode");
    transfer.Transfer(m_PlayAutomatically, "m_PlayAutomatically", 0x800);
    transfer.Transfer(m_AnimatePhysics, "m_AnimatePhysics");
    transfer.Align();
    transfer.Transfer(m_CullingType, "m_CullingType");
    transfer.Transfer(m_UserAABB, "m_UserAABB", 1);
}
MIREL_IMPLEMENT_TRANSFER(Animation)

Animation::Animation(BaseAllocator* allocator, ObjectCreationMode mode)
    : Behaviour(allocator, mode)
    , m_WrapMode(0)
    , m_PlayAutomatically(true)
    , m_AnimatePhysics(false)
    , m_Visible(false)
    , m_CullingType(kCulling_AlwaysAnimate)
    , m_TransformChangeMask(0)
    , m_ActiveStates()
    , m_ActiveStateCount(0)
    , m_DirtyBits(0)
    , m_ManagerNode(this)
    , m_ClipBounds(Vector3f::zero, Vector3f::zero)
    , m_UserAABB(Vector3f::zero, Vector3f::zero)
    , m_BoxCulling(this)
{
}

// Both list nodes are unlinked here, so that no list keeps pointing into a destroyed component.
Animation::~Animation()
{
    ClearCullingRenderers();
    ReleaseStates();
    ClearBindings();
    m_BoxCulling.node.RemoveFromList();
    m_ManagerNode.RemoveFromList();
}

void Animation::InitializeClass()
{
    AnimationClip::SetDidModifyClipCallback(AnimationState::OnClipModified);
}

void Animation::CleanupClass()
{
    AnimationClip::SetDidModifyClipCallback(nullptr);
    CleanupCurveBinder();
    FreePendingAnimationEventRecords();
}

void Animation::ReleaseStates()
{
    for (AnimationState* state : m_States)
        delete state;
    m_States.clear();
    m_Queue.clear();
    m_ActiveStateCount = 0;
}

// Deletes one state and shifts the later ones down, so a loop over m_States must look at the same
// index again.
void Animation::DestroyStateAt(size_t index)
{
    AnimationState* state = m_States[index];
    // No queue entry may outlive its clone.
    m_Queue.erase(
        std::remove_if(m_Queue.begin(), m_Queue.end(), [state](const QueuedPlay& play) { return play.state == state; }),
        m_Queue.end());
    m_States.erase(m_States.begin() + std::ptrdiff_t(index));
    delete state;
    m_DirtyBits |= kStatesDirty;
    m_ActiveStateCount = 0;
}

void Animation::CreateStatesFromClips()
{
    // States are built once: while any exist, later calls return here and pointers to them stay
    // valid. Clips added to the list afterwards get no state from this method.
    if (!m_States.empty() || m_Animations.empty())
        return;
    ReleaseStates();
    m_States.reserve(m_Animations.size());
    const double now = AnimationTime();
    for (PPtr<AnimationClip>& entry : m_Animations)
    {
        AnimationClip* clip = entry;
        if (clip == nullptr)
            continue;
        AnimationState* state = new AnimationState();
        m_States.push_back(state);
        // A clip's own wrap mode wins; a clip with 0 takes the component's, so 0 in a component
        // set to 2 plays with 2.
        state->Init(clip->GetName(), clip, now, clip->GetWrapMode() != 0 ? clip->GetWrapMode() : m_WrapMode);
    }
    if (m_CullingType == kCulling_BasedOnRenderers)
        SetupRendererCulling();
    m_DirtyBits |= kBindingsDirty;
    AddToManager();
}

void Animation::AwakeObject(int mode)
{
    Behaviour::AwakeObject(mode);
    // Awake may run again with another culling type, so both kinds of culling are taken down
    // before the chosen one is set up.
    ClearCullingRenderers();
    UnregisterBoxCulling();
    if (m_CullingType == kCulling_BasedOnClipBounds || m_CullingType == kCulling_BasedOnUserBounds)
    {
        if (m_CullingType == kCulling_BasedOnClipBounds)
            RecomputeClipBounds();
        RegisterBoxCulling();
    }
    else if (m_CullingType == kCulling_BasedOnRenderers && !m_States.empty())
        SetupRendererCulling();

    if (m_PlayAutomatically &&
        (mode & (kDidLoadFromDisk | kInstantiateOrCreateFromCodeAwakeFromLoad | kActivateAwakeFromLoad)) &&
        IsActive() && IsGamePlaying())
        PlayDefaultClip();
}

void Animation::Deactivate(int mode)
{
    Behaviour::Deactivate(mode);
    // Mode 1 (a deactivation that is undone at once) keeps the states.
    if (mode == 1)
        return;
    StopAllStates();
    ClearBindings();
}

void Animation::AddToManager()
{
    // Unlinking first makes the call repeatable: it leaves the component in the one list that fits
    // its present state, or in none.
    m_ManagerNode.RemoveFromList();
    AnimationManager* manager = GetAnimationManagerPtr();
    if (manager == nullptr)
        return;
    if (IsGamePlaying())
    {
        // In a running game a component that is disabled, inactive, culled or without states stays
        // out of the lists. Outside it, being active is enough.
        if (!m_Enabled || !(m_Visible || m_CullingType == kCulling_AlwaysAnimate) || !IsActive() || m_States.empty())
            return;
        if (m_AnimatePhysics)
            manager->AddFixedAnimation(m_ManagerNode);
        else
            manager->AddFrameAnimation(m_ManagerNode);
    }
    else if (IsActive())
        manager->AddFrameAnimation(m_ManagerNode);
}

void Animation::RemoveFromManager()
{
    m_ManagerNode.RemoveFromList();
}

bool Animation::PlayDefaultClip()
{
    AnimationClip* clip = m_Animation;
    if (clip == nullptr)
        return false;
    CreateStatesFromClips();
    for (AnimationState* state : m_States)
        if (state->GetClip() == clip)
        {
            PlayState(*state, kStopAll);
            return true;
        }
    MIREL_LOG_REPORT("Default clip could not be found in attached animations list.", kLogModeInfo, GetInstanceID());
    return false;
}

void Animation::PlayState(AnimationState& state, int playMode)
{
    if (playMode == kPlayQueued)
        QueueCrossFade(state, 0.0f, 0, kStopSameLayer);
    else
        CrossFade(state, 0.0f, playMode, true);
}

// Raises one state to full weight and lowers the others in reach: those of its layer, or of every
// layer with kStopAll. Fades of 0.001 or less switch at once. dropQueued is false when the queue
// itself starts a play, so that the entries behind it survive.
void Animation::CrossFade(AnimationState& played, float fadeLength, int playMode, bool dropQueued)
{
    const bool allLayers = (playMode & kStopAll) != 0;
    const bool fades = fadeLength > 0.001f;
    const int layer = played.GetLayer();
    bool found = false;
    for (AnimationState* state : m_States)
    {
        if (!allLayers && state->GetLayer() != layer)
            continue;
        if (state == &played)
        {
            state->SetEnabled(true);
            if (fades)
                state->FadeTo(1.0f, fadeLength, false);
            else
                state->SetWeight(1.0f, false);
            state->SetFadeOutLength(fadeLength);
            found = true;
        }
        else if (fades)
            state->FadeTo(0.0f, fadeLength, true);
        else
        {
            state->Stop();
            state->SetWeight(0.0f);
        }
    }
    if (dropQueued)
    {
        for (size_t i = 0; i < m_Queue.size();)
        {
            AnimationState* clone = m_Queue[i].state;
            // An entry survives only if it is on another layer and would not stop all layers. A
            // play on layer 0 drops the waiting entries of layer 0 and a kStopAll entry on layer
            // 2, but keeps a same-layer entry on layer 2.
            if ((m_Queue[i].playMode & kStopAll) == 0 && clone->GetLayer() != layer)
            {
                ++i;
                continue;
            }
            clone->Stop();
            // Marked, not deleted: an event receiver can get here while UpdateAnimation walks
            // m_States, and that loop deletes marked states itself.
            clone->MarkForRemoval();
            m_Queue.erase(m_Queue.begin() + std::ptrdiff_t(i));
        }
    }
    if (!found)
        ReportNotAttached(played, GetInstanceID());
}

// Plays a copy of the state, when its turn comes for queueMode 0 and at once otherwise. The
// returned clone belongs to this component, which deletes it during an update, so callers must not
// delete it. Null means the state is not attached here.
AnimationState* Animation::QueueCrossFade(AnimationState& state, float fadeLength, int queueMode, int playMode)
{
    AnimationState* clone = CloneStateForQueue(state);
    if (clone == nullptr)
    {
        ReportNotAttached(state, GetInstanceID());
        return nullptr;
    }
    clone->SetQueuedClone();
    if (queueMode == 0)
        m_Queue.push_back(QueuedPlay{playMode, 0, fadeLength, clone});
    else
        CrossFade(*clone, fadeLength, playMode, true);
    return clone;
}

// A copy lets a clip wait in the queue while its source is still playing. Layer and wrap mode are
// carried over; weight and speed are not copied here.
AnimationState* Animation::CloneStateForQueue(AnimationState& source)
{
    if (FindState(source) == nullptr)
        return nullptr;
    AnimationState* clone = new AnimationState();
    clone->Init(source.GetName() + " - Queued Clone", source.GetClip(), AnimationTime(), source.GetWrapMode());
    clone->SetLayer(source.GetLayer());
    // The same clip has the same bindings: the source's slots serve.
    clone->ShareCurveSlots(source);
    // UpdateAnimation would pass bits raised during set-up on to the component; with shared slots
    // only the state list has changed.
    clone->ClearDirtyBits();
    m_States.push_back(clone);
    m_DirtyBits |= kStatesDirty;
    return clone;
}

// Compares addresses only, so a state of another component is turned down without being read.
AnimationState* Animation::FindState(AnimationState& state)
{
    CreateStatesFromClips();
    for (AnimationState* candidate : m_States)
        if (candidate == &state)
            return candidate;
    return nullptr;
}

void Animation::StopAllStates()
{
    // Clones that still wait are not enabled and so stay, stopped.
    for (AnimationState* state : m_States)
        state->Stop();
    m_Queue.clear();
}

void Animation::UpdateAnimation(double time)
{
    if (!UseCurrentAnimationUpdate())
    {
        UpdateAnimationLegacy(time);
        return;
    }
    // Layers are synchronised before times advance, so their states move on from a common phase.
    for (int layer : m_SyncedLayers)
        SyncLayer(layer);

    std::vector<AnimationState*> stopped;
    stopped.reserve(m_States.size());
    bool sample = false;
    // By index: an event's receiver may add states (queued clones) to the
    // list while it is walked, and finished clones leave it here.
    for (size_t i = 0; i < m_States.size();)
    {
        AnimationState* state = m_States[i];
        if (state->GetEnabled())
        {
            const AnimationState::UpdateResult result = state->UpdateTime(time, *this);
            // An event's receiver destroyed this component: nothing of it is left.
            if (result == AnimationState::kUpdateOwnerGone)
                return;
            // A clone due for deletion is not collected, as its pointer would dangle by the time
            // of the final sample.
            if (result == AnimationState::kUpdateStopped && !state->ShouldBeRemoved())
                stopped.push_back(state);
        }
        if (state->ShouldSample())
            sample = true;
        m_DirtyBits |= state->GetDirtyBits();
        state->ClearDirtyBits();
        if (state->ShouldBeRemoved())
        {
            stopped.erase(std::remove(stopped.begin(), stopped.end(), state), stopped.end());
            DestroyStateAt(i);
            continue;
        }
        ++i;
    }
    // The queue runs before sampling, so a play that starts now is already part of this update's
    // pose.
    if (UseTimedQueueStart())
        UpdateQueue(sample);
    else
        UpdateQueueLegacy(sample);
    if (!stopped.empty())
    {
        // A state that played to its end leaves its targets at its end values.
        for (AnimationState* state : stopped)
            state->SetupFinalSample();
        SampleStates();
        for (AnimationState* state : stopped)
            state->RestoreAfterFinalSample();
    }
    else if (sample)
        SampleStates();
}

// Follows UpdateAnimation but remembers a single stopped state and uses the queue that waits for a
// full stop. If two sampling states end in the same update, playing is 2 and neither gets its end
// pose, whereas UpdateAnimation samples both.
void Animation::UpdateAnimationLegacy(double time)
{
    for (int layer : m_SyncedLayers)
        SyncLayer(layer);

    int playing = 0;
    bool sample = false;
    AnimationState* lastStopped = nullptr;
    for (size_t i = 0; i < m_States.size();)
    {
        AnimationState* state = m_States[i];
        if (state->ShouldSample())
            ++playing;
        if (state->GetEnabled())
        {
            const AnimationState::UpdateResult result = state->UpdateTime(time, *this);
            if (result == AnimationState::kUpdateOwnerGone)
                return;
            if (result == AnimationState::kUpdateStopped && !state->ShouldBeRemoved())
                lastStopped = state;
        }
        if (state->ShouldSample())
            sample = true;
        m_DirtyBits |= state->GetDirtyBits();
        state->ClearDirtyBits();
        if (state->ShouldBeRemoved())
        {
            // The pointer must be dropped before the state is deleted, since it is used after the
            // loop.
            if (lastStopped == state)
                lastStopped = nullptr;
            DestroyStateAt(i);
            continue;
        }
        ++i;
    }
    UpdateQueueLegacy(sample);
    // Only a state that played alone keeps its end pose.
    if (playing == 1 && !sample && lastStopped)
    {
        lastStopped->SetupFinalSample();
        SampleStates();
        lastStopped->RestoreAfterFinalSample();
    }
    else if (sample)
        SampleStates();
}

void Animation::UpdateQueue(bool& sample)
{
    // Negative means not worked out yet, as real results are 0 or more. The values serve later
    // entries until a play starts or another layer's time is needed.
    float all = -1.0f;
    float within = -1.0f;
    int cachedLayer = -1;
    for (size_t i = 0; i < m_Queue.size();)
    {
        const QueuedPlay play = m_Queue[i];
        const int layer = play.state->GetLayer();
        float left;
        if (play.playMode == kStopAll)
        {
            if (all < 0.0f)
            {
                CalculateRemainingPlayTime(m_States, layer, all, within);
                cachedLayer = layer;
            }
            left = all;
        }
        else
        {
            if (layer != cachedLayer || within < 0.0f)
            {
                CalculateRemainingPlayTime(m_States, layer, all, within);
                cachedLayer = layer;
            }
            left = within;
        }
        // A play starts when its fade would reach the end of what plays.
        if (play.fadeLength >= left)
        {
            // With a fade of 0.3, an entry starts when 0.25 is left and waits when 1.0 is. Behind
            // a looping state the time left is infinite, so it waits until that state is stopped.
            m_Queue.erase(m_Queue.begin() + std::ptrdiff_t(i));
            CrossFade(*play.state, play.fadeLength, play.playMode, false);
            sample = true;
            // The started clone now counts as playing, so the cached times are void. If its clip
            // has 2 seconds to run, the next entry on that layer waits in its turn.
            all = -1.0f;
            within = -1.0f;
            continue;
        }
        ++i;
    }
}

// Waits until no enabled state is left on the layer, or anywhere for kStopAll, so a fade does not
// overlap the end of the earlier play. A started clone is enabled and in turn holds back later
// entries for its layer.
void Animation::UpdateQueueLegacy(bool& sample)
{
    for (size_t i = 0; i < m_Queue.size();)
    {
        const QueuedPlay play = m_Queue[i];
        const bool waits = play.playMode == kStopAll ? IsAnyStatePlaying() : IsLayerPlaying(play.state->GetLayer());
        if (waits)
        {
            ++i;
            continue;
        }
        m_Queue.erase(m_Queue.begin() + std::ptrdiff_t(i));
        CrossFade(*play.state, play.fadeLength, play.playMode, false);
        sample = true;
    }
}

bool Animation::IsLayerPlaying(int layer) const
{
    for (const AnimationState* state : m_States)
        if (state->GetEnabled() && state->GetLayer() == layer)
            return true;
    return false;
}

bool Animation::IsAnyStatePlaying() const
{
    for (const AnimationState* state : m_States)
        if (state->GetEnabled())
            return true;
    return false;
}

// Brings the layer's states to one shared phase, averaged by weight, so that clips of different
// lengths stay in step. Normalised times 0.2 at weight 1 and 0.6 at weight 3 give 0.5, which a
// clip ending at 2 seconds receives as time 1.0.
void Animation::SyncLayer(int layer)
{
    // A clip range that does not end after 0 and after its start has no
    // normalised time: such a state neither counts nor is moved.
    auto synchronises = [layer](const AnimationState& state)
    {
        const std::pair<float, float> range = state.GetRange();
        return state.GetEnabled() && state.GetLayer() == layer && range.second > 0.0f && range.second > range.first;
    };
    float weights = 0.0f;
    float speeds = 0.0f;
    float times = 0.0f;
    for (const AnimationState* state : m_States)
    {
        if (!synchronises(*state))
            continue;
        const float w = std::max(state->GetWeight(), 0.0f);
        weights += w;
        speeds += state->GetNormalizedSpeed() * w;
        times += state->GetNormalizedTime() * w;
    }
    // Keeps the divisions below away from a sum near zero; written this way, a NaN sum leaves the
    // layer alone too.
    if (!(weights > AnimationState::kWeightThreshold))
        return;
    const float speed = speeds / weights;
    const float time = times / weights;
    for (AnimationState* state : m_States)
    {
        // Enabled states at weight 0 add nothing to the mean but are still moved, so they are in
        // step when they fade in.
        if (!synchronises(*state))
            continue;
        const float length = state->GetRange().second;
        state->SetEffectiveSpeed(speed * length);
        state->SetTime(time * length);
    }
}

} // namespace Mirel
