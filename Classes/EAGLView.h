#pragma once

// The OpenGL ES view: its bounds in points, its content scale, the drawable
// its colour storage comes from, and the touch callbacks it forwards to the
// player.

#include "Platform/os/OSEventPump.h"

namespace Mirel
{

class OSGLContext;

class EAGLView
{
public:
    EAGLView() {}
    EAGLView(OSGLContext* context, float width, float height)
        : m_Context(context)
        , m_BoundsWidth(width)
        , m_BoundsHeight(height)
    {
    }

    OSGLContext* GetContext() const { return m_Context; }
    float GetBoundsWidth() const { return m_BoundsWidth; }
    float GetBoundsHeight() const { return m_BoundsHeight; }
    void SetBounds(float width, float height)
    {
        m_BoundsWidth = width;
        m_BoundsHeight = height;
    }
    bool SupportsContentScale() const { return true; }
    float GetContentScaleFactor() const { return m_ContentScaleFactor; }
    void SetContentScaleFactor(float scale) { m_ContentScaleFactor = scale; }

    void TouchesBegan(const OSTouchEvent& event);
    void TouchesMoved(const OSTouchEvent& event);
    void TouchesEnded(const OSTouchEvent& event);
    void TouchesCancelled(const OSTouchEvent& event);

private:
    OSGLContext* m_Context = nullptr;
    float m_BoundsWidth = 0.0f;
    float m_BoundsHeight = 0.0f;
    float m_ContentScaleFactor = 1.0f;
};

} // namespace Mirel
