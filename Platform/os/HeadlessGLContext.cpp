#include "Platform/os/OSGLContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES/gl.h>

#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace Mirel
{

namespace
{

// An OpenGL ES 1.1 context on Mesa's surfaceless platform: no X server, no
// window. It renders only into framebuffer objects; a 1x1 pbuffer stands in
// when the driver cannot make a context current without a surface.
class HeadlessGLContext : public OSGLContext
{
public:
    explicit HeadlessGLContext(const OSGLContextConfig& config)
        : OSGLContext(config)
    {
    }

    ~HeadlessGLContext() override
    {
        if (m_Display == EGL_NO_DISPLAY)
            return;
        if (eglGetCurrentContext() == m_Context)
            eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (m_Surface != EGL_NO_SURFACE)
            eglDestroySurface(m_Display, m_Surface);
        if (m_Context != EGL_NO_CONTEXT)
            eglDestroyContext(m_Display, m_Context);
        ReleaseDisplay();
    }

    bool Create()
    {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay)
            m_Display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (m_Display == EGL_NO_DISPLAY)
            m_Display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
        EGLint major = 0, minor = 0;
        if (m_Display == EGL_NO_DISPLAY || !InitializeDisplay(m_Display, major, minor))
        {
            m_Display = EGL_NO_DISPLAY;
            return Fail("no EGL display");
        }
        if (!eglBindAPI(EGL_OPENGL_ES_API))
            return Fail("EGL has no OpenGL ES");
        const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
                                           EGL_NONE};
        EGLConfig config = nullptr;
        EGLint count = 0;
        if (!eglChooseConfig(m_Display, configAttributes, &config, 1, &count) || count < 1)
            return Fail("no OpenGL ES 1 configuration");
        const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
        m_Context = eglCreateContext(m_Display, config, EGL_NO_CONTEXT, contextAttributes);
        if (m_Context == EGL_NO_CONTEXT)
            return Fail("the OpenGL ES 1.1 context cannot be created");
        if (!eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_Context))
        {
            const EGLint pbufferAttributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
            m_Surface = eglCreatePbufferSurface(m_Display, config, pbufferAttributes);
            if (m_Surface == EGL_NO_SURFACE || !eglMakeCurrent(m_Display, m_Surface, m_Surface, m_Context))
                return Fail("the OpenGL ES 1.1 context cannot be made current");
        }
        return true;
    }

    bool MakeCurrent() override { return eglMakeCurrent(m_Display, m_Surface, m_Surface, m_Context) == EGL_TRUE; }
    void* GetToken() const override { return m_Context; }
    void* GetCurrentToken() const override { return eglGetCurrentContext(); }
    void RestoreCurrent(void* token) override
    {
        if (token == m_Context)
            MakeCurrent();
        else if (token == nullptr)
            eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }

    // Nothing is shown off screen: the frame is handed to GL, and waited for
    // only when its drawing is being timed (the rasteriser's threads may
    // otherwise still be drawing it while the next frame begins).
    bool Present(int, int) override
    {
        if (m_Config.finishFrames)
            glFinish();
        else
            glFlush();
        return true;
    }

private:
    // The display is terminated when its last context goes: only then does
    // the driver finish its pending work, above all the writes of newly
    // compiled programs into its shader cache, which run on a thread of the
    // driver's own. A process that ends with the display still initialised
    // drops the writes still queued, and a later start compiles those
    // programs again. Every context here uses the same display, so the
    // count is the process's.
    struct DisplayUsers
    {
        std::mutex lock;
        int count = 0;
    };
    static DisplayUsers& Users()
    {
        static DisplayUsers users;
        return users;
    }
    static bool InitializeDisplay(EGLDisplay display, EGLint& major, EGLint& minor)
    {
        DisplayUsers& users = Users();
        std::lock_guard<std::mutex> hold(users.lock);
        if (!eglInitialize(display, &major, &minor))
            return false;
        ++users.count;
        return true;
    }
    void ReleaseDisplay()
    {
        DisplayUsers& users = Users();
        std::lock_guard<std::mutex> hold(users.lock);
        if (--users.count == 0)
        {
            KeepDriverLoaded();
            eglTerminate(m_Display);
        }
        m_Display = EGL_NO_DISPLAY;
    }

    // Termination also unloads the driver. Its objects are pinned first so
    // that they stay mapped to the end of the process: what the driver keeps
    // in its own globals stays reachable from them and named by its library
    // in a leak checker's reports, rather than turning up from an unmapped
    // module; and a later display loads nothing again.
    static void KeepDriverLoaded()
    {
        std::vector<std::string> driver;
        dl_iterate_phdr(
            [](dl_phdr_info* info, size_t, void* found)
            {
                const char* path = info->dlpi_name;
                if (path != nullptr && IsDriverObject(path))
                    static_cast<std::vector<std::string>*>(found)->push_back(path);
                return 0;
            },
            &driver);
        // Loaded already: the handles only mark the objects, and are kept.
        for (const std::string& path : driver)
            dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
    // The driver proper (Mesa's *_dri.so, or its gallium library) and the
    // code generator it loads with it.
    static bool IsDriverObject(const char* path)
    {
        const char* slash = std::strrchr(path, '/');
        const char* name = slash != nullptr ? slash + 1 : path;
        return std::strstr(name, "_dri.so") != nullptr || std::strncmp(name, "libgallium", 10) == 0 ||
               std::strncmp(name, "libLLVM", 7) == 0;
    }

    static bool Fail(const char* reason)
    {
        std::fprintf(stderr, "Headless OpenGL ES: %s (EGL error 0x%x)\n", reason, unsigned(eglGetError()));
        return false;
    }

    EGLDisplay m_Display = EGL_NO_DISPLAY;
    EGLContext m_Context = EGL_NO_CONTEXT;
    EGLSurface m_Surface = EGL_NO_SURFACE;
};

} // namespace

std::unique_ptr<OSGLContext> CreateHeadlessGLContext(const OSGLContextConfig& config)
{
    std::unique_ptr<HeadlessGLContext> context(new HeadlessGLContext(config));
    if (!context->Create())
        return nullptr;
    return context;
}

} // namespace Mirel
