#pragma once

// Internal calls of MirelEngine.BitStream: the state an OnSerializeNetworkView
// call reads or writes, through the packer the stream object holds for the
// length of that call. Outside it every call raises NullReferenceException.

#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Network/NetworkViewID.h"

#include <cstdint>

struct _MonoObject;

namespace Mirel
{

bool BitStream_Get_Custom_PropIsReading(_MonoObject* self);
bool BitStream_Get_Custom_PropIsWriting(_MonoObject* self);
void BitStream_CUSTOM_Serializeb(_MonoObject* self, uint8_t* value);
void BitStream_CUSTOM_Serializei(_MonoObject* self, int32_t* value);
void BitStream_CUSTOM_Serializef(_MonoObject* self, float* value, float maxDelta);
void BitStream_CUSTOM_Serializev(_MonoObject* self, Vector3f* value, float maxDelta);
void BitStream_CUSTOM_Serializeq(_MonoObject* self, Quaternionf* value, float maxDelta);
void BitStream_CUSTOM_Serializen(_MonoObject* self, NetworkViewID* value);

} // namespace Mirel
