#pragma once

// The per-level manager that knows every renderer that can be drawn and the
// level's potentially-visible-set data. It does the scene half of culling,
// releases at the start of each frame the visible nodes of renderers that no
// camera saw in the previous one, and drops the one-frame renderers at the
// end of each frame.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/PotentiallyVisibleSet.h"
#include "Runtime/Filters/SceneNode.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Plane.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/ListNode.h"

#include <cstdint>
#include <vector>

namespace Mirel
{

class Renderer;

// Whatever skips work while a box of its own is unseen (an animation culled
// by its clips' bounds): the scene tests the box against every camera.
class BoxCullingOwner
{
public:
    virtual AABB GetWorldCullingAABB() = 0;
    virtual void SetBoundsVisible(bool visible) = 0;
    // The layer the cameras' culling masks test.
    virtual int GetCullingLayer() = 0;

protected:
    ~BoxCullingOwner() {}
};

// An owner's membership in the scene's box-culled list; seen marks a box a
// camera saw since the last frame start.
struct BoxCullingRecord
{
    explicit BoxCullingRecord(BoxCullingOwner* owner_ = nullptr)
        : owner(owner_)
        , node(this)
    {
    }
    BoxCullingOwner* owner;
    ListNode<BoxCullingRecord> node;
    bool seen = false;
};

class Scene : public LevelGameManager
{
    MIREL_DECLARE_OBJECT(Scene, LevelGameManager, kSceneClassID)
    MIREL_DECLARE_TRANSFER()

    Scene(BaseAllocator* allocator, ObjectCreationMode mode);
    // Deletes the one-frame renderers and unlinks both renderer lists.
    ~Scene() override;

    // Loads the potentially-visible set.
    void AwakeObject(int mode) override;

    // The node takes the renderer's world bounds and layer and joins the
    // dynamic list without a visible node.
    void AddRenderer(BaseRenderer& renderer);
    // Releases the visible node without an invisible notification, unlinks
    // the node and clears its potentially-visible-set entry.
    void RemoveRenderer(SceneNode& node);
    // The same without a scene (no set to clear).
    static void RemoveNode(SceneNode& node);
    // The renderer's world bounds into the node; a visible node is refreshed
    // at the next cull.
    void RecalculateNodeBounds(SceneNode& node);
    void UpdateNodeLayer(SceneNode& node);

    // Tests every renderer against the mask and the frustum and hands the
    // ones that pass to the culler.
    void CullScene(const Vector3f& cameraPosition, const Plane planes[6], Culler& culler, uint32_t cullingMask,
                   const IntermediateRenderers* cameraIntermediateRenderers, bool usePVS, int frame);

    // Start of a frame (frame: the frame count that just ended, 16 bits):
    // renderers no camera saw in it lose their visible nodes.
    void BeginFrame(int frame);
    // End of a frame: deletes the scene-wide one-frame renderers.
    void EndFrame();
    void ReleaseAllVisibleNodes();

    // Box-culled owners: each camera's cull tells an owner whose box it sees
    // (SetBoundsVisible(true)); each frame start tells those no camera saw
    // since the previous one (false). The record leaves by unlinking.
    void AddBoxCulled(BoxCullingRecord& record);
    size_t GetBoxCulledCount() const { return m_BoxCulled.Count(); }

    // One-frame renderers queued without a camera; the scene deletes them at
    // the end of the frame.
    void AddIntermediateRenderer(BaseRenderer* renderer) { m_IntermediateRenderers.push_back(renderer); }

    size_t GetDynamicRendererCount() const { return m_DynamicNodes.Count(); }
    size_t GetStaticRendererCount() const { return m_StaticNodes.Count(); }

    std::vector<uint8_t>& GetPVSData() { return m_PVSData; }
    std::vector<PPtr<Renderer>>& GetPVSObjects() { return m_PVSObjectsArray; }
    const PotentiallyVisibleSet& GetPVS() const { return m_PVS; }
    // Decodes m_PVSData again (also on awake); the renderers it names become
    // static at the next cull.
    void LoadPVS();

private:
    void CullNode(SceneNode& node, const Plane planes[6], Culler& culler, uint32_t cullingMask, bool fromSceneList,
                  int viewCell, int frame);
    void RebuildNodeTable();

    std::vector<uint8_t> m_PVSData;
    std::vector<PPtr<Renderer>> m_PVSObjectsArray;

    IntermediateRenderers m_IntermediateRenderers;
    // Nodes with a potentially-visible-set index, and all others.
    SceneNodeList m_StaticNodes;
    SceneNodeList m_DynamicNodes;
    PotentiallyVisibleSet m_PVS;
    // For each index of m_PVSObjectsArray, the scene node of that renderer.
    std::vector<SceneNode*> m_PVSNodes;
    bool m_NodeTableDirty = false;
    std::vector<int> m_VisibleObjects;
    List<BoxCullingRecord> m_BoxCulled;
};

Scene* GetScenePtr();

} // namespace Mirel
