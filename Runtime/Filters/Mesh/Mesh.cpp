/*
 * Implements the mesh's checked edits, its upload to the device, the reduced skin tables,
 * collision cooking and serialization. An edit checks its input before it touches an array, then
 * raises changed flags and messages the users; GetVertexBuffer later reads those flags to decide
 * what to send. A loaded mesh is filled by Transfer, has its collision streams cooked in
 * AwakeOnLoadingThread, and in AwakeObject is checked, given its collision meshes and uploaded.
 * The skin tables are built on demand from m_Skin and have to be dropped whenever it changes.
 */
#include "Runtime/Filters/Mesh/Mesh.h"

#include "Platform/physics/PhysicsMeshCooking.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Filters/Mesh/CompressedMesh.h"
#include "Runtime/Filters/VertexRoutines.h"
#include "Runtime/Geometry/TriangleStrips.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/AABBMinMax.h"
#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>
#include <string>

// The mesh's reports keep the source name they have always carried.
#undef MIREL_SOURCE_FILE
#define MIREL_SOURCE_FILE "Runtime/Filters/Mesh/LodMesh"

namespace Mirel
{

namespace
{

// An empty channel stays empty, which keeps the rule that a channel holds either nothing or one
// element per vertex. Vertices added to a channel in use get the fill value.
template <class T>
void ResizeChannel(std::vector<T>& channel, size_t count, const T& fill)
{
    if (!channel.empty())
        channel.resize(count, fill);
}

// Like ResizeChannel, but added vertices repeat the last element: normals A, B grown to four
// become A, B, B, B. Shrinking just cuts the tail.
template <class T>
void ResizeChannelRepeatingLast(std::vector<T>& channel, size_t count)
{
    if (!channel.empty())
    {
        // Copied out first, because the element lives in the storage that is about to be resized.
        const T last = channel.back();
        channel.resize(count, last);
    }
}

// A direction through the inverse transpose, normalised; not longer than
// 1e-5 it becomes zero.
Vector3f TransformNormal(const Matrix3x3f& inverseTranspose, const Vector3f& v)
{
    // The inverse transpose keeps a normal perpendicular to its surface under uneven scale. With
    // scale (2, 1, 1) the direction (1, 1, 0) becomes (0.5, 1, 0), still at right angles to the
    // surface direction (1, -1, 0), which became (2, -1, 0).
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
    // A mesh may be made before there is a device; GetVertexBuffer then creates the buffer at
    // first use.
    if (GfxDevice* device = GetGfxDevicePtr())
        m_VBO = device->CreateVBO();
}

// Users hear of the deletion first, while the arrays and buffers still exist, and the list is
// emptied last.
Mesh::~Mesh()
{
    NotifyUsers(kOnDidModifyMeshDelete);
    ReleaseCollisionData();
    if (m_VBO)
    {
        // A living device deletes the buffer it created. Once the device is gone the buffer is
        // deleted directly.
        if (GfxDevice* device = GetGfxDevicePtr())
            device->DeleteVBO(m_VBO);
        else
            delete m_VBO;
        m_VBO = nullptr;
    }
    m_Users.ClearList();
}

// Gives up the finished collision meshes and also any cooked streams that AwakeObject has not yet
// turned into one. The mesh owns all four, and the pointers are reset so that none of them is left
// dangling.
void Mesh::ReleaseCollisionData()
{
    ReleaseTriangleMesh(m_TriangleMesh);
    ReleaseConvexMesh(m_ConvexMesh);
    m_TriangleMesh = nullptr;
    m_ConvexMesh = nullptr;
    delete m_CookedTriangles;
    delete m_CookedConvex;
    m_CookedTriangles = nullptr;
    m_CookedConvex = nullptr;
}

// Walks the circular list until it comes back to the head. A node that carries no object is passed
// over.
void Mesh::NotifyUsers(const MessageIdentifier& message)
{
    // A user may leave the list while it hears the message.
    ListNode<Object>* node = m_Users.GetHead().GetNext();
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

// A channel counts as available as soon as it is not empty; FillVertexBufferData is what compares
// its length. Positions, normals and the first texture coordinates give 1 + 2 + 8 = 11.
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

// The position counts indices from the start of the whole buffer, not bytes and not from a
// sub-mesh, and the caller must keep it in range. With 16-bit indices, position 5 reads bytes 10
// and 11.
uint32_t Mesh::ReadIndex(size_t position) const
{
    if (m_Use16BitIndices)
    {
        uint16_t index;
        // Copied byte by byte because the buffer is an array of uint8_t; reading it through a
        // wider pointer would break the language's aliasing rules.
        std::memcpy(&index, &m_IndexBuffer[position * 2], 2);
        return index;
    }
    uint32_t index;
    std::memcpy(&index, &m_IndexBuffer[position * 4], 4);
    return index;
}

// The flags are only added to here, so passing false does not cancel a change that still waits for
// its upload. Users are messaged even when both arguments are false.
void Mesh::SetChannelsDirty(bool vertexDataChanged, bool indexDataChanged)
{
    m_VertexDataChanged |= vertexDataChanged;
    m_IndexDataChanged |= indexDataChanged;
    NotifyUsers(kOnDidModifyMesh);
}

bool Mesh::SetVertices(const Vector3f* positions, int count)
{
    // A null pointer or a negative count means no vertices.
    if (count < 0 || (count > 0 && !positions))
        count = 0;
    const size_t newCount = static_cast<size_t>(count);
    // With the count unchanged the stored indices and the other channels still fit, so the
    // positions are overwritten in place. The bounds stay as they are; a caller that moved
    // vertices calls RecalculateBounds.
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
    // Every stored index must still name a vertex. With triangle 0, 1, 2 in the buffer a new count
    // of 2 is refused, since index 2 is not below 2. To shrink further the indices have to be
    // replaced first. The scan comes before any resize so that a refusal changes nothing.
    const size_t indexCount = m_IndexBuffer.size() / GetIndexSize();
    for (size_t i = 0; i < indexCount; ++i)
        if (ReadIndex(i) >= newCount)
        {
            ErrorString("Mesh.vertices is too small. The supplied vertex array has less vertices than are "
                        "referenced by the triangles array.");
            return false;
        }

    // From here on nothing can be refused. The channels in use follow the new count so that each
    // still holds one element per vertex.
    ResizeChannel(m_UV, newCount, Vector2f(0.0f, 0.0f));
    ResizeChannel(m_UV1, newCount, Vector2f(0.0f, 0.0f));
    ResizeChannel(m_Colors, newCount, ColorRGBA32(255, 255, 255, 255));
    ResizeChannelRepeatingLast(m_Skin, newCount);
    DropSkinTables(); // a table is only good for the skin length it was built from
    ResizeChannelRepeatingLast(m_Tangents, newCount);
    ResizeChannelRepeatingLast(m_Normals, newCount);

    // Only the first positions of a mesh set its bounds. Replacing existing ones keeps the bounds,
    // which may have been given through SetBounds.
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

// Stores a per-vertex channel, or clears it when no data is given. Any other count than the vertex
// count is refused with the caller's message before the channel is touched, so positions must be
// set before the other channels.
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
    // SetChannel returns true both for stored and for cleared data, so the two cases are told
    // apart here.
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
    // New weights may have the same length as the old ones, and length is all GetSkinCache
    // compares. Without this it would go on returning tables made from the old weights.
    DropSkinTables();
    // Neither changed flag is raised, because the weights are not among the data that
    // FillVertexBufferData hands to the device. Users still get the message.
    if (!empty)
        SetChannelsDirty(false, false);
    return true;
}

// The poses are indexed by bone, not by vertex, so their count is not tied to the vertex count. A
// null pointer or a count of zero or less removes them.
void Mesh::SetBindposes(const Matrix4x4f* poses, int count)
{
    if (!poses || count <= 0)
        m_BindPose.clear();
    else
        m_BindPose.assign(poses, poses + count);
}

// Replaces the indices of one sub-mesh inside the shared buffer. The input is checked first; then
// the sub-mesh's byte range is resized in place, later sub-meshes are moved along, the indices are
// written in the mesh's own width, and the derived counts, vertex range and bounds are renewed
// before users are told.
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
    // Hides the width of the supplied array, so that the range check, the copy and the strip count
    // below share one way of reading it.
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

    // The bytes are added or removed within this sub-mesh's own range, which leaves the contents
    // of its neighbours intact. With 16-bit indices, going from 6 to 3 at byte 0 erases bytes 0 to
    // 5; the 6 bytes that remain are overwritten below.
    SubMesh& subMesh = m_SubMeshes[subMeshIndex];
    const size_t indexSize = GetIndexSize();
    const size_t oldBytes = subMesh.indexCount * indexSize;
    const size_t newBytes = static_cast<size_t>(count) * indexSize;
    const size_t start = subMesh.firstByte;
    if (newBytes < oldBytes)
        m_IndexBuffer.erase(m_IndexBuffer.begin() + start, m_IndexBuffer.begin() + start + (oldBytes - newBytes));
    else if (newBytes > oldBytes)
        m_IndexBuffer.insert(m_IndexBuffer.begin() + start + oldBytes, newBytes - oldBytes, 0);

    subMesh.indexCount = static_cast<uint32_t>(count);
    subMesh.isTriStrip = strip ? 1 : 0;
    // Each later sub-mesh starts where the one before it ends. In the same example the next one
    // moves from byte 12 to byte 6. The walk must go upwards, as each start is derived from the
    // one just corrected.
    for (size_t i = subMeshIndex + 1; i < m_SubMeshes.size(); ++i)
        m_SubMeshes[i].firstByte =
            m_SubMeshes[i - 1].firstByte + m_SubMeshes[i - 1].indexCount * static_cast<uint32_t>(indexSize);

    // The first index seeds both values, since starting from zero would make the smallest come out
    // as 0 every time.
    uint32_t smallest = 0, largest = 0;
    for (int i = 0; i < count; ++i)
    {
        const uint32_t index = sourceIndex(i);
        uint8_t* at = &m_IndexBuffer[start + static_cast<size_t>(i) * indexSize];
        if (indexSize == 2)
        {
            // The index was found to be below the vertex count, and SetVertices refuses to grow a
            // mesh to 65536 vertices, so for a mesh sized there the value fits in 16 bits.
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
        // CountTrianglesInStrip is given 32-bit indices here, so the strip is widened first
        // whatever the source width. The count cannot come from the length alone when a strip
        // repeats vertices.
        std::vector<uint32_t> wide(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            wide[i] = sourceIndex(i);
        subMesh.triangleCount = static_cast<uint32_t>(CountTrianglesInStrip(wide.data(), count));
    }
    else
        subMesh.triangleCount = static_cast<uint32_t>(count / 3);
    // The span from the lowest to the highest index used, not the number of distinct vertices:
    // indices 4, 5, 9 give a first vertex of 4 and a count of 6. An empty sub-mesh gets 0 and 0.
    subMesh.firstVertex = count > 0 ? smallest : 0;
    subMesh.vertexCount = count > 0 ? largest - smallest + 1 : 0;
    // Reads the indices back from the buffer, so it has to follow the copy and the new indexCount.
    // Only this sub-mesh's box is renewed; m_LocalAABB is left alone.
    RecalculateSubMeshBounds(subMesh);
    NotifyUsers(kOnDidModifyMeshBounds);

    // Works on all sub-meshes through GetTriangles. Callers that leave the flag out keep the
    // previous collision triangles.
    if (flags & kMeshRebuildCollisionTriangles)
        RebuildCollisionTriangles();
    SetChannelsDirty(false, true);
    return true;
}

// 4 is kMeshRebuildCollisionTriangles alone and 6 adds kMeshIndicesStrip. The bit for 16-bit input
// stays clear.
bool Mesh::SetTriangles(const uint32_t* indices, int count, int subMesh, bool strip)
{
    return SetIndices(indices, count, subMesh, strip ? 6 : 4);
}

// The same flags as the 32-bit overload plus kMeshIndices16Bit: 5 for a list, 7 for a strip.
bool Mesh::SetTriangles(const uint16_t* indices, int count, int subMesh, bool strip)
{
    return SetIndices(indices, count, subMesh, strip ? 7 : 5);
}

void Mesh::SetSubMeshCount(int count)
{
    // With no sub-meshes left SetIndices refuses any sub-mesh number, until a positive count is
    // set here or Clear puts one back.
    if (count <= 0)
    {
        m_IndexBuffer.clear();
        m_SubMeshes.clear();
        return;
    }
    const size_t n = static_cast<size_t>(count);
    if (n < m_SubMeshes.size())
    {
        // The buffer is cut where the first dropped sub-mesh begins, which is right because
        // sub-meshes lie in order without gaps. With three sub-meshes starting at bytes 0, 12 and
        // 24, a count of 1 leaves 12 bytes. The start has to be read before the entry itself is
        // removed.
        m_IndexBuffer.resize(m_SubMeshes[n].firstByte);
        m_SubMeshes.resize(n);
    }
    else
    {
        while (m_SubMeshes.size() < n)
        {
            SubMesh added;
            // Added sub-meshes begin at the end of the buffer. Several added together share that
            // start until SetIndices fills one and moves those behind it.
            added.firstByte = static_cast<uint32_t>(m_IndexBuffer.size());
            m_SubMeshes.push_back(added);
        }
    }
}

// Adds a sub-mesh's triangles to the output, three indices each, and keeps what is already there.
// A plain list is copied as it stands; a strip is unrolled. A bad sub-mesh number reports an error
// and adds nothing.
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
    // An upper bound: a strip of n indices yields at most n - 2 triangles.
    out.reserve(out.size() + 3 * count);
    for (size_t i = 0; i + 2 < count; ++i)
    {
        const uint32_t a = ReadIndex(first + i), b = ReadIndex(first + i + 1), c = ReadIndex(first + i + 2);
        // A window that repeats a vertex has no area. Strips use such windows to join separate
        // runs, so they are skipped.
        if (a == b || a == c || b == c)
            continue;
        // Winding alternates along a strip, so odd windows swap their first two indices: 0, 1, 2,
        // 3 gives 0, 1, 2 and then 2, 1, 3. The position in the strip decides, so skipped windows
        // count too and the facing stays right after a join.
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

// Returns the strip exactly as stored, repeated vertices included, where GetTriangles would unroll
// it. An out of range number reports an error; a plain list gives an empty result without one.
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

// Takes the box as given, without comparing it with the positions. The boxes of the sub-meshes are
// not touched.
void Mesh::SetBounds(const AABB& bounds)
{
    m_LocalAABB = bounds;
    NotifyUsers(kOnDidModifyMeshBounds);
}

// Encloses just the vertices that the sub-mesh's indices name, so a vertex used twice is merely
// visited twice. Without indices the box is zero.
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
        if (index < m_Vertices.size())
            box.Encapsulate(m_Vertices[index]);
    }
    // If no index named a vertex, nothing was enclosed and the box has no meaningful extent.
    if (box.IsValid())
        box.ToAABB(subMesh.localAABB);
    else
        subMesh.localAABB = AABB::zero;
}

// Renews the mesh's box from all positions, whether indexed or not, and then each sub-mesh's box
// from its indices. It sends no message, so that SetVertices can choose when its users hear of it.
void Mesh::RecalculateBoundsSilently()
{
    if (m_Vertices.empty())
        m_LocalAABB = AABB::zero;
    else
    {
        AABBMinMax box;
        // The mesh has at least one position here, so the box is valid when it is converted.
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

// Builds normals from the triangles of all sub-meshes together, with strips unrolled first. The
// array is sized beforehand because CalculateVertexNormals writes through a bare pointer.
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

// Turns plain-list sub-meshes into strips where Stripify succeeds; one that it cannot convert
// keeps its list. The bounds are renewed first.
void Mesh::Optimize()
{
    RecalculateBounds();
    std::vector<uint32_t> triangles;
    std::vector<uint32_t> strip;
    for (int i = 0; i < GetSubMeshCount(); ++i)
    {
        // Strips are already in the wanted form, and an empty sub-mesh has nothing to convert.
        if (m_SubMeshes[i].isTriStrip || m_SubMeshes[i].indexCount == 0)
            continue;
        GetTriangles(triangles, i);
        // The vector is reused from one sub-mesh to the next, so the previous strip has to go.
        strip.clear();
        if (Stripify(triangles.data(), static_cast<int>(triangles.size()), strip))
            SetIndices(strip.data(), static_cast<int>(strip.size()), i,
                       kMeshIndicesStrip | kMeshRebuildCollisionTriangles);
    }
    SetChannelsDirty(false, true);
}

void Mesh::Clear()
{
    // One empty sub-mesh remains, as after construction, so SetIndices can be used on sub-mesh 0
    // once there are positions.
    m_SubMeshes.assign(1, SubMesh());
    m_Use16BitIndices = 1;
    m_IndexBuffer.clear();
    m_Vertices.clear();
    m_UV.clear();
    m_UV1.clear();
    m_Colors.clear();
    m_Tangents.clear();
    m_Normals.clear();
    m_Skin.clear();
    DropSkinTables();
    m_CollisionTriangles.clear();
    m_CollisionVertexCount = 0;
    SetChannelsDirty(true, true);
}

// Keeps its own unrolled 32-bit copy of the triangles, separate from the index buffer. The vertex
// count is the highest index plus one: triangles 0, 1, 2 and 2, 1, 5 give 6, although vertices 3
// and 4 are unused.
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
    // Copying a mesh onto itself does nothing, so the matrix is not applied in that case.
    if (&source == this)
        return;
    // Derived once from the 3x3 part of the matrix; directions take no translation, unlike the
    // positions below.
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
        m_Tangents[i] = Vector4f(TransformNormal(inverseTranspose, Vector3f(t.x, t.y, t.z)), t.w);
    }
    // The width travels with the bytes. Taking the buffer without it would make ReadIndex split
    // the same bytes at the wrong places.
    m_Use16BitIndices = source.m_Use16BitIndices;
    m_IndexBuffer = source.m_IndexBuffer;
    m_SubMeshes = source.m_SubMeshes;
    m_Skin = source.m_Skin;
    DropSkinTables();
    m_UV = source.m_UV;
    m_UV1 = source.m_UV1;
    m_Colors = source.m_Colors;
    m_LocalAABB = source.m_LocalAABB;
    m_CollisionVertexCount = source.m_CollisionVertexCount;
    m_CollisionTriangles = source.m_CollisionTriangles;
    SetChannelsDirty(true, true);
}

// --- The device side ---

unsigned Mesh::GetChannelsForLoad() const
{
    // Tangents only go up when a caller asks for them.
    return kVertexChannelVertex | (GetAvailableChannels() & (kVertexChannelNormal | kVertexChannelTexCoord0 |
                                                             kVertexChannelTexCoord1 | kVertexChannelColor));
}

// Collects pointers for an upload and reports in missing the requested channels that have no
// usable array. The pointers lead straight into the mesh's arrays, so the result has to be used
// before any of them changes.
void Mesh::FillVertexBufferData(unsigned channels, unsigned& missing, VertexBufferData& data)
{
    missing = 0;
    const size_t vertexCount = m_Vertices.size();
    // A channel is handed over only when it holds one element per vertex.
    auto channel = [&](auto& array, unsigned bit) -> void*
    {
        if (!(channels & bit))
            return nullptr;
        if (array.empty() || array.size() != vertexCount)
        {
            missing |= bit;
            return nullptr;
        }
        return array.data();
    };
    // Requested colours are never left out for being empty: the mesh is given white ones, which
    // stay in m_Colors afterwards. This must come before the pointer to the colours is taken.
    if ((channels & kVertexChannelColor) && m_Colors.empty())
        m_Colors.assign(vertexCount, ColorRGBA32(255, 255, 255, 255));

    data = VertexBufferData();
    data.channel[kShaderChannelVertex] = channel(m_Vertices, kVertexChannelVertex);
    data.channel[kShaderChannelNormal] = channel(m_Normals, kVertexChannelNormal);
    data.channel[kShaderChannelColor] = channel(m_Colors, kVertexChannelColor);
    data.channel[kShaderChannelTexCoord0] = channel(m_UV, kVertexChannelTexCoord0);
    // The second coordinates fall back to the first.
    if ((channels & kVertexChannelTexCoord1) && m_UV1.empty())
        data.channel[kShaderChannelTexCoord1] = channel(m_UV, kVertexChannelTexCoord1);
    else
        data.channel[kShaderChannelTexCoord1] = channel(m_UV1, kVertexChannelTexCoord1);
    data.channel[kShaderChannelTangent] = channel(m_Tangents, kVertexChannelTangent);
    data.channelFormat[kShaderChannelColor] = 7;
    // The index fields describe the whole buffer across all sub-meshes, not one of them.
    data.indices = m_IndexBuffer.empty() ? nullptr : m_IndexBuffer.data();
    data.indexSize = static_cast<int>(GetIndexSize());
    data.indexCount = static_cast<int>(m_IndexBuffer.size() / GetIndexSize());
    data.vertexCount = static_cast<int>(vertexCount);
}

// Returns the mesh's own buffer, brought up to date first if needed, or null when there are no
// indices or no device. The missing output names the requested channels that could not be
// supplied.
VBO* Mesh::GetVertexBuffer(unsigned requested, unsigned& missing)
{
    missing = 0;
    if (m_IndexBuffer.empty())
        return nullptr;
    if (!m_VBO)
    {
        // Made from code before the device existed.
        GfxDevice* device = GetGfxDevicePtr();
        if (!device)
            return nullptr;
        m_VBO = device->CreateVBO();
    }
    // The set of uploaded channels only grows here, so callers with different needs do not make
    // the buffer be rebuilt in turn. With 3 uploaded, a request for 9 uploads 11; a later request
    // for 3 is then served without an upload.
    const unsigned channels = requested | m_UploadedChannels;
    if (!m_VertexDataChanged && !m_IndexDataChanged && channels == m_UploadedChannels && !m_VBO->IsVertexBufferLost())
    {
        // The channels found missing at the last upload are remembered, and each caller is told
        // only of those it asked for.
        missing = m_MissingChannels & requested;
        return m_VBO;
    }
    VertexBufferData data;
    unsigned nowMissing = 0;
    FillVertexBufferData(channels, nowMissing, data);
    // Positions and channels go up again when they changed, when a new channel joined the set or
    // when the device lost the contents.
    if (m_VertexDataChanged || channels != m_UploadedChannels || m_VBO->IsVertexBufferLost())
        m_VBO->UpdateVertexData(data);
    if (m_IndexDataChanged || m_VBO->IsVertexBufferLost())
        m_VBO->UpdateIndexData(data);
    // The buffer now matches the arrays. The next edit raises the flags again through
    // SetChannelsDirty.
    m_VertexDataChanged = m_IndexDataChanged = false;
    m_UploadedChannels = channels;
    m_MissingChannels = nowMissing;
    missing = nowMissing & requested;
    return m_VBO;
}

// Fills a buffer the caller supplies, with exactly the requested channels and unconditionally. The
// changed flags and the uploaded set belong to the mesh's own buffer and are left alone, so
// GetVertexBuffer still sends what it owes.
bool Mesh::UploadToVertexBuffer(unsigned requested, unsigned& missing, VBO& buffer)
{
    missing = 0;
    if (m_IndexBuffer.empty())
        return false;
    VertexBufferData data;
    FillVertexBufferData(requested, missing, data);
    buffer.UpdateVertexData(data);
    buffer.UpdateIndexData(data);
    return true;
}

// Empties both derived tables, and shrink_to_fit asks for their memory back, as they may not be
// needed again. GetSkinCache rebuilds a table when it is next asked for.
void Mesh::DropSkinTables()
{
    m_OneBoneSkin.clear();
    m_OneBoneSkin.shrink_to_fit();
    m_TwoBoneSkin.clear();
    m_TwoBoneSkin.shrink_to_fit();
}

// Returns one entry per vertex in the layout of the requested kind, or null for an unskinned mesh
// or an unknown kind. The four-bone form is m_Skin itself; the others are built at first use. The
// pointer holds until the skin changes or the tables are dropped.
const void* Mesh::GetSkinCache(int kind)
{
    if (m_Skin.empty())
        return nullptr;
    switch (kind)
    {
    case kMeshSkinFourBones:
        return m_Skin.data();
    case kMeshSkinOneBone:
        // A dropped table has length zero and so differs from the skin, which is not empty here.
        // Equal length means the table is current, provided that changes to m_Skin drop it.
        if (m_OneBoneSkin.size() != m_Skin.size())
        {
            m_OneBoneSkin.resize(m_Skin.size());
            // With a single bone the weight is taken as full, so only the index is kept.
            for (size_t i = 0; i < m_Skin.size(); ++i)
                m_OneBoneSkin[i] = m_Skin[i].boneIndex[0];
        }
        return m_OneBoneSkin.data();
    case kMeshSkinTwoBones:
        if (m_TwoBoneSkin.size() != m_Skin.size())
        {
            m_TwoBoneSkin.resize(m_Skin.size());
            for (size_t i = 0; i < m_Skin.size(); ++i)
            {
                const BoneInfluence& in = m_Skin[i];
                BoneInfluence2& out = m_TwoBoneSkin[i];
                const float sum = in.weight[0] + in.weight[1];
                // Two zero weights put the vertex wholly on its first bone.
                if (sum != 0.0f)
                {
                    // The first two weights are scaled to add up to 1 again, since the other two
                    // are left out. Weights 0.6 and 0.2 add up to 0.8, the factor is 1.25, and the
                    // result is 0.75 and 0.25.
                    const float s = 1.0f / sum;
                    out.weight[0] = in.weight[0] * s;
                    out.weight[1] = in.weight[1] * s;
                }
                else
                {
                    out.weight[0] = 1.0f;
                    out.weight[1] = 0.0f;
                }
                out.boneIndex[0] = in.boneIndex[0];
                out.boneIndex[1] = in.boneIndex[1];
            }
        }
        return m_TwoBoneSkin.data();
    default:
        return nullptr;
    }
}

// --- Loading ---

void Mesh::CheckLoadedData()
{
    // Channels must hold one element per vertex or none: the upload and the
    // skinning read vertex-count elements from each of them.
    const size_t n = m_Vertices.size();
    // Drops a channel of the wrong length instead of failing the whole mesh; an empty channel is
    // fine.
    auto checkChannel = [&](auto& array, const char* name)
    {
        if (!array.empty() && array.size() != n)
        {
            ErrorString((std::string("Mesh '") + GetName() + "': " + name + " holds " + std::to_string(array.size()) +
                         " elements for " + std::to_string(n) + " vertices and was dropped.")
                            .c_str());
            array.clear();
        }
    };
    checkChannel(m_Normals, "m_Normals");
    checkChannel(m_UV, "m_UV");
    checkChannel(m_UV1, "m_UV1");
    checkChannel(m_Colors, "m_Colors");
    checkChannel(m_Tangents, "m_Tangents");
    checkChannel(m_Skin, "m_Skin");

    // Each bone index picks a bind pose (and a bone) for the skinning.
    const int boneCount = static_cast<int>(m_BindPose.size());
    for (const BoneInfluence& influence : m_Skin)
    {
        bool bad = false;
        // All four indices are checked, even those with zero weight. Without bind poses the bone
        // count is zero and no index passes.
        for (int k = 0; k < 4; ++k)
            bad |= influence.boneIndex[k] < 0 || influence.boneIndex[k] >= boneCount;
        if (bad)
        {
            ErrorString((std::string("Mesh '") + GetName() + "': a bone index is outside its " +
                         std::to_string(boneCount) + " bind poses; the bone weights were dropped.")
                            .c_str());
            m_Skin.clear();
            // Leaving the loop is required: the array it walks over was just cleared.
            break;
        }
    }

    // Sub-meshes must lie inside the index buffer, and every index must name
    // a vertex, or drawing would read past the buffers.
    const size_t indexSize = GetIndexSize();
    // A byte left over after the last whole index already marks the buffer as bad.
    bool indicesBad = m_IndexBuffer.size() % indexSize != 0;
    // The end is computed in 64 bits because a 32-bit sum could wrap: a start of 4294967290 plus
    // 12 bytes would come out as 6 and pass.
    for (const SubMesh& subMesh : m_SubMeshes)
        indicesBad |= subMesh.firstByte % indexSize != 0 ||
                      uint64_t(subMesh.firstByte) + uint64_t(subMesh.indexCount) * indexSize > m_IndexBuffer.size();
    // Runs only if the shape of the buffer was found good, and stops at the first index without a
    // vertex.
    for (size_t i = 0; !indicesBad && i < m_IndexBuffer.size() / indexSize; ++i)
        indicesBad = ReadIndex(i) >= n;
    if (indicesBad)
    {
        ErrorString((std::string("Mesh '") + GetName() +
                     "': its sub-meshes or indices lie outside its index buffer or vertices; the indices were dropped.")
                        .c_str());
        // Sub-meshes and indices go together, as the sub-mesh ranges mean nothing without the
        // buffer. One empty sub-mesh remains.
        m_IndexBuffer.clear();
        m_SubMeshes.assign(1, SubMesh());
    }
}

// Cooks the collision data into streams as the usage flags ask. The descriptor points into the
// mesh's arrays and at a local array, so it is good only within this call.
void Mesh::AwakeOnLoadingThread()
{
    // Collision data must stay within the positions it indexes.
    const bool collisionValid =
        m_CollisionVertexCount >= 0 && static_cast<size_t>(m_CollisionVertexCount) <= m_Vertices.size();
    PhysicsMeshDesc desc;
    desc.vertexCount = collisionValid ? m_CollisionVertexCount : 0;
    desc.points = m_Vertices.empty() ? nullptr : m_Vertices.data();
    desc.pointStride = sizeof(Vector3f);
    desc.triangleStride = 3 * sizeof(uint32_t);
    // One triangle is handed over twice.
    uint32_t doubled[6];
    // Three to five indices hold one whole triangle. The remainder by 3 repeats the first three,
    // giving 0, 1, 2, 0, 1, 2, and any left over are ignored.
    if (m_CollisionTriangles.size() >= 3 && m_CollisionTriangles.size() < 6)
    {
        for (int i = 0; i < 6; ++i)
            doubled[i] = m_CollisionTriangles[i % 3];
        desc.triangles = doubled;
        desc.triangleCount = 2;
    }
    else
    {
        desc.triangles = m_CollisionTriangles.empty() ? nullptr : m_CollisionTriangles.data();
        desc.triangleCount = static_cast<int>(m_CollisionTriangles.size() / 3);
    }

    if (m_MeshUsageFlags & kMeshUsageTriangleCollision)
    {
        // A stream from an earlier run that was never used is replaced.
        delete m_CookedTriangles;
        m_CookedTriangles = new PhysicsMemoryStream();
        // After a failed cooking no stream is left, so AwakeObject finds nothing to create and
        // keeps the collision mesh it had.
        if (!CookTriangleMesh(desc, *m_CookedTriangles))
        {
            delete m_CookedTriangles;
            m_CookedTriangles = nullptr;
        }
    }
    if (m_MeshUsageFlags & kMeshUsageConvexCollision)
    {
        delete m_CookedConvex;
        m_CookedConvex = new PhysicsMemoryStream();
        // Set only after the triangle mesh was cooked from the same descriptor, so it affects the
        // convex mesh alone.
        desc.computeConvex = true;
        if (!CookConvexMesh(desc, *m_CookedConvex))
        {
            delete m_CookedConvex;
            m_CookedConvex = nullptr;
        }
    }
}

void Mesh::AwakeObject(int mode)
{
    Super::AwakeObject(mode);
    // Data from disk has not passed through the setters. It has to be checked before the upload at
    // the end, which hands bare pointers to the device.
    if (mode & kDidLoadFromDisk)
        CheckLoadedData();
    // The skin may have been replaced by one of the same length, which the length test in
    // GetSkinCache would not notice.
    DropSkinTables();
    if (mode & 2)
    {
        // The kit's meshes are made on the main thread from the streams that
        // the loading thread cooked.
        if (m_CookedTriangles)
        {
            // The old mesh is released before its successor takes the pointer. The stream is spent
            // once the mesh is made, and resetting it keeps a later awake from creating the mesh
            // again.
            ReleaseTriangleMesh(m_TriangleMesh);
            m_TriangleMesh = CreateTriangleMesh(*m_CookedTriangles);
            delete m_CookedTriangles;
            m_CookedTriangles = nullptr;
        }
        if (m_CookedConvex)
        {
            ReleaseConvexMesh(m_ConvexMesh);
            m_ConvexMesh = CreateConvexMesh(*m_CookedConvex);
            delete m_CookedConvex;
            m_CookedConvex = nullptr;
        }
    }
    unsigned missing = 0;
    // Uploads ahead of the first draw. The result and the missing channels are of no interest
    // here; a later GetVertexBuffer call reports them to whoever draws.
    GetVertexBuffer(GetChannelsForLoad(), missing);
}

// Reads and writes share this one function, so the order of the calls is the order of the fields.
template <class TransferFunction>
void Mesh::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(5);
    // The index width, the sub-meshes and the compression level come first. On reading, the level
    // just loaded decides below where the vertex data goes.
    transfer.Transfer(m_Use16BitIndices, "m_Use16BitIndices", kMarkedFieldFlag);
    transfer.Transfer(m_SubMeshes, "m_SubMeshes", kMarkedFieldFlag);
    transfer.Transfer(m_MeshCompression, "m_MeshCompression", kMarkedFieldFlag);
    // The level is a single byte, so the stream is brought back into alignment before the arrays.
    transfer.Align();

    // A compressed mesh keeps its vertex data in m_CompressedMesh: the raw
    // fields are written empty and whatever a file has there is read into
    // scratch arrays and dropped. The bind poses are always raw.
    const bool compressed = m_MeshCompression != 0 && !TransferFunction::IsTypeTree();
    std::vector<uint8_t> scratchIndices;
    std::vector<Vector3f> scratchVertices, scratchNormals;
    std::vector<BoneInfluence> scratchSkin;
    std::vector<Vector2f> scratchUV, scratchUV1;
    std::vector<Vector4f> scratchTangents;
    transfer.Transfer(compressed ? scratchIndices : m_IndexBuffer, "m_IndexBuffer", kMarkedFieldFlag);
    transfer.Align();
    transfer.Transfer(compressed ? scratchVertices : m_Vertices, "m_Vertices", kMarkedFieldFlag);
    transfer.Transfer(compressed ? scratchSkin : m_Skin, "m_Skin", kMarkedFieldFlag);
    transfer.Transfer(m_BindPose, "m_BindPose", kMarkedFieldFlag);
    transfer.Transfer(compressed ? scratchUV : m_UV, "m_UV", kMarkedFieldFlag);
    transfer.Transfer(compressed ? scratchUV1 : m_UV1, "m_UV1", kMarkedFieldFlag);
    transfer.Transfer(compressed ? scratchTangents : m_Tangents, "m_Tangents", kMarkedFieldFlag);
    transfer.Transfer(compressed ? scratchNormals : m_Normals, "m_Normals", kMarkedFieldFlag);
    transfer.Align();

    CompressedMesh compressedMesh;
    if constexpr (TransferFunction::IsWriting())
    {
        // Filled only on writing. The field itself is transferred in either case, so an
        // uncompressed mesh carries an empty one and the layout stays the same.
        if (compressed)
            compressedMesh.Compress(*this, m_MeshCompression);
    }
    transfer.Transfer(compressedMesh, "m_CompressedMesh", kMarkedFieldFlag);
    if constexpr (TransferFunction::IsReading())
    {
        // Unpacking is skipped after a read error, when the packed data may be incomplete.
        if (compressed && !transfer.HasError())
            compressedMesh.Decompress(*this);
    }

    // Bounds, colours and collision data are stored raw even for a compressed mesh. They come
    // after the unpacking, so the values read here are the ones that remain.
    transfer.Transfer(m_LocalAABB, "m_LocalAABB", kMarkedFieldFlag);
    transfer.Transfer(m_Colors, "m_Colors", kMarkedFieldFlag);
    transfer.Transfer(m_CollisionTriangles, "m_CollisionTriangles", kMarkedFieldFlag);
    transfer.Transfer(m_CollisionVertexCount, "m_CollisionVertexCount", kMarkedFieldFlag);
    transfer.Transfer(m_MeshUsageFlags, "m_MeshUsageFlags", kMarkedFieldFlag);
}
MIREL_IMPLEMENT_TRANSFER(Mesh)

} // namespace Mirel

// The files compiled after this one in its batch report under their own names.
#undef MIREL_SOURCE_FILE
#define MIREL_SOURCE_FILE MIREL_SOURCE_FILE_DEFAULT
