#pragma once

// Internal calls of MirelEngine.AudioSource and MirelEngine.AudioClip.

#include "Runtime/Mono/MonoIncludes.h"

#include <cstdint>

namespace Mirel
{

class AudioSystem;

void AudioSource_Set_Custom_PropIgnoreListenerVolume(MonoObject* self, MonoBoolean value);
void AudioSource_Set_Custom_PropLoop(MonoObject* self, MonoBoolean value);
MonoBoolean AudioSource_Get_Custom_PropIsPlaying(MonoObject* self);
void AudioSource_CUSTOM_INTERNAL_CALL_Pause(MonoObject* self);
void AudioSource_CUSTOM_INTERNAL_CALL_Stop(MonoObject* self);
void AudioSource_CUSTOM_Play(MonoObject* self, uint64_t delay);
void AudioSource_Set_Custom_PropClip(MonoObject* self, MonoObject* clip);
void AudioSource_Set_Custom_PropTime(MonoObject* self, float seconds);
float AudioSource_Get_Custom_PropTime(MonoObject* self);
void AudioSource_Set_Custom_PropPitch(MonoObject* self, float pitch);
void AudioSource_Set_Custom_PropVolume(MonoObject* self, float volume);
float AudioClip_Get_Custom_PropLength(MonoObject* self);
int AudioClip_Get_Custom_PropFrequency(MonoObject* self);

} // namespace Mirel
