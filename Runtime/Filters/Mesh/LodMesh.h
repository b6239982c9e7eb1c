/*
 * Holds the geometry of one mesh as parallel vertex arrays plus one byte buffer of indices that
 * the sub-meshes divide among themselves. Positions come first: the other per-vertex setters
 * accept only as many elements as there are positions, and SetIndices accepts only indices that
 * name one. Setters copy the caller's data in, while the getters of arrays hand out const
 * references to the live storage, which a later change may move. The index width belongs to the
 * mesh, so a caller's indices are converted to it on the way in. Two changed flags tell the
 * drawing side what to upload again.
 */
#pragma once

// The engine's triangle mesh: vertex channels, an index buffer shared by its
// sub-meshes, bounds, the skin, and the triangle list used for collision.
// Every refused change reports its error and leaves the mesh as it was.
// Whoever draws the mesh joins its user list and hears of changes by message
// ("OnDidModifyMesh", "OnDidModifyMeshBounds", "OnDidModifyMeshDelete").

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Filters/Mesh/MeshTypes.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Utilities/ListNode.h"

#include <cstdint>
#include <vector>

namespace Mirel
{

// Vertex channel mask bits.
enum VertexChannelMask
{
    kVertexChannelVertex = 1,
    kVertexChannelNormal = 2,
    kVertexChannelColor = 4,
    kVertexChannelTexCoord0 = 8,
    kVertexChannelTexCoord1 = 16,
    kVertexChannelTangent = 32,
};

// Flags of Mesh::SetIndices.
enum MeshSetIndicesFlags
{
    // The supplied array holds uint16_t; without this bit it is read as uint32_t. The width the
    // mesh stores is a separate matter, see GetIndexSize.
    kMeshIndices16Bit = 1,
    // Without this bit the indices are a plain list, and their count must be a multiple of 3.
    kMeshIndicesStrip = 2,
    kMeshRebuildCollisionTriangles = 4,
};

struct CombineInstance;

class Mesh : public NamedObject
{
    MIREL_DECLARE_OBJECT(Mesh, NamedObject, kMeshClassID)
    MIREL_DECLARE_TRANSFER()

    Mesh(BaseAllocator* allocator, ObjectCreationMode mode);
    ~Mesh() override;

    static const int kMaxVertexCount = 65536; // exclusive

    bool SetVertices(const Vector3f* positions, int count);
    bool SetNormals(const Vector3f* normals, int count);
    bool SetUV(const Vector2f* uv, int count);
    bool SetUV1(const Vector2f* uv, int count);
    bool SetColors(const ColorRGBA32* colors, int count);
    bool SetTangents(const Vector4f* tangents, int count);
    bool SetBoneWeights(const BoneInfluence* weights, int count);
    void SetBindposes(const Matrix4x4f* poses, int count);

    // flags: MeshSetIndicesFlags.
    bool SetIndices(const void* indices, int count, int subMesh, int flags);
    // Both overloads also rebuild the collision triangles; SetIndices does so only when its flag
    // asks for it.
    bool SetTriangles(const uint32_t* indices, int count, int subMesh, bool strip);
    bool SetTriangles(const uint16_t* indices, int count, int subMesh, bool strip);
    void SetSubMeshCount(int count);
    int GetSubMeshCount() const { return static_cast<int>(m_SubMeshes.size()); }

    // The two GetTriangles empty the output first, AppendTriangles adds to it. All three unroll
    // strips into separate triangles.
    void GetTriangles(std::vector<uint32_t>& out) const;
    void GetTriangles(std::vector<uint32_t>& out, int subMesh) const;
    void AppendTriangles(std::vector<uint32_t>& out, int subMesh) const;
    // Leaves the output empty for a sub-mesh that is stored as a plain list.
    void GetTriangleStrip(std::vector<uint32_t>& out, int subMesh) const;

    void SetBounds(const AABB& bounds);
    const AABB& GetBounds() const { return m_LocalAABB; }
    void RecalculateBounds();
    void RecalculateNormals();
    void Optimize();
    void Clear();
    void RebuildCollisionTriangles();
    void CopyTransformed(const Mesh& source, const Matrix4x4f& matrix);
    void SetChannelsDirty(bool vertexDataChanged, bool indexDataChanged);

