/*
 * Saves and loads an animation clip, measures its time range and reports its reload and
 * destruction to one shared callback. Transfer moves the curves, and AwakeObject must run once new
 * data is in place: it drops the cached range and notifies the clip's users, after which GetRange
 * measures again on demand. Rotation curves are held uncompressed in memory; a clip flagged as
 * compressed converts them on the way out and back on the way in.
 */
#include "Runtime/Animation/AnimationClip.h"

#include "Runtime/Utilities/LogAssert.h"

#include <cstdio>
#include <limits>
#include <string>

namespace Mirel
{

namespace
{

// One slot shared by all clips. It is null until a callback is installed, so both places that call
// it test it first.
AnimationClip::DidModifyClipCallback* g_DidModifyClip = nullptr;

const float kInfinityF = std::numeric_limits<float>::infinity();

bool IsEmptyRange(const std::pair<float, float>& range)
{
    return range.first == kInfinityF && range.second == -kInfinityF;
}

// An empty range (+infinity, -infinity) changes nothing here, so curves without keys need no
// special case. Widening (0, 2) by (-1, 1) gives (-1, 2).
void Widen(std::pair<float, float>& range, const std::pair<float, float>& by)
{
    if (by.first < range.first)
        range.first = by.first;
    if (by.second > range.second)
        range.second = by.second;
}

} // namespace

void AnimationClip::SetDidModifyClipCallback(DidModifyClipCallback* callback)
{
    g_DidModifyClip = callback;
}

template <class TransferFunction>
void AnimationClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    // Goes ahead of the curves because the reading branch below picks its layout by this flag.
    transfer.Transfer(m_Compressed, "m_Compressed", 16);
    transfer.Align();

    if constexpr (TransferFunction::IsWriting())
    {
        if (m_Compressed)
        {
            // Both rotation fields are written in either case, one of them empty, so the sequence
            // of fields does not depend on the flag. The compressed curves go into a local vector
            // and m_RotationCurves stays as it was.
            QuaternionCurves none;
            std::vector<CompressedAnimationCurve> compressed;
            CompressRotationCurves(compressed);
            transfer.Transfer(none, "m_RotationCurves", 1);
            transfer.Transfer(compressed, "m_CompressedRotationCurves", 1);
        }
        else
        {
            std::vector<CompressedAnimationCurve> none;
            transfer.Transfer(m_RotationCurves, "m_RotationCurves", 1);
            transfer.Transfer(none, "m_CompressedRotationCurves", 1);
        }
    }
    else if constexpr (TransferFunction::IsReading())
    {
        if (m_Compressed)
        {
            // The uncompressed field still has to be consumed to reach the compressed one behind
            // it. Its content is discarded, as the decompressed curves replace m_RotationCurves.
            QuaternionCurves dropped;
            std::vector<CompressedAnimationCurve> compressed;
            transfer.Transfer(dropped, "m_RotationCurves", 1);
            transfer.Transfer(compressed, "m_CompressedRotationCurves", 1);
            DecompressRotationCurves(compressed);
        }
        else
        {
            std::vector<CompressedAnimationCurve> dropped;
            transfer.Transfer(m_RotationCurves, "m_RotationCurves", 1);
            transfer.Transfer(dropped, "m_CompressedRotationCurves", 1);
        }
    }
    else
    {
        std::vector<CompressedAnimationCurve> none;
        transfer.Transfer(m_RotationCurves, "m_RotationCurves", 1);
        transfer.Transfer(none, "m_CompressedRotationCurves", 1);
    }
    transfer.Transfer(m_PositionCurves, "m_PositionCurves", 1);
    transfer.Transfer(m_ScaleCurves, "m_ScaleCurves", 1);
    transfer.Transfer(m_FloatCurves, "m_FloatCurves", 1);
    transfer.Transfer(m_SampleRate, "m_SampleRate");
    transfer.Transfer(m_WrapMode, "m_WrapMode");
    transfer.Transfer(m_Bounds, "m_Bounds");
    transfer.Transfer(m_Events, "m_Events", 1);
}
MIREL_IMPLEMENT_TRANSFER(AnimationClip)

