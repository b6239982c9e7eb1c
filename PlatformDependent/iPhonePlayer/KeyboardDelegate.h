#pragma once

// The on-screen keyboard: scripts open it with an initial text and settings,
// then poll its text and whether it was closed with Done. One delegate per
// process owns the input view (single- or multi-line) and its state; every
// script keyboard object reads that one state, so all of them report the
// keyboard opened last. The platform's keyboard (a window's text input, or
// the input replay's scripted keyboard headless) brings it up and delivers
// what is typed.

#include "Platform/os/OSEventPump.h"
#include "Platform/os/OSKeyboardView.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Mirel
{

// One script keyboard object's request.
struct KeyboardRecord
{
    int32_t keyboardType = 0;
    std::string placeholder;
    uint8_t autocorrection = 0;
    uint8_t multiline = 0;
    uint8_t secure = 0;
    uint8_t alert = 0;
};

class KeyboardDelegate
{
public:
    explicit KeyboardDelegate(OSKeyboardView& view);

    // Opens the input view with these settings, closing an open one first.
    void ShowKeyboardInputView(int keyboardType, bool autocorrection, bool multiline, bool secure, bool alert,
                               const std::string& placeholder);
    // The platform's keyboard is on screen.
    void KeyboardDidShow();
    // The keyboard goes away: by a close of ours, or by the system (then it
    // does not count as done).
    void KeyboardWillHide();
    // The system took the keyboard away (the window lost the focus).
    void HiddenBySystem();
    // Closes the keyboard; it counts as done.
    void HideKeyboard();
    // The Done button: takes the typed text and closes.
    void Done();
    // The return key: a single-line keyboard takes the typed text and
    // closes; a multi-line one starts a new line.
    void Return();
    // Typing into the open input view; invalid UTF-8 is replaced.
    void InsertText(const std::string& text);
    void Backspace();
    // The live text of the input view, taken as the delegate's text.
    std::string ReadText();

    void SetText(const std::string& text) { m_Text = text; }
    const std::string& GetText() const { return m_Text; }
    const std::string& GetInputText() const { return m_InputText; }
    bool IsMultiline() const { return m_Multiline; }
    bool IsActive() const { return m_Active; }
    bool IsDone() const { return m_Done; }
    bool IsVisible() const { return m_Visible; }
    const OSKeyboardRequest& GetRequest() const { return m_Request; }

private:
    OSKeyboardView& m_View;
    // The last text taken from the input view.
    std::string m_Text;
    // What the input view holds now.
    std::string m_InputText;
    bool m_HasInputView = false;
    OSKeyboardRequest m_Request;
    bool m_Multiline = false;
    bool m_Active = false;
    bool m_Done = false;
    bool m_Visible = false;
};

// The application calls this once at start-up with the platform's keyboard.
void InitKeyboard(OSKeyboardView& view);
// Creates the delegate once, over the keyboard InitKeyboard gave; later calls
// (and calls before InitKeyboard) do nothing. True when the delegate exists.
bool CreateKeyboardDelegate();
// Null before InitKeyboard.
KeyboardDelegate* GetKeyboardDelegate();
// Forgets the delegate and the platform keyboard (the application's end, and
// tests).
void ShutdownKeyboard();

// Fills the record and opens the keyboard with its settings over the text. A
// keyboard type outside 0..7 opens the default keyboard with a warning.
void OpenKeyboard(KeyboardRecord& record, const std::string& text, int keyboardType, bool autocorrection,
                  bool multiline, bool secure, bool alert, const std::string& placeholder);
void HideKeyboard();
// Closes the keyboard when the delegate exists (level loading).
void HideKeyboardIfCreated();
std::string GetKeyboardText(const KeyboardRecord& record);
bool IsKeyboardDone();
bool IsKeyboardVisible();
bool IsKeyboardActive();
// Frees a record. Called off the main thread (the managed finalizer's), the
// record is detached from the keyboard and freed on the main thread at the
// next input step or keyboard call.
void DestroyKeyboardRecord(KeyboardRecord* record);
// Frees the records that other threads gave up; main thread.
void ReleasePendingKeyboardRecords();
size_t CountPendingKeyboardRecords();
// Orientation 1 portrait, 2 portrait upside down, 3 landscape left, 4
// landscape right; other orientations are ignored.
void SetKeyboardAutorotation(int orientation, bool allowed);
bool GetKeyboardAutorotation(int orientation);

// What the user did to the keyboard, from the platform; ignored while no
// keyboard is open.
void PlayerKeyboardTextInput(const std::string& text);
void PlayerKeyboardAction(OSKeyboardAction action);

} // namespace Mirel
