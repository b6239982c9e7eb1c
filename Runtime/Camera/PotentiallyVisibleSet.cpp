/*
 * Unpacks a bit stream into a matrix of visibility bits and answers visibility questions from it.
 * Decode reads strictly front to back: counts, cell and object maps, remap, quadtree-coded matrix,
 * bounds, then the two spatial trees, so a change in one read shifts those after it. A query turns
 * a point into a cell through the cell tree, then cell and object into a matrix bit through the
 * two maps. Box queries walk the object tree and look up the same kind of bit at the leaves they
 * reach.
 */
#include "Runtime/Camera/PotentiallyVisibleSet.h"

#include <cstring>

namespace Mirel
{

namespace
{

// Caps that keep damaged counts from asking for absurd amounts of memory
// (a few bits of quadtree can fill any matrix); real sets are far below
// them: 16 MB of matrix is, say, 4,096 cells by 32,768 objects.
constexpr uint32_t kMaxMatrixSide = 1u << 16;
constexpr uint64_t kMaxMatrixBits = uint64_t(1) << 27;
constexpr int kMaxCodeTreeNodes = 512;

// Overflow is sticky: after a read past the end, later reads give 0 without moving, so callers can
// read on and test IsOverflowed afterwards. The data is not copied and must outlive the reader.
class BitReader
{
public:
    BitReader(const uint8_t* data, size_t size)
        : m_Data(data)
        , m_BitCount(uint64_t(size) * 8)
    {
    }

    // A value of count bits (at most 32), lowest bit first; reading past the
    // end marks the reader as overflowed and gives 0.
    uint32_t Read(int count)
    {
        if (count == 0)
            return 0;
        if (m_Overflow || m_Position + uint64_t(count) > m_BitCount)
        {
            m_Overflow = true;
            return 0;
        }
        uint32_t value = 0;
        // Position 10 is bit 2 of byte 1. The first bit read lands in bit 0 of the value, so the
        // bits 1, 0, 1 give 5.
        for (int i = 0; i < count; ++i, ++m_Position)
            value |= uint32_t((m_Data[m_Position >> 3] >> (m_Position & 7)) & 1u) << i;
        return value;
    }
    float ReadFloat()
    {
        const uint32_t bits = Read(32);
        float value;
        // Copies the bit pattern: a numeric conversion would change the value, and a pointer cast
        // would break the aliasing rules.
        std::memcpy(&value, &bits, sizeof(value));
        return value;
    }
    bool IsOverflowed() const { return m_Overflow; }

private:
    const uint8_t* m_Data;
    uint64_t m_BitCount;
    uint64_t m_Position = 0;
    bool m_Overflow = false;
};

// A prefix code tree of 8-bit symbols.
struct CodeTree
{
    struct Node
    {
        int first = -1; // -1: a leaf
        int second = -1;
        uint8_t symbol = 0;
    };
    std::vector<Node> nodes; // empty: absent, every symbol is 0

    // Nodes are stored parent first: a 1 bit announces an inner node, followed by its first and
    // then its second subtree; a 0 bit announces a leaf with its symbol. The node and depth caps
    // bound the recursion on damaged data.
    bool ReadNode(BitReader& reader, int depth)
    {
        if (int(nodes.size()) >= kMaxCodeTreeNodes || depth > kMaxCodeTreeNodes || reader.IsOverflowed())
            return false;
        const int index = int(nodes.size());
        nodes.push_back(Node());
        if (reader.Read(1))
        {
            if (!ReadNode(reader, depth + 1))
                return false;
            // The recursion may have reallocated the vector, so the parent is looked up by index
            // again; a reference held across the call could dangle.
            nodes[size_t(index)].first = index + 1;
            const int second = int(nodes.size());
            if (!ReadNode(reader, depth + 1))
                return false;
            nodes[size_t(index)].second = second;
        }
        else
        {
            nodes[size_t(index)].symbol = uint8_t(reader.Read(8));
        }
        return !reader.IsOverflowed();
    }

    // An opening 0 bit means that no tree follows, which still counts as success.
    bool Read(BitReader& reader)
    {
        nodes.clear();
        if (!reader.Read(1))
            return !reader.IsOverflowed();
        return ReadNode(reader, 0);
    }

