#pragma once

// The playback state of one clip inside one Animation component: the clip,
// its time and the time wrapped into the clip, a weight with fading, an
// enabled flag, the wrap mode, the position in the clip's events and the
// slots through which the blending reaches the clip's curves. A plain record
// owned by its component, never serialized.

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Utilities/ListNode.h"

#include <cstdint>
#include <string>
#include <utility>

namespace Mirel
{

class Animation;

class AnimationState
{
public:
    // A state takes part in sampling with a weight strictly above this.
    static constexpr float kWeightThreshold = 0.0001f;

    enum Flags
    {
        kFading = 1 << 0,
        kEnabled = 1 << 1,
        kStopWhenFaded = 1 << 2,
        kOwnsCurves = 1 << 4,
        kFadeOutStarted = 1 << 5,
        kHasEvents = 1 << 7,
    };
    enum EventMarks
    {
        kEventsNone = 0,
        kEventsSeek = 2,
        kEventsExhausted = 4,
    };
    enum DirtyBits
    {
        kRebuildBindings = 1,
        kResortStates = 2,
    };

    // The curve a binding's slot points at: one of the clip's curves by the
    // binding's kind (rotation, position and scale bindings hold their
    // kind's curve; float, bool and material bindings a float curve).
    typedef const void* CurveSlot;

    AnimationState();
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    void Init(const std::string& name, AnimationClip* clip, double time, int wrapMode);

    void SetEnabled(bool enabled);
    bool GetEnabled() const { return (m_Flags & kEnabled) != 0; }
    void SetTime(float time);
    double GetTime() const { return m_Time; }
    float GetWrappedTime() const { return m_WrappedTime; }
    void SetWeight(float weight, bool stopWhenFaded = false);
    float GetWeight() const { return m_Weight; }
    void FadeTo(float target, float length, bool stopWhenFaded);
    void Stop();
    bool IsFading() const { return (m_Flags & kFading) != 0; }
    void SetFadeOutLength(float length) { m_FadeOutLength = length; }

    void SetWrapMode(int mode);
    int GetWrapMode() const { return m_WrapMode; }
    float WrapTime(float time) const;

    enum UpdateResult
    {
        kUpdateContinues = 0,
        // The state stopped in this update.
        kUpdateStopped = 1,
        // An event's receiver destroyed the owning component (and this state
        // with it): nothing of the state or the component may be touched.
        kUpdateOwnerGone = 2,
    };
    // Advances to now, firing the events crossed.
    UpdateResult UpdateTime(double now, Animation& owner);

    void SetupFinalSample();
    void RestoreAfterFinalSample();

    void AllocateCurveSlots(int count);
    void ReleaseCurveSlots();
    CurveSlot* GetCurveSlots() const { return m_CurveSlots; }

    // Takes part in sampling: a clip, enabled, weight above the threshold.
    bool ShouldSample() const { return m_Clip != nullptr && GetEnabled() && m_Weight > kWeightThreshold; }

    AnimationClip* GetClip() const { return m_Clip; }
    const std::string& GetName() const { return m_Name; }
    std::pair<float, float> GetRange() const { return m_Range; }
    int GetDirtyBits() const { return m_DirtyBits; }
    void ClearDirtyBits() { m_DirtyBits = 0; }
    int GetEventIndex() const { return m_EventIndex; }

    // The script wrapper's weak handle (0: none).
    uint32_t GetWrapperHandle() const { return m_WrapperHandle; }
    void SetWrapperHandle(uint32_t handle) { m_WrapperHandle = handle; }

    // The clip-modified callback: a reload refreshes each user's range and
    // event flag, a destruction (null clip) makes each forget the clip.
    static void OnClipModified(AnimationClip* clip, AnimationClip::UserList& users);

private:
    enum FireResult
    {
        kFireCompleted,
        // A receiver set the time, or the clip went away.
        kFireInterrupted,
        kFireOwnerGone,
    };
    FireResult FireEvents(float end, bool forward, Animation& owner);
    bool UpdateFading(float elapsed);
    void RefreshFromClip();
    void ForgetClip();

    uint32_t m_WrapperHandle;
    CurveSlot* m_CurveSlots;
    float m_Weight;
    float m_WrappedTime;
    double m_Time;
    double m_LastUpdateTime;
    float m_StopTime;
    float m_FadeOutLength;
    float m_FadeTarget;
    uint8_t m_Flags;
    int m_EventMarks;
    int m_EventIndex;
    int m_DirtyBits;
    int m_WrapMode;
    float m_FadeSpeed;
    float m_StoppedTime;
    float m_SavedWeight;
    std::pair<float, float> m_Range;
    AnimationClip* m_Clip;
    ListNode<AnimationState> m_ClipUserNode;
    std::string m_Name;
};

} // namespace Mirel
