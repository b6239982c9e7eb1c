#pragma once

// A processing unit of the kit: a filter or an effect that a channel group
// applies to every channel in it and in the groups below it.
//
// Over OpenAL's effects extension: the filters of a channel's groups become
// its direct-path filter (a low-pass and a high-pass together a band-pass),
// and each effect is an auxiliary slot that the channel sends to. OpenAL's
// low-pass is a shelf above a fixed 5 kHz and its high-pass one below a
// fixed 250 Hz: a cutoff is turned into the shelf gain a second-order
// Butterworth filter of that cutoff has at the shelf's reference.

#include "Platform/audio/AudioResult.h"

#include <cstdint>

namespace Mirel
{

class AudioSystem;
class AudioChannelGroup;

enum AudioDSPType
{
    // Parameter 0: cutoff in Hz (default 5000).
    kAudioDSPLowPass = 1,
    // Parameter 0: cutoff in Hz (default 5000).
    kAudioDSPHighPass = 2,
    // Parameters: 0 delay in ms (10 .. 207, default 207), 1 decay ratio of
    // each repeat (0 .. 1, default 0.5), 2 dry level (0 .. 1, default 1),
    // 3 wet level (0 .. 1, default 1).
    kAudioDSPEcho = 3,
    // Parameter 0: level (0 .. 1, default 0.5). Only the distorted signal
    // is heard.
    kAudioDSPDistortion = 4,
    // Parameters: 0 rate in Hz (0 .. 10, default 0.8), 1 depth (0 .. 1,
    // default 0.03), 2 wet level (0 .. 1, default 0.5).
    kAudioDSPChorus = 5,
    // A room reverb with OpenAL's defaults; parameter 0: wet level.
    kAudioDSPReverb = 6,
};

class AudioDSP
{
public:
    enum
    {
        kMaxParameters = 4
    };

    AudioDSPType GetType() const { return m_Type; }
    AudioResult SetParameter(int index, float value);
    AudioResult GetParameter(int index, float* value) const;
    AudioResult SetBypass(bool bypass);
    AudioResult GetBypass(bool* bypass) const;
    // Takes the unit out of the group it is in (nothing when in none).
    AudioResult Remove();
    AudioChannelGroup* GetGroup() const { return m_Group; }
    // Removes and frees the unit.
    AudioResult Release();

private:
    friend class AudioSystem;
    friend class AudioChannelGroup;
    AudioDSP() {}
    ~AudioDSP() {}

    AudioSystem* m_System = nullptr;
    AudioDSPType m_Type = kAudioDSPLowPass;
    float m_Parameters[kMaxParameters] = {};
    bool m_Bypass = false;
    AudioChannelGroup* m_Group = nullptr;
    // The auxiliary slot and effect of an effect type.
    unsigned m_EffectSlot = 0;
    unsigned m_Effect = 0;
};

} // namespace Mirel
