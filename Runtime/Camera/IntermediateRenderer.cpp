/*
 * Draws one submesh with one material at a fixed world matrix, for renderers that are queued and
 * later deleted in bulk. Each object carries its own scene node and visible node, which the
 * constructor fills and links to each other. AddIntermediateRenderer passes ownership to a
 * camera's queue or to the scene, and ClearIntermediateRenderers deletes the entries of a queue.
 * Around a draw, ApplyPropertyBlock writes the block's values into the material and
 * RevertPropertyBlock puts the former ones back. Mesh and material are held by instance ID and
 * looked up at each use.
 */
#include "Runtime/Camera/IntermediateRenderer.h"

#include "External/shaderlab/Library/PropertySheet.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Filters/Mesh/DrawMeshSubset.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/RotationConversion.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/MemoryPool.h"

#include <cstring>

namespace Mirel
{

namespace
{

// The pool and its count follow the one-frame renderers, which may outlive a
// test's reset of the rendering: they stay out of its record.
int gRenderersAlive = 0;

MemoryPool& GetIntermediateRendererPool()
{
    static MemoryPool pool(sizeof(IntermediateRenderer), 65536);
    return pool;
}

} // namespace

// The pool's blocks are sized for exactly this class, so a derived class with more fields would
// ask for more than a block holds.
void* IntermediateRenderer::operator new(size_t size)
{
    ++gRenderersAlive;
    return GetIntermediateRendererPool().Allocate(size);
}

void IntermediateRenderer::operator delete(void* memory)
{
    if (!memory)
        return;
    --gRenderersAlive;
    GetIntermediateRendererPool().Deallocate(memory);
}

// Input out of range falls back to 0: layer 40 becomes layer 0, and submesh 5 of a mesh with three
// becomes submesh 0. Without a mesh the submesh index is kept as given, as DrawSubset then draws
// nothing.
IntermediateRenderer::IntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh, int materialInstanceID, int layer,
                                           bool castShadows, bool receiveShadows, int subMeshIndex)
    : BaseRenderer(kRendererIntermediate)
    , m_MeshInstanceID(mesh ? mesh->GetInstanceID() : 0)
    , m_Material(materialInstanceID)
    , m_Layer(layer >= 0 && layer < 32 ? layer : 0)
    , m_SubMeshIndex(subMeshIndex)
    , m_HasPropertyBlock(false)
    , m_HasDisplaced(false)
{
    m_CastShadows = castShadows;
    m_ReceiveShadows = receiveShadows;
    if (mesh && (subMeshIndex < 0 || subMeshIndex >= mesh->GetSubMeshCount()))
        m_SubMeshIndex = 0;

    m_VisibleNode.worldMatrix = matrix;
    m_VisibleNode.invScale = 1.0f;
    // The nodes store addresses inside this object, so a copied or moved renderer would still
    // point at the old one.
    m_VisibleNode.node = &m_SceneNode;
    m_VisibleNode.flags = 0;
    m_VisibleNode.lastVisibleFrame = 0;
    m_VisibleNode.willRenderObject = 0;
    m_VisibleNode.transformType = 1;
    // Reads the world matrix and the mesh ID, so both have to be set before this call.
    ComputeWorldBounds(m_SceneNode.worldBounds);

    m_SceneNode.visibleNode = &m_VisibleNode;
    m_SceneNode.renderer = this;
    m_SceneNode.layer = m_Layer;
    UpdateVisibleInfo(m_VisibleNode, VisibleNode::kBoundsDirty);
}

IntermediateRenderer::~IntermediateRenderer()
{
    // The visible node is the renderer's own, never the culler's pool's.
    m_SceneNode.visibleNode = nullptr;
}

void IntermediateRenderer::SetPropertyBlock(const MaterialPropertyBlock& block)
{
    // Clearing first makes a second call replace the earlier block and not merge with it.
    m_PropertyBlock.Clear();
    m_PropertyBlock.AddBytes(block.GetBytes(), block.GetBytesUsed());
    m_HasPropertyBlock = true;
}

Mesh* IntermediateRenderer::GetMesh() const
{
    if (m_MeshInstanceID == 0)
        return nullptr;
    return ObjectCast<Mesh>(Object::LookupInstanceID(m_MeshInstanceID));
}

// The subset argument is ignored: the renderer draws the one submesh chosen at construction.
void IntermediateRenderer::DrawSubset(int, const ChannelAssigns& channels)
{
    if (Mesh* mesh = GetMesh())
        DrawMeshSubset(channels, *mesh, m_SubMeshIndex);
}

