#pragma once

// The sampler settings every texture carries, and the engine-wide
// anisotropy limits that the quality level chooses.

#include "Runtime/Serialize/SerializeTraits.h"

namespace Mirel
{

struct GLTextureSettings
{
    int m_FilterMode; // 0 point, 1 bilinear, 2 trilinear
    int m_Aniso;      // requested anisotropy; 0 none
    float m_MipBias;
    int m_WrapMode; // 0 repeat, 1 clamp

    GLTextureSettings() { Reset(); }

    void Reset();
    // Filter mode into 0..2 and wrap mode into 0..1 (settings from files);
    // the other two fields are left as they are.
    void CheckConsistency();
    // The anisotropy the device is asked for: 1 for point filtering or no
    // anisotropy; otherwise the request held to the engine-wide limits.
    int CalculateAnisotropy() const;

    // Stores both limits; one below 1 or above 16 is reported and kept.
    static void SetAnisoLimits(int minimum, int maximum);

    static const char* GetTypeString() { return "GLTextureSettings"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_FilterMode, "m_FilterMode");
        transfer.Transfer(m_Aniso, "m_Aniso");
        transfer.Transfer(m_MipBias, "m_MipBias");
        transfer.Transfer(m_WrapMode, "m_WrapMode");
    }
};

} // namespace Mirel