    int GetVertexCount() const { return static_cast<int>(m_Vertices.size()); }
    const std::vector<Vector3f>& GetVertices() const { return m_Vertices; }
    const std::vector<Vector3f>& GetNormals() const { return m_Normals; }
    const std::vector<Vector2f>& GetUV() const { return m_UV; }
    const std::vector<Vector2f>& GetUV1() const { return m_UV1; }
    const std::vector<ColorRGBA32>& GetColors() const { return m_Colors; }
    const std::vector<Vector4f>& GetTangents() const { return m_Tangents; }
    const std::vector<BoneInfluence>& GetBoneWeights() const { return m_Skin; }
    const std::vector<Matrix4x4f>& GetBindposes() const { return m_BindPose; }
    const std::vector<uint8_t>& GetIndexBuffer() const { return m_IndexBuffer; }
    // The number is not checked, so it must be from 0 to GetSubMeshCount() - 1.
    const SubMesh& GetSubMesh(int i) const { return m_SubMeshes[i]; }
    bool Uses16BitIndices() const { return m_Use16BitIndices != 0; }
    const std::vector<uint32_t>& GetCollisionTriangles() const { return m_CollisionTriangles; }
    int GetCollisionVertexCount() const { return m_CollisionVertexCount; }
    int GetMeshCompression() const { return m_MeshCompression; }
    // Kept in one byte. Zero stores the vertex data raw, and a nonzero level makes Transfer pack
    // it.
    void SetMeshCompression(int level) { m_MeshCompression = static_cast<uint8_t>(level); }
    int GetMeshUsageFlags() const { return m_MeshUsageFlags; }
    void SetMeshUsageFlags(int flags) { m_MeshUsageFlags = flags; }
    // The channels that hold data (VertexChannelMask bits).
    unsigned GetAvailableChannels() const;

    bool IsVertexDataChanged() const { return m_VertexDataChanged; }
    bool IsIndexDataChanged() const { return m_IndexDataChanged; }
    void ClearChangedFlags() { m_VertexDataChanged = m_IndexDataChanged = false; }

    // Whoever draws the mesh links a node here to hear of its changes.
    void AddUser(ListNode<Object>& node) { m_Users.PushBack(node); }

private:
    friend void CombineMeshes(const std::vector<CombineInstance>& instances, Mesh& output, bool mergeSubMeshes,
                              bool useMatrices);

    // Bytes per stored index, needed to turn a sub-mesh's firstByte into an index position.
    size_t GetIndexSize() const { return m_Use16BitIndices ? 2 : 4; }
    uint32_t ReadIndex(size_t position) const;
    void RecalculateSubMeshBounds(SubMesh& subMesh) const;
    void RecalculateBoundsSilently();
    void NotifyUsers(const MessageIdentifier& message);

    std::vector<SubMesh> m_SubMeshes;
    // Raw bytes, read in units of GetIndexSize(). The sub-meshes lie in it back to back in their
    // own order, which resizing one of them relies on.
    std::vector<uint8_t> m_IndexBuffer;
    std::vector<Vector3f> m_Vertices;
    // Like the other per-vertex channels, either empty or as long as m_Vertices.
    std::vector<BoneInfluence> m_Skin;
    std::vector<Matrix4x4f> m_BindPose;
    std::vector<Vector2f> m_UV;
    std::vector<Vector2f> m_UV1;
    std::vector<Vector4f> m_Tangents;
    std::vector<Vector3f> m_Normals;
    std::vector<ColorRGBA32> m_Colors;
    AABB m_LocalAABB;
    std::vector<uint32_t> m_CollisionTriangles;
    // One more than the highest index in m_CollisionTriangles, or zero when there are none.
    int m_CollisionVertexCount = 0;
    int m_Use16BitIndices = 1;
    uint8_t m_MeshCompression = 0;
    int m_MeshUsageFlags = 0;

    // Both start raised so that the first upload sends everything.
    bool m_VertexDataChanged = true;
    bool m_IndexDataChanged = true;
    List<Object> m_Users;
};

} // namespace Mirel
