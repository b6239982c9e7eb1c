#pragma once

// One animation asset: curves for the local rotation, position and scale of
// transforms below an animated game object, curves for float fields of
// components and scripts, events on the clip's timeline, a sample rate, a
// default wrap mode and bounds. The clip stores and serializes; the states
// that play it link themselves into its user list and are told when it is
// reloaded or destroyed.

#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/Animation/CompressedAnimationCurve.h"
#include "Runtime/Animation/FloatCurve.h"
#include "Runtime/Animation/QuaternionCurve.h"
#include "Runtime/Animation/Vector3Curve.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/ListNode.h"

#include <utility>
#include <vector>

namespace Mirel
{

class AnimationState;

// Wrap modes of clips, components and states.
enum AnimationWrapMode
{
    kWrapModeDefault = 0,
    kWrapModeClamp = 1,
    kWrapModeLoop = 2,
    kWrapModePingPong = 4,
    kWrapModeClampForever = 8,
};

class AnimationClip : public NamedObject
{
    MIREL_DECLARE_OBJECT(AnimationClip, NamedObject, kAnimationClipClassID)
    MIREL_DECLARE_TRANSFER()

    typedef std::vector<QuaternionCurve> QuaternionCurves;
    typedef std::vector<Vector3Curve> Vector3Curves;
    typedef std::vector<FloatCurve> FloatCurves;
    typedef std::vector<AnimationEvent> Events;
    typedef List<AnimationState> UserList;

    // Told of a reload (the clip) and of a destruction (null) of any clip,
    // with the clip's user list.
    typedef void DidModifyClipCallback(AnimationClip* clip, UserList& users);
    static void SetDidModifyClipCallback(DidModifyClipCallback* callback);

    AnimationClip(BaseAllocator* allocator, ObjectCreationMode mode);
    ~AnimationClip() override;

    void AwakeObject(int mode) override;
    int GetMemoryFootprint() const override { return int(sizeof(AnimationClip)); }

    // The first and last time of all keys and events; (0, 1) for a clip with
    // neither. Cached until the next load.
    std::pair<float, float> GetRange();

    // Every rotation curve in its compressed form; warns once for the clip
    // when a curve starts before time 0.
    void CompressRotationCurves(std::vector<CompressedAnimationCurve>& out) const;
    void DecompressRotationCurves(const std::vector<CompressedAnimationCurve>& in);

    QuaternionCurves& GetRotationCurves() { return m_RotationCurves; }
    Vector3Curves& GetPositionCurves() { return m_PositionCurves; }
    Vector3Curves& GetScaleCurves() { return m_ScaleCurves; }
    FloatCurves& GetFloatCurves() { return m_FloatCurves; }
    Events& GetEvents() { return m_Events; }
    UserList& GetUsers() { return m_Users; }

    float GetSampleRate() const { return m_SampleRate; }
    int GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int mode) { m_WrapMode = mode; }
    bool GetCompressed() const { return m_Compressed; }
    void SetCompressed(bool compressed) { m_Compressed = compressed; }
    const AABB& GetBounds() const { return m_Bounds; }
    void SetBounds(const AABB& bounds) { m_Bounds = bounds; }

private:
    UserList m_Users;
    float m_SampleRate;
    bool m_Compressed;
    int m_WrapMode;
    QuaternionCurves m_RotationCurves;
    Vector3Curves m_PositionCurves;
    Vector3Curves m_ScaleCurves;
    FloatCurves m_FloatCurves;
    Events m_Events;
    std::pair<float, float> m_CachedRange;
    AABB m_Bounds;
};

} // namespace Mirel
