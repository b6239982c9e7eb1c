#pragma once

// A growable block of memory read and written as a stream of native-order
// values: where cooked collision data is written for the physics kit to read
// back. Reads never go past the bytes written; a refused read copies
// nothing, and a typed read then answers 0.

#include <cstddef>
#include <cstdint>

namespace Mirel
{

class MemoryStream
{
public:
    // Empty: no memory, capacity 0, owning the blocks it will allocate.
    MemoryStream();
    virtual ~MemoryStream();
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    virtual uint8_t readByte();
    virtual uint16_t readWord();
    virtual uint32_t readDword();
    virtual float readFloat();
    virtual double readDouble();
    virtual void readBuffer(void* destination, size_t count);

    virtual MemoryStream& storeByte(uint8_t value);
    virtual MemoryStream& storeWord(uint16_t value);
    virtual MemoryStream& storeDword(uint32_t value);
    virtual MemoryStream& storeFloat(float value);
    virtual MemoryStream& storeDouble(double value);
    virtual MemoryStream& storeBuffer(const void* source, size_t count);

    size_t GetCapacity() const { return m_Capacity; }
    size_t GetWritePosition() const { return m_WritePosition; }
    size_t GetReadPosition() const { return m_ReadPosition; }
    const uint8_t* GetBuffer() const { return m_Buffer; }

private:
    template <class T>
    T ReadValue()
    {
        T value = T();
        readBuffer(&value, sizeof(T));
        return value;
    }

    bool m_OwnsBuffer;
    size_t m_ReadPosition;
    size_t m_WritePosition;
    size_t m_Capacity;
    uint8_t* m_Buffer;
};

} // namespace Mirel
