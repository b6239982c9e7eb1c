#pragma once

// The arguments of a script RPC read from its parameter stream, one per
// parameter of the method, by the parameter's kind:
//   bool 1 bit; int32 and player 32 bits; float 32 bits; string in the
//   kit's string coding; view ID in its compact coding; Vector3 three
//   floats; Quaternion four floats (x, y, z, w); the message info nothing
//   (made from the call); a one-dimensional array an int32 length and that
//   many bytes.
// Any other kind makes the call not match its method. Reading knows nothing
// of the managed runtime: the scripting bridge maps a method's parameter
// types to kinds and the values to managed ones.

#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Utilities/BlockAllocator.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Mirel
{

class BitStream;

enum RPCParameterKind
{
    kRPCParameterBool = 0,
    kRPCParameterInt,
    kRPCParameterPlayer,
    kRPCParameterFloat,
    kRPCParameterString,
    kRPCParameterViewID,
    kRPCParameterVector3,
    kRPCParameterQuaternion,
    kRPCParameterMessageInfo,
    kRPCParameterByteArray,
    kRPCParameterUnsupported,
};

// One argument as read. Its value lies in the block allocator given to
// Unpack, laid out as the managed runtime takes such a parameter: bool one
// byte, int32 (also a player), float, NetworkViewID, Vector3f, Quaternionf
// (x, y, z, w), NetworkMessageInfo; a string or an array holds its bytes
// there (size of them), from which the caller makes the managed object. A
// string that could not be decoded, and a value of an unsupported or unread
// kind, have no value.
struct RPCArgument
{
    RPCParameterKind kind = kRPCParameterUnsupported;
    void* value = nullptr;
    size_t size = 0;

    template <class T>
    const T& As() const
    {
        return *static_cast<const T*>(value);
    }
    bool IsNull() const { return value == nullptr; }
};

class RPCArguments
{
public:
    // The longest string an RPC may carry, in bytes.
    static const size_t kMaxStringBytes = 4096;

    // The block size of the allocator that holds one invocation's values.
    static const int kValueBlockSize = 1024;

    // Reads one argument per kind from the stream (the remaining kinds are
    // still read after an unsupported one), its value in the allocator
    // (which the caller frees once the call is over). True when every kind
    // was supported and every read succeeded. A string too long for
    // kMaxStringBytes, or an array longer than the stream, fails the read
    // before anything of its size is allocated; a string whose coding is
    // otherwise broken arrives as null without failing.
    static bool Unpack(BitStream& stream, const std::vector<RPCParameterKind>& kinds, const NetworkMessageInfo& info,
                       BlockAllocator& values, std::vector<RPCArgument>& arguments);
};

} // namespace Mirel