AnimationClip::AnimationClip(BaseAllocator* allocator, ObjectCreationMode mode)
    : NamedObject(allocator, mode)
    , m_SampleRate(60.0f)
    , m_Compressed(false)
    , m_WrapMode(0)
    , m_CachedRange(0.0f, 0.0f)
    , m_Bounds(Vector3f::zero, Vector3f::zero)
{
}

AnimationClip::~AnimationClip()
{
    // The callback gets null because the clip is going away, and it runs before the list is
    // cleared so that it can still reach the users.
    if (g_DidModifyClip)
        g_DidModifyClip(nullptr, m_Users);
    // The states forget the clip; none may stay linked to a freed head.
    m_Users.ClearList();
}

void AnimationClip::AwakeObject(int mode)
{
    Super::AwakeObject(mode);
    // Reset ahead of the callback, so that a user asking for the range from inside it gets one
    // measured from the new curves.
    m_CachedRange = std::make_pair(kInfinityF, -kInfinityF);
    if (g_DidModifyClip)
        g_DidModifyClip(this, m_Users);
}

std::pair<float, float> AnimationClip::GetRange()
{
    // Only the empty range counts as not yet measured. Editing curves through the accessors does
    // not reset it.
    if (!IsEmptyRange(m_CachedRange))
        return m_CachedRange;
    std::pair<float, float> range(kInfinityF, -kInfinityF);
    for (const QuaternionCurve& curve : m_RotationCurves)
        Widen(range, curve.curve.GetRange());
    for (const Vector3Curve& curve : m_PositionCurves)
        Widen(range, curve.curve.GetRange());
    for (const Vector3Curve& curve : m_ScaleCurves)
        Widen(range, curve.curve.GetRange());
    for (const FloatCurve& curve : m_FloatCurves)
        Widen(range, curve.curve.GetRange());
    // Takes the first and last event as the extremes, which holds only while the events are sorted
    // by time.
    if (!m_Events.empty())
        Widen(range, std::make_pair(m_Events.front().time, m_Events.back().time));
    if (IsEmptyRange(range))
        range = std::make_pair(0.0f, 1.0f);
    m_CachedRange = range;
    return range;
}

void AnimationClip::CompressRotationCurves(std::vector<CompressedAnimationCurve>& out) const
{
    out.clear();
    out.resize(m_RotationCurves.size());
    bool warned = false;
    for (size_t i = 0; i < m_RotationCurves.size(); ++i)
    {
        const QuaternionCurve& curve = m_RotationCurves[i];
        // Only the first key is tested, which is the earliest in a sorted curve. The small
        // tolerance lets rounding noise pass: -0.000005 is silent, -0.5 warns.
        if (!warned && curve.curve.GetKeyCount() > 0 && curve.curve.GetKey(0).time < -0.00001f)
        {
            const std::string message = "Animation Clip " + std::string(GetName()) +
                                        " contains negative time keys. This may cause your animation to look wrong, "
                                        "as negative time keys are not supported in compressed animation clips!";
            MIREL_LOG_REPORT(message.c_str(), kLogModeInfo, GetInstanceID());
            warned = true;
        }
        out[i].CompressQuatCurve(curve);
    }
}

void AnimationClip::DecompressRotationCurves(const std::vector<CompressedAnimationCurve>& in)
{
    // Clearing before the resize makes every element a fresh curve, so nothing of the old ones
    // survives. Curve i comes from compressed curve i.
    m_RotationCurves.clear();
    m_RotationCurves.resize(in.size());
    for (size_t i = 0; i < in.size(); ++i)
        in[i].DecompressQuatCurve(m_RotationCurves[i]);
}

} // namespace Mirel
