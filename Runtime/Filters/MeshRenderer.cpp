/*
 * Draws a renderer's mesh, either alone or merged with its neighbours into one draw call. Scale
 * changes and mesh edits merely set dirty flags; GetMeshForRendering acts on them at the next draw
 * and picks the shared mesh or a private copy with the non-uniform scale baked in.
 * DrawInstanceBatch walks the gathered instances from front to back, lets the first one of each
 * run choose the static or the dynamic path, and draws the run singly when it cannot be merged.
 */
#include "Runtime/Filters/MeshRenderer.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Filters/Mesh/AppendSubMeshToChunk.h"
#include "Runtime/Filters/Mesh/DrawMeshSubset.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Geometry/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/StaticBatchIndices.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/BuildSettings.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>

namespace Mirel
{

namespace
{

void MeshRendererTransformChanged(Object* receiver, int, MessageData& data)
{
    static_cast<MeshRenderer*>(receiver)->OnTransformChanged(data.GetInt());
}

void OnDidModifyMeshBounds(Object* receiver, int, MessageData&)
{
    static_cast<MeshRenderer*>(receiver)->UpdateBoundsNowOrLater();
}

void OnDidModifyMeshDelete(Object* receiver, int, MessageData&)
{
    static_cast<MeshRenderer*>(receiver)->OnMeshDeleted();
}

void OnDidModifyMesh(Object* receiver, int, MessageData&)
{
    static_cast<MeshRenderer*>(receiver)->OnMeshModified();
}

bool MatricesWithin(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon)
{
    // The comparison is written negated so that a NaN element counts as a difference: NaN <
    // epsilon is false, and the copy is rebuilt instead of kept.
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(a[i] - b[i]) < epsilon))
            return false;
    return true;
}

} // namespace

void MeshRenderer::InitializeClass()
{
    // This message is registered with an int parameter because its handler reads the change mask
    // with GetInt; the other three handlers ignore their data.
    GameObject::RegisterMessageHandler(kClassID, kOnTransformChanged, MeshRendererTransformChanged,
                                       kIntMessageParameter);
    GameObject::RegisterMessageHandler(kClassID, kOnDidModifyMeshBounds, OnDidModifyMeshBounds, 0);
    GameObject::RegisterMessageHandler(kClassID, kOnDidModifyMeshDelete, OnDidModifyMeshDelete, 0);
    GameObject::RegisterMessageHandler(kClassID, kOnDidModifyMesh, OnDidModifyMesh, 0);
}

// The scale starts out dirty so that the first GetMeshForRendering consults the transform before
// it settles on a mesh.
MeshRenderer::MeshRenderer(BaseAllocator* allocator, ObjectCreationMode mode)
    : Renderer(kRendererMesh, allocator, mode)
    , m_MeshNode(this)
    , m_CachedMesh(nullptr)
    , m_ScaledMeshDirty(true)
    , m_MeshChanged(false)
{
}

MeshRenderer::~MeshRenderer()
{
    // The scaled copy belongs to this renderer and dies with it. The shared mesh does not: it only
    // loses this entry from its user list, which would otherwise point into freed memory.
    DestroyScaledMesh();
    m_MeshNode.RemoveFromList();
}

void MeshRenderer::AwakeObject(int mode)
{
    Renderer::AwakeObject(mode);
    UpdateCachedMesh();
}

void MeshRenderer::OnTransformChanged(int changeMask)
{
    Renderer::OnTransformChanged();
    // Moves and rotations leave the flag alone, so an object that only travels keeps its scaled
    // copy without any new check.
    if (changeMask & Transform::kScaleChanged)
        m_ScaledMeshDirty = true;
}

void MeshRenderer::SetSharedMesh(PPtr<Mesh> mesh)
{
    m_Mesh = mesh;
    UpdateCachedMesh();
}

void MeshRenderer::UpdateCachedMesh()
{
    // Comparing the resolved pointers makes repeated calls with the same mesh free of cost. After
    // OnMeshDeleted the cached pointer is null, so the next mesh that resolves counts as new and
    // is joined.
    Mesh* mesh = m_Mesh;
    if (mesh == m_CachedMesh)
        return;
    m_CachedMesh = mesh;
    m_ScaledMeshDirty = true;
    m_MeshChanged = true;
    // Leaving the old list comes first, so the previous mesh stops notifying this renderer; with
    // no new mesh the node stays out of any list.
    m_MeshNode.RemoveFromList();
    if (mesh)
        mesh->AddUser(m_MeshNode);
}

