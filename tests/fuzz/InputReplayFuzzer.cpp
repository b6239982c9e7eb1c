// Parses the input as an input replay file and feeds what was accepted,
// frame by frame, to events that check every touch they are given.

#include "FuzzSupport.h"
#include "Platform/os/OSEventPump.h"
#include "Platform/os/OSInputReplay.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace InputReplayFuzzer
{

namespace
{

using namespace Mirel;

void Fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

class CheckingEvents : public OSApplicationEvents
{
public:
    void TouchesBegan(const OSTouchEvent& e) override { Check(e); }
    void TouchesMoved(const OSTouchEvent& e) override { Check(e); }
    void TouchesEnded(const OSTouchEvent& e) override { Check(e); }
    void TouchesCancelled(const OSTouchEvent& e) override { Check(e); }
    void WillResignActive() override {}
    void DidBecomeActive() override {}
    void WillTerminate() override {}
    void KeyChanged(int keyCode, bool) override
    {
        if (keyCode < 1 || keyCode > 529)
            Fail("a replayed key outside the key codes");
        ++delivered;
    }
    void TextInput(const std::string&) override { ++delivered; }
    void KeyboardAction(OSKeyboardAction) override { ++delivered; }
    void Accelerated(float x, float y, float z) override
    {
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
            Fail("a replayed reading that is not a number");
        ++delivered;
    }

    void Check(const OSTouchEvent& e)
    {
        if (e.touches.size() != 1 || e.allTouches.empty() || !std::isfinite(e.touches[0]->x) ||
            !std::isfinite(e.touches[0]->y))
            Fail("a replayed touch event the platform would not give");
        ++delivered;
    }
    size_t delivered = 0;
};

int KeyCode(const std::string& name)
{
    return name.size() == 1 && name[0] >= 'a' && name[0] <= 'z' ? name[0] : 0;
}

} // namespace

int TestOneInput(const uint8_t* data, size_t size)
{
    // The layers' records the code under test reaches, as the player makes them.
    MirelFuzz::InstallLayersOnce();
    OSInputReplay replay;
    std::string error;
    if (!replay.Parse(std::string(reinterpret_cast<const char*>(data), size), KeyCode, error))
    {
        if (error.empty())
            Fail("a refused replay without a reason");
        return 0;
    }
    CheckingEvents events;
    // A bounded number of frames, whatever the file's frame numbers say.
    for (int i = 0; i < 64; ++i)
        replay.Feed(events);
    if (events.delivered > replay.GetEventCount())
        Fail("more events delivered than the replay holds");
    return 0;
}

const MirelFuzz::FuzzTarget kTarget("fuzz_InputReplay", &TestOneInput);

} // namespace InputReplayFuzzer
