#pragma once

// The engine's view of the screen: its size in pixels, its orientation and
// the orientations the application may rotate to, resolution and
// full-screen requests applied at the end of the frame, and the cursor
// queries. One instance exists between InitScreenManager and
// CleanupScreenManager, of the platform's subclass.

#include <cstdint>
#include <vector>

namespace Mirel
{

// MirelEngine.Resolution.
struct Resolution
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t refreshRate = 0;

    bool operator==(const Resolution& other) const
    {
        return width == other.width && height == other.height && refreshRate == other.refreshRate;
    }
};

// Orientations: 1 portrait, 2 portrait upside down, 3 landscape left,
// 4 landscape right; 5 asks for automatic rotation.
enum ScreenOrientation
{
    kPortrait = 1,
    kPortraitUpsideDown = 2,
    kLandscapeLeft = 3,
    kLandscapeRight = 4,
    kAutoRotation = 5,
};

class ScreenManager
{
public:
    ScreenManager();
    virtual ~ScreenManager() {}
    ScreenManager(const ScreenManager&) = delete;
    ScreenManager& operator=(const ScreenManager&) = delete;

    // End of every frame: the pending resolution request, then the pending
    // full-screen request. A request with one dimension missing is dropped.
    virtual void ApplyPendingRequests();
    // Does nothing here; true when the platform applied it.
    virtual bool SetResolutionImmediate(int width, int height, bool fullScreen, int refreshRate);
    virtual std::vector<Resolution> GetResolutions() const { return std::vector<Resolution>(); }
    virtual Resolution GetCurrentResolution() const;
    virtual bool GetShowCursor() const { return true; }
    virtual void SetShowCursor(bool show) {}
    virtual bool GetLockCursor() const { return false; }
    virtual void SetLockCursor(bool lock) {}
    virtual float GetSleepTimeout() const { return 0.0f; }
    virtual void SetSleepTimeout(float timeout) {}
    virtual int GetWidth() const { return m_Width; }
    virtual int GetHeight() const { return m_Height; }
    virtual bool IsFullScreen() const { return m_FullScreen; }
    virtual int GetOrientation() const { return m_Orientation; }
    virtual void SetOrientation(int orientation) { m_Orientation = orientation; }
    virtual void SetSize(int width, int height);

    // Recorded for the end of the frame; the last request of a frame wins.
    void RequestResolution(int width, int height, bool fullScreen, int refreshRate);
    void RequestSetFullscreen(bool fullScreen);

    void SetMouseInsideScreen(bool inside);
    bool GetMouseInsideScreen() const { return m_MouseInsideScreen; }
    void SetCursorLockAllowed(bool allowed);
    bool GetCursorLockAllowed() const { return m_CursorLockAllowed; }

    // The bit of orientation o is 1 << (o - 1).
    void SetOrientationAllowed(int bit, bool allowed);
    int GetAllowedOrientations() const { return m_AllowedOrientations; }
    bool IsOrientationAllowed(int orientation) const;
    // What the start-up settings ask for: 1..4, 5 automatic rotation, 0 none.
    int GetRequestedOrientation() const { return m_RequestedOrientation; }
    void SetRequestedOrientation(int orientation) { m_RequestedOrientation = orientation; }

protected:
    int m_RequestedWidth;
    int m_RequestedHeight;
    int m_RequestedFullScreen;
    int m_RequestedRefreshRate;
    bool m_RequestFullScreen;
    bool m_CursorLockAllowed;
    bool m_MouseInsideScreen;
    bool m_FullScreen;
    int m_Width;
    int m_Height;
    int m_AllowedOrientations;
    int m_Orientation;
    int m_RequestedOrientation;
};

// The one instance; null before InitScreenManager and after CleanupScreenManager.
ScreenManager* GetScreenManagerPtr();
ScreenManager& GetScreenManager();
// Installs the instance (the platform's InitScreenManager does) and deletes
// the one installed before.
void SetScreenManager(ScreenManager* manager);
// Deletes the instance and forgets it.
void CleanupScreenManager();
// The GL view's surface size.
void SetScreenSize(int width, int height);

} // namespace Mirel
