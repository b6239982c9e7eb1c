#pragma once

// The platform's on-screen keyboard as the player's keyboard layer drives it:
// brought up with the settings of a request and taken away. What is typed
// reaches the application as text and keyboard actions (OSEventPump.h).

#include <memory>
#include <string>

namespace Mirel
{

struct OSKeyboardRequest
{
    int keyboardType = 0; // 0..7
    bool autocorrection = true;
    bool multiline = false;
    bool secure = false;
    bool alert = false;
    std::string placeholder;
};

class OSKeyboardView
{
public:
    virtual ~OSKeyboardView() {}
    // Brings the keyboard up; true once it is on screen.
    virtual bool Show(const OSKeyboardRequest& request) = 0;
    virtual void Hide() = 0;
};

// In a window, the window's text input: typing reaches the keyboard only
// while one is open. Without a window, a scripted keyboard that comes up at
// once and whose typing comes from the input replay.
std::unique_ptr<OSKeyboardView> CreateOSKeyboardView();

} // namespace Mirel
