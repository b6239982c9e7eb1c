#include "Runtime/Audio/AudioLowPassFilter.h"

namespace Mirel
{

AudioLowPassFilter::AudioLowPassFilter(BaseAllocator* allocator, ObjectCreationMode mode)
    : AudioFilter(allocator, mode)
    , m_CutoffFrequency(5000.0f)
{
    m_DSPType = kAudioDSPLowPass;
}

void AudioLowPassFilter::Update()
{
    ApplyParameters();
}

void AudioLowPassFilter::ApplyParameters()
{
    if (m_DSP != nullptr)
        m_DSP->SetParameter(0, m_CutoffFrequency);
}

} // namespace Mirel
