#pragma once

// The base of the audio filters: a behaviour that owns one processing unit
// of the audio kit. On a listener's game object the unit processes the
// master group, on a source's its "Wet Group". A disabled filter's unit is
// bypassed. A concrete filter sets its unit type before the first attach
// and gives its parameters to the unit in ApplyParameters.

#include "Platform/audio/AudioDSP.h"
#include "Runtime/BaseClasses/Behaviour.h"

namespace Mirel
{

class Component;

class AudioFilter : public Behaviour
{
    MIREL_DECLARE_ABSTRACT_OBJECT(AudioFilter, Behaviour, kAudioFilterClassID)

    AudioFilter(BaseAllocator* allocator, ObjectCreationMode mode);
    ~AudioFilter() override;

    void AddToManager() override;
    void RemoveFromManager() override;

    void CreateDSP();
    // The unit, made on first use; null when the kit gives none.
    AudioDSP* GetDSP();
    void ReleaseDSP();
    AudioDSPType GetDSPType() const { return m_DSPType; }

protected:
    // Gives the filter's settings to its unit.
    virtual void ApplyParameters() {}

    AudioDSPType m_DSPType;
    AudioDSP* m_DSP;
};

// The component when it is an audio filter, else null.
AudioFilter* IsAudioFilter(Component* component);

} // namespace Mirel
