/*
 * Holds the screen's size, orientation and pending requests, with platform steps that do nothing
 * until a subclass overrides them. Requests are only recorded when made; ApplyPendingRequests
 * later hands them to SetResolutionImmediate and clears them. The instance belongs to the player's
 * runtime state, which the free functions at the end reach through gPlayerRuntimeState.
 */
#include "Runtime/Misc/ScreenManager.h"

#include "Runtime/Misc/PlayerRuntimeState.h"

namespace Mirel
{

ScreenManager::ScreenManager()
    : m_RequestedWidth(-1)
    , m_RequestedHeight(-1)
    , m_RequestedFullScreen(-1)
    , m_RequestedRefreshRate(-1)
    , m_RequestFullScreen(false)
    , m_CursorLockAllowed(true)
    , m_MouseInsideScreen(false)
    , m_FullScreen(false)
    , m_Width(0)
    , m_Height(0)
    , m_AllowedOrientations(0)
    , m_Orientation(kPortrait)
    , m_RequestedOrientation(0)
{
}

void ScreenManager::ApplyPendingRequests()
{
    // The result is not looked at, so a request the platform turns down is cleared as well and not
    // tried again.
    if (m_RequestedWidth != -1 && m_RequestedHeight != -1)
        SetResolutionImmediate(m_RequestedWidth, m_RequestedHeight, m_RequestFullScreen, m_RequestedRefreshRate);
    // A request with one dimension missing goes with the complete ones.
    m_RequestedWidth = -1;
    m_RequestedHeight = -1;

    if (m_RequestedFullScreen != -1)
    {
        // Compared after the resolution request has run, so a full-screen change it already made
        // is not made twice.
        const bool fullScreen = m_RequestedFullScreen != 0;
        if (fullScreen != IsFullScreen())
            SetResolutionImmediate(GetWidth(), GetHeight(), fullScreen, 0);
        m_RequestedFullScreen = -1;
    }
}

bool ScreenManager::SetResolutionImmediate(int width, int height, bool fullScreen, int refreshRate)
{
    return false;
}

Resolution ScreenManager::GetCurrentResolution() const
{
    Resolution resolution;
    resolution.width = GetWidth();
    resolution.height = GetHeight();
    resolution.refreshRate = 0;
    return resolution;
}

void ScreenManager::SetSize(int width, int height)
{
    m_Width = width;
    m_Height = height;
}

void ScreenManager::RequestResolution(int width, int height, bool fullScreen, int refreshRate)
{
    m_RequestedWidth = width;
    m_RequestedHeight = height;
    m_RequestFullScreen = fullScreen;
    m_RequestedRefreshRate = refreshRate;
}

void ScreenManager::RequestSetFullscreen(bool fullScreen)
{
    m_RequestedFullScreen = fullScreen ? 1 : 0;
}

// The flag is stored first; setting the cursor's visibility to its present value then lets a
// subclass's SetShowCursor act on the new flag.
void ScreenManager::SetMouseInsideScreen(bool inside)
{
    m_MouseInsideScreen = inside;
    SetShowCursor(GetShowCursor());
}

// Withdrawing permission also releases a held lock; granting it does not lock the cursor again.
void ScreenManager::SetCursorLockAllowed(bool allowed)
{
    m_CursorLockAllowed = allowed;
    if (!allowed)
        SetLockCursor(false);
}

void ScreenManager::SetOrientationAllowed(int bit, bool allowed)
{
    if (allowed)
        m_AllowedOrientations |= bit;
    else
        m_AllowedOrientations &= ~bit;
}

bool ScreenManager::IsOrientationAllowed(int orientation) const
{
    // The range keeps the shift within 0 to 30. Landscape left, 3, tests bit value 4.
    if (orientation < 1 || orientation > 31)
        return false;
    return (m_AllowedOrientations & (1 << (orientation - 1))) != 0;
}

// Code that only asks whether there is a screen (the graphics layer's, and
// tools that never start the player) runs without the player's state: no
// screen then.
ScreenManager* GetScreenManagerPtr()
{
    PlayerRuntimeState* state = gPlayerRuntimeState.TryGet();
    return state != nullptr ? state->screenManager.get() : nullptr;
}

ScreenManager& GetScreenManager()
{
    return *gPlayerRuntimeState->screenManager;
}

void SetScreenManager(ScreenManager* manager)
{
    std::unique_ptr<ScreenManager>& current = gPlayerRuntimeState->screenManager;
    if (current.get() == manager)
        return;
    // Emptying the pointer first means that GetScreenManagerPtr gives null, not the new manager,
    // while the old one is being destroyed.
    current.reset();
    current.reset(manager);
}

void CleanupScreenManager()
{
    // After the player's state is gone there is no screen left to delete.
    if (PlayerRuntimeState* state = gPlayerRuntimeState.TryGet())
        state->screenManager.reset();
}

void SetScreenSize(int width, int height)
{
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetSize(width, height);
}

} // namespace Mirel
