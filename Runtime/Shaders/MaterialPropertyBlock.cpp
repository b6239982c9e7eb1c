/*
 * Packs property overrides back to back into a fixed byte buffer and later replays them into a
 * material's sheet. Each typed Add method builds one entry, an 8-byte header (property ID, then
 * type tag) followed by raw floats, and passes it to AddBytes, which refuses what does not fit.
 * Apply walks the same layout from the front, so the entry sizes, the tags and the copy lengths on
 * both sides must change together.
 */
#include "Runtime/Shaders/MaterialPropertyBlock.h"

#include "External/shaderlab/Library/PropertySheet.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Shaders/Material.h"

#include <cstring>

namespace Mirel
{

bool MaterialPropertyBlock::AddBytes(const void* entry, int length)
{
    // An entry goes in whole or not at all. Two matrices use 144 of the 192 bytes; a third would
    // need 216 and is refused, while two vectors (48) still fit.
    if (length < 0 || m_Used + length > kCapacity)
        return false;
    std::memcpy(m_Buffer + m_Used, entry, static_cast<size_t>(length));
    m_Used += length;
    return true;
}

bool MaterialPropertyBlock::AddFloat(int propertyID, float value)
{
    uint8_t entry[kFloatEntrySize];
    const int32_t header[2] = {propertyID, kEntryFloat};
    std::memcpy(entry, header, 8);
    std::memcpy(entry + 8, &value, 4);
    return AddBytes(entry, kFloatEntrySize);
}

bool MaterialPropertyBlock::AddVector(int propertyID, const Vector4f& value)
{
    uint8_t entry[kVectorEntrySize];
    const int32_t header[2] = {propertyID, kEntryVector};
    const float values[4] = {value.x, value.y, value.z, value.w};
    std::memcpy(entry, header, 8);
    std::memcpy(entry + 8, values, 16);
    return AddBytes(entry, kVectorEntrySize);
}

bool MaterialPropertyBlock::AddColor(int propertyID, const ColorRGBAf& color)
{
    // Stored as a vector entry, so Apply writes it with SetVector and cannot tell that it was a
    // colour.
    return AddVector(propertyID, Vector4f{color.r, color.g, color.b, color.a});
}

bool MaterialPropertyBlock::AddMatrix(int propertyID, const Matrix4x4f& value)
{
    uint8_t entry[kMatrixEntrySize];
    const int32_t header[2] = {propertyID, kEntryMatrix};
    std::memcpy(entry, header, 8);
    std::memcpy(entry + 8, value.GetPtr(), 64);
    return AddBytes(entry, kMatrixEntrySize);
}

void MaterialPropertyBlock::Apply(Material& material) const
{
    ShaderLab::PropertySheet& sheet = material.GetProperties();
    int offset = 0;
    // The loop needs room for a full header, and each branch checks its payload too, because
    // AddBytes takes raw bytes. An unknown tag or a cut-off entry ends the walk: without a known
    // size the next entry cannot be found.
    while (offset + 8 <= m_Used)
    {
        int32_t header[2];
        std::memcpy(header, m_Buffer + offset, 8);
        const uint8_t* data = m_Buffer + offset + 8;
        if (header[1] == kEntryFloat && offset + kFloatEntrySize <= m_Used)
        {
            float value;
            std::memcpy(&value, data, 4);
            sheet.SetFloat(header[0], value);
            offset += kFloatEntrySize;
        }
        else if (header[1] == kEntryVector && offset + kVectorEntrySize <= m_Used)
        {
            float v[4];
            std::memcpy(v, data, 16);
            sheet.SetVector(header[0], Vector4f{v[0], v[1], v[2], v[3]});
            offset += kVectorEntrySize;
        }
        else if (header[1] == kEntryMatrix && offset + kMatrixEntrySize <= m_Used)
        {
            Matrix4x4f matrix;
            std::memcpy(matrix.GetPtr(), data, 64);
            sheet.SetMatrix(header[0], matrix);
            offset += kMatrixEntrySize;
        }
        else
            break;
    }
}

void MaterialPropertyBlock::Retain()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    ++m_RefCount;
}

bool MaterialPropertyBlock::Release()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Decrement and test share one lock, so with two references left and two threads releasing,
    // exactly one sees zero.
    return --m_RefCount == 0;
}

} // namespace Mirel
