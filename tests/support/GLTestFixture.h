#pragma once

// Render tests draw headless into a HeadlessGLTarget and compare read-back
// pixels with a tolerance. GLDeviceTest gives each test a fresh context and
// OpenGL ES device (the capabilities are reset after it), so no GL state
// leaks from one test to the next.

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Utilities/LayerState.h"
#include "tests/support/HeadlessGLTarget.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <vector>

namespace Mirel
{

// Every channel within the tolerance.
inline ::testing::AssertionResult ColorNear(const ColorRGBA32& actual, const ColorRGBA32& expected, int tolerance)
{
    const int a[4] = {actual.r, actual.g, actual.b, actual.a};
    const int e[4] = {expected.r, expected.g, expected.b, expected.a};
    for (int c = 0; c < 4; ++c)
    {
        if (std::abs(a[c] - e[c]) > tolerance)
        {
            std::ostringstream text;
            text << "pixel (" << a[0] << ", " << a[1] << ", " << a[2] << ", " << a[3] << ") is not within " << tolerance
                 << " of (" << e[0] << ", " << e[1] << ", " << e[2] << ", " << e[3] << ")";
            return ::testing::AssertionFailure() << text.str();
        }
    }
    return ::testing::AssertionSuccess();
}

class GLDeviceTest : public ::testing::Test
{
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 32;

    void SetUp() override
    {
        ASSERT_TRUE(m_Target.Create(m_TargetWidth, m_TargetHeight)) << "headless OpenGL ES context with a framebuffer";
        m_Device.reset(static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES()));
        m_Device->SetViewport(0, 0, m_TargetWidth, m_TargetHeight);
    }

    void TearDown() override
    {
        m_Device.reset();
        ResetLayerStateForTests("graphics device");
    }

    GfxDeviceGLES& Device() { return *m_Device; }

    // A test that draws into another size sets these in its constructor.
    int m_TargetWidth = kWidth;
    int m_TargetHeight = kHeight;
    const HeadlessGLTarget& Target() const { return m_Target; }

private:
    HeadlessGLTarget m_Target;
    std::unique_ptr<GfxDeviceGLES> m_Device;
};

} // namespace Mirel