void MeshRenderer::DestroyScaledMesh()
{
    if (!m_ScaledMesh)
        return;
    // ScaledMesh holds a plain pointer, so resetting the unique_ptr alone would leave the mesh
    // object alive.
    if (m_ScaledMesh->mesh)
        DestroySingleObject(m_ScaledMesh->mesh);
    m_ScaledMesh.reset();
}

// Repeated calls are cheap, since the dirty flag lets them return the earlier choice. The caller
// does not own the result, and a later call may destroy or refill a copy handed out before, so use
// the pointer at once.
Mesh* MeshRenderer::GetMeshForRendering()
{
    if (!m_CachedMesh)
        return nullptr;
    // A statically batched renderer draws the combined mesh, whose vertices
    // are in its root's space already: a scaled copy of the mesh it drew
    // before batching is stale.
    if (!m_SubsetIndices.empty())
    {
        DestroyScaledMesh();
        return m_CachedMesh;
    }
    // Whether a copy exists records the last decision: copy present means draw it, copy absent
    // means the shared mesh is right.
    if (!m_ScaledMeshDirty)
        return m_ScaledMesh ? m_ScaledMesh->mesh : m_CachedMesh;

    // Cleared before the work is done, so when no copy can be produced below, the shared mesh is
    // drawn and the attempt is not repeated until the scale or the mesh changes.
    m_ScaledMeshDirty = false;
    Transform* transform = GetRenderingTransform();
    Matrix4x4f scaleDelta;
    const int scaleKind = transform ? transform->CalculateTransformMatrixScaleDelta(scaleDelta) : 0;
    // Only the non-uniform bit asks for a copy. A uniform scale, or no transform at all (kind 0),
    // draws the shared mesh and drops a copy left from before.
    if ((scaleKind & Transform::kNonUniformScaleTransform) == 0)
    {
        DestroyScaledMesh();
        m_MeshChanged = false;
        return m_CachedMesh;
    }
    // A scale that was touched but came out the same within 0.00001 per element keeps the copy. A
    // modified mesh forces a refill even at an equal scale, because the copied vertices are out of
    // date.
    if (m_ScaledMesh && MatricesWithin(m_ScaledMesh->matrix, scaleDelta, 1.0e-5f) && !m_MeshChanged)
        return m_ScaledMesh->mesh;

    if (!m_ScaledMesh)
        m_ScaledMesh.reset(new ScaledMesh());
    // The mesh object is produced once and then refilled by CopyTransformed on later changes.
    if (!m_ScaledMesh->mesh)
    {
        Mesh* copy = static_cast<Mesh*>(Object::Produce(Mesh::kClassID));
        if (!copy)
        {
            m_ScaledMesh.reset();
            return m_CachedMesh;
        }
        copy->Reset();
        copy->AwakeObject(4);
        copy->SetObjectFlags(kHideAndDontSaveFlags);
        m_ScaledMesh->mesh = copy;
    }
    m_MeshChanged = false;
    // The matrix is the key for the comparison above, so it has to change together with the copied
    // vertices.
    m_ScaledMesh->matrix = scaleDelta;
    m_ScaledMesh->mesh->CopyTransformed(*m_CachedMesh, scaleDelta);
    return m_ScaledMesh->mesh;
}

void MeshRenderer::DrawSubset(int subsetIndex, const ChannelAssigns& channels)
{
    if (Mesh* mesh = GetMeshForRendering())
        DrawMeshSubset(channels, *mesh, subsetIndex);
}

namespace
{

// The static index list holds 12,288 indices; a dynamic batch at most 32,000.
constexpr int kStaticBatchIndexBytes = 24576;
constexpr int kDynamicBatchMaxIndices = 32000;
// Channel-vertices of one mesh that dynamic batching still transforms.
constexpr int kDynamicBatchMaxChannelVertices = 900;
// What 16-bit indices into one chunk can reach.
constexpr int kMaxChunkVertices = 65536;

// What a batch needs to know of one instance's mesh.
struct InstanceMesh
{
    Mesh* mesh = nullptr;
    const SubMesh* subMesh = nullptr;
    VBO* buffer = nullptr;
    // Filled in by GetVertexBuffer for the requested channels. A static run needs the same value
    // throughout; a dynamic run needs zero.
    unsigned missing = 0;
    // Zero means not statically batched, which sends the instance down the dynamic path.
    int staticBatchIndex = 0;