    // Takes one bit per inner node, 1 to the first child and 0 to the second. Children have higher
    // indices than their parent, so the descent ends even when an overflowed reader gives only
    // zeros.
    uint8_t Decode(BitReader& reader) const
    {
        if (nodes.empty())
            return 0;
        int index = 0;
        while (nodes[size_t(index)].first != -1)
            index = reader.Read(1) ? nodes[size_t(index)].first : nodes[size_t(index)].second;
        return nodes[size_t(index)].symbol;
    }
};

// Expands the quadtree into the matrix. It only ever sets bits, so the matrix must arrive zeroed
// and large enough for width times height bits.
class MatrixDecoder
{
public:
    MatrixDecoder(BitReader& reader, const CodeTree* trees, int width, int height, std::vector<uint8_t>& matrix)
        : m_Reader(reader)
        , m_Trees(trees)
        , m_Width(width)
        , m_Height(height)
        , m_Matrix(matrix)
    {
    }

    void Block(int x, int y, int size)
    {
        // The root block can overhang the matrix. A block that starts outside takes no symbol, so
        // the stream must hold none for it.
        if (x >= m_Width || y >= m_Height || m_Reader.IsOverflowed())
            return;
        // Sizes 2 and 4 have a code tree each; all larger sizes share the third.
        const CodeTree& tree = m_Trees[size == 2 ? 0 : size == 4 ? 1 : 2];
        int symbol = tree.Decode(m_Reader);
        if (size == 2)
        {
            // The low half of the bit index is the column, the high half the row: symbol 6 (bits 1
            // and 2) sets (x + 1, y) and (x, y + 1).
            for (int bit = 0; bit < 4; ++bit)
                if (symbol & (1 << bit))
                    Set(x + (bit & 1), y + (bit >> 1));
            return;
        }
        const int half = size / 2;
        const int quadrantX[4] = {x + half, x, x + half, x};
        const int quadrantY[4] = {y + half, y + half, y, y};
        for (int q = 0; q < 4; ++q)
        {
            // The symbol packs four base-3 digits, lowest first, in the quadrant order above: 0
            // leaves a quadrant clear, 1 fills it, 2 descends. Symbol 5 is 2 + 1 * 3: descend into
            // the first, fill the second, leave the other two.
            const int digit = symbol % 3;
            symbol /= 3;
            if (digit == 1)
                Fill(quadrantX[q], quadrantY[q], half);
            else if (digit == 2)
                Block(quadrantX[q], quadrantY[q], half);
        }
    }

private:
    void Set(int column, int row)
    {
        // Without this clipping, a column past the width would set a bit of the next row.
        if (column >= m_Width || row >= m_Height)
            return;
        const uint64_t bit = uint64_t(row) * uint64_t(m_Width) + uint64_t(column);
        m_Matrix[size_t(bit >> 3)] |= uint8_t(1u << (bit & 7));
    }
    void Fill(int x, int y, int size)
    {
        for (int row = y; row < y + size && row < m_Height; ++row)
            for (int column = x; column < x + size && column < m_Width; ++column)
                Set(column, row);
    }

