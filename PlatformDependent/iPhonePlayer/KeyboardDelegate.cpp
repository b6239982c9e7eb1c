/*
 * Keeps the on-screen keyboard's state and carries it between scripts, the platform's view and the
 * managed finalizer. OpenKeyboard stores the starting text in the delegate, which copies it into
 * an input buffer; platform events then edit that buffer, and a read or a Done copies it back. The
 * free functions reach one delegate inside gPhonePlatformState, so InstallPhonePlatform must come
 * first and InitKeyboard next. A mutex guards the queue of given-up records, while the delegate's
 * own fields have no lock.
 */
#include "PlatformDependent/iPhonePlayer/KeyboardDelegate.h"
#include "PlatformDependent/iPhonePlayer/PhonePlatformState.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/ThreadID.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/UTF8.h"

#include <memory>
#include <vector>

namespace Mirel
{

namespace
{

constexpr int kKeyboardTypeCount = 8;

KeyboardState& GetKeyboardState()
{
    return gPhonePlatformState->keyboard;
}

} // namespace

KeyboardDelegate::KeyboardDelegate(OSKeyboardView& view)
    : m_View(view)
{
}

void KeyboardDelegate::ShowKeyboardInputView(int keyboardType, bool autocorrection, bool multiline, bool secure,
                                             bool alert, const std::string& placeholder)
{
    // Closing the old view leaves m_Text alone, so the text OpenKeyboard has just set survives;
    // the done mark this sets is cleared again below.
    if (m_Active)
        HideKeyboard();
    m_Multiline = multiline;
    m_Request.keyboardType = keyboardType;
    m_Request.autocorrection = autocorrection;
    m_Request.multiline = multiline;
    m_Request.secure = secure;
    m_Request.alert = alert;
    // A multi-line view shows no placeholder.
    m_Request.placeholder = multiline ? std::string() : placeholder;
    m_InputText = m_Text;
    m_HasInputView = true;
    const bool shown = m_View.Show(m_Request);
    m_Done = false;
    m_Active = true;
    if (shown)
        KeyboardDidShow();
}

void KeyboardDelegate::KeyboardDidShow()
{
    if (!m_HasInputView)
        return;
    m_Active = true;
    m_Visible = true;
}

void KeyboardDelegate::KeyboardWillHide()
{
    if (!m_HasInputView)
        return;
    // m_Done stays as it was, which is how a close by the system is told from a finished entry.
    m_Active = false;
    m_Visible = false;
}

void KeyboardDelegate::HiddenBySystem()
{
    KeyboardWillHide();
    m_View.Hide();
}

void KeyboardDelegate::HideKeyboard()
{
    KeyboardWillHide();
    m_View.Hide();
    m_Done = true;
}

void KeyboardDelegate::Done()
{
    m_Text = m_InputText;
    HideKeyboard();
}

void KeyboardDelegate::Return()
{
    if (m_Multiline)
    {
        InsertText("\n");
        return;
    }
    m_Text = m_InputText;
    HideKeyboard();
}

void KeyboardDelegate::InsertText(const std::string& text)
{
    // Backspace finds whole characters by their byte pattern, so the buffer must receive valid
    // UTF-8.
    m_InputText += ReplaceInvalidUTF8(text);
}

void KeyboardDelegate::Backspace()
{
    // One character: its continuation bytes, then its lead byte.
    while (!m_InputText.empty() && (static_cast<unsigned char>(m_InputText.back()) & 0xC0) == 0x80)
        m_InputText.pop_back();
    // For "é" (C3 A9) the loop drops A9 and this drops C3; an ASCII character skips the loop. The
    // test is repeated because pop_back on an empty string is undefined.
    if (!m_InputText.empty())
        m_InputText.pop_back();
}

std::string KeyboardDelegate::ReadText()
{
    // Once a view has been opened its buffer wins, even after a close, so a text given to SetText
    // shows up here only through the next ShowKeyboardInputView.
    if (m_HasInputView)
        m_Text = m_InputText;
    return m_Text;
}

void InitKeyboard(OSKeyboardView& view)
{
    GetKeyboardState().view = &view;
    CreateKeyboardDelegate();
}

bool CreateKeyboardDelegate()
{
    KeyboardState& state = GetKeyboardState();
    // The delegate holds a reference to the view, so the view must outlive it.
    if (!state.delegate && state.view)
        state.delegate.reset(new KeyboardDelegate(*state.view));
    return state.delegate != nullptr;
}

KeyboardDelegate* GetKeyboardDelegate()
{
    return GetKeyboardState().delegate.get();
}

void ShutdownKeyboard()
{
    ReleasePendingKeyboardRecords();
    KeyboardState& state = GetKeyboardState();
    state.delegate.reset();
    state.view = nullptr;
    // Back to the initial values: slot 0 true, slots 1 to 4 false.
    for (int i = 0; i < 5; ++i)
        state.autorotation[i] = i == 0;
}

void OpenKeyboard(KeyboardRecord& record, const std::string& text, int keyboardType, bool autocorrection,
                  bool multiline, bool secure, bool alert, const std::string& placeholder)
{
    ReleasePendingKeyboardRecords();
    if (keyboardType < 0 || keyboardType >= kKeyboardTypeCount)
    {
        WarningString("The keyboard type " + std::to_string(keyboardType) +
                      " is not one of 0 to 7: the default keyboard opens");
        keyboardType = 0;
    }
    // The record is filled before the delegate check, so it holds the corrected settings even when
    // no keyboard can open.
    record.keyboardType = keyboardType;
    record.placeholder = placeholder;
    record.autocorrection = autocorrection;
    record.multiline = multiline;
    record.secure = secure;
    record.alert = alert;
    if (!CreateKeyboardDelegate())
        return;
    KeyboardDelegate& delegate = *GetKeyboardDelegate();
    // Must precede the show, which copies this text into the input buffer.
    delegate.SetText(text);
    delegate.ShowKeyboardInputView(keyboardType, autocorrection, multiline, secure, alert, placeholder);
}

void HideKeyboard()
{
    if (KeyboardDelegate* delegate = GetKeyboardDelegate())
        delegate->HideKeyboard();
}

void HideKeyboardIfCreated()
{
    HideKeyboard();
}

std::string GetKeyboardText(const KeyboardRecord&)
{
    // Every keyboard object reads the one input view.
    KeyboardDelegate* delegate = GetKeyboardDelegate();
    return delegate ? delegate->ReadText() : std::string();
}

bool IsKeyboardDone()
{
    KeyboardDelegate* delegate = GetKeyboardDelegate();
    return delegate && delegate->IsDone();
}

bool IsKeyboardVisible()
{
    KeyboardDelegate* delegate = GetKeyboardDelegate();
    return delegate && delegate->IsVisible();
}

bool IsKeyboardActive()
{
    KeyboardDelegate* delegate = GetKeyboardDelegate();
    return delegate && delegate->IsActive();
}

void DestroyKeyboardRecord(KeyboardRecord* record)
{
    if (record == nullptr)
        return;
    // A finalizer that runs after the platform's clean-up frees the record
    // itself: nothing reads records any more.
    PhonePlatformState* platform = gPhonePlatformState.TryGet();
    if (CurrentThreadIsMainThread() || platform == nullptr)
    {
        delete record;
        return;
    }
    KeyboardState& state = platform->keyboard;
    MutexLock lock(state.pendingMutex);
    state.pendingRecords.emplace_back(record);
}

void ReleasePendingKeyboardRecords()
{
    std::vector<std::unique_ptr<KeyboardRecord>> released;
    KeyboardState& state = GetKeyboardState();
    MutexLock lock(state.pendingMutex);
    // Just the swap runs under the lock: locals are destroyed in reverse order, so the mutex is
    // let go before the vector frees the records, and a finalizer thread does not wait for the
    // deletes.
    released.swap(state.pendingRecords);
}

size_t CountPendingKeyboardRecords()
{
    KeyboardState& state = GetKeyboardState();
    MutexLock lock(state.pendingMutex);
    return state.pendingRecords.size();
}

void SetKeyboardAutorotation(int orientation, bool allowed)
{
    // Slot 0 cannot be changed here and stays true, so GetKeyboardAutorotation gives true for 0
    // and false for 5 or -1.
    if (orientation >= 1 && orientation <= 4)
        GetKeyboardState().autorotation[orientation] = allowed;
}

bool GetKeyboardAutorotation(int orientation)
{
    return orientation >= 0 && orientation <= 4 && GetKeyboardState().autorotation[orientation];
}

void PlayerKeyboardTextInput(const std::string& text)
{
    KeyboardDelegate* delegate = GetKeyboardDelegate();
    if (delegate && delegate->IsActive())
        delegate->InsertText(text);
}

void PlayerKeyboardAction(OSKeyboardAction action)
{
    KeyboardDelegate* delegate = GetKeyboardDelegate();
    // A close clears the active flag, so a second Done or a late key after it is dropped and
    // cannot alter the text.
    if (!delegate || !delegate->IsActive())
        return;
    switch (action)
    {
    case kOSKeyboardReturn:
        delegate->Return();
        break;
    case kOSKeyboardDone:
        delegate->Done();
        break;
    case kOSKeyboardBackspace:
        delegate->Backspace();
        break;
    case kOSKeyboardHide:
        delegate->HiddenBySystem();
        break;
    }
}

} // namespace Mirel
