#include "Platform/os/OSProcessSetup.h"

#include <csignal>
#include <cstdlib>

namespace Mirel
{

void KeepDriverShaderCacheOffDisk()
{
    // Without overwriting: a user who sets either variable decides.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    setenv("MESA_GLSL_CACHE_DISABLE", "true", 0);
}

void IgnoreFileSizeLimitSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace Mirel
