// Units: the low-pass, high-pass, echo and other units on channel groups,
// and reverbs, applied to the sources through OpenAL's effects.

#include "Platform/audio/AudioSystemImpl.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace Mirel
{

namespace
{

// The gain of a second-order Butterworth low-pass of this cutoff at a
// frequency (and, mirrored, of a high-pass).
float LowPassGainAt(float cutoff, float frequency)
{
    // Written as a negated test so that a NaN cutoff, like zero or a negative one, gives 0 and
    // does not reach the division.
    if (!(cutoff > 0.0f))
        return 0.0f;
    // At the cutoff itself the ratio is 1 and the gain 1 / sqrt(2), about 0.707; a cutoff of 1000
    // Hz seen at 5000 Hz has ratio 5 and gain 1 / sqrt(626), about 0.04.
    const double ratio = double(frequency) / double(cutoff);
    return float(1.0 / std::sqrt(1.0 + ratio * ratio * ratio * ratio));
}

// Where OpenAL Soft's shelves sit: the low-pass cuts above 5 kHz, the
// high-pass below 250 Hz.
const float kLowPassReference = 5000.0f;
const float kHighPassReference = 250.0f;

float ClampUnit(float value)
{
    return std::max(0.0f, std::min(1.0f, value));
}

} // namespace

AudioResult AudioSystem::CreateDSPByType(AudioDSPType type, AudioDSP** dsp)
{
    if (dsp == nullptr)
        return kAudioErrInvalidParam;
    *dsp = nullptr;
    if (!IsInitialized())
        return kAudioErrUninitialized;
    if (type < kAudioDSPLowPass || type > kAudioDSPReverb)
        return kAudioErrInvalidParam;
    std::lock_guard<std::recursive_mutex> lock(m_DSPLock);
    // The filters act on the direct path; the other units are heard through a send.
    const AudioResult opened = type == kAudioDSPLowPass || type == kAudioDSPHighPass ? NeedOutput() : NeedEffectSends();
    if (opened != kAudioOK)
        return opened;
    AudioDSP* created = new AudioDSP();
    created->m_System = this;
    created->m_Type = type;
    float* p = created->m_Parameters;
    switch (type)
    {
    case kAudioDSPLowPass:
    case kAudioDSPHighPass:
        p[0] = 5000.0f;
        break;
    case kAudioDSPEcho:
        p[0] = 207.0f;
        p[1] = 0.5f;
        p[2] = 1.0f;
        p[3] = 1.0f;
        break;
    case kAudioDSPDistortion:
        p[0] = 0.5f;
        break;
    case kAudioDSPChorus:
        p[0] = 0.8f;
        p[1] = 0.03f;
        p[2] = 0.5f;
        break;
    case kAudioDSPReverb:
        p[0] = 1.0f;
        break;
    }
    if (type != kAudioDSPLowPass && type != kAudioDSPHighPass)
    {
        if (m_MaxSends < 1)
        {
            delete created;
            return kAudioErrMemory;
        }
        alGetError();
        alGenAuxiliaryEffectSlots(1, &created->m_EffectSlot);
        alGenEffects(1, &created->m_Effect);
        if (alGetError() != AL_NO_ERROR)
        {
            alDeleteAuxiliaryEffectSlots(1, &created->m_EffectSlot);
            alDeleteEffects(1, &created->m_Effect);
            delete created;
            return kAudioErrMemory;
        }
        // Indexed by the enum value: kAudioDSPEcho is 3, so three zeros fill the places of 0 and
        // the two filters, which do not get here. A new type needs its entry at its own value.
        const ALint effectType[] = {
            0, 0, 0, AL_EFFECT_ECHO, AL_EFFECT_DISTORTION, AL_EFFECT_CHORUS, AL_EFFECT_EAXREVERB};
        alEffecti(created->m_Effect, AL_EFFECT_TYPE, effectType[type]);
    }
    m_DSPs.push_back(created);
    ApplyDSPSettings(*created);
    *dsp = created;
    return kAudioOK;
}

// Pushes the parameters into the unit's OpenAL effect, clamped to the ranges it takes, and the wet
// level into the slot's gain. For the two filters nothing happens here: their cutoffs are read in
// ApplyEffects, as is the echo's dry level, which belongs to the channel's direct path.
void AudioSystem::ApplyDSPSettings(AudioDSP& dsp)
{
    const float* p = dsp.m_Parameters;
    float slotGain = 1.0f;
    switch (dsp.m_Type)
    {
    case kAudioDSPEcho:
        alEffectf(dsp.m_Effect, AL_ECHO_DELAY, std::max(0.0f, std::min(0.207f, p[0] / 1000.0f)));
        alEffectf(dsp.m_Effect, AL_ECHO_LRDELAY, 0.0f);
        alEffectf(dsp.m_Effect, AL_ECHO_DAMPING, 0.0f);
        // Held below 1 so that the repeats die away even at a decay ratio of 1.
        alEffectf(dsp.m_Effect, AL_ECHO_FEEDBACK, std::min(0.99f, ClampUnit(p[1])));
        alEffectf(dsp.m_Effect, AL_ECHO_SPREAD, 0.0f);
        slotGain = ClampUnit(p[3]);
        break;
    case kAudioDSPDistortion:
        alEffectf(dsp.m_Effect, AL_DISTORTION_EDGE, ClampUnit(p[0]));
        alEffectf(dsp.m_Effect, AL_DISTORTION_GAIN, 1.0f);
        break;
    case kAudioDSPChorus:
        alEffectf(dsp.m_Effect, AL_CHORUS_RATE, std::max(0.0f, std::min(10.0f, p[0])));
        alEffectf(dsp.m_Effect, AL_CHORUS_DEPTH, ClampUnit(p[1]));
        slotGain = ClampUnit(p[2]);
        break;
    case kAudioDSPReverb:
        slotGain = ClampUnit(p[0]);
        break;
    default:
        break;
    }
    if (dsp.m_EffectSlot != 0)
    {
        // A slot works on a copy of the effect taken when it is attached, so it must be attached
        // again after the parameters change.
        alAuxiliaryEffectSloti(dsp.m_EffectSlot, AL_EFFECTSLOT_EFFECT, ALint(dsp.m_Effect));
        alAuxiliaryEffectSlotf(dsp.m_EffectSlot, AL_EFFECTSLOT_GAIN, slotGain);
    }
}

// Rebuilds one channel's direct filter and sends from scratch: it walks from the channel's group
// up to the root and gathers the units that are not bypassed. Filter gains multiply, so two
// low-passes at 5000 Hz leave about 0.707 * 0.707 = 0.5 above the shelf. The filters and the dry
// level act on the direct path alone; the sends are unfiltered.
void AudioSystem::ApplyEffects(Slot& slot)
{
    if (!alcIsExtensionPresent(Device(m_Device), "ALC_EXT_EFX"))
        return;
    float lowGain = 1.0f;  // high-frequency gain of the low-passes
    float highGain = 1.0f; // low-frequency gain of the high-passes
    float dry = 1.0f;
    std::vector<AudioDSP*> sends;
    for (AudioChannelGroup* group = slot.group; group != nullptr; group = group->m_Parent)
    {
        for (AudioDSP* dsp : group->m_DSPs)
        {
            if (dsp->m_Bypass)
                continue;
            switch (dsp->m_Type)
            {
            case kAudioDSPLowPass:
                lowGain *= LowPassGainAt(dsp->m_Parameters[0], kLowPassReference);
                break;
            case kAudioDSPHighPass:
                // Swapping cutoff and frequency mirrors the curve into a high-pass: a cutoff of
                // 5000 Hz at the 250 Hz reference has ratio 20 and a gain of about 0.0025.
                highGain *= LowPassGainAt(kHighPassReference, dsp->m_Parameters[0]);
                break;
            case kAudioDSPEcho:
                dry *= ClampUnit(dsp->m_Parameters[2]);
                sends.push_back(dsp);
                break;
            case kAudioDSPDistortion:
                // Silences the direct path for good: the dry levels of echoes found further up
                // only multiply this 0.
                dry = 0.0f;
                sends.push_back(dsp);
                break;
            default:
                sends.push_back(dsp);
                break;
            }
        }
    }
    const bool filtered = lowGain < 1.0f || highGain < 1.0f || dry < 1.0f;
    if (filtered && slot.directFilter == 0)
        alGenFilters(1, &slot.directFilter);
    if (filtered && slot.directFilter != 0)
    {
        // A source takes one direct filter, so a low-pass and a high-pass together need the
        // band-pass. The last branch also serves a dry level below 1 with no filter: lowGain is
        // then 1 and only the overall gain drops.
        if (highGain < 1.0f && lowGain < 1.0f)
        {
            alFilteri(slot.directFilter, AL_FILTER_TYPE, AL_FILTER_BANDPASS);
            alFilterf(slot.directFilter, AL_BANDPASS_GAIN, dry);
            alFilterf(slot.directFilter, AL_BANDPASS_GAINHF, lowGain);
            alFilterf(slot.directFilter, AL_BANDPASS_GAINLF, highGain);
        }
        else if (highGain < 1.0f)
        {
            alFilteri(slot.directFilter, AL_FILTER_TYPE, AL_FILTER_HIGHPASS);
            alFilterf(slot.directFilter, AL_HIGHPASS_GAIN, dry);
            alFilterf(slot.directFilter, AL_HIGHPASS_GAINLF, highGain);
        }
        else
        {
            alFilteri(slot.directFilter, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
            alFilterf(slot.directFilter, AL_LOWPASS_GAIN, dry);
            alFilterf(slot.directFilter, AL_LOWPASS_GAINHF, lowGain);
        }
        // The source copies the filter's settings when it is attached, so this has to follow the
        // alFilterf calls and be repeated after a change.
        alSourcei(slot.source, AL_DIRECT_FILTER, ALint(slot.directFilter));
    }
    else
        alSourcei(slot.source, AL_DIRECT_FILTER, AL_FILTER_NULL);
    // Every channel feeds the active reverbs; how much of each is heard is
    // its slot's gain.
    std::vector<ALuint> sendSlots;
    for (AudioDSP* dsp : sends)
        sendSlots.push_back(dsp->m_EffectSlot);
    for (AudioReverb* reverb : m_Reverbs)
        if (reverb->m_Active)
            sendSlots.push_back(reverb->m_EffectSlot);
    // Units beyond the sends OpenAL gives are not heard.
    for (int i = 0; i < m_MaxSends; ++i)
    {
        // Group units come first, those of the nearest group foremost, then the active reverbs, so
        // reverbs are the first to go when sends run short: with 2 sends, an echo and two reverbs,
        // the second reverb is dropped. Sends left over are set to null, or a unit taken out
        // earlier would stay attached.
        const ALint effectSlot = size_t(i) < sendSlots.size() ? ALint(sendSlots[size_t(i)]) : AL_EFFECTSLOT_NULL;
        alSource3i(slot.source, AL_AUXILIARY_SEND_FILTER, effectSlot, i, AL_FILTER_NULL);
    }
}

void AudioSystem::ApplyAllEffects()
{
    for (Slot& slot : m_Slots)
        if (slot.inUse)
            ApplyEffects(slot);
}

void AudioSystem::ReleaseDSP(AudioDSP* dsp)
{
    std::lock_guard<std::recursive_mutex> lock(m_DSPLock);
    // Remove comes first because it rebuilds the sends without this unit; OpenAL refuses to delete
    // a slot that a source still uses. It takes the lock again, which the recursive mutex allows.
    dsp->Remove();
    alDeleteAuxiliaryEffectSlots(1, &dsp->m_EffectSlot);
    alDeleteEffects(1, &dsp->m_Effect);
    m_DSPs.erase(std::remove(m_DSPs.begin(), m_DSPs.end(), dsp), m_DSPs.end());
    delete dsp;
}

AudioResult AudioSystem::CreateReverb(AudioReverb** reverb)
{
    if (reverb == nullptr)
        return kAudioErrInvalidParam;
    *reverb = nullptr;
    std::lock_guard<std::recursive_mutex> lock(m_DSPLock);
    const AudioResult opened = NeedEffectSends();
    if (opened != kAudioOK)
        return opened;
    if (m_MaxSends < 1)
        return kAudioErrMemory;
    AudioReverb* created = new AudioReverb();
    created->m_System = this;
    alGetError();
    alGenAuxiliaryEffectSlots(1, &created->m_EffectSlot);
    alGenEffects(1, &created->m_Effect);
    if (alGetError() != AL_NO_ERROR)
    {
        alDeleteAuxiliaryEffectSlots(1, &created->m_EffectSlot);
        alDeleteEffects(1, &created->m_Effect);
        delete created;
        return kAudioErrMemory;
    }
    alEffecti(created->m_Effect, AL_EFFECT_TYPE, AL_EFFECT_EAXREVERB);
    m_Reverbs.push_back(created);
    created->SetProperties(GetAudioReverbPreset(0));
    *reverb = created;
    return kAudioOK;
}

void AudioSystem::ReleaseReverb(AudioReverb* reverb)
{
    std::lock_guard<std::recursive_mutex> lock(m_DSPLock);
    const bool wasActive = reverb->m_Active;
    m_Reverbs.erase(std::remove(m_Reverbs.begin(), m_Reverbs.end(), reverb), m_Reverbs.end());
    // With the reverb already off the list, this drops its slot from the channels' sends before
    // the slot is deleted. An inactive reverb was in none of them, since SetActive rebuilt the
    // sends when it was switched off.
    if (wasActive)
        ApplyAllEffects();
    alDeleteAuxiliaryEffectSlots(1, &reverb->m_EffectSlot);
    alDeleteEffects(1, &reverb->m_Effect);
    delete reverb;
}

// The gain alone covers a move or new properties; the sends need rebuilding just when the reverb
// was switched on or off.
void AudioSystem::ApplyReverb(AudioReverb& reverb, bool sendsChanged)
{
    alAuxiliaryEffectSlotf(reverb.m_EffectSlot, AL_EFFECTSLOT_GAIN, reverb.GetListenerWeight());
    if (sendsChanged)
        ApplyAllEffects();
}

// The weights depend on the listener's position, so this has to run after it changes; the sends
// stay as they are.
void AudioSystem::ApplyReverbGains()
{
    for (AudioReverb* reverb : m_Reverbs)
        alAuxiliaryEffectSlotf(reverb->m_EffectSlot, AL_EFFECTSLOT_GAIN, reverb->GetListenerWeight());
}

AudioResult AudioDSP::SetParameter(int index, float value)
{
    // value == value is false only for NaN. The index is checked against the array, not the type,
    // so a parameter that the type does not use is stored without effect.
    if (index < 0 || index >= kMaxParameters || !(value == value))
        return kAudioErrInvalidParam;
    std::lock_guard<std::recursive_mutex> lock(m_System->m_DSPLock);
    m_Parameters[index] = value;
    m_System->ApplyDSPSettings(*this);
    // Needed on top of the slot's update: cutoffs and the echo's dry level live in the channels'
    // direct filters.
    if (m_Group != nullptr)
        m_System->ApplyAllEffects();
    return kAudioOK;
}

AudioResult AudioDSP::GetParameter(int index, float* value) const
{
    if (index < 0 || index >= kMaxParameters || value == nullptr)
        return kAudioErrInvalidParam;
    *value = m_Parameters[index];
    return kAudioOK;
}

AudioResult AudioDSP::SetBypass(bool bypass)
{
    std::lock_guard<std::recursive_mutex> lock(m_System->m_DSPLock);
    m_Bypass = bypass;
    if (m_Group != nullptr)
        m_System->ApplyAllEffects();
    return kAudioOK;
}

AudioResult AudioDSP::GetBypass(bool* bypass) const
{
    if (bypass == nullptr)
        return kAudioErrInvalidParam;
    *bypass = m_Bypass;
    return kAudioOK;
}

AudioResult AudioDSP::Remove()
{
    std::lock_guard<std::recursive_mutex> lock(m_System->m_DSPLock);
    if (m_Group == nullptr)
        return kAudioOK;
    std::vector<AudioDSP*>& units = m_Group->m_DSPs;
    units.erase(std::remove(units.begin(), units.end(), this), units.end());
    m_Group = nullptr;
    m_System->ApplyAllEffects();
    return kAudioOK;
}

AudioResult AudioDSP::Release()
{
    m_System->ReleaseDSP(this);
    return kAudioOK;
}

AudioResult AudioChannelGroup::AddDSP(AudioDSP* dsp)
{
    if (dsp == nullptr || dsp->m_System != m_System)
        return kAudioErrInvalidParam;
    std::lock_guard<std::recursive_mutex> lock(m_System->m_DSPLock);
    // Keeps the unit in one group at most; adding it to its own group again moves it to the end.
    dsp->Remove();
    m_DSPs.push_back(dsp);
    dsp->m_Group = this;
    m_System->ApplyAllEffects();
    return kAudioOK;
}

} // namespace Mirel
