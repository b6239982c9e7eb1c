/*
 * Reads the arguments of a remote call from the stream, one for each parameter kind the receiving
 * method declares. The kinds alone decide how the bits are read, so they must follow the order in
 * which the sender wrote the values. Each value is placed in the caller's BlockAllocator and the
 * argument only points to it, so the arguments are usable no longer than those blocks. A failure
 * does not stop the loop; it shows in the result of Unpack, which the caller checks before using
 * the values.
 */
#include "Runtime/Network/RPCArguments.h"

#include "Platform/net/BitStream.h"
#include "Platform/net/StringCompressor.h"
#include "Runtime/Network/StatePacker.h"

#include <cstring>
#include <new>
#include <string>

namespace Mirel
{

namespace
{
// A value of the type, zeroed, in the invocation's blocks.
template <class T>
T* NewValue(BlockAllocator& values, RPCArgument& argument)
{
    argument.size = sizeof(T);
    T* value = new (values.Allocate(sizeof(T), alignof(T))) T();
    argument.value = value;
    return value;
}

// Bytes in the invocation's blocks; never null, even for none.
uint8_t* NewBytes(BlockAllocator& values, RPCArgument& argument, size_t size)
{
    argument.size = size;
    uint8_t* bytes = static_cast<uint8_t*>(values.Allocate(size > 0 ? size : 1, 1));
    argument.value = bytes;
    return bytes;
}

// Reads a string: false for one over the limit (it does not match); one
// whose coding breaks off arrives as null.
bool ReadString(BitStream& stream, BlockAllocator& values, RPCArgument& argument)
{
    const size_t start = stream.GetReadOffset();
    uint16_t count = 0;
    if (!stream.Read(count))
        return false;
    if (count > RPCArguments::kMaxStringBytes)
        return false;
    // The count was only a look ahead: DecodeString starts again at the beginning of the string,
    // count included.
    stream.SetReadOffset(start);
    std::string text;
    if (!StringCompressor::DecodeString(stream, text, RPCArguments::kMaxStringBytes))
        return true;
    // An empty string still gets a non-null value with size 0, which tells it apart from one whose
    // decoding broke off.
    uint8_t* bytes = NewBytes(values, argument, text.size());
    if (!text.empty())
        std::memcpy(bytes, text.data(), text.size());
    return true;
}
} // namespace

bool RPCArguments::Unpack(BitStream& stream, const std::vector<RPCParameterKind>& kinds, const NetworkMessageInfo& info,
                          BlockAllocator& values, std::vector<RPCArgument>& arguments)
{
    // Clears what an earlier call left behind, so an argument that gets no value below keeps its
    // defaults.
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
            packer.Serialize(*NewValue<bool>(values, argument));
            break;
        case kRPCParameterInt:
        case kRPCParameterPlayer:
            packer.Serialize(*NewValue<int32_t>(values, argument));
            break;
        case kRPCParameterFloat:
            packer.Serialize(*NewValue<float>(values, argument), 0.0f);
            break;
        case kRPCParameterString:
            // The read stands to the left of && so that the string is still taken from the stream
            // after an earlier failure.
            readsOK = ReadString(stream, values, argument) && readsOK;
            break;
        case kRPCParameterViewID:
            packer.Serialize(*NewValue<NetworkViewID>(values, argument));
            break;
        case kRPCParameterVector3:
        {
            Vector3f* vector = NewValue<Vector3f>(values, argument);
            *vector = Vector3f(0, 0, 0);
            packer.Serialize(*vector, 0.0f);
            break;
        }
        case kRPCParameterQuaternion:
        {
            Quaternionf* rotation = NewValue<Quaternionf>(values, argument);
            *rotation = Quaternionf(0, 0, 0, 1);
            packer.Serialize(*rotation, 0.0f);
            break;
        }
        case kRPCParameterMessageInfo:
            *NewValue<NetworkMessageInfo>(values, argument) = info;
            // Takes nothing from the stream; the receiver's own information about the call fills
            // this parameter.
            break;
        case kRPCParameterByteArray:
        {
            int32_t length = 0;
            packer.Serialize(length);
            // The length sizes nothing before the stream shows it holds that
            // many bytes.
            if (!packer.IsOK() || length < 0 || size_t(length) > stream.GetNumberOfUnreadBits() / 8)
            {
                // With 799 unread bits only 99 whole bytes are left, so a length of 100 ends here,
                // before any memory is allocated for it.
                readsOK = false;
                break;
            }
            uint8_t* bytes = NewBytes(values, argument, size_t(length));
            if (length > 0)
                packer.Serialize(bytes, length);
            break;
        }
        case kRPCParameterUnsupported:
            // Nothing is read or skipped for such a kind, so values after it may come from the
            // wrong place in the stream; the false result covers them too.
            supported = false;
            break;
        }
    }
    // The three checks cover different failures: a kind that cannot be read, a refused string or
    // byte array, and a read that failed inside the packer.
    return supported && readsOK && packer.IsOK();
}

} // namespace Mirel
