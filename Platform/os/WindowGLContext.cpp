#include "Platform/os/OSGLContext.h"

#include <EGL/egl.h>
#include <GLES/gl.h>
#include <GLES/glext.h>
#include <SDL2/SDL.h>

#include <cstdio>
#include <vector>

namespace Mirel
{

namespace
{

// An SDL2 window with two OpenGL ES 1.1 contexts: the engine's, which renders
// into framebuffer objects like the phone's view, and a compositor's, which
// draws the finished frame into the window. Keeping the compositor apart
// leaves every GL state the engine's device has cached untouched.
class WindowGLContext : public OSGLContext
{
public:
    explicit WindowGLContext(const OSGLContextConfig& config)
        : OSGLContext(config)
    {
    }

    ~WindowGLContext() override
    {
        if (m_CompositorTexture && m_Compositor && SDL_GL_MakeCurrent(m_Window, m_Compositor) == 0)
            glDeleteTextures(1, &m_CompositorTexture);
        if (m_Compositor)
            SDL_GL_DeleteContext(m_Compositor);
        if (m_Context)
        {
            SDL_GL_MakeCurrent(m_Window, nullptr);
            SDL_GL_DeleteContext(m_Context);
        }
        if (m_Window)
            SDL_DestroyWindow(m_Window);
        if (m_InitializedVideo)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    bool Create()
    {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return Fail("no video");
        m_InitializedVideo = true;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 1);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        m_Window = SDL_CreateWindow(m_Config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    m_Config.width, m_Config.height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (m_Window == nullptr)
            return Fail("the window cannot be created");
        m_Compositor = SDL_GL_CreateContext(m_Window);
        m_Context = m_Compositor ? SDL_GL_CreateContext(m_Window) : nullptr;
        if (m_Context == nullptr)
            return Fail("the OpenGL ES 1.1 context cannot be created");
        if (SDL_GL_MakeCurrent(m_Window, m_Context) != 0)
            return Fail("the OpenGL ES 1.1 context cannot be made current");
        return true;
    }

    void Show() { SDL_ShowWindow(m_Window); }
    void SetViewSize(int width, int height) override
    {
        OSGLContext::SetViewSize(width, height);
        SDL_SetWindowSize(m_Window, width, height);
    }
    SDL_Window* GetWindow() const { return m_Window; }

    bool MakeCurrent() override { return SDL_GL_MakeCurrent(m_Window, m_Context) == 0; }
    void* GetToken() const override { return m_Context; }
    void* GetCurrentToken() const override { return SDL_GL_GetCurrentContext(); }
    void RestoreCurrent(void* token) override
    {
        if (token == m_Context)
            MakeCurrent();
        else if (token == nullptr)
            SDL_GL_MakeCurrent(m_Window, nullptr);
    }

    bool Present(int width, int height) override
    {
        if (width <= 0 || height <= 0)
            return false;
        m_Pixels.resize(size_t(width) * size_t(height) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, m_Pixels.data());

        if (SDL_GL_MakeCurrent(m_Window, m_Compositor) != 0)
            return false;
        int drawableWidth = 0, drawableHeight = 0;
        SDL_GL_GetDrawableSize(m_Window, &drawableWidth, &drawableHeight);
        if (m_CompositorTexture == 0)
            glGenTextures(1, &m_CompositorTexture);
        glViewport(0, 0, drawableWidth, drawableHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, m_CompositorTexture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, m_Pixels.data());
        static const GLfloat kQuad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
        static const GLfloat kUV[] = {0, 0, 1, 0, 0, 1, 1, 1};
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glVertexPointer(2, GL_FLOAT, 0, kQuad);
        glTexCoordPointer(2, GL_FLOAT, 0, kUV);
        glColor4f(1, 1, 1, 1);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        SDL_GL_SwapWindow(m_Window);
        return MakeCurrent();
    }

private:
    static bool Fail(const char* reason)
    {
        std::fprintf(stderr, "Window OpenGL ES: %s (%s)\n", reason, SDL_GetError());
        return false;
    }

    bool m_InitializedVideo = false;
    SDL_Window* m_Window = nullptr;
    SDL_GLContext m_Context = nullptr;
    SDL_GLContext m_Compositor = nullptr;
    GLuint m_CompositorTexture = 0;
    std::vector<unsigned char> m_Pixels;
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
