#include "Platform/os/OSGLContext.h"
#include "Platform/os/SDLLibrary.h"
#include "Platform/os/SharedMemoryWindowPresenter.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES/gl.h>
#include <GLES/glext.h>
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <sys/socket.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace Mirel
{

namespace
{

// An SDL2 window with two OpenGL ES 1.1 contexts: the engine's, which renders
// into framebuffer objects like the phone's view, and a compositor's, which
// draws the finished frame into the window. Keeping the compositor apart
// leaves every GL state the engine's device has cached untouched.
//
// The surface's colour renderbuffer takes its storage from here, as the
// phone's view takes it from its layer: the storage is also an EGL image,
// which the compositor binds as its texture and draws straight into the
// window, without reading the frame back. The two contexts share nothing
// else: the engine names its textures itself, so a shared name space would
// let its textures overwrite the compositor's. Where the GL or EGL cannot
// make such an image, the frame is read back and uploaded into the
// compositor's texture instead (slow, but never a black window), after one
// warning that names the reason.
//
// A GL that rasterises on the CPU takes a shorter way where the X server
// shares memory with the process: the frame, when it fits the window pixel
// for pixel, is read once into a shared-memory image that the server copies
// into the window (SharedMemoryWindowPresenter), without the compositor's
// draw and without the swap's trip through the connection's socket; only
// the read is the frame's, the rest runs beside the next frame.
class WindowGLContext : public OSGLContext
{
public:
    explicit WindowGLContext(const OSGLContextConfig& config)
        : OSGLContext(config)
    {
    }

    ~WindowGLContext() override
    {
        m_SharedMemory.reset();
        if (m_Texture && m_Compositor && MakeCompositorCurrent())
            glDeleteTextures(1, &m_Texture);
        DropImage();
        if (m_SDL == nullptr)
            return;
        if (m_Compositor)
            m_SDL->GL_DeleteContext(m_Compositor);
        if (m_Context)
        {
            m_SDL->GL_MakeCurrent(m_Window, nullptr);
            m_SDL->GL_DeleteContext(m_Context);
        }
        if (m_Window)
            m_SDL->DestroyWindow(m_Window);
        if (m_InitializedVideo)
            m_SDL->QuitSubSystem(SDL_INIT_VIDEO);
    }

    bool Create()
    {
        std::string error;
        m_SDL = SDLLibrary::Get(error);
        if (m_SDL == nullptr)
        {
            std::fprintf(stderr, "Window OpenGL ES: %s\n", error.c_str());
            return false;
        }
        if (m_SDL->InitSubSystem(SDL_INIT_VIDEO) != 0)
            return Fail("no video");
        m_InitializedVideo = true;
        m_SDL->GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        m_SDL->GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 1);
        m_SDL->GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
        m_SDL->GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        m_Window = m_SDL->CreateWindow(m_Config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       m_Config.width, m_Config.height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (m_Window == nullptr)
            return Fail("the window cannot be created");
        WidenDisplayConnection();
        m_Compositor = m_SDL->GL_CreateContext(m_Window);
        m_Context = m_Compositor ? m_SDL->GL_CreateContext(m_Window) : nullptr;
        if (m_Context == nullptr)
            return Fail("the OpenGL ES 1.1 context cannot be created");
        if (m_SDL->GL_MakeCurrent(m_Window, m_Compositor) != 0)
            return Fail("the compositor's OpenGL ES 1.1 context cannot be made current");
        m_WindowSurface = eglGetCurrentSurface(EGL_DRAW);
        SetUpCompositor();
        const char* glExtensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        const bool textureFromImage = HasExtension(glExtensions, "GL_OES_EGL_image");
        if (m_SDL->GL_MakeCurrent(m_Window, m_Context) != 0)
            return Fail("the OpenGL ES 1.1 context cannot be made current");
        PrepareImages(textureFromImage);
        if (!MakeCurrent())
            return false;
        PrepareSharedMemory();
        return true;
    }

    void Show() { m_SDL->ShowWindow(m_Window); }
    void SetViewSize(int width, int height) override
    {
        OSGLContext::SetViewSize(width, height);
        m_SDL->SetWindowSize(m_Window, width, height);
    }
    SDL_Window* GetWindow() const { return m_Window; }

    // The engine renders only into framebuffer objects: where EGL allows,
    // its context is current without the window, so that switching to it
    // after a present does not ask the display server about the window.
    bool MakeCurrent() override
    {
        if (m_Surfaceless)
            return eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_Context) == EGL_TRUE;
        return m_SDL->GL_MakeCurrent(m_Window, m_Context) == 0;
    }
    void* GetToken() const override { return m_Context; }
    void* GetCurrentToken() const override
    {
        return m_Display != EGL_NO_DISPLAY ? eglGetCurrentContext() : m_SDL->GL_GetCurrentContext();
    }
    void RestoreCurrent(void* token) override
    {
        if (token == m_Context)
            MakeCurrent();
        else if (token == nullptr && m_Surfaceless)
            eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        else if (token == nullptr)
            m_SDL->GL_MakeCurrent(m_Window, nullptr);
    }

    // The storage of the bound renderbuffer, then the image the compositor
    // shows it through (made again for every new storage).
    bool AllocateDrawableStorage(int width, int height) override
    {
        if (!OSGLContext::AllocateDrawableStorage(width, height))
            return false;
        DropImage();
        if (m_ImageUnavailable != nullptr)
            return true;
        GLint renderbuffer = 0;
        glGetIntegerv(GL_RENDERBUFFER_BINDING_OES, &renderbuffer);
        m_Image = m_CreateImage(m_Display, m_Context, EGL_GL_RENDERBUFFER_KHR,
                                reinterpret_cast<EGLClientBuffer>(static_cast<uintptr_t>(renderbuffer)), nullptr);
        if (m_Image == EGL_NO_IMAGE_KHR)
            CopyFromNowOn("EGL cannot make an image of the frame's colour renderbuffer");
        m_ImageBound = false;
        return true;
    }

    void FinishPresenting() override
    {
        if (m_SharedMemory)
            m_SharedMemory->Finish();
    }

    bool Present(int width, int height) override
    {
        if (width <= 0 || height <= 0)
            return false;
        int drawableWidth = 0, drawableHeight = 0;
        m_SDL->GL_GetDrawableSize(m_Window, &drawableWidth, &drawableHeight);
        const LetterboxRect rect = FitLetterbox(width, height, drawableWidth, drawableHeight);
        if (m_SharedMemory && m_SharedMemory->Present(width, height, rect, drawableWidth, drawableHeight))
        {
            SayPresentPath("X shared memory");
            return true;
        }

        const bool direct = m_Image != EGL_NO_IMAGE_KHR;
        SayPresentPath(direct ? "an EGL image and the compositor's context"
                              : "a copy through the compositor's context");
        if (direct)
        {
            // The compositor samples what this context drew: it must be
            // complete before the other context reads it.
            glFinish();
        }
        else
        {
            m_Pixels.resize(size_t(width) * size_t(height) * 4);
            glPixelStorei(GL_PACK_ALIGNMENT, 4);
            glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, m_Pixels.data());
        }

        if (!MakeCompositorCurrent())
            return false;
        if (m_Texture == 0)
            glGenTextures(1, &m_Texture);
        glBindTexture(GL_TEXTURE_2D, m_Texture);
        if (!direct)
        {
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, m_Pixels.data());
        }
        else if (!m_ImageBound)
        {
            m_TextureFromImage(GL_TEXTURE_2D, m_Image);
            m_ImageBound = true;
        }

        if (rect.width != drawableWidth || rect.height != drawableHeight)
        {
            glViewport(0, 0, drawableWidth, drawableHeight);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        // Pixel for pixel needs no filtering; a scaled frame is smoothed.
        SetSampling(rect.width == width && rect.height == height ? GL_NEAREST : GL_LINEAR);
        glViewport(rect.x, rect.y, rect.width, rect.height);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        if (m_Surfaceless)
            eglSwapBuffers(m_Display, m_WindowSurface);
        else
            m_SDL->GL_SwapWindow(m_Window);
        return MakeCurrent();
    }

private:
    // The compositor's state never changes: one textured quad over the
    // viewport, black around it.
    static void SetUpCompositor()
    {
        static const GLfloat kQuad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
        static const GLfloat kUV[] = {0, 0, 1, 0, 0, 1, 1, 1};
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_DITHER);
        glEnable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        glClearColor(0, 0, 0, 1);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glVertexPointer(2, GL_FLOAT, 0, kQuad);
        glTexCoordPointer(2, GL_FLOAT, 0, kUV);
        glColor4f(1, 1, 1, 1);
    }

    // Sampling is the texture's own state, so it is set on the bound one.
    static void SetSampling(GLint filter)
    {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }

    // Past start-up the contexts are switched through EGL itself where the
    // engine's runs without the window (SDL would not know of that switch).
    bool MakeCompositorCurrent()
    {
        if (m_Surfaceless)
            return eglMakeCurrent(m_Display, m_WindowSurface, m_WindowSurface, m_Compositor) == EGL_TRUE;
        return m_SDL->GL_MakeCurrent(m_Window, m_Compositor) == 0;
    }

    // A frame goes to an X server as a dozen requests of a few hundred
    // kilobytes through the connection's socket; with the socket's default
    // buffer the present blocks on each until the server has read it.
    void WidenDisplayConnection()
    {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!m_SDL->GetWindowWMInfo(m_Window, &info) || info.subsystem != SDL_SYSWM_X11)
            return;
        const int size = 16 << 20; // the system caps it at its own maximum
        setsockopt(ConnectionNumber(info.info.x11.display), SOL_SOCKET, SO_SNDBUF, &size, sizeof(size));
    }

    // Only for a GL that draws on the CPU (Mesa's software device): a GPU's
    // frame is shown through the EGL image without leaving the GPU.
    void PrepareSharedMemory()
    {
        if (m_Display == EGL_NO_DISPLAY || !IsSoftwareDevice(m_Display))
            return;
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!m_SDL->GetWindowWMInfo(m_Window, &info) || info.subsystem != SDL_SYSWM_X11)
            return;
        std::string reason;
        m_SharedMemory = SharedMemoryWindowPresenter::Create(info.info.x11.display, info.info.x11.window, reason);
    }

    static bool IsSoftwareDevice(EGLDisplay display)
    {
        const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
        if (!HasExtension(clientExtensions, "EGL_EXT_device_query"))
            return false;
        auto queryDisplay =
            reinterpret_cast<PFNEGLQUERYDISPLAYATTRIBEXTPROC>(eglGetProcAddress("eglQueryDisplayAttribEXT"));
        auto queryDevice =
            reinterpret_cast<PFNEGLQUERYDEVICESTRINGEXTPROC>(eglGetProcAddress("eglQueryDeviceStringEXT"));
        EGLAttrib device = 0;
        if (!queryDisplay || !queryDevice || !queryDisplay(display, EGL_DEVICE_EXT, &device) || device == 0)
            return false;
        return HasExtension(queryDevice(reinterpret_cast<EGLDeviceEXT>(device), EGL_EXTENSIONS),
                            "EGL_MESA_device_software");
    }

    static bool HasExtension(const char* list, const char* name)
    {
        const size_t length = std::strlen(name);
        for (const char* at = list; at && (at = std::strstr(at, name)) != nullptr; at += length)
        {
            if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0'))
                return true;
        }
        return false;
    }

    // The EGL entry points for images, looked up with the engine's context
    // current; without any of them frames are copied.
    void PrepareImages(bool textureFromImage)
    {
        m_Display = eglGetCurrentDisplay();
        const char* eglExtensions = m_Display != EGL_NO_DISPLAY ? eglQueryString(m_Display, EGL_EXTENSIONS) : nullptr;
        if (m_Display == EGL_NO_DISPLAY)
            return CopyFromNowOn("the window's GL contexts are not EGL contexts");
        m_Surfaceless = m_WindowSurface != EGL_NO_SURFACE && HasExtension(eglExtensions, "EGL_KHR_surfaceless_context");
        if (!HasExtension(eglExtensions, "EGL_KHR_gl_renderbuffer_image"))
            return CopyFromNowOn("EGL cannot make images of renderbuffers");
        if (!textureFromImage)
            return CopyFromNowOn("the GL cannot make a texture of an EGL image");
        m_CreateImage = reinterpret_cast<PFNEGLCREATEIMAGEKHRPROC>(eglGetProcAddress("eglCreateImageKHR"));
        m_DestroyImage = reinterpret_cast<PFNEGLDESTROYIMAGEKHRPROC>(eglGetProcAddress("eglDestroyImageKHR"));
        m_TextureFromImage =
            reinterpret_cast<PFNGLEGLIMAGETARGETTEXTURE2DOESPROC>(eglGetProcAddress("glEGLImageTargetTexture2DOES"));
        if (!m_CreateImage || !m_DestroyImage || !m_TextureFromImage)
            return CopyFromNowOn("the EGL image functions are missing");
    }

    void CopyFromNowOn(const char* reason)
    {
        if (m_ImageUnavailable == nullptr)
            Warn(reason);
        m_ImageUnavailable = reason;
        DropImage();
    }

    void DropImage()
    {
        if (m_Image != EGL_NO_IMAGE_KHR)
            m_DestroyImage(m_Display, m_Image);
        m_Image = EGL_NO_IMAGE_KHR;
        m_ImageBound = false;
    }

    bool Fail(const char* reason) const
    {
        std::fprintf(stderr, "Window OpenGL ES: %s (%s)\n", reason, m_SDL->GetError());
        return false;
    }

    // The first present names its way to the window, once for the window.
    void SayPresentPath(const char* path)
    {
        if (m_SaidPresentPath)
            return;
        m_SaidPresentPath = true;
        std::fprintf(stderr, "Window OpenGL ES: frames are presented through %s\n", path);
    }

    static void Warn(const char* reason)
    {
        std::fprintf(stderr, "Window OpenGL ES: %s; frames are copied to the window, which is slow\n", reason);
    }

    const SDLLibrary* m_SDL = nullptr;
    bool m_InitializedVideo = false;
    SDL_Window* m_Window = nullptr;
    SDL_GLContext m_Context = nullptr;
    SDL_GLContext m_Compositor = nullptr;
    // The compositor's texture: the frame's image, or its copy.
    GLuint m_Texture = 0;
    EGLDisplay m_Display = EGL_NO_DISPLAY;
    EGLSurface m_WindowSurface = EGL_NO_SURFACE;
    bool m_Surfaceless = false;
    EGLImageKHR m_Image = EGL_NO_IMAGE_KHR;
    bool m_ImageBound = false;
    const char* m_ImageUnavailable = nullptr;
    bool m_SaidPresentPath = false;
    PFNEGLCREATEIMAGEKHRPROC m_CreateImage = nullptr;
    PFNEGLDESTROYIMAGEKHRPROC m_DestroyImage = nullptr;
    PFNGLEGLIMAGETARGETTEXTURE2DOESPROC m_TextureFromImage = nullptr;
    std::vector<unsigned char> m_Pixels;
    std::unique_ptr<SharedMemoryWindowPresenter> m_SharedMemory;
};

} // namespace

std::unique_ptr<OSGLContext> CreateWindowGLContext(const OSGLContextConfig& config)
{
    std::unique_ptr<WindowGLContext> context(new WindowGLContext(config));
    if (!context->Create())
        return nullptr;
    context->Show();
    return context;
}

} // namespace Mirel
