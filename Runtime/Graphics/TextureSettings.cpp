#include "Runtime/Graphics/TextureSettings.h"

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

int gUserMinAniso = 1;
int gUserMaxAniso = 16;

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
    if (m_Aniso < gUserMinAniso)
        return gUserMinAniso;
    return std::min(m_Aniso, gUserMaxAniso);
}

void GLTextureSettings::SetAnisoLimits(int minimum, int maximum)
{
    gUserMinAniso = minimum;
    gUserMaxAniso = maximum;
    if (minimum < 1)
        ReportLogMessage("gUserMinAniso < 1", 0, MIREL_SOURCE_FILE, kMinAnisoLine, kLogModeError, 0, 0);
    if (maximum > 16)
        ReportLogMessage("gUserMaxAniso > 16", 0, MIREL_SOURCE_FILE, kMaxAnisoLine, kLogModeError, 0, 0);
}

} // namespace Mirel
