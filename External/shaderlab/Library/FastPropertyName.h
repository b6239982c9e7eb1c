#pragma once

// A shader property's identity: one integer per name, handed out once per
// process. The two top bits tell where the value lives: 00 an ordinary name
// (a sequence number, kept in property sheets), 01 a built-in vector, 10 a
// built-in matrix, 11 a built-in texture (the index in the device's arrays).

namespace Mirel
{

class FastPropertyName
{
public:
    enum : unsigned
    {
        kBuiltinVectorTag = 0x40000000u,
        kBuiltinMatrixTag = 0x80000000u,
        kBuiltinTexTag = 0xC0000000u,
        kTagMask = 0xC0000000u,
        kOrdinaryLimit = 0x3FFFFFFFu,
    };

    int index = -1;

    FastPropertyName() = default;

    // Sets the ID of name; the same text gives the same ID while the shader
    // language's state lives. An ordinary ID is never handed out twice in a
    // process: after the state is made again, a name gets a new one.
    void Init(const char* name);
    const char* GetName() const;

    bool IsBuiltin() const { return static_cast<unsigned>(index) > kOrdinaryLimit && index != -1; }
    bool IsBuiltinVector() const { return (static_cast<unsigned>(index) & kTagMask) == kBuiltinVectorTag; }
    bool IsBuiltinMatrix() const { return (static_cast<unsigned>(index) & kTagMask) == kBuiltinMatrixTag; }
    bool IsBuiltinTex() const { return index != -1 && (static_cast<unsigned>(index) & kTagMask) == kBuiltinTexTag; }
    int BuiltinIndex() const { return static_cast<int>(static_cast<unsigned>(index) & ~kTagMask); }

    bool operator==(const FastPropertyName& other) const { return index == other.index; }
    bool operator!=(const FastPropertyName& other) const { return index != other.index; }
    bool operator<(const FastPropertyName& other) const { return index < other.index; }
};

// The ID of name, registering it when new.
inline int GetPropertyID(const char* name)
{
    FastPropertyName id;
    id.Init(name);
    return id.index;
}

} // namespace Mirel
