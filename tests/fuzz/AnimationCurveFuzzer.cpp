// Reads the input as serialized curves: a float curve, a rotation curve, a
// compressed rotation curve, a float-curve record and an animation event in
// a row, each from where the last one stopped reading; then decompresses,
// evaluates and edits what was read. Any crash,
// sanitizer report, leak or unbounded memory is a fault.

#include "FuzzSupport.h"
#include "Runtime/Animation/AnimationCurve.h"
#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/Animation/CompressedAnimationCurve.h"
#include "Runtime/Animation/FloatCurve.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace AnimationCurveFuzzer
{

namespace
{

template <class T>
void ReadField(const uint8_t* data, size_t size, size_t& offset, T& field)
{
    if (offset >= size)
        return;
    std::vector<unsigned char> copy(data + offset, data + size);
    copy.push_back(0);
    unsigned char* blocks[1] = {copy.data()};
    Mirel::MemoryCacherReadBlocks cache(blocks, size - offset);
    Mirel::CacheReader reader;
    reader.Init(cache, 0, size - offset);
    Mirel::BinaryReadTransfer transfer(reader);
    transfer.Transfer(field, "field");
    offset += reader.End();
}

template <class Curve>
void Exercise(Curve& curve)
{
    const float times[] = {-1000.0f, -1.0f, 0.0f, 0.01f, 0.5f, 1.0f, 3.7f, 1e9f};
    for (float t : times)
    {
        curve.EvaluateClamp(t);
        curve.Evaluate(t);
    }
}

} // namespace

int TestOneInput(const uint8_t* data, size_t size)
{
    // The layers' records the code under test reaches, as the player makes them.
    MirelFuzz::InstallLayersOnce();
    using namespace Mirel;
    MirelFuzz::SilenceLog();
    size_t offset = 0;

    AnimationCurve curve;
    ReadField(data, size, offset, curve);
    Exercise(curve);
    for (int mode : {2, 4, 8})
    {
        curve.SetPostInfinity(mode);
        curve.SetPreInfinity(mode);
        Exercise(curve);
    }
    if (curve.GetKeyCount() > 0)
    {
        curve.SmoothTangents(curve.GetKeyCount() / 2, 0.5f);
        curve.MoveKey(0, Keyframe(0.25f, 1.0f));
        curve.AddKeySmooth(0.75f, 2.0f);
        Exercise(curve);
    }

    QuaternionCurve rotation;
    ReadField(data, size, offset, rotation);
    Exercise(rotation.curve);

    CompressedAnimationCurve compressed;
    ReadField(data, size, offset, compressed);
    QuaternionCurve decompressed;
    if (compressed.DecompressQuatCurve(decompressed))
        Exercise(decompressed.curve);
    compressed.CompressQuatCurve(rotation);

    FloatCurve floatCurve;
    ReadField(data, size, offset, floatCurve);
    Exercise(floatCurve.curve);
    AnimationEvent event;
    ReadField(data, size, offset, event);
    return 0;
}

const MirelFuzz::FuzzTarget kTarget("fuzz_AnimationCurve", &TestOneInput);

} // namespace AnimationCurveFuzzer
