#pragma once

// A light's shadow settings: stored and validated; only the type is read
// (any non-zero type casts shadows, which weighs a directional light up).

#include "Runtime/Math/FloatMath.h"

namespace Mirel
{

struct ShadowSettings
{
    int m_Type;
    int m_Resolution;
    float m_Strength;
    float m_Bias;
    float m_Softness;
    float m_SoftnessFade;

    ShadowSettings() { Reset(); }
    void Reset()
    {
        m_Type = 0;
        m_Resolution = -1;
        m_Strength = 1.0f;
        m_Bias = 0.05f;
        m_Softness = 4.0f;
        m_SoftnessFade = 1.0f;
    }

    static const char* GetTypeString() { return "ShadowSettings"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Type, "m_Type", 0x800);
        transfer.Transfer(m_Resolution, "m_Resolution");
        transfer.Transfer(m_Strength, "m_Strength");
        transfer.Transfer(m_Bias, "m_Bias");
        transfer.Transfer(m_Softness, "m_Softness");
        transfer.Transfer(m_SoftnessFade, "m_SoftnessFade");
    }
};

} // namespace Mirel
