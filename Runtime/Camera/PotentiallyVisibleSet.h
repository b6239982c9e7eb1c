#pragma once

// A level's potentially-visible set: which objects can be seen from which
// view cell. Decoded once per level from its bit stream (least significant
// bit first); queries are then array lookups and short tree descents.
// Damaged or truncated data decodes as no set at all.

#include "Runtime/Math/Vector3f.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Mirel
{

class PotentiallyVisibleSet
{
public:
    // False (and an empty set) for data that holds no set: another version,
    // too short, or counts and trees that do not fit together.
    bool Decode(const uint8_t* data, size_t size);
    bool IsValid() const { return m_Valid; }
    void Clear();

    // -1 without a view-cell tree or outside the set's bounds.
    int FindViewCell(const Vector3f& point) const;
    bool IsObjectVisible(int object, int cell) const;
    // The object indices visible from the cell, in slot order; a cell
    // outside the set gives every object.
    int CountVisible(int cell) const;
    void GetVisible(int cell, std::vector<int>& out) const;
    // True unless the set can tell that no object around the box is visible.
    bool IsBoxVisible(int cell, const Vector3f& min, const Vector3f& max) const;

    int GetViewCellCount() const { return m_CellCount; }
    int GetObjectCount() const { return m_ObjectCount; }
    int GetVisibleObjectCount() const { return int(m_ObjectRemap.size()); }
    bool GetMatrixBit(int row, int column) const;

    struct TreeNode
    {
        // Leaf: axis 3 and the value in second.
        int axis = 3;
        uint32_t first = 0;
        uint32_t second = 0;
        float split = 0.0f;
    };

private:
    bool m_Valid = false;
    int m_Width = 0;
    int m_Height = 0;
    int m_ObjectCount = 0;
    int m_CellCount = 0;
    std::vector<int> m_RowMap;
    std::vector<int> m_ColumnMap;
    std::vector<int> m_ObjectRemap;
    std::vector<uint8_t> m_Matrix;
    Vector3f m_BoundsMin;
    Vector3f m_BoundsMax;
    std::vector<TreeNode> m_CellTree;
    std::vector<TreeNode> m_ObjectTree;
};

} // namespace Mirel