    // Either pointer stays null when the mesh, its sub-meshes or its buffer cannot be had, so
    // callers test this before they dereference.
    bool Drawable() const { return subMesh && buffer; }
};

InstanceMesh LookAtInstance(const BatchInstance& instance, unsigned sourceMask)
{
    InstanceMesh info;
    MeshRenderer& renderer = *instance.renderer;
    info.staticBatchIndex = renderer.GetStaticBatchIndex();
    info.mesh = renderer.GetMeshForRendering();
    if (!info.mesh || info.mesh->GetSubMeshCount() == 0)
        return info;
    // An index past the end falls back to the last sub-mesh: with 3 sub-meshes, subset 5 reads
    // sub-mesh 2. As unsigned, a negative index becomes huge and lands there too.
    const unsigned last = unsigned(info.mesh->GetSubMeshCount() - 1);
    info.subMesh = &info.mesh->GetSubMesh(int(std::min(unsigned(instance.subsetIndex), last)));
    info.buffer = info.mesh->GetVertexBuffer(sourceMask, info.missing);
    return info;
}

// A strip of 10 indices holds 8 triangles, because each index after the first two adds one; a list
// of 30 holds 10.
int TriangleCount(const SubMesh& subMesh)
{
    // Counts come from files: they are worked out in 64 bits and held to
    // the int range, so that no count read from a damaged mesh overflows.
    const int64_t count = subMesh.isTriStrip ? int64_t(subMesh.indexCount) - 2 : int64_t(subMesh.indexCount) / 3;
    return int(std::min<int64_t>(count, INT_MAX));
}

// Whether a run of vertices of this many channels fits a dynamic batch.
bool FitsDynamicBatch(int channelCount, uint32_t vertexCount)
{
    // Three channels allow 300 vertices (3 * 300 = 900) and six allow 150. The product is taken in
    // 64 bits so that a huge vertex count cannot wrap round and seem small.
    return int64_t(channelCount) * int64_t(vertexCount) <= kDynamicBatchMaxChannelVertices;
}

int PopCount(unsigned mask)
{
    // Each step clears the lowest set bit, so binary 1011 goes to 1010, 1000 and 0, and counts 3.
    int count = 0;
    for (; mask; mask &= mask - 1)
        ++count;
    return count;
}

void DrawInstanceAlone(const BatchInstance& instance, const ChannelAssigns& channels, unsigned sourceMask)
{
    const InstanceMesh info = LookAtInstance(instance, sourceMask);
    if (!info.mesh || !info.buffer)
        return;
    SetWorldMatrixAndType(instance.worldMatrix, instance.transformType);
    DrawMeshSubsetInternal(*info.buffer, *info.mesh, channels, instance.subsetIndex, info.missing);
}

// Instances [first, *end) of one static batch as one index list; false when
// the run was not drawn (the caller draws it object by object).
bool DrawStaticRun(const BatchInstance* instances, int first, int count, const InstanceMesh& head,
                   const ChannelAssigns& channels, unsigned sourceMask, int* end)
{
    // Budgets one index more than the head has, then each further part's indices plus 3. Two parts
    // of 300 come to 301 + 303 = 604 indices, or 1208 bytes.
    int64_t estimate = int64_t(head.subMesh ? head.subMesh->indexCount : 0) + 1;
    int last = first + 1;
    for (; last < count; ++last)
    {
        const InstanceMesh next = LookAtInstance(instances[last], sourceMask);
        if (!next.Drawable() || !head.Drawable())
            break;
        const int64_t grown = estimate + int64_t(next.subMesh->indexCount) + 3;
        // One draw call has one buffer, one topology and one transform type, so the first instance
        // that differs ends the run. Only neighbours merge; a matching instance further on starts
        // a run of its own. The estimate is doubled because an index takes two bytes.
        if (grown * 2 >= kStaticBatchIndexBytes || next.staticBatchIndex != head.staticBatchIndex ||
            next.subMesh->isTriStrip != head.subMesh->isTriStrip || next.buffer != head.buffer ||
            instances[last].transformType != instances[first].transformType || next.missing != head.missing)
            break;
        estimate = grown;
    }
    *end = last;
    // The end of the run is already reported, so returning false from here makes the caller draw
    // all of its instances singly.
    VertexStreams streams;
    if (!head.Drawable() || last - first < 2 || !head.mesh->Uses16BitIndices() ||
        !head.buffer->GetVertexStreams(streams))
        return false;

    // The list is shared between calls, so indices of the previous run have to be cleared out
    // first.
    std::vector<uint16_t>& list = GetStaticBatchIndexList();
    list.clear();
    const std::vector<uint8_t>& indexBuffer = head.mesh->GetIndexBuffer();
    int vertexCount = 0, triangles = 0;
    int64_t firstVertex = 0x7FFFFFFF, endVertex = 0;
    const SubMesh* lastSubMesh = head.subMesh;
    for (int i = first; i < last; ++i)
    {
        // The head's mesh serves for the whole run: the static batch index is the instance ID of
        // the combined mesh, and the loop above required it to be equal.
        const unsigned lastIndex = unsigned(head.mesh->GetSubMeshCount() - 1);
        const SubMesh& subMesh = head.mesh->GetSubMesh(int(std::min(unsigned(instances[i].subsetIndex), lastIndex)));
        // A sub-mesh whose indices or vertex range lie outside its mesh
        // (a damaged file) is left out of the run.
        if (size_t(subMesh.firstByte) + size_t(subMesh.indexCount) * 2 > indexBuffer.size() ||
            uint64_t(subMesh.firstVertex) + subMesh.vertexCount > uint64_t(std::max(head.mesh->GetVertexCount(), 0)))
            continue;
        SubMeshIndexRange range;
        range.indices = reinterpret_cast<const uint16_t*>(indexBuffer.data() + subMesh.firstByte);
        range.indexCount = int(subMesh.indexCount);
        range.isStrip = subMesh.isTriStrip != 0;
        range.vertexCount = int(subMesh.vertexCount);
        vertexCount += AppendStripIndices(list, range);
        triangles += TriangleCount(subMesh);
        // The draw covers the union of the parts' vertex ranges, with an exclusive end: vertices
        // 100 to 149 and 300 to 399 give 100 and 400.
        firstVertex = std::min<int64_t>(firstVertex, subMesh.firstVertex);
        endVertex = std::max<int64_t>(endVertex, int64_t(subMesh.firstVertex) + subMesh.vertexCount);
        lastSubMesh = &subMesh;
    }
    // Nothing usable was gathered, yet the run counts as handled, so the caller does not try the
    // rejected parts again one by one.
    if (list.empty())
        return true;
    // All parts of one static batch share one rendering transform.
    const BatchInstance& tail = instances[last - 1];
    SetWorldMatrixAndType(tail.worldMatrix, tail.transformType);
    head.buffer->DrawCustomIndexed(channels, list.data(), int(list.size()), lastSubMesh->isTriStrip != 0, triangles,
                                   int(firstVertex), int(std::min<int64_t>(endVertex, INT_MAX)), vertexCount,
                                   int(head.missing));
    return true;
}

// Small meshes of instances [first, *end) transformed on the CPU into one
// dynamic vertex buffer chunk; false when the run was not drawn.
bool DrawDynamicRun(const BatchInstance* instances, int first, int count, const InstanceMesh& head,
                    const ChannelAssigns& channels, unsigned sourceMask, int* end)
{
    *end = first + 1;
    // Without build settings dynamic batching counts as enabled.
    const BuildSettings* build = GetBuildSettingsIfExists();
    const bool enabled = build ? build->enableDynamicBatching : true;
    if (!enabled || !head.Drawable() || head.missing != 0)
        return false;
    const int channelCount = PopCount(sourceMask);
    int64_t estimate = int64_t(head.subMesh->indexCount) + 1;
    // The head must meet the same limits as its followers. When it does not, the end still lies
    // just behind it, so it alone is drawn singly and the next instance may start a run.
    if (!FitsDynamicBatch(channelCount, head.subMesh->vertexCount) || estimate > kDynamicBatchMaxIndices)
        return false;
    int64_t vertexTotal = head.subMesh->vertexCount;
    int last = first + 1;
    for (; last < count; ++last)
    {
        const InstanceMesh next = LookAtInstance(instances[last], sourceMask);
        // A statically batched instance ends the run, so that DrawStaticRun can begin there.
        if (!next.Drawable() || next.staticBatchIndex != 0)
            break;
        const int64_t grown = estimate + int64_t(next.subMesh->indexCount) + 3;
        // Vertices are limited per mesh, for the cost of transforming them, and in total, so that
        // 16-bit indices can address the whole chunk.
        if (!FitsDynamicBatch(channelCount, next.subMesh->vertexCount) || grown > kDynamicBatchMaxIndices ||
            vertexTotal + int64_t(next.subMesh->vertexCount) > kMaxChunkVertices ||
            next.subMesh->isTriStrip != head.subMesh->isTriStrip ||
            instances[last].transformType != instances[first].transformType || next.missing != head.missing)
            break;
        estimate = grown;
        vertexTotal += next.subMesh->vertexCount;
    }
    *end = last;
    if (last - first < 2)
        return false;
    if ((sourceMask & kShaderChannelTangentMask) && GetGraphicsCaps().cannotBatchTangents)
        return false;

    const int stride = GetVertexStride(sourceMask);
    DynamicVBO& chunk = GetGfxDevice().GetDynamicVBO();
    void* vertexMemory = nullptr;
    void* indexMemory = nullptr;
    const int mode = head.subMesh->isTriStrip ? kDrawIndexedTriangleStrip : kDrawIndexedTriangles;
    if (!chunk.GetChunk(sourceMask, int(vertexTotal), int(estimate), mode, &vertexMemory, &indexMemory) ||
        !vertexMemory || !indexMemory)
    {
        // A refused or incomplete chunk is closed with nothing used before the run is drawn
        // singly.
        chunk.ReleaseChunk(0, 0);
        return false;
    }
    uint8_t* vertexOut = static_cast<uint8_t*>(vertexMemory);
    uint16_t* indexOut = static_cast<uint16_t*>(indexMemory);
    int vertexBase = 0, indexCount = 0, triangles = 0;
    for (int i = first; i < last; ++i)
    {
        // Looking again yields the mesh that was measured above, because the first look already
        // settled the renderer's dirty flag.
        const InstanceMesh info = LookAtInstance(instances[i], sourceMask);
        // The vertex and index counts run on from part to part; their final values tell
        // ReleaseChunk how much of the reserved space was really filled.
        AppendSubMeshToChunk(vertexOut, indexOut, vertexBase, indexCount, instances[i].worldMatrix, *info.mesh,
                             *info.subMesh, sourceMask, stride);
        triangles += TriangleCount(*info.subMesh);
    }
    chunk.ReleaseChunk(vertexBase, indexCount);
    // The vertices are in world space already; normals that were only
    // rescaled need normalising now.
    int type = instances[last - 1].transformType;
    if (type & Transform::kUniformScaleTransform)
        type = (type & ~Transform::kUniformScaleTransform) | Transform::kNonUniformScaleTransform;
    Matrix4x4f identity;
    identity.SetIdentity();
    SetWorldMatrixAndType(identity, type);
    chunk.DrawChunk(channels, triangles);
    return true;
}

} // namespace

