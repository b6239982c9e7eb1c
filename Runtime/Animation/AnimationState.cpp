/*
 * Plays one clip on its timeline: advances the time, fires the events it passes and fades the
 * weight. UpdateTime drives this; it moves the unbounded m_Time, works out the position in the
 * clip (m_WrappedTime) by wrap mode, lets FireEvents call the events in between and then runs
 * UpdateFading, which may stop the state. Event receivers run inside that call and may set the
 * time, turn the speed, drop the clip or destroy the owner, so the code checks again after them.
 * The event position (m_EventIndex, m_EventMarks) carries over between updates until SetTime asks
 * for a new search.
 */
#include "Runtime/Animation/AnimationState.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationScriptBridge.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/FloatMath.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>
#include <limits>

namespace Mirel
{

namespace
{

const float kStateInfinity = std::numeric_limits<float>::infinity();

double CurrentStateTime()
{
    const TimeManager* time = GetTimeManager();
    return time ? time->GetCurTime() : 0.0;
}

// Looks the object up by ID because a pointer to it may already dangle after a receiver has run;
// callers take the ID beforehand.
bool IsAlive(int instanceID)
{
    return Object::LookupInstanceIDNoLock(instanceID) != nullptr;
}

// The ping-pong cycle of a time: even cycles play forward.
int CycleOf(float time, float start, float length)
{
    float quotient = (time - start) / length;
    // int() cuts toward zero, so negative quotients are shifted down first. With start 0 and
    // length 2, time -0.5 gives -0.25, then about -1.25, hence cycle -1; unshifted it would fall
    // into cycle 0.
    if (quotient < 0.0f)
        quotient -= 0.99999994f;
    return int(quotient);
}

int SignOf(float value)
{
    return value > 0.0f ? 1 : (value < 0.0f ? -1 : 0);
}

} // namespace

AnimationState::AnimationState()
    : m_WrapperHandle(0)
    , m_CurveSlots(nullptr)
    , m_Weight(0.0f)
    , m_WrappedTime(0.0f)
    , m_Time(0.0)
    , m_LastUpdateTime(0.0)
    , m_Layer(0)
    , m_Speed(1.0f)
    , m_EffectiveSpeed(1.0f)
    , m_StopTime(0.0f)
    , m_FadeOutLength(0.0f)
    , m_FadeTarget(0.0f)
    , m_Flags(0)
    , m_EventMarks(kEventsSeek)
    , m_EventIndex(-1)
    , m_DirtyBits(kRebuildBindings | kResortStates)
    , m_WrapMode(0)
    , m_BlendMode(kBlend)
    , m_FadeSpeed(0.0f)
    , m_StoppedTime(0.0f)
    , m_SavedWeight(0.0f)
    , m_Range(0.0f, 0.0f)
    , m_Clip(nullptr)
    , m_ClipUserNode(this)
{
}

// Unlinks from the clip's user list, so that OnClipModified no longer reaches this state, and lets
// the bridge detach a script wrapper that could outlive it. Curve slots are freed only when this
// state owns them.
AnimationState::~AnimationState()
{
    m_Clip = nullptr;
    m_Name.clear();
    ReleaseCurveSlots();
    m_ClipUserNode.RemoveFromList();
    if (m_WrapperHandle != 0)
    {
        if (AnimationScriptBridge* bridge = GetAnimationScriptBridge())
            bridge->ReleaseStateWrapper(m_WrapperHandle);
        m_WrapperHandle = 0;
    }
}

void AnimationState::Init(const std::string& name, AnimationClip* clip, double time, int wrapMode)
{
    m_Clip = clip;
    if (clip)
    {
        m_Range = clip->GetRange();
        clip->GetUsers().PushBack(m_ClipUserNode);
        m_Name = name;
        if (clip->GetEvents().empty())
            m_Flags &= ~kHasEvents;
        else
            m_Flags |= kHasEvents;
    }
    m_EventIndex = -1;
    m_EventMarks = kEventsSeek;
    m_Time = 0.0;
    m_LastUpdateTime = time;
    // Drops every flag but these two, so a reused state starts disabled and with no fade running.
    m_Flags &= kOwnsCurves | kHasEvents;
    m_Weight = 0.0f;
    m_FadeOutLength = 0.0f;
    m_WrappedTime = 0.0f;
    // Needs m_Range from above: both the wrapped time and the stop time are computed from it.
    SetWrapMode(wrapMode);
    SetTime(0.0f);
    m_DirtyBits = kRebuildBindings | kResortStates;
}

void AnimationState::SetEnabled(bool enabled)
{
    // The clock restarts only on the change from disabled to enabled. Otherwise the next
    // UpdateTime would count the whole disabled period as one step; restarting it on a state
    // already enabled would lose time.
    if (enabled && !GetEnabled())
        m_LastUpdateTime = CurrentStateTime();
    if (enabled)
        m_Flags |= kEnabled;
    else
        m_Flags &= ~kEnabled;
}

// Keeps the time unwrapped in m_Time and its place in the clip in m_WrappedTime. kEventsSeek makes
// the next FireEvents search for its event again, and it also tells a running FireEvents that a
// receiver moved the time.
void AnimationState::SetTime(float time)
{
    m_Time = time;
    m_WrappedTime = WrapTime(time);
    m_EventMarks = kEventsSeek;
}

void AnimationState::SetWeight(float weight, bool stopWhenFaded)
{
    m_Weight = weight;
    if (stopWhenFaded)
        m_Flags |= kStopWhenFaded;
    else
        m_Flags &= ~kStopWhenFaded;
    // A weight set directly cancels a running fade, which would otherwise overwrite it at the next
    // update.
    m_Flags &= ~(kFading | kFadeOutStarted);
}

void AnimationState::FadeTo(float target, float length, bool stopWhenFaded)
{
    // Weight change per second: from 0.2 to 1 over 0.4 seconds gives 2. Lengths up to 0.001 use a
    // factor of 1000 instead, which also avoids dividing by zero.
    float speed = length > 0.001f ? (target - m_Weight) / length : (target - m_Weight) * 1000.0f;
    // A fade already heading for the same target at a higher speed keeps that speed, so asking
    // again does not slow it down as the remaining distance shrinks.
    const bool keepRunning =
        IsFading() && std::fabs(m_FadeTarget - target) < 0.0001f && std::fabs(m_FadeSpeed) > std::fabs(speed);
    if (keepRunning)
        speed = m_FadeSpeed;
    m_FadeTarget = target;
    m_Flags |= kFading;
    if (stopWhenFaded)
        m_Flags |= kStopWhenFaded;
    else
        m_Flags &= ~kStopWhenFaded;
    m_Flags &= ~kFadeOutStarted;
    // The weight is normally at the target already. A speed of 0 would serve no purpose, while
    // 1000 lets the next UpdateFading see the target reached and finish the fade, including a
    // requested stop.
    if (std::fabs(speed) < 0.0001f)
        speed = 1000.0f;
    m_FadeSpeed = speed;
}

void AnimationState::Stop()
{
    // A queued clone that has played is done for good.
    if ((m_Flags & (kEnabled | kQueuedClone)) == (kEnabled | kQueuedClone))
        m_Flags |= kRemove;
    // Cleared only after the test above, which needs to know whether the clone was still enabled.
    m_Flags &= ~kEnabled;
    SetTime(0.0f);
    m_Flags &= ~(kFading | kStopWhenFaded);
}

void AnimationState::SetWrapMode(int mode)
{
    m_WrapMode = mode;
    m_WrappedTime = WrapTime(float(m_Time));
    RecomputeStopTime();
}

// The stop time is where UpdateFading ends a default or clamp state: for a range of 0 to 2 it is 2
// playing forward and 0 playing backward. The other modes get an infinity in the direction of
// play. It has to be recomputed whenever the range, wrap mode or sign of the speed changes.
void AnimationState::RecomputeStopTime()
{
    const bool forward = m_Speed >= 0.0f;
    if (m_WrapMode == kWrapModeDefault || m_WrapMode == kWrapModeClamp)
        m_StopTime = forward ? m_Range.second : m_Range.first;
    else
        m_StopTime = forward ? kStateInfinity : -kStateInfinity;
}

void AnimationState::SetSpeed(float speed)
{
    m_Speed = speed;
    // Replaces an effective speed that differed, such as a pause at 0.
    m_EffectiveSpeed = speed;
    RecomputeStopTime();
}

void AnimationState::AddMixingTransform(Transform& transform, bool recursive)
{
    m_MixingTransforms[PPtr<Transform>(&transform)] = recursive;
}

// With no mixing transforms the state applies to every transform. Otherwise one matching entry is
// enough: a recursive entry asks IsChildOf, any other compares instance IDs without resolving the
// pointer. A null transform counts as ID 0 and never matches a recursive entry.
bool AnimationState::ShouldMixTransform(Transform* transform) const
{
    if (m_MixingTransforms.empty())
        return true;
    for (const auto& entry : m_MixingTransforms)
    {
        if (entry.second)
        {
            Transform* root = entry.first;
            if (root && transform && transform->IsChildOf(*root))
                return true;
        }
        else if ((transform ? transform->GetInstanceID() : 0) == entry.first.GetInstanceID())
            return true;
    }
    return false;
}

float AnimationState::WrapTime(float time) const
{
    const float start = m_Range.first;
    const float end = m_Range.second;
    const float length = end - start;
    // The range is half open: a time equal to the end is wrapped too, so a loop shows its start
    // there. For a range of 1 to 3, time 3.5 becomes 1.5 when looping and 2.5 when ping-ponging.
    if (time >= end || time < start)
    {
        switch (m_WrapMode)
        {
        case kWrapModeLoop:
            // A clip of no length holds its start.
            return length > 0.0f ? start + Repeat(time - start, length) : start;
        case kWrapModePingPong:
            return length > 0.0f ? start + PingPong(time - start, length) : start;
        case kWrapModeClamp:
        case kWrapModeClampForever:
            return time >= end ? end : start;
        default:
            return time;
        }
    }
    return time;
}

AnimationState::UpdateResult AnimationState::UpdateTime(double now, Animation& owner)
{
    const float elapsed = float(now - m_LastUpdateTime);
    m_LastUpdateTime = now;
    // A state paused by an effective speed of 0 keeps its time and events;
    // its fading still runs on the elapsed time.
    const float step = elapsed * m_EffectiveSpeed;
    if (step == 0.0f)
        return UpdateFading(elapsed) ? kUpdateStopped : kUpdateContinues;

    const double oldTime = m_Time;
    m_Time += step;
    const double time = m_Time;
    // Where the step leads if no wrap occurs. m_WrappedTime itself stays at the old position while
    // events fire, since FireEvents searches from it.
    const float candidate = m_WrappedTime + step;
    const bool forward = m_EffectiveSpeed >= 0.0f;
    const float start = m_Range.first;
    const float end = m_Range.second;
    const float length = end - start;
    const float before = m_WrappedTime;
    const bool events = (m_Flags & kHasEvents) != 0 && m_Clip != nullptr;
    // Taken now because the owner may no longer exist once a receiver has run.
    const int ownerID = owner.GetInstanceID();
    FireResult fired = kFireCompleted;
    float w = candidate;

    switch (m_WrapMode)
    {
    case kWrapModeLoop:
        if (candidate >= end || candidate < start)
        {
            if (length > 0.0f)
            {
                // Computed in double from the unbounded time; floor also handles times below the
                // start. With start 0 and length 2, time 2.3 gives 0.3 and time -0.2 gives 1.8.
                const double offset = time - start;
                w = float(start + offset - std::floor(offset / length) * length);
            }
            else
                w = start;
            if (events && candidate >= end)
            {
                // Crossing the end takes two passes: up to the end on the lap being left, then
                // from the first event up to w on the new lap. With range 0 to 2 and time 2.3, the
                // bases are 0 and 2, the times at which those laps began.
                fired = FireEvents({end, forward, start, time - (w - start) - length, false}, owner);
                if (fired == kFireCompleted)
                {
                    m_EventIndex = 0;
                    m_EventMarks = kEventsNone;
                    fired = FireEvents({w, forward, start, time - (w - start), false}, owner);
                }
            }
            else if (events)
            {
                // The same two passes for backward play: down to the start, then from the last
                // event down to w. With range 0 to 2 and time 1.8 the bases are 2 and 0.
                fired = FireEvents({start, forward, start, time + (end - w), false}, owner);
                if (fired == kFireCompleted && m_Clip)
                {
                    m_EventIndex = int(m_Clip->GetEvents().size()) - 1;
                    m_EventMarks = kEventsNone;
                    fired = FireEvents({w, forward, start, time + (end - w) - length, false}, owner);
                }
            }
        }
        else if (events)
            fired = FireEvents({candidate, forward, start, time - (candidate - start), false}, owner);
        break;
    case kWrapModeClamp:
    case kWrapModeClampForever:
        // Only the position in the clip is held at the ends; m_Time runs on past them, which lets
        // UpdateFading notice the stop time.
        w = float(time) < start ? start : (float(time) > end ? end : float(time));
        if (events)
            fired = FireEvents({float(time), forward, start, start, false}, owner);
        break;
    case kWrapModeDefault:
        // The position is not wrapped in this mode. Base and bound are both the start, so a
        // reversal at an event sets m_Time to the event's own time.
        if (events)
            fired = FireEvents({candidate, forward, start, start, false}, owner);
        break;
    case kWrapModePingPong:
    {
        if (!(length > 0.0f))
        {
            w = start;
            break;
        }
        w = start + PingPong(float(time) - start, length);
        if (!events)
            break;
        const int oldCycle = CycleOf(float(oldTime), start, length);
        const int newCycle = CycleOf(float(time), start, length);
        // Odd cycles play the clip against the direction of the speed.
        const bool inClipForward = forward != ((newCycle & 1) != 0);
        if (oldCycle == newCycle)
            fired = FireEvents({w, inClipForward, start, time - (w - start), false}, owner);
        else if (inClipForward)
        {
            // Turned at the start: the turn happened (w - start) ago.
            const double base = forward ? time - (w - start) : time + (w - start);
            // The part before the turn fires first, down to the start. The flip argument says that
            // clip time runs against m_Time on that side of the turn, so it is opposite for the
            // two passes.
            fired = FireEvents({start, false, start, base, forward}, owner);
            if (fired == kFireCompleted && m_Clip)
            {
                const AnimationClip::Events& list = m_Clip->GetEvents();
                // An event exactly at the start has already fired in the pass before the turn, so
                // the way back begins with the one after it.
                m_EventIndex = (!list.empty() && list.front().time == start) ? 1 : 0;
                m_EventMarks = kEventsNone;
                fired = FireEvents({w, true, start, base, !forward}, owner);
            }
        }
        else
        {
            // Turned at the end: the turn happened (end - w) ago.
            const double base = forward ? time - (end - w) : time + (end - w);
            fired = FireEvents({end, true, end, base, !forward}, owner);
            if (fired == kFireCompleted && m_Clip)
            {
                const AnimationClip::Events& list = m_Clip->GetEvents();
                const int count = int(list.size());
                m_EventIndex = (!list.empty() && list.back().time == end) ? count - 2 : count - 1;
                m_EventMarks = kEventsNone;
                // With range 0 to 2, forward play and time 2.5, w is 1.5 and base is 2. A reversal
                // at an event at 1.8 sets m_Time to 2 - (1.8 - 2) = 2.2, when the returning play
                // passed it.
                fired = FireEvents({w, false, end, base, forward}, owner);
            }
        }
        break;
    }
    default:
        MIREL_LOG_REPORT("Unknown wrapMode", kLogModeError, 0);
        break;
    }
    // A receiver that destroyed the component took this state with it.
    if (fired == kFireOwnerGone || !IsAlive(ownerID))
        return kUpdateOwnerGone;

    // A receiver that set the time, or reversed the play at an event, has
    // placed the state itself.
    if (fired != kFireReversed && m_WrappedTime == before)
        m_WrappedTime = w;
    return UpdateFading(elapsed) ? kUpdateStopped : kUpdateContinues;
}

// Fires events from m_EventIndex on, in the given direction, up to and including firing.end. It
// relies on the clip's events being sorted by time. The result tells UpdateTime whether it may go
// on with a second pass, must leave the position alone, or must not touch the state again.
AnimationState::FireResult AnimationState::FireEvents(const Firing& firing, Animation& owner)
{
    if (m_Clip == nullptr)
        return kFireInterrupted;
    const bool forward = firing.forward;
    const int count = int(m_Clip->GetEvents().size());
    if (m_EventMarks == kEventsSeek)
    {
        // Finds the nearest event ahead, counting one exactly at the current position. With events
        // at 0.5, 1.0 and 1.5 and position 1.2, forward play begins at index 2 and backward play
        // at index 1.
        int found = -1;
        const AnimationClip::Events& list = m_Clip->GetEvents();
        if (forward)
        {
            for (int i = 0; i < count && found < 0; ++i)
                if (list[size_t(i)].time >= m_WrappedTime)
                    found = i;
        }
        else
        {
            for (int i = count - 1; i >= 0 && found < 0; --i)
                if (list[size_t(i)].time <= m_WrappedTime)
                    found = i;
        }
        if (found >= 0)
        {
            m_EventIndex = found;
            m_EventMarks = kEventsNone;
        }
        else
        {
            // Nothing lies ahead: the index points past the events in the
            // direction of play, so that none behind the time fires.
            m_EventIndex = forward ? count : -1;
            m_EventMarks = kEventsExhausted;
        }
    }
    const int ownerID = owner.GetInstanceID();
    const int startSign = SignOf(m_EffectiveSpeed);
    const float startWrappedTime = m_WrappedTime;
    // Clip and event count are read afresh on each round, because a receiver may change the events
    // or cause the clip to go away.
    while (m_Clip != nullptr && m_EventIndex >= 0 && m_EventIndex < int(m_Clip->GetEvents().size()))
    {
        AnimationEvent& event = m_Clip->GetEvents()[size_t(m_EventIndex)];
        // Copied before firing, since the reference may not survive a receiver that changes the
        // clip's events.
        const float eventTime = event.time;
        if (forward ? eventTime > firing.end : eventTime < firing.end)
            return kFireCompleted;
        FireAnimationEvent(event, *this, owner);
        // Has to come before any member is read: the state goes away together with its owner.
        if (!IsAlive(ownerID))
            return kFireOwnerGone;
        // The search above has replaced kEventsSeek, so finding it here means that the receiver
        // has placed the time anew.
        if (m_EventMarks != kEventsSeek)
        {
            m_EventIndex += forward ? 1 : -1;
            continue;
        }
        // The receiver set the time. When it also turned the direction (or
        // stopped the motion) but kept the position, the state stays at this
        // event, on its place of the time line.
        if (SignOf(m_EffectiveSpeed) == startSign || m_WrappedTime != startWrappedTime)
            return kFireInterrupted;
        m_WrappedTime = eventTime;
        const double offset = double(eventTime) - double(firing.bound);
        // Converts the event's clip time to the unbounded timeline: base is the value of m_Time at
        // clip time bound, and flip applies where the two run in opposite directions.
        m_Time = firing.flip ? firing.base - offset : firing.base + offset;
        if (m_EffectiveSpeed == 0.0f)
            m_EventMarks = kEventsHeld;
        else
        {
            // Going back the other way, this event is behind the state.
            m_EventIndex += forward ? -1 : 1;
            m_EventMarks = kEventsNone;
        }
        return kFireReversed;
    }
    return m_Clip != nullptr ? kFireCompleted : kFireInterrupted;
}

// Runs on elapsed time, not scaled by the speed, and returns true only when a finished fade has
// stopped the state.
bool AnimationState::UpdateFading(float elapsed)
{
    if ((m_Flags & kFadeOutStarted) == 0 && (m_WrapMode == kWrapModeDefault || m_WrapMode == kWrapModeClamp))
    {
        // The end fade-out starts its length before the stop time, in the
        // direction of play.
        const bool due = m_Speed >= 0.0f ? m_Time > double(m_StopTime - m_FadeOutLength)
                                         : m_Time < double(m_StopTime + m_FadeOutLength);
        if (due)
        {
            FadeTo(0.0f, m_FadeOutLength, true);
            // Set after FadeTo, which clears this flag; without it each later update would start
            // the end fade again.
            m_Flags |= kFadeOutStarted;
        }
    }
    if (!IsFading())
        return false;
    m_Weight += elapsed * m_FadeSpeed;
    const bool reached = m_FadeSpeed > 0.0f ? m_Weight >= m_FadeTarget : m_Weight <= m_FadeTarget;
    if (!reached)
        return false;
    // The last step may overshoot, so the weight is set to the exact target.
    m_Weight = m_FadeTarget;
    m_Flags &= ~(kFading | kFadeOutStarted);
    if ((m_Flags & kStopWhenFaded) == 0)
        return false;
    // Saved before Stop resets the time to 0, so that SetupFinalSample can still sample the
    // position where the state ended.
    m_StoppedTime = m_WrappedTime;
    Stop();
    return true;
}

// Makes a stopped state briefly enabled again at its saved stop position, with a tiny weight.
// RestoreAfterFinalSample must follow before anything else changes the state: it swaps the two
// times back, restores the weight and disables the state.
void AnimationState::SetupFinalSample()
{
    std::swap(m_WrappedTime, m_StoppedTime);
    m_SavedWeight = m_Weight;
    m_Weight = 0.0001001f;
    m_Flags |= kEnabled;
}

void AnimationState::RestoreAfterFinalSample()
{
    std::swap(m_WrappedTime, m_StoppedTime);
    m_Weight = m_SavedWeight;
    m_Flags &= ~kEnabled;
}

void AnimationState::AllocateCurveSlots(int count)
{
    ReleaseCurveSlots();
    // The trailing parentheses zero the slots. A negative count is treated as 0, and the array has
    // one slot more than the count.
    m_CurveSlots = new CurveSlot[size_t(count > 0 ? count : 0) + 1]();
    m_Flags |= kOwnsCurves;
}

void AnimationState::ShareCurveSlots(const AnimationState& source)
{
    ReleaseCurveSlots();
    // Borrowed without setting kOwnsCurves, so the source must keep its slots for as long as this
    // state uses them.
    m_CurveSlots = source.m_CurveSlots;
}

void AnimationState::ReleaseCurveSlots()
{
    if (m_Flags & kOwnsCurves)
        delete[] m_CurveSlots;
    m_CurveSlots = nullptr;
    m_Flags &= ~kOwnsCurves;
}

// Brings the clip's users up to date after a change; a null clip means that it is going away. The
// states then lose their clip pointer, which makes a running FireEvents end as interrupted. Both
// cases request new bindings.
void AnimationState::OnClipModified(AnimationClip* clip, AnimationClip::UserList& users)
{
    for (AnimationClip::UserList::iterator it = users.begin(); it != users.end(); ++it)
    {
        AnimationState& state = *it->GetData();
        if (clip)
        {
            state.m_Range = clip->GetRange();
            if (clip->GetEvents().empty())
                state.m_Flags &= ~kHasEvents;
            else
                state.m_Flags |= kHasEvents;
            state.RecomputeStopTime();
        }
        else
        {
            state.m_Clip = nullptr;
            state.m_Flags &= ~kHasEvents;
        }
        state.m_DirtyBits |= kRebuildBindings;
    }
    // Done after the loop, which still walks these nodes.
    if (!clip)
        users.ClearList();
}

} // namespace Mirel
