#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Mirel
{

// An append-only array of 32-bit values kept as a chain of blocks, so that
// growing never copies what is already stored. The first block holds 4096
// bytes and each new block twice the one before. Flatten copies everything
// once into one buffer for reading.
class GrowableDwordArray
{
public:
    explicit GrowableDwordArray(size_t firstBlockBytes = 4096);

    // False (and nothing stored) when memory runs out.
    bool Append(uint32_t value);
    size_t GetCount() const { return m_Count; }

    // Copies the values, in order, into one buffer that the array owns
    // (replacing an earlier one); an empty array flattens to none. False when
    // memory runs out.
    bool Flatten();
    // The flattened values; null before Flatten or when empty.
    const uint32_t* GetFlattened() const { return m_Flat.get(); }
    size_t GetFlattenedCount() const { return m_FlatCount; }

private:
    struct Block
    {
        std::unique_ptr<uint32_t[]> values;
        size_t capacity = 0; // in values
        size_t used = 0;
    };
    std::vector<Block> m_Blocks;
    size_t m_FirstBlockValues;
    size_t m_Count = 0;
    std::unique_ptr<uint32_t[]> m_Flat;
    size_t m_FlatCount = 0;
};

} // namespace Mirel
