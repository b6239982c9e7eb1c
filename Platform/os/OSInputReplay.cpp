/*
 * Plays back scripted input from a text file, one event per line, each stamped with the frame it
 * belongs to. Loading reads the file and parses it in full, checking every line, before anything
 * already loaded is replaced; the first bad line stops it with a message naming that line. After
 * that each Feed call counts as one frame and hands the application's event sink whatever has come
 * due, in file order. Feed relies on the parser's guarantee that frames never go backwards, so it
 * needs only an index into the list and a frame counter. Touches pass through a tracker kept
 * between calls, while the other kinds go straight to the sink.
 */
#include "Platform/os/OSInputReplay.h"
#include "Platform/os/OSEventPump.h"
#include "Runtime/Utilities/FileUtilities.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace Mirel
{

namespace
{

// The line split at spaces and tabs, keeping where each word starts so that
// the rest of a line (a key name, typed text) can be taken whole.
struct Words
{
    // Keeps a reference, not a copy: the line must outlive this object and stay unchanged while it
    // is read.
    explicit Words(const std::string& line)
        : m_Line(line)
    {
    }

    // The next word; false at the end of the line.
    bool Next(std::string& word)
    {
        // Skipping separators before the word, not after it, leaves m_Position on the separator
        // that ended the last word, or at the end of the line. Rest and TrimmedRest both start
        // from there.
        while (m_Position < m_Line.size() && IsSpace(m_Line[m_Position]))
            ++m_Position;
        if (m_Position >= m_Line.size())
            return false;
        const size_t start = m_Position;
        while (m_Position < m_Line.size() && !IsSpace(m_Line[m_Position]))
            ++m_Position;
        word = m_Line.substr(start, m_Position - start);
        return true;
    }
    // Everything after the one space that follows the last word read.
    std::string Rest() const { return m_Position + 1 < m_Line.size() ? m_Line.substr(m_Position + 1) : std::string(); }
    // The rest without its surrounding spaces.
    std::string TrimmedRest() const
    {
        // substr throws when its start lies past the end, so the position is capped; a start equal
        // to the size gives an empty string. For "5 key down  left shift " after "down" has been
        // read, the result is "left shift": inner spaces survive, outer ones go.
        const std::string rest = m_Line.substr(std::min(m_Position, m_Line.size()));
        const size_t first = rest.find_first_not_of(" \t");
        if (first == std::string::npos)
            return std::string();
        return rest.substr(first, rest.find_last_not_of(" \t") - first + 1);
    }

private:
    static bool IsSpace(char c) { return c == ' ' || c == '\t'; }
    const std::string& m_Line;
    size_t m_Position = 0;
};

// Takes decimal digits only and accepts both bounds; leading zeros pass, so "007" is 7. On failure
// value is left untouched.
bool ParseWhole(const std::string& text, long long minimum, long long maximum, long long& value)
{
    // Digits only: no sign, no spaces.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    // strtoll reports overflow only through errno and never clears it, so an older error would
    // otherwise reject a good number. Twenty nines pass the digit test above and are caught here.
    errno = 0;
    char* end = nullptr;
    const long long parsed = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || parsed < minimum || parsed > maximum)
        return false;
    value = parsed;
    return true;
}

// Accepts what strtod does, exponents included ("1e3" is 1000), provided the whole word is
// consumed. Infinities and NaN parse but are refused. The 3.0e38 bound sits just under the largest
// float (about 3.4e38), so the narrowing below cannot overflow.
bool ParseFloat(const std::string& text, float& value)
{
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    const double parsed = std::strtod(text.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(parsed) || std::fabs(parsed) > 3.0e38)
        return false;
    value = float(parsed);
    return true;
}

} // namespace

bool OSInputReplay::Load(const std::string& path, const KeyCodeLookup& keyCode, std::string& error)
{
    const std::string name = "Input replay file '" + path + "'";
    std::string text;
    if (!ReadNamedRegularFile(name, path, kMaxFileSize, text, error))
        return false;
    if (!Parse(text, keyCode, error))
    {
        error = name + ", " + error;
        return false;
    }
    return true;
}

