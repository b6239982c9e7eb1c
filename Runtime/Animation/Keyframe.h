#pragma once

// One key of an animation curve: a time, the value there and the slopes on
// either side. A plain record, copied by value; float keys are 16 bytes,
// Vector3f keys 40 and Quaternionf keys 52, in the same layout in memory, in
// files and (for float keys) in the scripts' Keyframe.

#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"

namespace Mirel
{

// The zero of each curve value type (a Quaternionf's default is the identity,
// not zero).
template <class T>
inline T CurveZero()
{
    return T();
}
template <>
inline Quaternionf CurveZero<Quaternionf>()
{
    return Quaternionf(0.0f, 0.0f, 0.0f, 0.0f);
}

template <class T>
struct KeyframeTpl
{
    float time;
    T value;
    // A slope of exactly +infinity makes the segment a step.
    T inSlope;
    T outSlope;

    KeyframeTpl()
        : time(0.0f)
        , value(CurveZero<T>())
        , inSlope(CurveZero<T>())
        , outSlope(CurveZero<T>())
    {
    }
    // A key with both slopes 0.
    KeyframeTpl(float inTime, const T& inValue)
        : time(inTime)
        , value(inValue)
        , inSlope(CurveZero<T>())
        , outSlope(CurveZero<T>())
    {
    }
    KeyframeTpl(float inTime, const T& inValue, const T& inIn, const T& inOut)
        : time(inTime)
        , value(inValue)
        , inSlope(inIn)
        , outSlope(inOut)
    {
    }

    static const char* GetTypeString() { return "Keyframe"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(value, "value");
        transfer.Transfer(inSlope, "inSlope");
        transfer.Transfer(outSlope, "outSlope");
    }
};

typedef KeyframeTpl<float> Keyframe;

static_assert(sizeof(KeyframeTpl<float>) == 16, "float keys are 16-byte records");
static_assert(sizeof(KeyframeTpl<Vector3f>) == 40, "Vector3f keys are 40-byte records");
static_assert(sizeof(KeyframeTpl<Quaternionf>) == 52, "Quaternionf keys are 52-byte records");

} // namespace Mirel
