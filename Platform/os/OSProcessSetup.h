#pragma once

// Process-wide settings the player makes before anything else runs, so that
// a full disk or a file-size limit makes a write fail instead of ending the
// player.

namespace Mirel
{

// Keeps Mesa's on-disk shader cache off for this process: Mesa's cache
// thread dies with SIGBUS when the cache folder's disk is full, and the
// player compiles its few shaders quickly without it. MESA_SHADER_CACHE_DISABLE
// and MESA_GLSL_CACHE_DISABLE (the older name) are set to "true" unless the
// user set them. Must run before the GL driver loads.
void KeepDriverShaderCacheOffDisk();

// A write past the file-size limit (`ulimit -f`) fails with EFBIG, which the
// writer reports, instead of raising SIGXFSZ, which would end the process.
void IgnoreFileSizeLimitSignal();

} // namespace Mirel
