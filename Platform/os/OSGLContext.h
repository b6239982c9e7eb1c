#pragma once

// A platform OpenGL ES 1.1 context with its drawable: an SDL2 window on a
// display, or an off-screen EGL context without a display. The drawable's
// colour storage is given to a renderbuffer the caller made, as the phone's
// GL-backed layer does; presenting shows that renderbuffer.

#include <memory>
#include <string>

namespace Mirel
{

struct OSGLContextConfig
{
    bool headless = true;
    // The screen in points; the drawable has width x scale by height x scale pixels.
    int width = 320;
    int height = 480;
    float scale = 1.0f;
    std::string title = "Vexil";
    // The present returns only once the frame is drawn, so that a frame's
    // measured time includes its drawing (the player's frame statistics).
    // A window's present always waits: it shows the finished frame.
    bool finishFrames = false;
};

// Where the surface's pixels land in a drawable of another size: the whole
// surface, scaled to fit and centred; the rest of the drawable stays black.
// Never smaller than one pixel either way; empty when either size is.
struct LetterboxRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
LetterboxRect FitLetterbox(int surfaceWidth, int surfaceHeight, int drawableWidth, int drawableHeight);

class OSGLContext
{
public:
    virtual ~OSGLContext() {}

    // The OpenGL ES major version the context speaks.
    int GetAPI() const { return 1; }
    virtual bool MakeCurrent() = 0;
    // A token for whatever context is current on this thread, and its restore.
    virtual void* GetCurrentToken() const = 0;
    virtual void RestoreCurrent(void* token) = 0;
    bool IsCurrent() const { return GetCurrentToken() == GetToken(); }
    virtual void* GetToken() const = 0;

    // The screen: its bounds in points and its scale (pixels per point).
    int GetScreenWidth() const { return m_Config.width; }
    int GetScreenHeight() const { return m_Config.height; }
    float GetScreenScale() const { return m_Config.scale; }

    // The view's size in points, which turns with the orientation (the
    // screen does not); a window takes that shape.
    int GetViewWidth() const { return m_ViewWidth; }
    int GetViewHeight() const { return m_ViewHeight; }
    virtual void SetViewSize(int width, int height)
    {
        m_ViewWidth = width;
        m_ViewHeight = height;
    }

    // Gives the renderbuffer bound to GL_RENDERBUFFER_OES colour storage of
    // the drawable's pixel size; false when the storage cannot be made.
    virtual bool AllocateDrawableStorage(int width, int height);
    // Shows the colour of the bound framebuffer (width x height pixels).
    virtual bool Present(int width, int height) = 0;
    // Returns once the frames presented so far are on the screen (a window
    // may show them on a thread of its own).
    virtual void FinishPresenting() {}

protected:
    explicit OSGLContext(const OSGLContextConfig& config)
        : m_Config(config)
        , m_ViewWidth(config.width)
        , m_ViewHeight(config.height)
    {
    }
    OSGLContextConfig m_Config;
    int m_ViewWidth;
    int m_ViewHeight;
};

// Null when no context can be made or made current; the reason goes to
// standard error.
std::unique_ptr<OSGLContext> CreateHeadlessGLContext(const OSGLContextConfig& config);
std::unique_ptr<OSGLContext> CreateWindowGLContext(const OSGLContextConfig& config);
// A window where there is a display and the configuration does not ask for
// headless rendering, otherwise off-screen.
std::unique_ptr<OSGLContext> CreateOSGLContext(const OSGLContextConfig& config);
bool HasDisplay();

} // namespace Mirel
