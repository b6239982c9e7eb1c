#pragma once

// Culling: once per camera per frame, which renderers the camera can see.
// Every renderer that passes gets a pooled visible node that stays attached
// to its scene node while it keeps being seen; renderers whose scripts handle
// OnWillRenderObject hear it once per camera that sees them.

#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector3f.h"

#include <cstdint>
#include <vector>

namespace Mirel
{

class BaseRenderer;
struct SceneNode;
struct VisibleNode;

typedef std::vector<VisibleNode*> VisibleNodes;
typedef std::vector<BaseRenderer*> IntermediateRenderers;

class Culler
{
public:
    // Enters the global set of cullers.
    Culler();
    // Flushes, then leaves the global set.
    ~Culler();
    Culler(const Culler&) = delete;
    Culler& operator=(const Culler&) = delete;

    // Fills visibleList with the visible nodes of the renderers that pass the
    // mask and the frustum of worldToClip, then sends OnWillRenderObject.
    // Refused (with an error) while this culler is already culling.
    void Cull(const Vector3f& cameraPosition, const Matrix4x4f& worldToClip, uint32_t cullingMask,
              const IntermediateRenderers* intermediateRenderers, VisibleNodes& visibleList, bool usePVS, int frame);
    // Empties the output list; reported when rendering is still going on.
    void Flush();

    bool IsBusy() const { return m_Busy; }

    // The scene calls it for every renderer that passed its tests.
    static void VisibilityCallback(Culler& culler, SceneNode& node, bool fromSceneList, int frame);

private:
    VisibleNodes* m_Output;
    // Instance IDs of the renderer components to tell: scripts that run in
    // between may destroy any of them.
    std::vector<int>* m_WillRenderList;
    // Kept between culls so that a steady scene allocates nothing.
    std::vector<int> m_WillRenderStorage;
    bool m_Busy;
};

// Flushes every culler, then releases every renderer's visible node. The
// level loader calls it before it destroys the old level's objects.
void FlushAllCullers();
// Raises (true) or lowers (false) the inside-rendering counter.
void SetRenderingActive(bool active);
int GetRenderingActiveCount();

// Refreshes or creates the node's visible node for this frame.
void UpdateVisibleNode(SceneNode& node, int frame);
// Returns the node's visible node to the pool; tells the renderer it became
// invisible unless it has left the scene.
void ReleaseVisibleNode(SceneNode& node);
// Visible nodes in use (the pool's outstanding blocks).
int GetVisibleNodeCountForTests();

} // namespace Mirel
