#pragma once

// A rotation curve in the compressed form of clips: key times as delta-coded
// hundredths of a second, each key's rotation in 32 bits and all slopes in 6
// bits over their common range.

#include "Runtime/Animation/QuaternionCurve.h"
#include "Runtime/Utilities/PackedBitVector.h"

#include <string>

namespace Mirel
{

struct CompressedAnimationCurve
{
    PackedBitVectorInt m_Times;
    PackedBitVectorQuat m_Values;
    PackedBitVectorFloat m_Slopes;
    int m_PreInfinity = 0;
    int m_PostInfinity = 0;
    std::string m_Path;

    void CompressQuatCurve(const QuaternionCurve& source);
    // Rebuilds the curve. The three vectors must agree on the key count (as
    // many quaternions as times, 4 or 8 slope values a key); when they do
    // not, the error names the field, the target is left as it was and the
    // result is false.
    bool DecompressQuatCurve(QuaternionCurve& target) const;

    static const char* GetTypeString() { return "CompressedAnimationCurve"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Path, "m_Path");
        transfer.Transfer(m_Times, "m_Times");
        transfer.Transfer(m_Values, "m_Values");
        transfer.Transfer(m_Slopes, "m_Slopes");
        transfer.Transfer(m_PreInfinity, "m_PreInfinity");
        transfer.Transfer(m_PostInfinity, "m_PostInfinity");
    }
};

} // namespace Mirel
