#pragma once

// A stand-in for the system-information module, entered in the native
// entry-point table under the names the shell calls: its device code and its
// screenshot request are the test's; its grab reads the bound framebuffer's
// colour (bottom row first) and counts. Clears the table when it goes.

#include "Runtime/Misc/StartupRegistry.h"

#include <GLES/gl.h>

#include <vector>

namespace Mirel
{

class FakeSystemInfoModule
{
public:
    FakeSystemInfoModule(int grabWidth, int grabHeight)
        : m_GrabWidth(grabWidth)
        , m_GrabHeight(grabHeight)
    {
        s_Instance = this;
        StartupRegistry& registry = GetStartupRegistry();
        registry.RegisterNativeEntryPoint("SI_GetPlatform", reinterpret_cast<NativeEntryPoint>(&GetPlatform));
        registry.RegisterNativeEntryPoint("SI_ScreenshotRequested",
                                          reinterpret_cast<NativeEntryPoint>(&ScreenshotRequested));
        registry.RegisterNativeEntryPoint("SI_GetScreenshot", &GetScreenshot);
        registry.RegisterNativeEntryPoint("SI_ClearScreenshotRequest", &ClearScreenshotRequest);
    }
    ~FakeSystemInfoModule()
    {
        GetStartupRegistry().Clear();
        s_Instance = nullptr;
    }
    FakeSystemInfoModule(const FakeSystemInfoModule&) = delete;
    FakeSystemInfoModule& operator=(const FakeSystemInfoModule&) = delete;

    int platform = -1;
    bool requested = false;
    int grabs = 0;
    int clears = 0;
    // Whether the request was still set when the module was asked to grab.
    bool requestedAtGrab = false;
    std::vector<unsigned char> grabbed;

private:
    static int GetPlatform() { return s_Instance->platform; }
    static int ScreenshotRequested() { return s_Instance->requested ? 1 : 0; }
    static void GetScreenshot()
    {
        FakeSystemInfoModule& self = *s_Instance;
        ++self.grabs;
        self.requestedAtGrab = self.requested;
        self.grabbed.assign(size_t(self.m_GrabWidth) * size_t(self.m_GrabHeight) * 4, 0);
        glReadPixels(0, 0, self.m_GrabWidth, self.m_GrabHeight, GL_RGBA, GL_UNSIGNED_BYTE, self.grabbed.data());
    }
    static void ClearScreenshotRequest()
    {
        ++s_Instance->clears;
        s_Instance->requested = false;
    }

    int m_GrabWidth;
    int m_GrabHeight;
    static inline FakeSystemInfoModule* s_Instance = nullptr;
};

} // namespace Mirel
