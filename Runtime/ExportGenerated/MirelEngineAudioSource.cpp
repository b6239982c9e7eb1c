/*
 * Starts a managed audio source after a delay converted for the audio system in use; without an
 * audio manager the conversion is still called, with a null system.
 */
#include "Runtime/ExportGenerated/MirelEngineAudioSource.h"

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Mono/MonoExportUtility.h"

namespace Mirel
{

void AudioSource_CUSTOM_Play(MonoObject* self, uint64_t delay)
{
    AudioManager* manager = GetAudioManagerPtr();
    delay = AudioManager::ScaleStartDelayToOutputRate(delay, manager != nullptr ? manager->GetSystem() : nullptr);
    if (AudioSource* source = ScriptingObjectToObjectOrRaise<AudioSource>(self))
        source->Play(delay);
}

} // namespace Mirel
