#pragma once

// 32-bit little-endian words and floats read from or written into a byte
// buffer at a byte offset: what tests of binary save files look at and damage.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Mirel
{

inline int32_t WordAt(const std::vector<uint8_t>& bytes, size_t offset)
{
    int32_t value = 0;
    memcpy(&value, bytes.data() + offset, 4);
    return value;
}

inline float FloatAt(const std::vector<uint8_t>& bytes, size_t offset)
{
    float value = 0;
    memcpy(&value, bytes.data() + offset, 4);
    return value;
}

inline void PutWord(std::vector<uint8_t>& bytes, size_t offset, int32_t value)
{
    memcpy(bytes.data() + offset, &value, 4);
}

inline void PutFloat(std::vector<uint8_t>& bytes, size_t offset, float value)
{
    memcpy(bytes.data() + offset, &value, 4);
}

} // namespace Mirel
