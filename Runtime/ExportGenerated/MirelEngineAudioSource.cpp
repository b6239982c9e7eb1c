#include "Runtime/ExportGenerated/MirelEngineAudioSource.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Mono/MonoExportUtility.h"

namespace Mirel
{

void AudioSource_Set_Custom_PropIgnoreListenerVolume(MonoObject* self, MonoBoolean value)
{
    if (AudioSource* source = ScriptingObjectToObjectOrRaise<AudioSource>(self))
        source->SetIgnoreListenerVolume(value != 0);
}

void AudioSource_Set_Custom_PropLoop(MonoObject* self, MonoBoolean value)
{
    if (AudioSource* source = ScriptingObjectToObjectOrRaise<AudioSource>(self))
        source->SetLoop(value != 0);
}

MonoBoolean AudioSource_Get_Custom_PropIsPlaying(MonoObject* self)
{
    AudioSource* source = ScriptingObjectToObjectOrRaise<AudioSource>(self);
    return source && source->IsPlaying() ? 1 : 0;
}

void AudioSource_CUSTOM_INTERNAL_CALL_Pause(MonoObject* self)
{
    if (AudioSource* source = ScriptingObjectToObjectOrRaise<AudioSource>(self))
        source->Pause();
}

void AudioSource_CUSTOM_INTERNAL_CALL_Stop(MonoObject* self)
{
    if (AudioSource* source = ScriptingObjectToObjectOrRaise<AudioSource>(self))
        source->Stop();
}

void AudioSource_CUSTOM_Play(MonoObject* self, uint64_t delay)
{
    AudioManager* manager = GetAudioManagerPtr();
    delay = AudioManager::ScaleStartDelayToOutputRate(delay, manager != nullptr ? manager->GetSystem() : nullptr);
    if (AudioSource* source = ScriptingObjectToObjectOrRaise<AudioSource>(self))
        source->Play(delay);
}

void AudioSource_Set_Custom_PropClip(MonoObject* self, MonoObject* clip)
{
    AudioClip* native = ScriptingObjectToObject<AudioClip>(clip);
    if (AudioSource* source = ScriptingObjectToObjectOrRaise<AudioSource>(self))
        source->SetAudioClip(native);
}

void AudioSource_Set_Custom_PropTime(MonoObject* self, float seconds)
{
    if (AudioSource* source = ScriptingObjectToObjectOrRaise<AudioSource>(self))
        source->SetTime(seconds);
}

float AudioSource_Get_Custom_PropTime(MonoObject* self)
{
    AudioSource* source = ScriptingObjectToObjectOrRaise<AudioSource>(self);
    return source ? source->GetTime() : 0.0f;
}

void AudioSource_Set_Custom_PropPitch(MonoObject* self, float pitch)
{
    if (AudioSource* source = ScriptingObjectToObjectOrRaise<AudioSource>(self))
        source->SetPitch(pitch);
}

void AudioSource_Set_Custom_PropVolume(MonoObject* self, float volume)
{
    if (AudioSource* source = ScriptingObjectToObjectOrRaise<AudioSource>(self))
        source->SetVolume(volume);
}

float AudioClip_Get_Custom_PropLength(MonoObject* self)
{
    AudioClip* clip = ScriptingObjectToObjectOrRaise<AudioClip>(self);
    return clip ? clip->GetLength() : 0.0f;
}

int AudioClip_Get_Custom_PropFrequency(MonoObject* self)
{
    AudioClip* clip = ScriptingObjectToObjectOrRaise<AudioClip>(self);
    return clip ? clip->GetFrequency() : 0;
}

} // namespace Mirel
