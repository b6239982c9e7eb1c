#include "Runtime/ExportGenerated/MirelEngineAudioSource.h"

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Mono/MonoExportUtility.h"

namespace Mirel
{

uint64_t ScaleStartDelayToOutputRate(uint64_t delay, AudioSystem* system)
{
    if (delay == 0 || system == nullptr)
        return delay;
    int rate = 0;
    system->GetSoftwareFormat(&rate, nullptr);
    return uint64_t(double(delay) * (double(rate) / 44100.0));
}

void AudioSource_CUSTOM_Play(MonoObject* self, uint64_t delay)
{
    AudioManager* manager = GetAudioManagerPtr();
    delay = ScaleStartDelayToOutputRate(delay, manager != nullptr ? manager->GetSystem() : nullptr);
    if (AudioSource* source = ScriptingObjectToObjectOrRaise<AudioSource>(self))
        source->Play(delay);
}

} // namespace Mirel
