/*
 * Holds a mesh's vertex channels and index buffer, and keeps them in agreement while they are
 * edited. An empty channel is an absent one; a filled one is set with as many items as m_Vertices,
 * so positions go in before other channels and indices. Sub-meshes are ranges that lie one after
 * another in the byte array m_IndexBuffer, and resizing one moves those behind it. SetVertices and
 * SetIndices check their input before they change anything, then raise the dirty flags and message
 * the users in m_Users through SetChannelsDirty.
 */
#include "Runtime/Filters/Mesh/LodMesh.h"

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Filters/VertexRoutines.h"
#include "Runtime/Geometry/TriangleStrips.h"
#include "Runtime/Math/AABBMinMax.h"
#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

namespace Mirel
{

namespace
{

// Leaves an empty channel empty, since filling it would make GetAvailableChannels report a channel
// the mesh does not have.
template <class T>
void ResizeChannel(std::vector<T>& channel, size_t count, const T& fill)
{
    if (!channel.empty())
        channel.resize(count, fill);
}

template <class T>
void ResizeChannelRepeatingLast(std::vector<T>& channel, size_t count)
{
    if (!channel.empty())
    {
        const T last = channel.back();
        channel.resize(count, last);
    }
}

// A direction through the inverse transpose, normalised; not longer than
// 1e-5 it becomes zero.
Vector3f TransformNormal(const Matrix3x3f& inverseTranspose, const Vector3f& v)
{
    // The inverse transpose keeps a normal at right angles to its surface under uneven scale. With
    // x scaled by 2, the normal (1, 1, 0) becomes (0.5, 1, 0) and the surface direction (1, -1, 0)
    // becomes (2, -1, 0); their dot product is still 0.
    const Vector3f n = inverseTranspose.MultiplyVector3(v);
    const float length = Magnitude(n);
    if (length > 1e-5f)
        return n / length;
    return Vector3f(0.0f, 0.0f, 0.0f);
}

} // namespace

Mesh::Mesh(BaseAllocator* allocator, ObjectCreationMode mode)
    : NamedObject(allocator, mode)
    , m_SubMeshes(1)
    , m_LocalAABB(AABB::zero)
{
}

Mesh::~Mesh()
{
    // Sent while the users are still listed; after ClearList there would be nobody to tell.
    NotifyUsers(kOnDidModifyMeshDelete);
    m_Users.ClearList();
}

void Mesh::NotifyUsers(const MessageIdentifier& message)
{
    // A user may leave the list while it hears the message.
    ListNode<Object>* node = m_Users.GetHead().GetNext();
    // The list is a ring closed by its head, so arriving back at the head ends the walk. The next
    // node is fetched before the message, because a user that leaves takes its own node out of the
    // ring.
    while (node != &m_Users.GetHead())
    {
        ListNode<Object>* next = node->GetNext();
        if (Object* user = node->GetData())
        {
            MessageData data;
            SendMessageToObject(*user, message, data);
        }
        node = next;
    }
}

unsigned Mesh::GetAvailableChannels() const
{
    unsigned mask = 0;
    if (!m_Vertices.empty())
        mask |= kVertexChannelVertex;
    if (!m_Normals.empty())
        mask |= kVertexChannelNormal;
    if (!m_Colors.empty())
        mask |= kVertexChannelColor;
    if (!m_UV.empty())
        mask |= kVertexChannelTexCoord0;
    if (!m_UV1.empty())
        mask |= kVertexChannelTexCoord1;
    if (!m_Tangents.empty())
        mask |= kVertexChannelTangent;
    return mask;
}

// position counts indices, not bytes, and is not checked: it must be below m_IndexBuffer.size() /
// GetIndexSize(). memcpy is used because the buffer is an array of bytes, and reading it through a
// wider pointer type would be undefined.
uint32_t Mesh::ReadIndex(size_t position) const
{
    if (m_Use16BitIndices)
    {
        uint16_t index;
        std::memcpy(&index, &m_IndexBuffer[position * 2], 2);
        return index;
    }
    uint32_t index;
    std::memcpy(&index, &m_IndexBuffer[position * 4], 4);
    return index;
}

// Flags are only added here, so earlier changes are not lost when a later call passes false. Users
// are messaged even when both arguments are false, which SetBoneWeights relies on.
void Mesh::SetChannelsDirty(bool vertexDataChanged, bool indexDataChanged)
{
    m_VertexDataChanged |= vertexDataChanged;
    m_IndexDataChanged |= indexDataChanged;
    NotifyUsers(kOnDidModifyMesh);
}

// The checks run before anything changes, so a refused call leaves the mesh as it was. A null
// pointer or a negative count is taken as 0 vertices, which a mesh that has vertices accepts only
// when it stores no indices.
bool Mesh::SetVertices(const Vector3f* positions, int count)
{
    if (count < 0 || (count > 0 && !positions))
        count = 0;
    const size_t newCount = static_cast<size_t>(count);
    // With an unchanged count the indices and other channels still fit, so only the positions are
    // replaced. The bounds are not recomputed on this path; a caller that needs them calls
    // RecalculateBounds.
    if (newCount == m_Vertices.size())
    {
        if (newCount)
            std::copy(positions, positions + newCount, m_Vertices.begin());
        SetChannelsDirty(true, false);
        return true;
    }
    if (count >= kMaxVertexCount)
    {
        ErrorString("Mesh.vertices is too large. A mesh may not have more than 65000 vertices.");
        return false;
    }
    const size_t indexCount = m_IndexBuffer.size() / GetIndexSize();
    for (size_t i = 0; i < indexCount; ++i)
        if (ReadIndex(i) >= newCount)
        {
            ErrorString("Mesh.vertices is too small. The supplied vertex array has less vertices than are "
                        "referenced by the triangles array.");
            return false;
        }

    // Grows or cuts the filled channels to the new count, so that they keep one item per vertex.
    // New texture coordinates are zero and new colours opaque white.
    ResizeChannel(m_UV, newCount, Vector2f(0.0f, 0.0f));
    ResizeChannel(m_UV1, newCount, Vector2f(0.0f, 0.0f));
    ResizeChannel(m_Colors, newCount, ColorRGBA32(255, 255, 255, 255));
    ResizeChannelRepeatingLast(m_Skin, newCount);
    ResizeChannelRepeatingLast(m_Tangents, newCount);
    ResizeChannelRepeatingLast(m_Normals, newCount);

    const bool hadPositions = !m_Vertices.empty();
    m_Vertices.assign(positions, positions + newCount);
    if (!hadPositions)
    {
        RecalculateBoundsSilently();
        NotifyUsers(kOnDidModifyMeshBounds);
    }
    SetChannelsDirty(true, true);
    return true;
}

namespace
{

// No data means removal of the channel and counts as success. A count other than the vertex count
// is an error, which leaves the old channel in place: with 4 vertices, 4 items or none are
// accepted.
template <class T>
bool SetChannel(std::vector<T>& channel, const T* data, int count, size_t vertexCount, const char* error)
{
    if (!data || count <= 0)
    {
        channel.clear();
        return true;
    }
    if (static_cast<size_t>(count) != vertexCount)
    {
        ErrorString(error);
        return false;
    }
    channel.assign(data, data + count);
    return true;
}

} // namespace

bool Mesh::SetNormals(const Vector3f* normals, int count)
{
    const bool empty = !normals || count <= 0;
    if (!SetChannel(m_Normals, normals, count, m_Vertices.size(),
                    "Mesh.normals is out of bounds. The supplied array needs to be the same size as the "
                    "Mesh.vertices array."))
        return false;
    if (!empty)
        SetChannelsDirty(true, false);
    return true;
}

bool Mesh::SetUV(const Vector2f* uv, int count)
{
    const bool empty = !uv || count <= 0;
    if (!SetChannel(m_UV, uv, count, m_Vertices.size(),
                    "Mesh.uv is out of bounds. The supplied array needs to be the same size as the Mesh.vertices "
                    "array."))
        return false;
    if (!empty)
        SetChannelsDirty(true, false);
    return true;
}

bool Mesh::SetUV1(const Vector2f* uv, int count)
{
    const bool empty = !uv || count <= 0;
    if (!SetChannel(m_UV1, uv, count, m_Vertices.size(),
                    "Mesh.uv1 is out of bounds. The supplied array needs to be the same size as the Mesh.vertices "
                    "array."))
        return false;
    if (!empty)
        SetChannelsDirty(true, false);
    return true;
}

bool Mesh::SetColors(const ColorRGBA32* colors, int count)
{
    const bool empty = !colors || count <= 0;
    if (!SetChannel(m_Colors, colors, count, m_Vertices.size(),
                    "Mesh.colors is out of bounds. The supplied array needs to be the same size as the "
                    "Mesh.vertices array."))
        return false;
    if (!empty)
        SetChannelsDirty(true, false);
    return true;
}

bool Mesh::SetTangents(const Vector4f* tangents, int count)
{
    const bool empty = !tangents || count <= 0;
    if (!SetChannel(m_Tangents, tangents, count, m_Vertices.size(),
                    "Mesh.tangents is out of bounds. The supplied array needs to be the same size as the "
                    "Mesh.vertices array."))
        return false;
    if (!empty)
        SetChannelsDirty(true, false);
    return true;
}

bool Mesh::SetBoneWeights(const BoneInfluence* weights, int count)
{
    const bool empty = !weights || count <= 0;
    if (!SetChannel(m_Skin, weights, count, m_Vertices.size(),
                    "Mesh.boneWeights is out of bounds. The supplied array needs to be the same size as the "
                    "Mesh.vertices array."))
        return false;
    // Both flags stay down, as skin weights are not among the channels in GetAvailableChannels;
    // the call only messages the users.
    if (!empty)
        SetChannelsDirty(false, false);
    return true;
}

void Mesh::SetBindposes(const Matrix4x4f* poses, int count)
{
    if (!poses || count <= 0)
        m_BindPose.clear();
    else
        m_BindPose.assign(poses, poses + count);
}

// Replaces one sub-mesh's indices in four steps: check the input, resize its byte range, move the
// offsets of later sub-meshes, then write the indices and derive triangle count, vertex range and
// box. A failed check returns before anything has changed. The width of the source and the width
// of the mesh's buffer are independent.
bool Mesh::SetIndices(const void* indices, int count, int subMeshIndex, int flags)
{
    const bool source16 = (flags & kMeshIndices16Bit) != 0;
    const bool strip = (flags & kMeshIndicesStrip) != 0;
    if (count > 0 && !indices)
    {
        ErrorString("failed setting triangles. triangles is NULL");
        return false;
    }
    if (count < 0)
        count = 0;
    if (subMeshIndex < 0 || subMeshIndex >= GetSubMeshCount())
    {
        ErrorString("Failed setting triangles. Submesh index is out of bounds.");
        return false;
    }
    if (!strip && count % 3 != 0)
    {
        ErrorString("Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.");
        return false;
    }
    const size_t vertexCount = m_Vertices.size();
    // Called again after the index buffer has been resized, so indices must not point into
    // m_IndexBuffer.
    auto sourceIndex = [&](int i) -> uint32_t
    {
        if (source16)
            return static_cast<const uint16_t*>(indices)[i];
        return static_cast<const uint32_t*>(indices)[i];
    };
    bool outOfBounds = false;
    if (count > 0)
    {
        for (int i = 0; i < count && !outOfBounds; ++i)
            outOfBounds = sourceIndex(i) >= vertexCount;
    }
    else
    {
        const size_t existing = m_IndexBuffer.size() / GetIndexSize();
        for (size_t i = 0; i < existing && !outOfBounds; ++i)
            outOfBounds = ReadIndex(i) >= vertexCount;
    }
    if (outOfBounds)
    {
        ErrorString("Failed setting triangles. Some indices are referencing out of bounds vertices.");
        return false;
    }

    SubMesh& subMesh = m_SubMeshes[subMeshIndex];
    const size_t indexSize = GetIndexSize();
    const size_t oldBytes = subMesh.indexCount * indexSize;
    const size_t newBytes = static_cast<size_t>(count) * indexSize;
    const size_t start = subMesh.firstByte;
    // The range is overwritten below, so it does not matter which of its bytes go. With 16-bit
    // indices, 6 at byte 0 replaced by 9 grow the range from 12 to 18 bytes: 6 bytes are inserted
    // at byte 12, and a sub-mesh that started there starts at 18.
    if (newBytes < oldBytes)
        m_IndexBuffer.erase(m_IndexBuffer.begin() + start, m_IndexBuffer.begin() + start + (oldBytes - newBytes));
    else if (newBytes > oldBytes)
        m_IndexBuffer.insert(m_IndexBuffer.begin() + start + oldBytes, newBytes - oldBytes, 0);

    subMesh.indexCount = static_cast<uint32_t>(count);
    subMesh.isTriStrip = strip ? 1 : 0;
    for (size_t i = subMeshIndex + 1; i < m_SubMeshes.size(); ++i)
        m_SubMeshes[i].firstByte =
            m_SubMeshes[i - 1].firstByte + m_SubMeshes[i - 1].indexCount * static_cast<uint32_t>(indexSize);

    uint32_t smallest = 0, largest = 0;
    for (int i = 0; i < count; ++i)
    {
        const uint32_t index = sourceIndex(i);
        uint8_t* at = &m_IndexBuffer[start + static_cast<size_t>(i) * indexSize];
        if (indexSize == 2)
        {
            const uint16_t narrow = static_cast<uint16_t>(index);
            std::memcpy(at, &narrow, 2);
        }
        else
            std::memcpy(at, &index, 4);
        smallest = i == 0 ? index : std::min(smallest, index);
        largest = i == 0 ? index : std::max(largest, index);
    }
    if (strip)
    {
        std::vector<uint32_t> wide(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            wide[i] = sourceIndex(i);
        subMesh.triangleCount = static_cast<uint32_t>(CountTrianglesInStrip(wide.data(), count));
    }
    else
        subMesh.triangleCount = static_cast<uint32_t>(count / 3);
    // The lowest to highest vertex in use, both included: indices 4, 5, 7 give firstVertex 4 and
    // vertexCount 4.
    subMesh.firstVertex = count > 0 ? smallest : 0;
    subMesh.vertexCount = count > 0 ? largest - smallest + 1 : 0;
    // Reads the indices back through ReadIndex, so it must follow the writing loop.
    RecalculateSubMeshBounds(subMesh);
    NotifyUsers(kOnDidModifyMeshBounds);

    if (flags & kMeshRebuildCollisionTriangles)
        RebuildCollisionTriangles();
    SetChannelsDirty(false, true);
    return true;
}

// The pointer type fixes the flags here: SetIndices gets an untyped pointer and relies on them for
// the width.
bool Mesh::SetTriangles(const uint32_t* indices, int count, int subMesh, bool strip)
{
    return SetIndices(indices, count, subMesh, strip ? 6 : 4);
}

bool Mesh::SetTriangles(const uint16_t* indices, int count, int subMesh, bool strip)
{
    return SetIndices(indices, count, subMesh, strip ? 7 : 5);
}

// Cuts or extends at the end only, which works because the ranges are stored in order. If
// sub-meshes start at bytes 0, 12 and 30, a count of 1 cuts the buffer at 12. Added sub-meshes are
// empty and start at the buffer's end; a count of 0 or less leaves none at all.
void Mesh::SetSubMeshCount(int count)
{
    if (count <= 0)
    {
        m_IndexBuffer.clear();
        m_SubMeshes.clear();
        return;
    }
    const size_t n = static_cast<size_t>(count);
    if (n < m_SubMeshes.size())
    {
        m_IndexBuffer.resize(m_SubMeshes[n].firstByte);
        m_SubMeshes.resize(n);
    }
    else
    {
        while (m_SubMeshes.size() < n)
        {
            SubMesh added;
            added.firstByte = static_cast<uint32_t>(m_IndexBuffer.size());
            m_SubMeshes.push_back(added);
        }
    }
}

void Mesh::AppendTriangles(std::vector<uint32_t>& out, int subMeshIndex) const
{
    if (subMeshIndex < 0 || subMeshIndex >= GetSubMeshCount())
    {
        ErrorString("Failed getting triangles. Submesh index is out of bounds.");
        return;
    }
    const SubMesh& subMesh = m_SubMeshes[subMeshIndex];
    const size_t first = subMesh.firstByte / GetIndexSize();
    const size_t count = subMesh.indexCount;
    if (!subMesh.isTriStrip)
    {
        out.reserve(out.size() + count);
        for (size_t i = 0; i < count; ++i)
            out.push_back(ReadIndex(first + i));
        return;
    }
    if (count < 3)
        return;
    out.reserve(out.size() + 3 * count);
    for (size_t i = 0; i + 2 < count; ++i)
    {
        const uint32_t a = ReadIndex(first + i), b = ReadIndex(first + i + 1), c = ReadIndex(first + i + 2);
        // Triangles with a repeated index have no area and serve to join strips. They are skipped,
        // but i still counts them, as winding depends on the position in the strip.
        if (a == b || a == c || b == c)
            continue;
        // Each step along a strip flips the winding, so odd triangles swap their first two
        // indices: 0, 1, 2, 3 gives (0, 1, 2) and (2, 1, 3).
        if (i % 2 == 0)
            out.insert(out.end(), {a, b, c});
        else
            out.insert(out.end(), {b, a, c});
    }
}

void Mesh::GetTriangles(std::vector<uint32_t>& out) const
{
    out.clear();
    for (int i = 0; i < GetSubMeshCount(); ++i)
        AppendTriangles(out, i);
}

void Mesh::GetTriangles(std::vector<uint32_t>& out, int subMesh) const
{
    out.clear();
    AppendTriangles(out, subMesh);
}

void Mesh::GetTriangleStrip(std::vector<uint32_t>& out, int subMeshIndex) const
{
    out.clear();
    if (subMeshIndex < 0 || subMeshIndex >= GetSubMeshCount())
    {
        ErrorString("Failed getting triangles. Submesh index is out of bounds.");
        return;
    }
    const SubMesh& subMesh = m_SubMeshes[subMeshIndex];
    if (!subMesh.isTriStrip)
        return;
    const size_t first = subMesh.firstByte / GetIndexSize();
    for (size_t i = 0; i < subMesh.indexCount; ++i)
        out.push_back(ReadIndex(first + i));
}

void Mesh::SetBounds(const AABB& bounds)
{
    m_LocalAABB = bounds;
    NotifyUsers(kOnDidModifyMeshBounds);
}

void Mesh::RecalculateSubMeshBounds(SubMesh& subMesh) const
{
    if (subMesh.indexCount == 0)
    {
        subMesh.localAABB = AABB::zero;
        return;
    }
    AABBMinMax box;
    const size_t first = subMesh.firstByte / GetIndexSize();
    for (size_t i = 0; i < subMesh.indexCount; ++i)
    {
        const uint32_t index = ReadIndex(first + i);
        // Indices without a vertex are skipped; if none is left, the box never became valid and
        // the result is the zero box.
        if (index < m_Vertices.size())
            box.Encapsulate(m_Vertices[index]);
    }
    if (box.IsValid())
        box.ToAABB(subMesh.localAABB);
    else
        subMesh.localAABB = AABB::zero;
}

// Sends no message, so SetVertices and RecalculateBounds can send it once the boxes are done. The
// mesh's box covers all vertices, a sub-mesh's box only those its indices name.
void Mesh::RecalculateBoundsSilently()
{
    if (m_Vertices.empty())
        m_LocalAABB = AABB::zero;
    else
    {
        AABBMinMax box;
        for (const Vector3f& p : m_Vertices)
            box.Encapsulate(p);
        box.ToAABB(m_LocalAABB);
    }
    for (SubMesh& subMesh : m_SubMeshes)
        RecalculateSubMeshBounds(subMesh);
}

void Mesh::RecalculateBounds()
{
    RecalculateBoundsSilently();
    NotifyUsers(kOnDidModifyMeshBounds);
}

void Mesh::RecalculateNormals()
{
    m_Normals.resize(m_Vertices.size());
    if (!m_Vertices.empty())
    {
        std::vector<uint32_t> triangles;
        GetTriangles(triangles);
        CalculateVertexNormals(m_Vertices.data(), triangles.data(), m_Vertices.size(), triangles.size() / 3,
                               m_Normals.data());
    }
    SetChannelsDirty(true, false);
}

// Turns plain lists into strips one sub-mesh at a time. Sub-meshes that are strips already or
// empty are passed over, and a list that Stripify refuses stays as it is. The 16-bit flag is left
// out because strip holds 32-bit values, whatever the mesh's own width.
void Mesh::Optimize()
{
    RecalculateBounds();
    std::vector<uint32_t> triangles;
    std::vector<uint32_t> strip;
    for (int i = 0; i < GetSubMeshCount(); ++i)
    {
        if (m_SubMeshes[i].isTriStrip || m_SubMeshes[i].indexCount == 0)
            continue;
        GetTriangles(triangles, i);
        strip.clear();
        if (Stripify(triangles.data(), static_cast<int>(triangles.size()), strip))
            SetIndices(strip.data(), static_cast<int>(strip.size()), i,
                       kMeshIndicesStrip | kMeshRebuildCollisionTriangles);
    }
    SetChannelsDirty(false, true);
}

void Mesh::Clear()
{
    m_SubMeshes.assign(1, SubMesh());
    // The width can change without converting anything because the index buffer is emptied along
    // with it.
    m_Use16BitIndices = 1;
    m_IndexBuffer.clear();
    m_Vertices.clear();
    m_UV.clear();
    m_UV1.clear();
    m_Colors.clear();
    m_Tangents.clear();
    m_Normals.clear();
    m_Skin.clear();
    m_CollisionTriangles.clear();
    m_CollisionVertexCount = 0;
    SetChannelsDirty(true, true);
}

// Counts up to the highest index in use: indices 0, 2, 5 give 6, and no triangles give 0.
void Mesh::RebuildCollisionTriangles()
{
    GetTriangles(m_CollisionTriangles);
    uint32_t count = 0;
    for (uint32_t index : m_CollisionTriangles)
        count = std::max(count, index + 1);
    m_CollisionVertexCount = static_cast<int>(count);
}

void Mesh::CopyTransformed(const Mesh& source, const Matrix4x4f& matrix)
{
    if (&source == this)
        return;
    Matrix3x3f inverseTranspose(matrix);
    inverseTranspose.InvertTranspose();

    m_Vertices.resize(source.m_Vertices.size());
    for (size_t i = 0; i < m_Vertices.size(); ++i)
        m_Vertices[i] = matrix.MultiplyPoint3(source.m_Vertices[i]);
    m_Normals.resize(source.m_Normals.size());
    for (size_t i = 0; i < m_Normals.size(); ++i)
        m_Normals[i] = TransformNormal(inverseTranspose, source.m_Normals[i]);
    m_Tangents.resize(source.m_Tangents.size());
    for (size_t i = 0; i < m_Tangents.size(); ++i)
    {
        const Vector4f& t = source.m_Tangents[i];
        // w is carried over untouched; only the direction is transformed and normalised.
        m_Tangents[i] = Vector4f(TransformNormal(inverseTranspose, Vector3f(t.x, t.y, t.z)), t.w);
    }
    // Flag and buffer go together: ReadIndex interprets the bytes by the flag.
    m_Use16BitIndices = source.m_Use16BitIndices;
    m_IndexBuffer = source.m_IndexBuffer;
    m_SubMeshes = source.m_SubMeshes;
    m_Skin = source.m_Skin;
    m_UV = source.m_UV;
    m_UV1 = source.m_UV1;
    m_Colors = source.m_Colors;
    m_LocalAABB = source.m_LocalAABB;
    m_CollisionVertexCount = source.m_CollisionVertexCount;
    m_CollisionTriangles = source.m_CollisionTriangles;
    SetChannelsDirty(true, true);
}

// Hands the stored fields, base class first, to the transfer object under their names. m_Users and
// the two dirty flags are not among them, so they exist only at run time. m_Use16BitIndices comes
// before m_IndexBuffer, whose bytes cannot be interpreted without it.
template <class TransferFunction>
void Mesh::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(5);
    transfer.Transfer(m_Use16BitIndices, "m_Use16BitIndices", kMarkedFieldFlag);
    transfer.Transfer(m_SubMeshes, "m_SubMeshes", kMarkedFieldFlag);
    transfer.Transfer(m_MeshCompression, "m_MeshCompression", kMarkedFieldFlag);
    transfer.Align();
    transfer.Transfer(m_IndexBuffer, "m_IndexBuffer", kMarkedFieldFlag);
    transfer.Align();
    transfer.Transfer(m_Vertices, "m_Vertices", kMarkedFieldFlag);
    transfer.Transfer(m_Skin, "m_Skin", kMarkedFieldFlag);
    transfer.Transfer(m_BindPose, "m_BindPose", kMarkedFieldFlag);
    transfer.Transfer(m_UV, "m_UV", kMarkedFieldFlag);
    transfer.Transfer(m_UV1, "m_UV1", kMarkedFieldFlag);
    transfer.Transfer(m_Tangents, "m_Tangents", kMarkedFieldFlag);
    transfer.Transfer(m_Normals, "m_Normals", kMarkedFieldFlag);
    transfer.Align();
    transfer.Transfer(m_LocalAABB, "m_LocalAABB", kMarkedFieldFlag);
    transfer.Transfer(m_Colors, "m_Colors", kMarkedFieldFlag);
    transfer.Transfer(m_CollisionTriangles, "m_CollisionTriangles", kMarkedFieldFlag);
    transfer.Transfer(m_CollisionVertexCount, "m_CollisionVertexCount", kMarkedFieldFlag);
    transfer.Transfer(m_MeshUsageFlags, "m_MeshUsageFlags", kMarkedFieldFlag);
}
MIREL_IMPLEMENT_TRANSFER(Mesh)

} // namespace Mirel
