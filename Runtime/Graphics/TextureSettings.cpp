/*
 * Gives sampler settings their defaults, clamps the modes to their ranges and holds a texture's
 * anisotropy to the limits in gTexturesState, which must be installed before limits are set or
 * applied.
 */
#include "Runtime/Graphics/TextureSettings.h"

#include "Runtime/Graphics/TexturesState.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>

namespace Mirel
{

namespace
{

// The lines the limit reports carry, whatever their place in this file.
constexpr int kMinAnisoLine = 14;
constexpr int kMaxAnisoLine = 15;

} // namespace

void GLTextureSettings::Reset()
{
    m_FilterMode = 1;
    m_Aniso = 1;
    m_MipBias = 0.0f;
    m_WrapMode = 0;
}

void GLTextureSettings::CheckConsistency()
{
    m_FilterMode = std::clamp(m_FilterMode, 0, 2);
    m_WrapMode = std::clamp(m_WrapMode, 0, 1);
}

int GLTextureSettings::CalculateAnisotropy() const
{
    if (m_Aniso == 0 || m_FilterMode == 0)
        return 1;
    const TexturesState& state = *gTexturesState;
    // The minimum is tested first: with limits 4 and 8, a request of 2 gives 4, 6 stays 6 and 16
    // gives 8.
    if (m_Aniso < state.userMinAniso)
        return state.userMinAniso;
    return std::min(m_Aniso, state.userMaxAniso);
}

void GLTextureSettings::SetAnisoLimits(int minimum, int maximum)
{
    // CalculateAnisotropy reads these afresh, so new limits count from its next call.
    gTexturesState->userMinAniso = minimum;
    gTexturesState->userMaxAniso = maximum;
    if (minimum < 1)
        ReportLogMessage("gUserMinAniso < 1", 0, MIREL_SOURCE_FILE, kMinAnisoLine, kLogModeError, 0, 0);
    if (maximum > 16)
        ReportLogMessage("gUserMaxAniso > 16", 0, MIREL_SOURCE_FILE, kMaxAnisoLine, kLogModeError, 0, 0);
}

} // namespace Mirel
