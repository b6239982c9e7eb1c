/*
 * Keeps a reverb's settings, position and on/off state and turns them into an OpenAL effect and
 * the gain of its auxiliary slot. Levels are held in millibels and percent: the presets of the EFX
 * headers are converted into that form once, and SetProperties converts back to linear values. The
 * setters store their values under the system's m_DSPLock and end in AudioSystem::ApplyReverb,
 * which asks GetListenerWeight for the slot's gain, so new state must be stored before that call.
 */
#include "Platform/audio/AudioReverb.h"

#include "Platform/audio/AudioSystem.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alext.h>
#include <AL/efx-presets.h>
#include <AL/efx.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace Mirel
{

namespace
{

// Hundredths of a decibel: a gain of 1 gives 0, and 0.5 gives 2000 * log10(0.5), about -602. Zero
// and below have no logarithm and give -10000, which Gain reads back as exactly 0.
int Millibels(float gain)
{
    return gain > 0.0f ? int(std::lround(2000.0 * std::log10(double(gain)))) : -10000;
}

float Gain(int millibels)
{
    return millibels <= -10000 ? 0.0f : float(std::pow(10.0, double(millibels) / 2000.0));
}

AudioReverbProperties FromPreset(int environment, const EFXEAXREVERBPROPERTIES& preset)
{
    AudioReverbProperties row;
    row.environment = environment;
    row.room = Millibels(preset.flGain);
    row.roomHF = Millibels(preset.flGainHF);
    row.roomLF = Millibels(preset.flGainLF);
    row.decayTime = preset.flDecayTime;
    row.decayHFRatio = preset.flDecayHFRatio;
    row.decayLFRatio = preset.flDecayLFRatio;
    row.reflections = Millibels(preset.flReflectionsGain);
    row.reflectionsDelay = preset.flReflectionsDelay;
    row.reverb = Millibels(preset.flLateReverbGain);
    row.reverbDelay = preset.flLateReverbDelay;
    row.modulationTime = preset.flModulationTime;
    row.modulationDepth = preset.flModulationDepth;
    row.hfReference = preset.flHFReference;
    row.lfReference = preset.flLFReference;
    row.roomRolloffFactor = preset.flRoomRolloffFactor;
    row.diffusion = preset.flDiffusion * 100.0f;
    row.density = preset.flDensity * 100.0f;
    // The two values differ only in bit 0x20, the one SetProperties reads for the decay limit.
    row.flags = preset.iDecayHFLimit ? 0x33Fu : 0x31Fu;
    return row;
}

struct PresetTable
{
    AudioReverbProperties rows[kAudioReverbPresetCount];

    PresetTable()
    {
        const EFXEAXREVERBPROPERTIES presets[] = {
            EFX_REVERB_PRESET_GENERIC,    EFX_REVERB_PRESET_PADDEDCELL,    EFX_REVERB_PRESET_ROOM,
            EFX_REVERB_PRESET_BATHROOM,   EFX_REVERB_PRESET_LIVINGROOM,    EFX_REVERB_PRESET_STONEROOM,
            EFX_REVERB_PRESET_AUDITORIUM, EFX_REVERB_PRESET_CONCERTHALL,   EFX_REVERB_PRESET_CAVE,
            EFX_REVERB_PRESET_ARENA,      EFX_REVERB_PRESET_HANGAR,        EFX_REVERB_PRESET_CARPETEDHALLWAY,
            EFX_REVERB_PRESET_HALLWAY,    EFX_REVERB_PRESET_STONECORRIDOR, EFX_REVERB_PRESET_ALLEY,
            EFX_REVERB_PRESET_FOREST,     EFX_REVERB_PRESET_CITY,          EFX_REVERB_PRESET_MOUNTAINS,
            EFX_REVERB_PRESET_QUARRY,     EFX_REVERB_PRESET_PLAIN,         EFX_REVERB_PRESET_PARKINGLOT,
            EFX_REVERB_PRESET_SEWERPIPE,  EFX_REVERB_PRESET_UNDERWATER,    EFX_REVERB_PRESET_DRUGGED,
            EFX_REVERB_PRESET_DIZZY,      EFX_REVERB_PRESET_PSYCHOTIC,
        };
        static_assert(sizeof(presets) / sizeof(presets[0]) == kAudioReverbPresetCount - 1, "26 presets");
        // Row 0 is the default-constructed set, so preset i lands in row i + 1: the generic one,
        // environment 0, in row 1 and the psychotic one, environment 25, in row 26.
        rows[0] = AudioReverbProperties();
        for (int i = 0; i < kAudioReverbPresetCount - 1; ++i)
            rows[i + 1] = FromPreset(i, presets[i]);
    }
};

} // namespace

const AudioReverbProperties& GetAudioReverbPreset(int row)
{
    // Built on the first call, once even with several threads, and kept until the program ends, so
    // the returned reference can be held. A row out of range gets row 0.
    static const PresetTable table;
    return table.rows[row >= 0 && row < kAudioReverbPresetCount ? row : 0];
}

AudioResult AudioReverb::SetActive(bool active)
{
    std::lock_guard<std::recursive_mutex> lock(m_System->m_DSPLock);
    // Compared before m_Active is overwritten: only a real switch has to rebuild the channels'
    // sends.
    const bool changed = m_Active != active;
    m_Active = active;
    m_System->ApplyReverb(*this, changed);
    return kAudioOK;
}

AudioResult AudioReverb::GetActive(bool* active) const
{
    if (active == nullptr)
        return kAudioErrInvalidParam;
    *active = m_Active;
    return kAudioOK;
}

AudioResult AudioReverb::Set3DAttributes(const AudioVector& position, float minDistance, float maxDistance)
{
    // The negated tests reject NaN along with negative distances. A minimum above the maximum is
    // accepted; GetListenerWeight then drops straight from 1 to 0 at the minimum.
    if (!(minDistance >= 0.0f) || !(maxDistance >= 0.0f) || !std::isfinite(position.x) || !std::isfinite(position.y) ||
        !std::isfinite(position.z))
        return kAudioErrInvalidParam;
    std::lock_guard<std::recursive_mutex> lock(m_System->m_DSPLock);
    m_Position = position;
    m_MinDistance = minDistance;
    m_MaxDistance = maxDistance;
    m_System->ApplyReverb(*this, false);
    return kAudioOK;
}

AudioResult AudioReverb::SetProperties(const AudioReverbProperties& properties)
{
    std::lock_guard<std::recursive_mutex> lock(m_System->m_DSPLock);
    // Kept as given, so GetProperties answers the caller's values and not the clamped ones.
    m_Properties = properties;
    const AudioReverbProperties& p = properties;
    // OpenAL refuses a value outside a parameter's range and keeps the old one, hence the
    // clamping; NaN becomes the low end. A reflections level of 1000 millibels is a gain of about
    // 3.162 and is cut to 3.16.
    auto clamp = [](float value, float low, float high)
    { return value == value ? std::max(low, std::min(high, value)) : low; };
    const ALuint effect = m_Effect;
    alEffectf(effect, AL_EAXREVERB_DENSITY, clamp(p.density / 100.0f, 0.0f, 1.0f));
    alEffectf(effect, AL_EAXREVERB_DIFFUSION, clamp(p.diffusion / 100.0f, 0.0f, 1.0f));
    alEffectf(effect, AL_EAXREVERB_GAIN, clamp(Gain(p.room), 0.0f, 1.0f));
    alEffectf(effect, AL_EAXREVERB_GAINHF, clamp(Gain(p.roomHF), 0.0f, 1.0f));
    alEffectf(effect, AL_EAXREVERB_GAINLF, clamp(Gain(p.roomLF), 0.0f, 1.0f));
    alEffectf(effect, AL_EAXREVERB_DECAY_TIME, clamp(p.decayTime, 0.1f, 20.0f));
    alEffectf(effect, AL_EAXREVERB_DECAY_HFRATIO, clamp(p.decayHFRatio, 0.1f, 2.0f));
    alEffectf(effect, AL_EAXREVERB_DECAY_LFRATIO, clamp(p.decayLFRatio, 0.1f, 2.0f));
    alEffectf(effect, AL_EAXREVERB_REFLECTIONS_GAIN, clamp(Gain(p.reflections), 0.0f, 3.16f));
    alEffectf(effect, AL_EAXREVERB_REFLECTIONS_DELAY, clamp(p.reflectionsDelay, 0.0f, 0.3f));
    alEffectf(effect, AL_EAXREVERB_LATE_REVERB_GAIN, clamp(Gain(p.reverb), 0.0f, 10.0f));
    alEffectf(effect, AL_EAXREVERB_LATE_REVERB_DELAY, clamp(p.reverbDelay, 0.0f, 0.1f));
    alEffectf(effect, AL_EAXREVERB_MODULATION_TIME, clamp(p.modulationTime, 0.04f, 4.0f));
    alEffectf(effect, AL_EAXREVERB_MODULATION_DEPTH, clamp(p.modulationDepth, 0.0f, 1.0f));
    alEffectf(effect, AL_EAXREVERB_HFREFERENCE, clamp(p.hfReference, 1000.0f, 20000.0f));
    alEffectf(effect, AL_EAXREVERB_LFREFERENCE, clamp(p.lfReference, 20.0f, 1000.0f));
    alEffectf(effect, AL_EAXREVERB_ROOM_ROLLOFF_FACTOR, clamp(p.roomRolloffFactor, 0.0f, 10.0f));
    alEffecti(effect, AL_EAXREVERB_DECAY_HFLIMIT, (p.flags & 0x20) ? AL_TRUE : AL_FALSE);
    // The slot takes a copy of the effect: it is set again after each change.
    alAuxiliaryEffectSloti(m_EffectSlot, AL_EFFECTSLOT_EFFECT, ALint(effect));
    m_System->ApplyReverb(*this, false);
    return kAudioOK;
}

AudioResult AudioReverb::GetProperties(AudioReverbProperties* properties) const
{
    if (properties == nullptr)
        return kAudioErrInvalidParam;
    *properties = m_Properties;
    return kAudioOK;
}

// Full up to the minimum distance, silent from the maximum on and linear between: with 10 and 30,
// a listener at 15 gets (30 - 15) / (30 - 10) = 0.75. An inactive reverb weighs 0.
float AudioReverb::GetListenerWeight() const
{
    if (!m_Active)
        return 0.0f;
    const AudioVector& listener = m_System->m_ListenerPosition;
    const float dx = listener.x - m_Position.x;
    const float dy = listener.y - m_Position.y;
    const float dz = listener.z - m_Position.z;
    const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (distance <= m_MinDistance)
        return 1.0f;
    if (distance >= m_MaxDistance)
        return 0.0f;
    // The two tests above have already answered for equal or swapped distances, which would make
    // this divisor 0 or negative.
    return (m_MaxDistance - distance) / (m_MaxDistance - m_MinDistance);
}

// Deletes this object, so the pointer must not be used after the call.
AudioResult AudioReverb::Release()
{
    m_System->ReleaseReverb(this);
    return kAudioOK;
}

} // namespace Mirel
