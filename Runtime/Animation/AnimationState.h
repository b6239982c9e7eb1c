#pragma once

// The playback state of one clip inside one Animation component: the clip,
// its time and the time wrapped into the clip, a weight with fading, an
// enabled flag, the wrap mode, the position in the clip's events and the
// slots through which the blending reaches the clip's curves; besides, its
// layer, its speed (whose sign is the direction of play), how it blends and
// which transforms it animates. A plain record owned by its component, never
// serialized.

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Utilities/ListNode.h"

#include "Runtime/BaseClasses/PPtr.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace Mirel
{

class Animation;
class Transform;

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
        // Made by the component for a queued play.
        kQueuedClone = 1 << 3,
        kOwnsCurves = 1 << 4,
        kFadeOutStarted = 1 << 5,
        // The component destroys the state in its next update.
        kRemove = 1 << 6,
        kHasEvents = 1 << 7,
    };
    enum EventMarks
    {
        kEventsNone = 0,
        kEventsSeek = 2,
        kEventsExhausted = 4,
        // A receiver stopped the motion where an event fired: the index stays
        // on that event and the next firing does not search again.
        kEventsHeld = kEventsSeek | kEventsExhausted,
    };
    enum BlendMode
    {
        kBlend = 0,
        kAdditive = 1,
    };
    // Transforms a state animates; true: the transform and all below it.
    typedef std::map<PPtr<Transform>, bool> MixingTransforms;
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
    // Where the clip ends in the direction of play.
    float GetStopTime() const { return m_StopTime; }

    int GetLayer() const { return m_Layer; }
    // The component sorts its states by layer.
    void SetLayer(int layer)
    {
        m_Layer = layer;
        m_DirtyBits |= kResortStates;
    }
    // Sets the speed and the effective speed and moves the stop time to the
    // end of the new direction.
    void SetSpeed(float speed);
    float GetSpeed() const { return m_Speed; }
    // The factor applied to the elapsed time (layer synchronisation sets it).
    void SetEffectiveSpeed(float speed) { m_EffectiveSpeed = speed; }
    float GetEffectiveSpeed() const { return m_EffectiveSpeed; }
    float GetNormalizedSpeed() const { return m_Speed / m_Range.second; }
    float GetNormalizedTime() const { return float(m_Time / double(m_Range.second)); }

    int GetBlendMode() const { return m_BlendMode; }
    void SetBlendMode(int mode) { m_BlendMode = mode; }
    // Limits the state to the transform (and, when recursive, all below it);
    // takes effect at the next rebuild of the bindings.
    void AddMixingTransform(Transform& transform, bool recursive);
    const MixingTransforms& GetMixingTransforms() const { return m_MixingTransforms; }
    bool ShouldMixTransform(Transform* transform) const;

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
    // Uses the source's slots without owning them (a queued clone).
    void ShareCurveSlots(const AnimationState& source);

    // Takes part in sampling: a clip, enabled, weight above the threshold.
    bool ShouldSample() const { return m_Clip != nullptr && GetEnabled() && m_Weight > kWeightThreshold; }
    // Takes part in the weighted mix: sampled and blend mode 0.
    bool ShouldBlend() const { return ShouldSample() && m_BlendMode == kBlend; }

    bool IsQueuedClone() const { return (m_Flags & kQueuedClone) != 0; }
    void SetQueuedClone() { m_Flags |= kQueuedClone; }
    bool ShouldBeRemoved() const { return (m_Flags & kRemove) != 0; }
    void MarkForRemoval() { m_Flags |= kRemove | kQueuedClone; }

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
        // A receiver turned the direction at an event and kept the position:
        // the state now stands at that event.
        kFireReversed,
        kFireOwnerGone,
    };
    // One firing: where it ends, its direction and where the fired events lie
    // on the unwrapped time line (time = base + (event time - bound), or
    // base - (event time - bound) when flipped).
    struct Firing
    {
        float end;
        bool forward;
        float bound;
        double base;
        bool flip;
    };
    FireResult FireEvents(const Firing& firing, Animation& owner);
    bool UpdateFading(float elapsed);
    void RecomputeStopTime();

    uint32_t m_WrapperHandle;
    CurveSlot* m_CurveSlots;
    float m_Weight;
    float m_WrappedTime;
    double m_Time;
    double m_LastUpdateTime;
    int m_Layer;
    float m_Speed;
    float m_EffectiveSpeed;
    float m_StopTime;
    float m_FadeOutLength;
    float m_FadeTarget;
    uint8_t m_Flags;
    int m_EventMarks;
    int m_EventIndex;
    int m_DirtyBits;
    int m_WrapMode;
    int m_BlendMode;
    float m_FadeSpeed;
    float m_StoppedTime;
    float m_SavedWeight;
    std::pair<float, float> m_Range;
    AnimationClip* m_Clip;
    ListNode<AnimationState> m_ClipUserNode;
    std::string m_Name;
    MixingTransforms m_MixingTransforms;
};

} // namespace Mirel