    BitReader& m_Reader;
    const CodeTree* m_Trees;
    int m_Width;
    int m_Height;
    std::vector<uint8_t>& m_Matrix;
};

// An entry is a presence bit and, when that is 1, an index of the bit width read up front. Absent
// entries become -1, which IsObjectVisible treats as not visible.
bool ReadMap(BitReader& reader, uint32_t count, std::vector<int>& out)
{
    const int width = int(reader.Read(5));
    out.clear();
    for (uint32_t i = 0; i < count && !reader.IsOverflowed(); ++i)
        out.push_back(reader.Read(1) ? int(reader.Read(width)) : -1);
    return !reader.IsOverflowed();
}

// A leaf takes 33 bits, an inner node 99. Children are checked against the announced count because
// they may come later in the stream; the tree descents rely on this and index without checking
// again.
bool ReadSpatialTree(BitReader& reader, uint32_t count, std::vector<PotentiallyVisibleSet::TreeNode>& out)
{
    out.clear();
    for (uint32_t i = 0; i < count && !reader.IsOverflowed(); ++i)
    {
        PotentiallyVisibleSet::TreeNode node;
        if (reader.Read(1))
        {
            node.axis = 3;
            node.second = reader.Read(32);
        }
        else
        {
            node.first = reader.Read(32) & 0x3FFFFFFFu;
            node.second = reader.Read(32);
            node.axis = int(reader.Read(2));
            node.split = reader.ReadFloat();
            // An inner node must name an axis and nodes of its tree.
            if (node.axis == 3 || node.first >= count || node.second >= count)
                return false;
        }
        out.push_back(node);
    }
    return !reader.IsOverflowed();
}

float Axis(const Vector3f& v, int axis)
{
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

} // namespace

void PotentiallyVisibleSet::Clear()
{
    *this = PotentiallyVisibleSet();
}

// Clear resets m_Valid and only the last step sets it, so every early return leaves the set
// invalid.
bool PotentiallyVisibleSet::Decode(const uint8_t* data, size_t size)
{
    Clear();
    BitReader reader(data, size);
    reader.Read(32);
    if (reader.Read(16) != 5)
        return false;
    // At most 31 bits, so the four numbers read with this width fit an int.
    const int width = int(reader.Read(5));
    const uint32_t w = reader.Read(width);
    const uint32_t h = reader.Read(width);
    const uint32_t objects = reader.Read(width);
    const uint32_t cells = reader.Read(width);
    const uint32_t visibleCount = reader.Read(32);
    const uint32_t cellTreeCount = reader.Read(32);
    reader.Read(32);
    const uint32_t objectTreeCount = reader.Read(32);
    if (reader.IsOverflowed() || w > kMaxMatrixSide || h > kMaxMatrixSide)
        return false;
    // Every entry of the maps, the remap and the trees takes at least one
    // bit: counts beyond the stream's length are damage, not a large set.
    const uint64_t bitsLeft = uint64_t(size) * 8;
    // The first operand makes the sum 64-bit, so huge counts cannot wrap round to a small total.
    if (uint64_t(objects) + cells + visibleCount + cellTreeCount + objectTreeCount > bitsLeft)
        return false;

    if (!ReadMap(reader, cells, m_RowMap) || !ReadMap(reader, objects, m_ColumnMap))
        return false;
    const int remapWidth = int(reader.Read(6));
    // Six bits can express up to 63, but the reader handles 32 at most.
    if (remapWidth > 32)
        return false;
    m_ObjectRemap.reserve(visibleCount);
    for (uint32_t i = 0; i < visibleCount && !reader.IsOverflowed(); ++i)
        m_ObjectRemap.push_back(int(reader.Read(remapWidth)));

    const uint64_t matrixBits = uint64_t(w) * uint64_t(h);
    if (matrixBits > kMaxMatrixBits)
        return false;
    // Rows follow one another without padding and the total is rounded up to whole bytes: 10 by 3
    // is 30 bits, hence 4 bytes. When a side is 0, no code trees are read either.
    m_Matrix.assign(size_t((matrixBits + 7) / 8), 0);
    if (!m_Matrix.empty())
    {
        CodeTree trees[3];
        for (CodeTree& tree : trees)
            if (!tree.Read(reader))
                return false;
        // The root block is the smallest power of two, from 2 up, that covers both sides: 5 by 3
        // gives 8.
        int side = 2;
        while (uint32_t(side) < w || uint32_t(side) < h)
            side *= 2;
        MatrixDecoder(reader, trees, int(w), int(h), m_Matrix).Block(0, 0, side);
    }

    m_BoundsMin.x = reader.ReadFloat();
    m_BoundsMin.y = reader.ReadFloat();
    m_BoundsMin.z = reader.ReadFloat();
    m_BoundsMax.x = reader.ReadFloat();
    m_BoundsMax.y = reader.ReadFloat();
    m_BoundsMax.z = reader.ReadFloat();
    // This result also reveals an overflow in the matrix or the bounds, which report none
    // themselves.
    if (!ReadSpatialTree(reader, cellTreeCount, m_CellTree))
        return false;
    if (objectTreeCount > 0 && !ReadSpatialTree(reader, objectTreeCount, m_ObjectTree))
        return false;
    if (reader.IsOverflowed())
    {
        Clear();
        return false;
    }
    m_Width = int(w);
    m_Height = int(h);
    m_ObjectCount = int(objects);
    m_CellCount = int(cells);
    m_Valid = true;
    return true;
}

// The range check also covers map entries beyond the matrix, which Decode does not compare with
// its sides. In a matrix 10 wide, row 2, column 3 is bit 23: byte 2, bit 7.
bool PotentiallyVisibleSet::GetMatrixBit(int row, int column) const
{
    if (row < 0 || column < 0 || row >= m_Height || column >= m_Width)
        return false;
    const uint64_t bit = uint64_t(row) * uint64_t(m_Width) + uint64_t(column);
    return (m_Matrix[size_t(bit >> 3)] >> (bit & 7)) & 1u;
}

int PotentiallyVisibleSet::FindViewCell(const Vector3f& point) const
{
    if (!m_Valid || m_CellTree.empty())
        return -1;
    // Written as a negated test so that a NaN coordinate is rejected too; points on the bounds are
    // inside.
    for (int axis = 0; axis < 3; ++axis)
        if (!(Axis(point, axis) >= Axis(m_BoundsMin, axis) && Axis(point, axis) <= Axis(m_BoundsMax, axis)))
            return -1;
    size_t index = 0;
    // A well-formed tree ends in a leaf within as many steps as it has nodes.
    for (size_t steps = 0; steps <= m_CellTree.size(); ++steps)
    {
        const TreeNode& node = m_CellTree[index];
        if (node.axis == 3)
            return int(node.second);
        // The split is the plane's position negated: with -10, the coordinates 8 and 10 go to
        // first and 12 goes to second.
        index = Axis(point, node.axis) + node.split <= 0.0f ? node.first : node.second;
    }
    return -1;
}

bool PotentiallyVisibleSet::IsObjectVisible(int object, int cell) const
{
    if (!m_Valid || object < 0 || cell < 0 || object >= m_ObjectCount || cell >= m_CellCount)
        return false;
    // The maps let several cells share a row and several objects a column.
    const int row = m_RowMap[size_t(cell)];
    const int column = m_ColumnMap[size_t(object)];
    if (row == -1 || column == -1)
        return false;
    return GetMatrixBit(row, column);
}

int PotentiallyVisibleSet::CountVisible(int cell) const
{
    if (cell < 0 || cell >= m_CellCount)
        return int(m_ObjectRemap.size());
    int count = 0;
    // The slot serves as the object index in the test; slots from m_ObjectCount on count as
    // hidden.
    for (size_t slot = 0; slot < m_ObjectRemap.size(); ++slot)
        count += IsObjectVisible(int(slot), cell) ? 1 : 0;
    return count;
}

void PotentiallyVisibleSet::GetVisible(int cell, std::vector<int>& out) const
{
    out.clear();
    const bool all = cell < 0 || cell >= m_CellCount;
    // The test takes the slot, but the output receives the remapped value stored there.
    for (size_t slot = 0; slot < m_ObjectRemap.size(); ++slot)
        if (all || IsObjectVisible(int(slot), cell))
            out.push_back(m_ObjectRemap[slot]);
}

bool PotentiallyVisibleSet::IsBoxVisible(int cell, const Vector3f& min, const Vector3f& max) const
{
    // Errs towards visible: without trees or a known cell, or for a box that leaves the bounds,
    // nothing can be ruled out.
    if (!m_Valid || cell < 0 || cell >= m_CellCount || m_CellTree.empty() || m_ObjectTree.empty())
        return true;
    for (int axis = 0; axis < 3; ++axis)
        if (!(Axis(min, axis) >= Axis(m_BoundsMin, axis) && Axis(max, axis) <= Axis(m_BoundsMax, axis)))
            return true;
    const Vector3f centre = (min + max) * 0.5f;
    const Vector3f extent = max - centre;
    // Each node is visited at most once, whatever the children indices say.
    std::vector<bool> visited(m_ObjectTree.size(), false);
    std::vector<uint32_t> stack(1, 0);
    while (!stack.empty())
    {
        const uint32_t index = stack.back();
        stack.pop_back();
        if (visited[index])
            continue;
        visited[index] = true;
        const TreeNode& node = m_ObjectTree[index];
        if (node.axis == 3)
        {
            if (IsObjectVisible(int(node.second), cell))
                return true;
            continue;
        }
        // Signed distance of the centre from the plane; the box enters each side it reaches. With
        // split -10 and centre 12, d is 2: extent 3 visits both children, extent 1 only the
        // second.
        const float d = Axis(centre, node.axis) + node.split;
        // Child 0 means none here, as the root is where the walk starts.
        if (d > -Axis(extent, node.axis) && node.second != 0)
            stack.push_back(node.second);
        if (d < Axis(extent, node.axis) && node.first != 0)
            stack.push_back(node.first);
    }
    return false;
}

} // namespace Mirel
