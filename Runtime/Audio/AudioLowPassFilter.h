#pragma once

// A low-pass audio filter whose cutoff an audio source on the same game
// object sets from the distance to the first listener through the distance
// curve (level 0: 22000 Hz, level 1: 10 Hz).

#include "Runtime/Animation/AnimationCurve.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Serialize/TransferUtility.h"

namespace Mirel
{

class AudioLowPassFilter : public AudioFilter
{
    MIREL_DECLARE_OBJECT(AudioLowPassFilter, AudioFilter, kAudioLowPassFilterClassID)
    MIREL_DECLARE_TRANSFER()

    AudioLowPassFilter(BaseAllocator* allocator, ObjectCreationMode mode);

    AnimationCurve& GetDistanceCurve() { return m_DistanceCurve; }
    float GetCutoffFrequency() const { return m_CutoffFrequency; }
    void SetCutoffFrequency(float frequency) { m_CutoffFrequency = frequency; }
    // Gives the cutoff to the unit.
    void Update() override;

protected:
    void ApplyParameters() override;

private:
    AnimationCurve m_DistanceCurve;
    float m_CutoffFrequency;
};

} // namespace Mirel
