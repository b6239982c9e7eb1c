/*
 * Keeps one string for the whole process behind a mutex, so that threads can read and replace it
 * at the same time, and reports the processor count.
 */
#include "PlatformDependent/iPhonePlayer/PlatformServices.h"

#include <mutex>
#include <thread>

namespace Mirel
{

namespace
{
std::mutex gCopyBufferMutex;
std::string gCopyBuffer;
} // namespace

std::string GetSystemCopyBuffer()
{
    std::lock_guard<std::mutex> lock(gCopyBufferMutex);
    return gCopyBuffer;
}

void SetSystemCopyBuffer(const std::string& text)
{
    std::lock_guard<std::mutex> lock(gCopyBufferMutex);
    gCopyBuffer = text;
}

int PlatformGetProcessorCount()
{
    const unsigned count = std::thread::hardware_concurrency();
    // hardware_concurrency gives 0 when the count cannot be found out.
    return count > 0 ? int(count) : 1;
}

} // namespace Mirel
