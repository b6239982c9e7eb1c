#pragma once

// How the transfer kinds see a C++ type: its type name in the type tree,
// whether it is a basic value copied as raw bytes, and how a compound value
// lists its fields.
//
// A struct takes part by having a member
//     template <class TransferFunction> void Transfer(TransferFunction& transfer);
// that transfers its fields by name, and a static GetTypeString() (or, for an
// engine class, its GetClassStringStatic()) for the type name. A type that
// cannot have the member (a math type, say) specialises SerializeTraits
// instead, with the same three members as the primary template.

#include <cstdint>
#include <type_traits>

namespace Mirel
{

namespace SerializeDetail
{
template <class T, class = void>
struct HasTypeString : std::false_type
{
};
template <class T>
struct HasTypeString<T, std::void_t<decltype(T::GetTypeString())>> : std::true_type
{
};
} // namespace SerializeDetail

template <class T, class Enable = void>
struct SerializeTraits
{
    static constexpr bool kIsBasic = false;
    static const char* GetTypeString()
    {
        if constexpr (SerializeDetail::HasTypeString<T>::value)
            return T::GetTypeString();
        else
            return T::GetClassStringStatic();
    }
    template <class TransferFunction>
    static void Transfer(T& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};

// Basic values: written as their raw bytes, named by their serialized type.
#define MIREL_SERIALIZE_BASIC_TYPE(Type, Name)                                                                         \
    template <>                                                                                                        \
    struct SerializeTraits<Type>                                                                                       \
    {                                                                                                                  \
        static constexpr bool kIsBasic = true;                                                                         \
        static const char* GetTypeString() { return Name; }                                                            \
    };

MIREL_SERIALIZE_BASIC_TYPE(bool, "bool")
MIREL_SERIALIZE_BASIC_TYPE(char, "char")
MIREL_SERIALIZE_BASIC_TYPE(signed char, "SInt8")
MIREL_SERIALIZE_BASIC_TYPE(unsigned char, "UInt8")
MIREL_SERIALIZE_BASIC_TYPE(short, "SInt16")
MIREL_SERIALIZE_BASIC_TYPE(unsigned short, "UInt16")
MIREL_SERIALIZE_BASIC_TYPE(int, "int")
MIREL_SERIALIZE_BASIC_TYPE(unsigned int, "UInt32")
MIREL_SERIALIZE_BASIC_TYPE(long, "SInt64")
MIREL_SERIALIZE_BASIC_TYPE(unsigned long, "UInt64")
MIREL_SERIALIZE_BASIC_TYPE(long long, "SInt64")
MIREL_SERIALIZE_BASIC_TYPE(unsigned long long, "UInt64")
MIREL_SERIALIZE_BASIC_TYPE(float, "float")
MIREL_SERIALIZE_BASIC_TYPE(double, "double")

#undef MIREL_SERIALIZE_BASIC_TYPE

// Meta flags of a field, as the type tree records them. A field's flags are
// OR-ed with its father's.
enum TransferMetaFlags
{
    kNoTransferFlags = 0,
    // Set by classes on a few fields ("m_Name", "m_FileID", "m_PathID").
    kMarkedFieldFlag = 0x1,
    // Steer the reference remap functors.
    kKeepReferenceFlag = 0x2,
    kClearReferenceFlag = 0x4,
    kNullOutsideTableFlag = 0x80,
    // The reference is followed when collecting dependencies.
    kFollowReferenceFlag = 0x40,
    // No index in the type tree when the transfer option kSkipNoIndexFields is set.
    kNoIndexFlag = 0x1000,
    kVector3fFlag = 0x2000,
    // The stream is aligned to 4 after this field.
    kAlignBytesFlag = 0x4000,
    // Some descendant aligns; propagated upwards, never inherited downwards.
    kAnyChildAlignsFlag = 0x8000,
};

// Options of the transfer kinds.
enum TransferOptions
{
    // Binary kinds: references are converted between instance IDs and the
    // (file ID, path ID) pairs of the file being read or written.
    kConvertFileIDs = 0x1,
    // Type-tree kind: fields flagged kNoIndexFlag get no index.
    kSkipNoIndexFields = 0x20,
    // The data comes from a big-endian file.
    kSwapBytes = 0x200,
    // The object is read on a loading thread and not registered yet.
    kReadOnLoadingThread = 0x800000,
    // The built-in resources file: no version check; objects get all object flags.
    kBuiltinResourcesFile = 0x1000000,
};

} // namespace Mirel
