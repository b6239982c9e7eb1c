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
    kMeshIndices16Bit = 1,
    kMeshIndicesStrip = 2,
    kMeshRebuildCollisionTriangles = 4,
};

struct CombineInstance;
struct CompressedMesh;
class VBO;
struct VertexBufferData;
class PhysicsMemoryStream;
class PhysicsTriangleMesh;
class PhysicsConvexMesh;

// Kinds of Mesh::GetSkinCache: one bone per vertex (an int), two bones per
// vertex (BoneInfluence2) or the full skin (BoneInfluence).
enum MeshSkinCacheKind
{
    kMeshSkinOneBone = 1,
    kMeshSkinTwoBones = 2,
    kMeshSkinFourBones = 4,
};

// Bits of the mesh's usage flags: collision data cooked while it loads.
enum MeshUsageFlags
{
    kMeshUsageConvexCollision = 2,
    kMeshUsageTriangleCollision = 4,
};

class Mesh : public NamedObject
{
    MIREL_DECLARE_OBJECT(Mesh, NamedObject, kMeshClassID)
    MIREL_DECLARE_TRANSFER()

    Mesh(BaseAllocator* allocator, ObjectCreationMode mode);
    ~Mesh() override;

    // Main thread, after load or creation: checks what was read, drops the
    // skin tables, adopts the cooked collision meshes (mode bit 2) and
    // uploads the channels of GetChannelsForLoad.
    void AwakeObject(int mode) override;
    // Loading thread, before anyone else sees the mesh: cooks the collision
    // data that the usage flags ask for.
    void AwakeOnLoadingThread() override;
    void AwakeFromLoad(int mode) { AwakeObject(mode); }
    // A mesh holds no references for the unused-asset collector to follow.
    bool SkipsReferenceCollection() const override { return true; }
    void AwakeFromLoadThreaded() { AwakeOnLoadingThread(); }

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
    bool SetTriangles(const uint32_t* indices, int count, int subMesh, bool strip);
    bool SetTriangles(const uint16_t* indices, int count, int subMesh, bool strip);
    void SetSubMeshCount(int count);
    int GetSubMeshCount() const { return static_cast<int>(m_SubMeshes.size()); }

    void GetTriangles(std::vector<uint32_t>& out) const;
    void GetTriangles(std::vector<uint32_t>& out, int subMesh) const;
    void AppendTriangles(std::vector<uint32_t>& out, int subMesh) const;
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
    const SubMesh& GetSubMesh(int i) const { return m_SubMeshes[i]; }
    bool Uses16BitIndices() const { return m_Use16BitIndices != 0; }
    const std::vector<uint32_t>& GetCollisionTriangles() const { return m_CollisionTriangles; }
    int GetCollisionVertexCount() const { return m_CollisionVertexCount; }
    int GetMeshCompression() const { return m_MeshCompression; }
    void SetMeshCompression(int level) { m_MeshCompression = static_cast<uint8_t>(level); }
    int GetMeshUsageFlags() const { return m_MeshUsageFlags; }
    void SetMeshUsageFlags(int flags) { m_MeshUsageFlags = flags; }
    // The channels that hold data (VertexChannelMask bits).
    unsigned GetAvailableChannels() const;

    // --- The device side ---
    // Positions, plus normals, UV, UV1 and colours when the mesh has them.
    unsigned GetChannelsForLoad() const;
    // The mesh's vertex buffer brought up to date for the requested channels
    // (VertexChannelMask bits); missing gets the requested channels the mesh
    // lacks. Null when the mesh has no indices (or there is no device).
    VBO* GetVertexBuffer(unsigned requested, unsigned& missing);
    // Fills the given buffer whatever its state; the mesh's own buffer
    // bookkeeping is untouched. False when the mesh has no indices.
    bool UploadToVertexBuffer(unsigned requested, unsigned& missing, VBO& buffer);
    // Per-vertex skin data for 1, 2 or 4 bones (MeshSkinCacheKind): const
    // int*, const BoneInfluence2* or const BoneInfluence*; null for an empty
    // skin or another kind.
    const void* GetSkinCache(int kind);
    unsigned GetUploadedChannels() const { return m_UploadedChannels; }

    // --- Collision data ---
    // The cooked streams (loading thread) and the kit's meshes made from them
    // (main thread); any may be null.
    const PhysicsMemoryStream* GetCookedTriangleStream() const { return m_CookedTriangles; }
    const PhysicsMemoryStream* GetCookedConvexStream() const { return m_CookedConvex; }
    PhysicsTriangleMesh* GetTriangleCollisionMesh() const { return m_TriangleMesh; }
    PhysicsConvexMesh* GetConvexCollisionMesh() const { return m_ConvexMesh; }

    bool IsVertexDataChanged() const { return m_VertexDataChanged; }
    bool IsIndexDataChanged() const { return m_IndexDataChanged; }
    void ClearChangedFlags() { m_VertexDataChanged = m_IndexDataChanged = false; }

    // Whoever draws the mesh links a node here to hear of its changes.
    void AddUser(ListNode<Object>& node) { m_Users.PushBack(node); }

private:
    friend struct CompressedMesh;
    friend void CombineMeshes(const std::vector<CombineInstance>& instances, Mesh& output, bool mergeSubMeshes,
                              bool useMatrices);

    size_t GetIndexSize() const { return m_Use16BitIndices ? 2 : 4; }
    uint32_t ReadIndex(size_t position) const;
    void RecalculateSubMeshBounds(SubMesh& subMesh) const;
    void RecalculateBoundsSilently();
    void NotifyUsers(const MessageIdentifier& message);
    void FillVertexBufferData(unsigned channels, unsigned& missing, VertexBufferData& data);
    void DropSkinTables();
    void CheckLoadedData();
    void ReleaseCollisionData();

    std::vector<SubMesh> m_SubMeshes;
    std::vector<uint8_t> m_IndexBuffer;
    std::vector<Vector3f> m_Vertices;
    std::vector<BoneInfluence> m_Skin;
    std::vector<Matrix4x4f> m_BindPose;
    std::vector<Vector2f> m_UV;
    std::vector<Vector2f> m_UV1;
    std::vector<Vector4f> m_Tangents;
    std::vector<Vector3f> m_Normals;
    std::vector<ColorRGBA32> m_Colors;
    AABB m_LocalAABB;
    std::vector<uint32_t> m_CollisionTriangles;
    int m_CollisionVertexCount = 0;
    int m_Use16BitIndices = 1;
    uint8_t m_MeshCompression = 0;
    int m_MeshUsageFlags = 0;

    bool m_VertexDataChanged = true;
    bool m_IndexDataChanged = true;
    List<Object> m_Users;

    VBO* m_VBO = nullptr;
    unsigned m_UploadedChannels = 0;
    unsigned m_MissingChannels = 0;
    std::vector<int> m_OneBoneSkin;
    std::vector<BoneInfluence2> m_TwoBoneSkin;
    PhysicsMemoryStream* m_CookedTriangles = nullptr;
    PhysicsMemoryStream* m_CookedConvex = nullptr;
    PhysicsTriangleMesh* m_TriangleMesh = nullptr;
    PhysicsConvexMesh* m_ConvexMesh = nullptr;
};

} // namespace Mirel
