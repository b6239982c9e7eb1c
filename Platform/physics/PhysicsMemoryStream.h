#pragma once

// A growable block of bytes that cooked collision data is written to (on the
// loading thread) and read back from (on the main thread). Reads past the
// end fail and leave the stream in its failed state.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Mirel
{

class PhysicsMemoryStream
{
public:
    void WriteBytes(const void* bytes, size_t size)
    {
        const unsigned char* from = static_cast<const unsigned char*>(bytes);
        m_Bytes.insert(m_Bytes.end(), from, from + size);
    }
    template <class T>
    void Write(const T& value)
    {
        WriteBytes(&value, sizeof(T));
    }

    // From the read position on; false (and nothing read) past the end.
    bool ReadBytes(void* out, size_t size) const
    {
        if (m_Failed || size > m_Bytes.size() - m_ReadPosition)
        {
            m_Failed = true;
            return false;
        }
        if (size)
            std::memcpy(out, m_Bytes.data() + m_ReadPosition, size);
        m_ReadPosition += size;
        return true;
    }
    template <class T>
    bool Read(T& value) const
    {
        return ReadBytes(&value, sizeof(T));
    }
    size_t GetRemaining() const { return m_Bytes.size() - m_ReadPosition; }
    void Rewind() const
    {
        m_ReadPosition = 0;
        m_Failed = false;
    }

    const std::vector<unsigned char>& GetBytes() const { return m_Bytes; }
    size_t GetSize() const { return m_Bytes.size(); }
    bool IsEmpty() const { return m_Bytes.empty(); }

private:
    std::vector<unsigned char> m_Bytes;
    mutable size_t m_ReadPosition = 0;
    mutable bool m_Failed = false;
};

} // namespace Mirel
