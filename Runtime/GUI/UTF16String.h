#pragma once

// The text the GUI passes around: UTF-16 code units, usually a view of a
// managed string's characters (not owned); a copy owns its own.

#include <cstdint>
#include <cstring>

namespace Mirel
{

class UTF16String
{
public:
    UTF16String() = default;
    // A view of length units at text (null or empty gives the empty text).
    UTF16String(const uint16_t* characters, int count)
    {
        if (characters && count > 0)
        {
            text = const_cast<uint16_t*>(characters);
            length = count;
        }
    }
    UTF16String(const UTF16String& other) { CopyFrom(other); }
    UTF16String& operator=(const UTF16String& other)
    {
        if (this != &other)
        {
            Free();
            CopyFrom(other);
        }
        return *this;
    }
    ~UTF16String() { Free(); }

    bool operator==(const UTF16String& other) const
    {
        return length == other.length && (length == 0 || std::memcmp(text, other.text, size_t(length) * 2) == 0);
    }
    bool operator!=(const UTF16String& other) const { return !(*this == other); }

    uint16_t* text = nullptr;
    int length = 0;
    bool owns = false;

private:
    void CopyFrom(const UTF16String& other)
    {
        length = other.length;
        if (length > 0)
        {
            text = new uint16_t[size_t(length)];
            std::memcpy(text, other.text, size_t(length) * 2);
            owns = true;
        }
        else
        {
            text = nullptr;
            owns = false;
        }
    }
    void Free()
    {
        if (owns)
            delete[] text;
        text = nullptr;
        length = 0;
        owns = false;
    }
};

} // namespace Mirel
