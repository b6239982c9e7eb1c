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

#include <cstddef>
#include <cstdint>
#include <string>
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

struct RPCArgument
{
    RPCParameterKind kind = kRPCParameterUnsupported;
    bool boolean = false;
    int32_t integer = 0;
    float real = 0.0f;
    // A string that could not be decoded arrives as null.
    bool isNull = false;
    std::string text;
    NetworkViewID viewID;
    Vector3f vector = Vector3f(0, 0, 0);
    Quaternionf rotation = Quaternionf(0, 0, 0, 1);
    NetworkMessageInfo info;
    std::vector<uint8_t> bytes;
};

class RPCArguments
{
public:
    // The longest string an RPC may carry, in bytes.
    static const size_t kMaxStringBytes = 4096;

    // Reads one argument per kind from the stream (the remaining kinds are
    // still read after an unsupported one). True when every kind was
    // supported and every read succeeded. A string too long for
    // kMaxStringBytes, or an array longer than the stream, fails the read
    // before anything of its size is allocated; a string whose coding is
    // otherwise broken arrives as null without failing.
    static bool Unpack(BitStream& stream, const std::vector<RPCParameterKind>& kinds, const NetworkMessageInfo& info,
                       std::vector<RPCArgument>& arguments);
};

} // namespace Mirel