bool OSInputReplay::Parse(const std::string& text, const KeyCodeLookup& keyCode, std::string& error)
{
    // Events gather in a local list, so that a mistake on a late line leaves the member list and
    // the playback position as they were.
    std::vector<Event> events;
    // Which fingers are down at the end of the lines read so far: a finger
    // that lands twice or moves before it landed is a mistake in the file.
    std::vector<long long> down;
    size_t begin = 0;
    int number = 0;
    while (begin < text.size())
    {
        // The last line may lack its line feed: end then becomes the text's size, and begin, one
        // past it, ends the loop.
        size_t end = text.find('\n', begin);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(begin, end - begin);
        begin = end + 1;
        // Blank lines and comments are counted too, so that the number in a message matches the
        // line in the file.
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#')
            continue;

        const std::string at = "line " + std::to_string(number) + ": ";
        Words words(line);
        std::string frameText, kind;
        words.Next(frameText);
        long long frame = 0;
        // The upper bound of 1000000000 keeps the later conversion to int in range.
        if (!ParseWhole(frameText, 1, 1000000000, frame))
        {
            error = at + "the frame '" + frameText + "' is not a whole number from 1";
            return false;
        }
        // Equal frames are fine and keep their file order: 3, 3, 5 loads, while 5 followed by 3
        // fails. Feed stops at the first event not yet due, so an earlier frame behind a later one
        // would be delivered late.
        if (!events.empty() && frame < events.back().frame)
        {
            error = at + "frame " + frameText + " comes after frame " + std::to_string(events.back().frame);
            return false;
        }
        // Each branch below sets the real kind; fields that a kind doesn't use stay zero or empty.
        Event event{int(frame), kTouch, 0, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f, std::string()};
        if (!words.Next(kind))
        {
            error = at + "an event is missing after the frame";
            return false;
        }

        std::string word;
        if (kind == "touch")
        {
            event.kind = kTouch;
            std::string change, finger, x, y, extra;
            // The result can go unchecked: with no word left, change stays empty and the last
            // branch below reports it.
            words.Next(change);
            if (change == "down")
                event.change = OSTouchTracker::kDown;
            else if (change == "move")
                event.change = OSTouchTracker::kMove;
            else if (change == "up")
                event.change = OSTouchTracker::kUp;
            else
            {
                error = at + "a touch is 'down', 'move' or 'up', not '" + change + "'";
                return false;
            }
            // Words are read left to right and the final Next has to fail, so both a missing value
            // and a surplus one are refused.
            if (!words.Next(finger) || !words.Next(x) || !words.Next(y) || words.Next(extra))
            {
                error = at + "a touch needs a finger, x and y";
                return false;
            }
            if (!ParseWhole(finger, 0, 1000000000, event.finger))
            {
                error = at + "the finger '" + finger + "' is not a whole number from 0";
                return false;
            }
            for (const std::string* number : {&x, &y})
            {
                // The address comparison picks the target field: the first pass fills event.x, the
                // second event.y.
                if (!ParseFloat(*number, number == &x ? event.x : event.y))
                {
                    error = at + "'" + *number + "' is not a number";
                    return false;
                }
            }
            const auto isDown = std::find(down.begin(), down.end(), event.finger);
            if (event.change == OSTouchTracker::kDown && isDown != down.end())
            {
                error = at + "finger " + finger + " is already down";
                return false;
            }
            if (event.change != OSTouchTracker::kDown && isDown == down.end())
            {
                error = at + "finger " + finger + " is not down";
                return false;
            }
            // Nothing has been added to the list when the erase runs, so the iterator found above
            // is still valid. Once lifted, a finger may land again under the same number.
            if (event.change == OSTouchTracker::kDown)
                down.push_back(event.finger);
            else if (event.change == OSTouchTracker::kUp)
                down.erase(isDown);
        }
        else if (kind == "key")
        {
            event.kind = kKey;
            std::string change;
            words.Next(change);
            if (change != "down" && change != "up")
            {
                error = at + "a key goes 'down' or 'up', not '" + change + "'";
                return false;
            }
            event.change = change == "down" ? 1 : 0;
            // The whole remainder is taken, because a key name may contain spaces.
            const std::string name = words.TrimmedRest();
            // An empty lookup function gives 0, and any code of 0 or less counts as an unknown
            // name.
            event.keyCode = keyCode ? keyCode(name) : 0;
            if (event.keyCode <= 0)
            {
                error = at + "no key is named '" + name + "'";
                return false;
            }
        }
        else if (kind == "text")
        {
            event.kind = kText;
            // Not trimmed: only the single separator after "text" is dropped, so further leading
            // spaces and trailing ones are part of what is typed. With nothing after the word, the
            // event carries an empty string.
            event.text = words.Rest();
        }
        else if (kind == "keyboard")
        {
            event.kind = kKeyboard;
            std::string action, extra;
            words.Next(action);
            if (action == "return")
                event.change = kOSKeyboardReturn;
            else if (action == "done")
                event.change = kOSKeyboardDone;
            else if (action == "backspace")
                event.change = kOSKeyboardBackspace;
            else if (action == "hide")
                event.change = kOSKeyboardHide;
            else
            {
                error = at + "the keyboard's action is 'return', 'done', 'backspace' or 'hide', not '" + action + "'";
                return false;
            }
            if (words.Next(extra))
            {
                error = at + "'" + extra + "' follows the keyboard's action";
                return false;
            }
        }
        else if (kind == "accelerometer")
        {
            event.kind = kAccelerometer;
            std::string x, y, z, extra;
            if (!words.Next(x) || !words.Next(y) || !words.Next(z) || words.Next(extra))
            {
                error = at + "an accelerometer reading needs x, y and z";
                return false;
            }
            float* targets[] = {&event.x, &event.y, &event.z};
            const std::string* values[] = {&x, &y, &z};
            for (int i = 0; i < 3; ++i)
            {
                if (!ParseFloat(*values[i], *targets[i]))
                {
                    error = at + "'" + *values[i] + "' is not a number";
                    return false;
                }
            }
        }
        else if (kind == "attitude")
        {
            event.kind = kAttitude;
            std::string values[4], extra;
            if (!words.Next(values[0]) || !words.Next(values[1]) || !words.Next(values[2]) || !words.Next(values[3]) ||
                words.Next(extra))
            {
                error = at + "an attitude needs x, y, z and w";
                return false;
            }
            float* targets[] = {&event.x, &event.y, &event.z, &event.w};
            for (int i = 0; i < 4; ++i)
            {
                if (!ParseFloat(values[i], *targets[i]))
                {
                    error = at + "'" + values[i] + "' is not a number";
                    return false;
                }
            }
            // The squared length, summed in double because squaring a large float component would
            // overflow in float. The threshold of 1e-12 therefore means a length above about 1e-6.
            // The components are stored as written, not normalized.
            const double length = double(event.x) * event.x + double(event.y) * event.y + double(event.z) * event.z +
                                  double(event.w) * event.w;
            if (!(length > 1e-12) || !std::isfinite(length))
            {
                error = at + "an attitude is a quaternion of non-zero length";
                return false;
            }
        }
        else if (kind == "app")
        {
            event.kind = kApplication;
            std::string change, extra;
            words.Next(change);
            if (change == "resign")
                event.change = 0;
            else if (change == "active")
                event.change = 1;
            else
            {
                error = at + "the application goes 'resign' or 'active', not '" + change + "'";
                return false;
            }
            if (words.Next(extra))
            {
                error = at + "'" + extra + "' follows the application's change";
                return false;
            }
        }
        else
        {
            error = at + "unknown event '" + kind + "'";
            return false;
        }
        events.push_back(std::move(event));
    }
    // Reached only when every line was accepted. Both counters restart with the new list, so its
    // frames count from the next Feed.
    m_Events.swap(events);
    m_Next = 0;
    m_Frame = 0;
    return true;
}

