#pragma once

// The input of a headless run, read from a file: touches, keys, text, the
// on-screen keyboard's keys and accelerometer readings, each at the start of
// a given frame. The events enter where the window's do (the application's
// event interface), so a replayed finger, key or text reaches the player
// exactly like the window's.
//
// One event a line, "FRAME EVENT ARGUMENTS", separated by spaces; frames
// count from 1 (the player's first frame) and never go back; blank lines
// and lines starting with '#' are skipped:
//   FRAME touch down|move|up FINGER X Y   a finger (any whole number naming
//                                         it) in the view's points, origin
//                                         top left
//   FRAME key down|up NAME                a key by the input manager's name
//                                         ("a", "return", "left shift")
//   FRAME text TEXT                       UTF-8 typed into the open keyboard
//                                         (the rest of the line)
//   FRAME keyboard return|done|backspace|hide
//                                         the keyboard's return key, its
//                                         Done button, deleting a character,
//                                         or the system taking it away
//   FRAME accelerometer X Y Z             a reading in g that holds until
//                                         the next one
//   FRAME attitude X Y Z W                the device's attitude, a
//                                         quaternion (normalised; not zero)
//                                         that holds until the next one; a
//                                         replay without one is a device
//                                         without device motion
//   FRAME app resign|active               the application leaves the
//                                         foreground (the phone's home
//                                         button) or comes back; while it is
//                                         away the player runs no frame, and
//                                         the replay's frames go on with the
//                                         shell's, so that the line that
//                                         brings it back is reached

#include "Platform/os/OSTouchTracker.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace Mirel
{

class OSApplicationEvents;

class OSInputReplay
{
public:
    // The key code of a key name; 0 for a name that names no key.
    typedef std::function<int(const std::string& name)> KeyCodeLookup;

    // Only a regular file of at most kMaxFileSize bytes is read. On failure
    // the error names the file (and the line) and nothing is kept.
    bool Load(const std::string& path, const KeyCodeLookup& keyCode, std::string& error);
    static constexpr size_t kMaxFileSize = 64 * 1024 * 1024;
    bool Parse(const std::string& text, const KeyCodeLookup& keyCode, std::string& error);

    // Starts the next frame: delivers its events in file order.
    void Feed(OSApplicationEvents& events);
    // The frame last fed; 0 before the first.
    int GetFrame() const { return m_Frame; }
    size_t GetEventCount() const { return m_Events.size(); }
    // Whether any line gives the device's attitude.
    bool HasAttitude() const;

    // Replayed touches are stamped with their frame's time at this rate.
    static constexpr double kFrameSeconds = 1.0 / 60.0;

private:
    enum Kind
    {
        kTouch,
        kKey,
        kText,
        kKeyboard,
        kAccelerometer,
        kAttitude,
        kApplication,
    };
    struct Event
    {
        int frame;
        Kind kind;
        int change; // touch: OSTouchTracker::Change; key: 1 down, 0 up; keyboard: OSKeyboardAction;
                    // application: 1 active, 0 resign
        long long finger;
        int keyCode;
        float x, y, z, w;
        std::string text;
    };

    std::vector<Event> m_Events;
    size_t m_Next = 0;
    int m_Frame = 0;
    OSTouchTracker m_Touches;
};

} // namespace Mirel
