#include "Platform/os/OSKeyboardView.h"

#include <SDL2/SDL.h>

namespace Mirel
{

namespace
{

class WindowTextInputView : public OSKeyboardView
{
public:
    // The window system turns text input on with the window; keys go to the
    // game until a keyboard opens.
    WindowTextInputView() { SDL_StopTextInput(); }
    ~WindowTextInputView() override { SDL_StopTextInput(); }
    bool Show(const OSKeyboardRequest&) override
    {
        SDL_StartTextInput();
        return true;
    }
    void Hide() override { SDL_StopTextInput(); }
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
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        return std::unique_ptr<OSKeyboardView>(new WindowTextInputView());
    return std::unique_ptr<OSKeyboardView>(new ScriptedKeyboardView());
}

} // namespace Mirel
