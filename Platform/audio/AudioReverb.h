#pragma once

// A 3D reverb of the kit: a room reverb placed in the world. Every channel
// sends to every active reverb; how much a reverb is heard follows where the
// listener stands: fully within its inner radius, fading linearly to nothing
// at its outer radius.
//
// Over OpenAL's effects extension: each reverb is an EAX reverb in an
// auxiliary slot of its own, whose slot gain is the listener's weight.

#include "Platform/audio/AudioKitTypes.h"
#include "Platform/audio/AudioResult.h"

namespace Mirel
{

class AudioSystem;

// A reverb's shape. Levels are in millibels (2000 * log10 of the gain),
// times in seconds, references in Hz, diffusion and density in percent.
struct AudioReverbProperties
{
    int instance = 0;
    // The preset's number (0 generic .. 25 psychotic); -1: off.
    int environment = -1;
    int room = -10000;
    int roomHF = -10000;
    int roomLF = 0;
    float decayTime = 1.0f;
    float decayHFRatio = 1.0f;
    float decayLFRatio = 1.0f;
    int reflections = -2602;
    float reflectionsDelay = 0.007f;
    int reverb = 200;
    float reverbDelay = 0.011f;
    float modulationTime = 0.25f;
    float modulationDepth = 0.0f;
    float hfReference = 5000.0f;
    float lfReference = 250.0f;
    float roomRolloffFactor = 0.0f;
    float diffusion = 100.0f;
    float density = 100.0f;
    // 0x20: the high-frequency decay is limited by air absorption.
    unsigned flags = 0x33F;
};

enum
{
    // Row 0 is off; rows 1 .. 26 are the presets of environments 0 .. 25.
    kAudioReverbPresetCount = 27
};

// A row of the preset table (generic first, psychotic last, from OpenAL's
// published presets); a row outside the table gives the off row.
const AudioReverbProperties& GetAudioReverbPreset(int row);

class AudioReverb
{
public:
    AudioResult SetActive(bool active);
    AudioResult GetActive(bool* active) const;
    AudioResult Set3DAttributes(const AudioVector& position, float minDistance, float maxDistance);
    AudioResult SetProperties(const AudioReverbProperties& properties);
    AudioResult GetProperties(AudioReverbProperties* properties) const;
    // How much of the reverb the listener hears now (0 .. 1).
    float GetListenerWeight() const;
    AudioResult Release();

private:
    friend class AudioSystem;
    AudioReverb() {}
    ~AudioReverb() {}

    AudioSystem* m_System = nullptr;
    bool m_Active = false;
    AudioVector m_Position;
    float m_MinDistance = 0.0f;
    float m_MaxDistance = 0.0f;
    AudioReverbProperties m_Properties;
    unsigned m_EffectSlot = 0;
    unsigned m_Effect = 0;
};

} // namespace Mirel
