#include "Platform/os/OSKeyboardView.h"
#include "Platform/os/SDLLibrary.h"

namespace Mirel
{

namespace
{

class WindowTextInputView : public OSKeyboardView
{
public:
    // The window system turns text input on with the window; keys go to the
    // game until a keyboard opens.
    explicit WindowTextInputView(const SDLLibrary& sdl)
        : m_SDL(sdl)
    {
        m_SDL.StopTextInput();
    }
    ~WindowTextInputView() override { m_SDL.StopTextInput(); }
    bool Show(const OSKeyboardRequest&) override
    {
        m_SDL.StartTextInput();
        return true;
    }
    void Hide() override { m_SDL.StopTextInput(); }

private:
    const SDLLibrary& m_SDL;
};

class ScriptedKeyboardView : public OSKeyboardView
{
public:
    bool Show(const OSKeyboardRequest&) override { return true; }
    void Hide() override {}
};

} // namespace

std::unique_ptr<OSKeyboardView> CreateOSKeyboardView()
{
    const SDLLibrary* sdl = SDLLibrary::IfLoaded();
    if (sdl != nullptr && sdl->WasInit(SDL_INIT_VIDEO) != 0)
        return std::unique_ptr<OSKeyboardView>(new WindowTextInputView(*sdl));
    return std::unique_ptr<OSKeyboardView>(new ScriptedKeyboardView());
}

} // namespace Mirel
