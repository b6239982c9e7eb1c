/*
 * Holds a low-pass filter's cutoff and distance curve as serialized data and hands the cutoff to
 * the kit's unit in each Update.
 */
#include "Runtime/Audio/AudioLowPassFilter.h"

namespace Mirel
{

template <class TransferFunction>
void AudioLowPassFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_CutoffFrequency, "m_CutoffFrequency");
    transfer.Transfer(m_DistanceCurve, "m_DistanceCurve");
}
MIREL_IMPLEMENT_TRANSFER(AudioLowPassFilter)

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
    // Without a unit the cutoff stays in its member for a later call.
    if (m_DSP != nullptr)
        m_DSP->SetParameter(0, m_CutoffFrequency);
}

} // namespace Mirel