// Looks at the whole loaded list, including events already fed, so the answer doesn't change
// during playback.
bool OSInputReplay::HasAttitude() const
{
    for (const Event& event : m_Events)
        if (event.kind == kAttitude)
            return true;
    return false;
}

void OSInputReplay::Feed(OSApplicationEvents& events)
{
    // Counted before delivery, so the first call after a load is frame 1, the lowest frame a file
    // may name.
    ++m_Frame;
    // Time comes from the frame count, not from a clock, so a replay gives its touches the same
    // times on every run. Multiplying rather than adding up steps avoids accumulated rounding
    // error.
    const double now = m_Frame * kFrameSeconds;
    // m_Next moves past each event once it is delivered, so none is fed twice; past the end of the
    // list, calls only advance the frame.
    for (; m_Next < m_Events.size() && m_Events[m_Next].frame <= m_Frame; ++m_Next)
    {
        const Event& event = m_Events[m_Next];
        switch (event.kind)
        {
        case kTouch:
            m_Touches.Touch(event.finger, OSTouchTracker::Change(event.change), event.x, event.y, now, 1, events);
            break;
        case kKey:
            events.KeyChanged(event.keyCode, event.change != 0);
            break;
        case kText:
            events.TextInput(event.text);
            break;
        case kKeyboard:
            events.KeyboardAction(OSKeyboardAction(event.change));
            break;
        case kAccelerometer:
            events.Accelerated(event.x, event.y, event.z);
            break;
        case kAttitude:
            events.AttitudeChanged(event.x, event.y, event.z, event.w);
            break;
        case kApplication:
            if (event.change == 1)
                events.DidBecomeActive();
            else
                events.WillResignActive();
            break;
        }
    }
}

} // namespace Mirel
