/*
 * Passes the values of a script's network state through the stream's packer. Each call first
 * resolves the packer; when that raises, the two getters return false and the Serialize calls
 * leave the value as it was. Values come in by pointer and go on as the variables themselves, so
 * the same call can store a value or fill it in.
 */
#include "Runtime/ExportGenerated/MirelEngineBitStream.h"

#include "Runtime/Mono/MonoNetworkScriptBridge.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Network/StatePacker.h"

namespace Mirel
{

namespace
{
// The stream's packer, or null after raising: a stream kept past its call
// reaches nothing.
StatePacker* PackerOrRaise(_MonoObject* self)
{
    StatePacker* packer = GetManagedBitStreamPacker(self);
    if (packer == nullptr)
        RaiseNullExceptionFormatted(
            "The BitStream can only be used during the OnSerializeNetworkView call that got it");
    return packer;
}
} // namespace

bool BitStream_Get_Custom_PropIsReading(_MonoObject* self)
{
    StatePacker* packer = PackerOrRaise(self);
    return packer != nullptr && packer->IsReading();
}

bool BitStream_Get_Custom_PropIsWriting(_MonoObject* self)
{
    StatePacker* packer = PackerOrRaise(self);
    return packer != nullptr && packer->IsWriting();
}

void BitStream_CUSTOM_Serializeb(_MonoObject* self, uint8_t* value)
{
    if (StatePacker* packer = PackerOrRaise(self))
    {
        // The packer takes a bool while the managed side hands over a byte, so the value goes
        // through a local. A nonzero byte, say 5, counts as true and is written back as 1 unless
        // the packer changes the flag.
        bool flag = *value != 0;
        packer->Serialize(flag);
        *value = flag ? 1 : 0;
    }
}

void BitStream_CUSTOM_Serializei(_MonoObject* self, int32_t* value)
{
    if (StatePacker* packer = PackerOrRaise(self))
        packer->Serialize(*value);
}

void BitStream_CUSTOM_Serializef(_MonoObject* self, float* value, float maxDelta)
{
    if (StatePacker* packer = PackerOrRaise(self))
        packer->Serialize(*value, maxDelta);
}

void BitStream_CUSTOM_Serializev(_MonoObject* self, Vector3f* value, float maxDelta)
{
    if (StatePacker* packer = PackerOrRaise(self))
        packer->Serialize(*value, maxDelta);
}

void BitStream_CUSTOM_Serializeq(_MonoObject* self, Quaternionf* value, float maxDelta)
{
    if (StatePacker* packer = PackerOrRaise(self))
        packer->Serialize(*value, maxDelta);
}

void BitStream_CUSTOM_Serializen(_MonoObject* self, NetworkViewID* value)
{
    if (StatePacker* packer = PackerOrRaise(self))
        packer->Serialize(*value);
}

} // namespace Mirel