void MeshRenderer::DrawInstanceBatch(const BatchInstance* instances, int count, const ChannelAssigns& channels)
{
    const unsigned sourceMask = channels.GetSourceMap();
    int position = 0;
    while (position < count)
    {
        const InstanceMesh head = LookAtInstance(instances[position], sourceMask);
        int end = position + 1;
        // Both paths set the end to at least one past the position, drawn or not, so the loop
        // moves forward every time.
        const bool merged = head.staticBatchIndex != 0
                                ? DrawStaticRun(instances, position, count, head, channels, sourceMask, &end)
                                : DrawDynamicRun(instances, position, count, head, channels, sourceMask, &end);
        if (!merged)
            for (int i = position; i < end; ++i)
                DrawInstanceAlone(instances[i], channels, sourceMask);
        position = end;
    }
}

// A statically batched renderer measures only the sub-meshes it draws, since the bounds of the
// combined mesh would also take in the other objects of the batch. Without a mesh or sub-meshes
// the box is empty at the origin.
void MeshRenderer::ComputeLocalBounds(AABB& bounds)
{
    if (!m_CachedMesh)
    {
        bounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
        return;
    }
    if (m_SubsetIndices.empty())
    {
        bounds = m_CachedMesh->GetBounds();
        return;
    }
    const int subMeshCount = m_CachedMesh->GetSubMeshCount();
    if (subMeshCount == 0)
    {
        bounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
        return;
    }
    auto subMeshBounds = [&](int slot) -> const AABB&
    { return m_CachedMesh->GetSubMesh(std::min(GetSubsetIndex(slot), subMeshCount - 1)).localAABB; };
    if (GetMaterialCount() <= 1)
    {
        bounds = subMeshBounds(0);
        return;
    }
    const float inf = std::numeric_limits<float>::infinity();
    // The limits start inverted, so the first box replaces both of them.
    Vector3f minimum(inf, inf, inf);
    Vector3f maximum(-inf, -inf, -inf);
    for (int slot = 0; slot < GetMaterialCount(); ++slot)
    {
        const AABB& box = subMeshBounds(slot);
        minimum = Min(minimum, box.GetMin());
        maximum = Max(maximum, box.GetMax());
    }
    // AABB takes a centre and half sizes: from 1 to 5 on an axis gives centre 3 and extent 2.
    bounds = AABB((minimum + maximum) * 0.5f, (maximum - minimum) * 0.5f);
}

// Renderers that draw from the same combined mesh share its instance ID, and that makes it usable
// as the key of a static run. Zero is kept for renderers outside a batch.
int MeshRenderer::GetStaticBatchIndex()
{
    if (m_SubsetIndices.empty() || !m_CachedMesh)
        return 0;
    return m_CachedMesh->GetInstanceID();
}

} // namespace Mirel
