#pragma once

// The abstract base of the audio components: a behaviour that is enabled from
// its construction and adds nothing else.

#include "Runtime/BaseClasses/Behaviour.h"

namespace Mirel
{

class AudioBehaviour : public Behaviour
{
    MIREL_DECLARE_ABSTRACT_OBJECT(AudioBehaviour, Behaviour, kAudioBehaviourClassID)

    AudioBehaviour(BaseAllocator* allocator, ObjectCreationMode mode)
        : Behaviour(allocator, mode)
    {
    }
};

} // namespace Mirel
