#pragma once

// The render loop of one camera: the visible renderers' material slots split
// into an opaque list (queue up to 2500) and a transparent list, each drawn
// by the vertex-lit loop, with the skybox between them.

#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/RenderLoops/RenderObject.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector3f.h"

#include <memory>
#include <vector>

namespace Mirel
{

class Camera;
class VertexLitLoop;

enum
{
    // Queues up to this one draw as opaque.
    kQueueLastOpaque = 2500,
    kQueueEnd = 5000,
};

class RenderLoop
{
public:
    RenderLoop();
    ~RenderLoop();
    RenderLoop(const RenderLoop&) = delete;
    RenderLoop& operator=(const RenderLoop&) = delete;

    Camera* m_Camera;
    Matrix4x4f m_WorldToCamera;
    Vector3f m_CameraPosition;
    bool m_Orthographic;
    // The queue range of the list being drawn: [start, end).
    int m_QueueStart;
    int m_QueueEnd;
    // Kept between frames; only their counts are reset.
    std::vector<RenderObject> m_Opaque;
    std::vector<RenderObject> m_Transparent;
    std::unique_ptr<VertexLitLoop> m_VertexLit;
};

// The whole render of one camera's visible list. renderingPath 0 is the
// vertex-lit path; any other value (out-of-range data) draws the opaque list
// and the skybox, reports an error and loses the transparent list.
void DoRenderLoop(Camera& camera, RenderLoop& loop, int renderingPath, const VisibleNodes& visibleList);

// True while the vertex-lit loop walks its objects: the device may then skip
// re-applying an unchanged texture combiner set.
bool IsRenderLoopActive();
void SetRenderLoopActive(bool active);

} // namespace Mirel
