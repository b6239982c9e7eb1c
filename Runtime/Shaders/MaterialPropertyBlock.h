#pragma once

// A handful of per-draw property overrides (floats, vectors, matrices) that a
// renderer lays over a material's runtime sheet just before drawing, without
// touching its saved values. Entries are packed into a fixed buffer of 192
// bytes: no allocation per entry or per application.

#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector4f.h"

#include <cstdint>
#include <mutex>

namespace Mirel
{

class Material;
struct ColorRGBAf;

class MaterialPropertyBlock
{
public:
    enum
    {
        kCapacity = 192,
        kFloatEntrySize = 12,
        kVectorEntrySize = 24,
        kMatrixEntrySize = 72,
    };
    enum EntryType
    {
        kEntryFloat = 0,
        kEntryVector = 1,
        kEntryMatrix = 2,
    };

    // Appends an entry when it fits; false (nothing appended) otherwise.
    bool AddBytes(const void* entry, int length);
    bool AddFloat(int propertyID, float value);
    bool AddVector(int propertyID, const Vector4f& value);
    bool AddColor(int propertyID, const ColorRGBAf& color);
    bool AddMatrix(int propertyID, const Matrix4x4f& value);
    void Clear() { m_Used = 0; }
    int GetBytesUsed() const { return m_Used; }
    // The packed entries, GetBytesUsed() of them: what a copy appends.
    const void* GetBytes() const { return m_Buffer; }

    // Writes the entries into the material's runtime sheet (built first).
    void Apply(Material& material) const;

    // Lifetime shared between the managed wrapper and native users.
    void Retain();
    // True when this was the last reference (the caller frees the block).
    bool Release();
    int GetRefCount() const { return m_RefCount; }

private:
    alignas(4) uint8_t m_Buffer[kCapacity];
    int m_Used = 0;
    std::mutex m_Mutex;
    int m_RefCount = 1;
};

} // namespace Mirel
