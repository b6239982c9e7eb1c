#include "Runtime/Network/RPCArguments.h"

#include "Platform/net/BitStream.h"
#include "Platform/net/StringCompressor.h"
#include "Runtime/Network/StatePacker.h"

namespace Mirel
{

namespace
{
// Reads a string: false for one over the limit (it does not match); one
// whose coding breaks off arrives as null.
bool ReadString(BitStream& stream, RPCArgument& argument)
{
    const size_t start = stream.GetReadOffset();
    uint16_t count = 0;
    if (!stream.Read(count))
        return false;
    if (count > RPCArguments::kMaxStringBytes)
        return false;
    stream.SetReadOffset(start);
    if (!StringCompressor::DecodeString(stream, argument.text, RPCArguments::kMaxStringBytes))
    {
        argument.isNull = true;
        argument.text.clear();
    }
    return true;
}
} // namespace

bool RPCArguments::Unpack(BitStream& stream, const std::vector<RPCParameterKind>& kinds, const NetworkMessageInfo& info,
                          std::vector<RPCArgument>& arguments)
{
    arguments.assign(kinds.size(), RPCArgument());
    StatePacker packer(stream, true);
    bool supported = true;
    bool readsOK = true;
    for (size_t i = 0; i < kinds.size(); ++i)
    {
        RPCArgument& argument = arguments[i];
        argument.kind = kinds[i];
        switch (kinds[i])
        {
        case kRPCParameterBool:
            packer.Serialize(argument.boolean);
            break;
        case kRPCParameterInt:
        case kRPCParameterPlayer:
            packer.Serialize(argument.integer);
            break;
        case kRPCParameterFloat:
            packer.Serialize(argument.real, 0.0f);
            break;
        case kRPCParameterString:
            readsOK = ReadString(stream, argument) && readsOK;
            break;
        case kRPCParameterViewID:
            packer.Serialize(argument.viewID);
            break;
        case kRPCParameterVector3:
            packer.Serialize(argument.vector, 0.0f);
            break;
        case kRPCParameterQuaternion:
            packer.Serialize(argument.rotation, 0.0f);
            break;
        case kRPCParameterMessageInfo:
            argument.info = info;
            break;
        case kRPCParameterByteArray:
        {
            int32_t length = 0;
            packer.Serialize(length);
            // The length sizes nothing before the stream shows it holds that
            // many bytes.
            if (!packer.IsOK() || length < 0 || size_t(length) > stream.GetNumberOfUnreadBits() / 8)
            {
                readsOK = false;
                break;
            }
            argument.bytes.resize(size_t(length));
            if (length > 0)
                packer.Serialize(argument.bytes.data(), length);
            break;
        }
        case kRPCParameterUnsupported:
            supported = false;
            break;
        }
    }
    return supported && readsOK && packer.IsOK();
}

} // namespace Mirel
