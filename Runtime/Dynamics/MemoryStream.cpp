#include "Runtime/Dynamics/MemoryStream.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace Mirel
{

MemoryStream::MemoryStream()
    : m_OwnsBuffer(true)
    , m_ReadPosition(0)
    , m_WritePosition(0)
    , m_Capacity(0)
    , m_Buffer(nullptr)
{
}

MemoryStream::~MemoryStream()
{
    if (m_OwnsBuffer)
        std::free(m_Buffer);
}

uint8_t MemoryStream::readByte()
{
    return ReadValue<uint8_t>();
}

uint16_t MemoryStream::readWord()
{
    return ReadValue<uint16_t>();
}

uint32_t MemoryStream::readDword()
{
    return ReadValue<uint32_t>();
}

float MemoryStream::readFloat()
{
    return ReadValue<float>();
}

double MemoryStream::readDouble()
{
    return ReadValue<double>();
}

// Only what was written can be read: the rest of the block up to the
// capacity holds no data.
void MemoryStream::readBuffer(void* destination, size_t count)
{
    if (count > m_WritePosition || m_ReadPosition > m_WritePosition - count)
        return;
    if (count)
        std::memcpy(destination, m_Buffer + m_ReadPosition, count);
    m_ReadPosition += count;
}

MemoryStream& MemoryStream::storeByte(uint8_t value)
{
    return storeBuffer(&value, sizeof(value));
}

MemoryStream& MemoryStream::storeWord(uint16_t value)
{
    return storeBuffer(&value, sizeof(value));
}

MemoryStream& MemoryStream::storeDword(uint32_t value)
{
    return storeBuffer(&value, sizeof(value));
}

MemoryStream& MemoryStream::storeFloat(float value)
{
    return storeBuffer(&value, sizeof(value));
}

MemoryStream& MemoryStream::storeDouble(double value)
{
    return storeBuffer(&value, sizeof(value));
}

// The block grows by 4096 bytes for small writes and by twice the write for
// large ones, also when the write would fill it exactly.
MemoryStream& MemoryStream::storeBuffer(const void* source, size_t count)
{
    if (m_WritePosition + count >= m_Capacity)
    {
        const size_t capacity = m_Capacity + (count <= 4096 ? 4096 : 2 * count);
        uint8_t* buffer = static_cast<uint8_t*>(std::malloc(capacity));
        if (!buffer)
            throw std::bad_alloc();
        if (m_WritePosition)
            std::memcpy(buffer, m_Buffer, m_WritePosition);
        if (m_OwnsBuffer)
            std::free(m_Buffer);
        m_Buffer = buffer;
        m_Capacity = capacity;
        m_OwnsBuffer = true;
    }
    if (count)
        std::memcpy(m_Buffer + m_WritePosition, source, count);
    m_WritePosition += count;
    return *this;
}

} // namespace Mirel