// Returns true only if the material was changed. The material may be shared, so
// RevertPropertyBlock has to follow before anything else draws with it.
bool IntermediateRenderer::ApplyPropertyBlock(int)
{
    if (!m_HasPropertyBlock)
        return false;
    Material* material = ObjectCast<Material>(Object::LookupInstanceID(m_Material.GetInstanceID()));
    if (!material)
        return false;
    // The material's current values of the block's properties, in the
    // block's own layout (a property the material lacks keeps the block's
    // value afterwards: its shader does not declare it).
    const ShaderLab::PropertySheet& sheet = material->GetProperties();
    m_Displaced.Clear();
    const uint8_t* bytes = static_cast<const uint8_t*>(m_PropertyBlock.GetBytes());
    const int used = m_PropertyBlock.GetBytesUsed();
    int offset = 0;
    // Each entry starts with an 8-byte header, the property ID and then the kind, and the kind
    // decides how far to step. A remainder shorter than a header ends the walk, and so does an
    // unknown kind, whose size cannot be told.
    while (offset + 8 <= used)
    {
        int32_t header[2];
        std::memcpy(header, bytes + offset, 8);
        if (header[1] == MaterialPropertyBlock::kEntryFloat)
        {
            if (const float* value = sheet.FindFloat(header[0]))
                m_Displaced.AddFloat(header[0], *value);
            offset += MaterialPropertyBlock::kFloatEntrySize;
        }
        else if (header[1] == MaterialPropertyBlock::kEntryVector)
        {
            if (const Vector4f* value = sheet.FindVector(header[0]))
                m_Displaced.AddVector(header[0], *value);
            offset += MaterialPropertyBlock::kVectorEntrySize;
        }
        else if (header[1] == MaterialPropertyBlock::kEntryMatrix)
        {
            if (const Matrix4x4f* value = sheet.FindMatrix(header[0]))
                m_Displaced.AddMatrix(header[0], *value);
            offset += MaterialPropertyBlock::kMatrixEntrySize;
        }
        else
            break;
    }
    // Set even when no value was saved, so that the revert still invalidates the combiners. The
    // saving has to be finished before Apply overwrites the material's values.
    m_HasDisplaced = true;
    m_PropertyBlock.Apply(*material);
    GetGfxDevice().InvalidateTextureCombiners();
    return true;
}

void IntermediateRenderer::RevertPropertyBlock(int)
{
    if (!m_HasDisplaced)
        return;
    // Cleared first, so a second revert does nothing. If the material is gone by now, only the
    // combiners are invalidated.
    m_HasDisplaced = false;
    if (Material* material = ObjectCast<Material>(Object::LookupInstanceID(m_Material.GetInstanceID())))
        m_Displaced.Apply(*material);
    // The next pass set-up must not reuse combiners made with the block.
    GetGfxDevice().InvalidateTextureCombiners();
}

void IntermediateRenderer::GetWorldPositionRotation(Vector3f& position, Quaternionf& rotation)
{
    position = m_VisibleNode.worldMatrix.GetPosition();
    MatrixToQuaternion(m_VisibleNode.worldMatrix, rotation);
}

void IntermediateRenderer::GetWorldAndInverseRigidMatrix(Matrix4x4f& world, Matrix4x4f& inverseRigid)
{
    world = m_VisibleNode.worldMatrix;
    InvertMatrix4x4_General3D(world, inverseRigid);
}

void IntermediateRenderer::GetCachedWorldMatrix(Matrix4x4f& matrix)
{
    matrix = m_VisibleNode.worldMatrix;
}

// The mesh's local box is carried through the world matrix. Without a mesh the local box is a
// point at the origin, so the result shrinks to the matrix's position.
void IntermediateRenderer::ComputeWorldBounds(AABB& bounds)
{
    AABB local;
    ComputeLocalBounds(local);
    bounds = TransformAABB(local, m_VisibleNode.worldMatrix);
}

void IntermediateRenderer::ComputeLocalBounds(AABB& bounds)
{
    if (Mesh* mesh = GetMesh())
        bounds = mesh->GetBounds();
    else
        bounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
}

// Fills the node with local bounds, while the scene node holds the world bounds. They are computed
// again only when the dirty flag is passed; willRenderObject is reset on each call.
void IntermediateRenderer::UpdateVisibleInfo(VisibleNode& node, int flags)
{
    node.willRenderObject = 0;
    if (flags & VisibleNode::kBoundsDirty)
        ComputeLocalBounds(node.bounds);
}

// Takes ownership of the renderer. With neither a camera nor a scene it is deleted right here, so
// the caller must not touch the pointer after the call.
void AddIntermediateRenderer(IntermediateRenderer* renderer, Camera* camera)
{
    if (camera)
    {
        camera->GetIntermediateRenderers().push_back(renderer);
        return;
    }
    if (Scene* scene = GetScenePtr())
        scene->AddIntermediateRenderer(renderer);
    else
        delete renderer;
}

// Deletes the tail of the queue and keeps the entries before firstIndex: with five entries and
// firstIndex 3, entries 3 and 4 go and three remain. The resize then drops the dangling pointers.
void ClearIntermediateRenderers(IntermediateRenderers& queue, size_t firstIndex)
{
    if (firstIndex >= queue.size())
        return;
    for (size_t i = firstIndex; i < queue.size(); ++i)
        delete queue[i];
    queue.resize(firstIndex);
}

// Counts allocations minus deletions, so it returns to its former value once every queued renderer
// has been deleted.
int GetIntermediateRendererCountForTests()
{
    return gRenderersAlive;
}

} // namespace Mirel
