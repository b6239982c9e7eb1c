#pragma once

#include <string>

namespace Mirel
{

// What the engine core asks of the platform layer. The core cannot link the
// player's platform code, so the player installs these queries at start-up
// (null entries keep the defaults). Until then there is no bundle, no
// documents or caches folder, an unknown language (40) and one processor.
struct PlatformServices
{
    std::string (*getBundlePath)() = nullptr;
    std::string (*getDocumentsPath)() = nullptr;
    std::string (*getCachesPath)() = nullptr;
    int (*getSystemLanguage)() = nullptr;
    int (*getProcessorCount)() = nullptr;
};

// Installs the queries; set once at start-up, before other threads ask.
void SetPlatformServices(const PlatformServices& services);

std::string PlatformGetBundlePath();
std::string PlatformGetDocumentsPath();
std::string PlatformGetCachesPath();
int PlatformGetSystemLanguage();
// At least 1.
int PlatformGetProcessorCount();

} // namespace Mirel
