/*
 * Owns one processing unit, made when GetDSP first needs it and dropped by ReleaseDSP, after which
 * the next GetDSP makes a new one. Enabling and disabling only switch the bypass of a unit that
 * exists; CreateDSP takes the current enabled state itself, so either may come first.
 */
#include "Runtime/Audio/AudioFilter.h"

#include "Runtime/Audio/AudioManager.h"

namespace Mirel
{

AudioFilter::AudioFilter(BaseAllocator* allocator, ObjectCreationMode mode)
    : Behaviour(allocator, mode)
    , m_DSPType(kAudioDSPLowPass)
    , m_DSP(nullptr)
{
}

AudioFilter::~AudioFilter()
{
    ReleaseDSP();
}

void AudioFilter::AddToManager()
{
    if (m_DSP != nullptr)
        m_DSP->SetBypass(false);
}

void AudioFilter::RemoveFromManager()
{
    if (m_DSP != nullptr)
        m_DSP->SetBypass(true);
}

void AudioFilter::CreateDSP()
{
    if (m_DSP != nullptr)
        return;
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->GetSystem() == nullptr)
        return;
    if (manager->GetSystem()->CreateDSPByType(m_DSPType, &m_DSP) != kAudioOK)
    {
        // Null lets the next GetDSP try again.
        m_DSP = nullptr;
        return;
    }
    // Bypass and parameters are set before GetDSP hands the unit out for attaching.
    m_DSP->SetBypass(!m_Enabled);
    ApplyParameters();
}

AudioDSP* AudioFilter::GetDSP()
{
    if (m_DSP == nullptr)
        CreateDSP();
    return m_DSP;
}

void AudioFilter::ReleaseDSP()
{
    if (m_DSP == nullptr)
        return;
    m_DSP->Release();
    m_DSP = nullptr;
}

AudioFilter* IsAudioFilter(Component* component)
{
    if (component == nullptr ||
        !Object::IsClassIDDerivedFromChecked(component->GetClassIDVirtual(), AudioFilter::kClassID))
        return nullptr;
    return static_cast<AudioFilter*>(component);
}

} // namespace Mirel
