#pragma once

// The engine's keyframed function of time, for float, Vector3f and
// Quaternionf values. Keys are sorted by time; between two keys the value
// follows a cubic Hermite segment from the left key's out-slope to the right
// key's in-slope; before the first and after the last key the infinity modes
// decide. Each curve caches the polynomial of the last segment it evaluated,
// once for the full evaluation and once for the clamped one that animation
// sampling uses; every change of keys or modes invalidates both.

#include "Runtime/Animation/Keyframe.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace Mirel
{

// Infinity modes, as stored in files.
enum CurveInfinityMode
{
    kInfinityPingPong = 0,
    kInfinityLoop = 1,
    kInfinityClamp = 2,
};

// The scripts' wrap-mode values that map onto the infinity modes.
enum ScriptCurveWrapMode
{
    kScriptWrapLoop = 2,
    kScriptWrapPingPong = 4,
    kScriptWrapClamp = 8,
};

template <class T>
class AnimationCurveTpl
{
public:
    typedef KeyframeTpl<T> Keyframe;
    typedef DynamicArray<Keyframe> KeyframeContainer;

    // The polynomial of one segment, valid for time <= x < timeEnd; a time
    // of +infinity marks it invalid.
    struct Cache
    {
        int index;
        float time;
        float timeEnd;
        T coeff[4];
    };

    // No keys, both modes clamp, both caches invalid.
    AnimationCurveTpl();

    // --- evaluation ---

    // The value with the infinity modes; an empty curve gives 0.
    T Evaluate(float time) const;
    // The value clamped to the key range (no infinity modes); an empty curve
    // gives 0.
    T EvaluateClamp(float time) const;
    // The times of the first and last key; (+infinity, -infinity) without
    // keys.
    std::pair<float, float> GetRange() const;
    void InvalidateCache();

    // --- keys ---

    int GetKeyCount() const { return int(m_Curve.size()); }
    const Keyframe& GetKey(int index) const { return m_Curve[size_t(index)]; }
    const KeyframeContainer& GetKeys() const { return m_Curve; }
    // Copies the keys as they are (no sort); invalidates.
    void Assign(const Keyframe* first, const Keyframe* last);
    // Sorts by ascending time (order among equal times unspecified); invalidates.
    void Sort();
    // Erases [first, last) keeping the order of the rest; invalidates.
    void RemoveKeys(int first, int last);

    // Inserts in time order; the new index, or -1 (nothing changed) when a
    // key has exactly that time.
    int AddKey(const Keyframe& key);
    // A key (time, value) with zero slopes, then smoothed with its
    // neighbours; the index or -1.
    int AddKeySmooth(float time, const T& value);
    // Replaces key index by the key and re-inserts it in time order; the new
    // index. A new time that collides with another key's keeps the old time.
    int MoveKey(int index, const Keyframe& key);
    // Sets key index's in- and out-slope to one smoothed slope.
    void SmoothTangents(int index, float weight);
    // The left key of the segment that contains the time, or -1 (also at
    // exactly the first or last key's time).
    int FindIndex(float time) const;

    // --- infinity modes ---

    // Script wrap-mode values: 2 loop, 4 ping-pong, anything else clamp;
    // read back as 2, 4 or 8.
    void SetPreInfinity(int scriptWrapMode);
    void SetPostInfinity(int scriptWrapMode);
    int GetPreInfinity() const;
    int GetPostInfinity() const;
    // The infinity modes as stored (CurveInfinityMode).
    int GetPreInfinityMode() const { return m_PreInfinity; }
    int GetPostInfinityMode() const { return m_PostInfinity; }
    void SetPreInfinityMode(int mode);
    void SetPostInfinityMode(int mode);

    // For tests of the caches.
    const Cache& GetEvaluationCache() const { return m_EvaluationCache; }
    const Cache& GetClampCache() const { return m_ClampCache; }

    // --- serialization ---

    static const char* GetTypeString() { return "AnimationCurve"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    void FindIndexForSampling(const Cache& cache, float time, int& lhs, int& rhs) const;
    void CalculateCacheData(Cache& cache, int lhs, int rhs, float timeOffset) const;
    T EvaluateWithoutCache(float time) const;
    float WrapTime(float time) const;

    template <class TransferFunction>
    void TransferKeys(TransferFunction& transfer);

    mutable Cache m_EvaluationCache;
    mutable Cache m_ClampCache;
    KeyframeContainer m_Curve;
    int m_PreInfinity;
    int m_PostInfinity;
};

typedef AnimationCurveTpl<float> AnimationCurve;
typedef AnimationCurveTpl<Vector3f> AnimationCurveVec3;
typedef AnimationCurveTpl<Quaternionf> AnimationCurveQuat;

extern template class AnimationCurveTpl<float>;
extern template class AnimationCurveTpl<Vector3f>;
extern template class AnimationCurveTpl<Quaternionf>;

template <class T>
template <class TransferFunction>
void AnimationCurveTpl<T>::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    TransferKeys(transfer);
    transfer.Transfer(m_PreInfinity, "m_PreInfinity", 1);
    transfer.Transfer(m_PostInfinity, "m_PostInfinity", 1);
    if constexpr (TransferFunction::IsReading())
        InvalidateCache();
}

// The keys are a "vector" of "Keyframe" to the type tree and the binary
// form; a reader takes them as one block of records, or points them into the
// resource image when one is attached.
template <class T>
template <class TransferFunction>
void AnimationCurveTpl<T>::TransferKeys(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsTypeTree())
    {
        std::vector<Keyframe> shape;
        transfer.Transfer(shape, "m_Curve", 1);
    }
    else if constexpr (TransferFunction::IsWriting())
    {
        int32_t count = int32_t(m_Curve.size());
        transfer.Transfer(count, "size");
        for (Keyframe& key : m_Curve)
            transfer.Transfer(key, "data");
    }
    else if constexpr (TransferFunction::IsReading())
    {
        if (transfer.HasResourceImageAttached())
        {
            uint32_t count = 0;
            uint32_t offset = 0;
            transfer.Transfer(count, "ri_size");
            transfer.Transfer(offset, "ri_offset");
            const size_t bytes = size_t(count) * sizeof(Keyframe);
            const unsigned char* image = count ? transfer.GetResourceImagePointer(offset, bytes) : nullptr;
            transfer.DetachResourceImage();
            m_Curve = KeyframeContainer();
            if (image)
            {
                // Records that are not aligned for a key are copied into
                // memory of the curve's own.
                if (reinterpret_cast<uintptr_t>(image) % alignof(Keyframe) == 0)
                    m_Curve.assign_external(reinterpret_cast<Keyframe*>(const_cast<unsigned char*>(image)), count);
                else
                {
                    m_Curve.resize_uninitialized(count);
                    std::memcpy(m_Curve.data(), image, bytes);
                }
            }
            return;
        }
        const size_t count = transfer.ReadArrayCount(sizeof(Keyframe));
        if (!m_Curve.owns_data())
            m_Curve = KeyframeContainer(); // never write into a resource image
        m_Curve.resize_uninitialized(count);
        if (count)
            transfer.GetCacheReader().Read(m_Curve.data(), count * sizeof(Keyframe));
        if (transfer.HasError())
            m_Curve.clear();
    }
}

} // namespace Mirel
