/*
 * Answers platform queries through one shared record, with a fixed default where an entry is null.
 * Installing replaces the whole record, so entries set earlier do not survive, and notes it in the
 * seam registry.
 */
#include "Runtime/Utilities/PlatformServices.h"
#include "Runtime/Utilities/SeamRegistry.h"

namespace Mirel
{

namespace
{
constexpr int kUnknownSystemLanguage = 40;
PlatformServices gServices;
} // namespace

void SetPlatformServices(const PlatformServices& services)
{
    gServices = services;
    SeamRegistry::Note("SetPlatformServices", services);
}

std::string PlatformGetBundlePath()
{
    return gServices.getBundlePath ? gServices.getBundlePath() : std::string();
}

std::string PlatformGetDocumentsPath()
{
    return gServices.getDocumentsPath ? gServices.getDocumentsPath() : std::string();
}

std::string PlatformGetCachesPath()
{
    return gServices.getCachesPath ? gServices.getCachesPath() : std::string();
}

int PlatformGetSystemLanguage()
{
    return gServices.getSystemLanguage ? gServices.getSystemLanguage() : kUnknownSystemLanguage;
}

int PlatformGetProcessorCount()
{
    const int count = gServices.getProcessorCount ? gServices.getProcessorCount() : 1;
    // An installed query that answers 0 or less still counts as one processor.
    return count > 0 ? count : 1;
}

} // namespace Mirel
