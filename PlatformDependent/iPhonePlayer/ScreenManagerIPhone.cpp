/*
 * Keeps the screen's size in step with its orientation and publishes the result. A new orientation
 * is stored first and the current size is then run through SetResolutionImmediate, which orders
 * the sides, calls the renderer's function and updates the preferences. That function and the idle
 * timer flag live in shared platform state, not in the screen manager.
 */
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"

#include "PlatformDependent/iPhonePlayer/PhonePlatformSeams.h"
#include "PlatformDependent/iPhonePlayer/PhonePlatformState.h"
#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"
#include "Runtime/Math/Rectf.h"
#include "Runtime/Utilities/SeamRegistry.h"

#include <algorithm>

namespace Mirel
{

namespace
{

constexpr int kPhoneRefreshRate = 60;
constexpr float kIdleTimerSleepTimeout = 15.0f;

} // namespace

bool ScreenManagerIPhone::SetResolutionImmediate(int width, int height, bool fullScreen, int refreshRate)
{
    switch (m_Orientation)
    {
    case kPortrait:
    case kPortraitUpsideDown:
        // Which side was passed as the width does not matter: 960 x 640 becomes 640 x 960 here,
        // and stays 960 x 640 in landscape.
        m_Width = std::min(width, height);
        m_Height = std::max(width, height);
        break;
    case kLandscapeLeft:
    case kLandscapeRight:
        m_Width = std::max(width, height);
        m_Height = std::min(width, height);
        break;
    // The arguments are dropped here: the size already held is sent out and stored again below.
    default:
        break;
    }
    if (gPhonePlatformSeams.setWindowRect)
        gPhonePlatformSeams.setWindowRect(Rectf(0.0f, 0.0f, float(m_Width), float(m_Height)));
    PlayerPrefsSetInt("Screenmanager Resolution Width", m_Width);
    PlayerPrefsSetInt("Screenmanager Resolution Height", m_Height);
    PlayerPrefsSetInt("Screenmanager Is Fullscreen mode", IsFullScreen() ? 1 : 0);
    return true;
}

Resolution ScreenManagerIPhone::GetCurrentResolution() const
{
    Resolution resolution;
    resolution.width = m_Width;
    resolution.height = m_Height;
    resolution.refreshRate = kPhoneRefreshRate;
    return resolution;
}

float ScreenManagerIPhone::GetSleepTimeout() const
{
    return IsIdleTimerDisabled() ? 0.0f : kIdleTimerSleepTimeout;
}

void ScreenManagerIPhone::SetSleepTimeout(float timeout)
{
    // Only zero or non-zero counts; the length is not kept, so after a timeout of 30 the getter
    // returns 0.
    SetIdleTimerDisabled(timeout != 0.0f);
}

void ScreenManagerIPhone::SetOrientation(int orientation)
{
    if (orientation == m_Orientation || orientation > kAutoRotation)
        return;
    // Must be stored before the call below, which reads it to order the sides.
    m_Orientation = orientation;
    SetResolutionImmediate(m_Width, m_Height, true, kPhoneRefreshRate);
}

void InitScreenManager()
{
    SetScreenManager(new ScreenManagerIPhone());
}

void SetScreenWindowRectFunction(SetWindowRectFunction* function)
{
    gPhonePlatformSeams.setWindowRect = function;
    SeamRegistry::Note("SetScreenWindowRectFunction", function);
}

void SetIdleTimerDisabled(bool disabled)
{
    gPhonePlatformState->idleTimerDisabled = disabled;
}

bool IsIdleTimerDisabled()
{
    return gPhonePlatformState->idleTimerDisabled;
}

} // namespace Mirel
