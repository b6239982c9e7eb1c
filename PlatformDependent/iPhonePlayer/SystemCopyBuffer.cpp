#include "PlatformDependent/iPhonePlayer/SystemCopyBuffer.h"

#include <mutex>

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

} // namespace Mirel
