/*
 * Keeps the copy buffer in the phone platform's state, next to the mutex that both functions hold
 * while they copy the text.
 */
#include "PlatformDependent/iPhonePlayer/SystemCopyBuffer.h"

#include "PlatformDependent/iPhonePlayer/PhonePlatformState.h"

#include <mutex>

namespace Mirel
{

std::string GetSystemCopyBuffer()
{
    PhonePlatformState& state = *gPhonePlatformState;
    std::lock_guard<std::mutex> lock(state.copyBufferMutex);
    // The copy is made before the lock is released.
    return state.copyBuffer;
}

void SetSystemCopyBuffer(const std::string& text)
{
    PhonePlatformState& state = *gPhonePlatformState;
    std::lock_guard<std::mutex> lock(state.copyBufferMutex);
    state.copyBuffer = text;
}

} // namespace Mirel
