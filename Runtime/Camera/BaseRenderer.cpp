/*
 * Ties a renderer to a scene through its embedded scene node, which points back at the renderer.
 * Joining and refreshing need a current scene and return false without one, while leaving also
 * works when the scene is gone.
 */
#include "Runtime/Filters/BaseRenderer.h"

#include "Runtime/Camera/Scene.h"
#include "Runtime/Utilities/LogAssert.h"

namespace Mirel
{

BaseRenderer::BaseRenderer(int rendererType)
    : m_LightmapTilingOffset(1.0f, 1.0f, 0.0f, 0.0f)
    , m_RendererType(uint8_t(rendererType))
    , m_LightmapIndex(kNoLightmapIndex)
    , m_CastShadows(true)
    , m_ReceiveShadows(true)
{
    m_SceneNode.renderer = this;
}

BaseRenderer::~BaseRenderer()
{
    m_SceneNode.listNode.RemoveFromList();
}

void BaseRenderer::RemoveFromScene()
{
    if (!IsInScene())
        return;
    // Visibility is read before the node leaves the scene, and the notice goes out only
    // afterwards, when the renderer is already detached.
    const bool wasVisible = IsVisible();
    LeaveScene();
    if (wasVisible)
        NotifyBecameInvisible();
}

void BaseRenderer::LeaveScene()
{
    if (!IsInScene())
        return;
    if (Scene* scene = GetScenePtr())
        scene->RemoveRenderer(m_SceneNode);
    else
        Scene::RemoveNode(m_SceneNode);
}

bool BaseRenderer::JoinScene()
{
    Scene* scene = GetScenePtr();
    if (scene == nullptr)
        return false;
    scene->AddRenderer(*this);
    return true;
}

bool BaseRenderer::RefreshSceneBounds()
{
    Scene* scene = GetScenePtr();
    if (scene == nullptr)
        return false;
    scene->RecalculateNodeBounds(m_SceneNode);
    return true;
}

bool BaseRenderer::RefreshSceneLayer()
{
    Scene* scene = GetScenePtr();
    if (scene == nullptr)
        return false;
    scene->UpdateNodeLayer(m_SceneNode);
    return true;
}

void BaseRenderer::SetLightmapIndex(int index)
{
    // -1 is accepted and wraps to 255 in the byte. Values outside -1 to 255 store kNoLightmapIndex
    // and log an error, rather than wrapping to some other lightmap.
    if (index < -1 || index > 255)
    {
        m_LightmapIndex = kNoLightmapIndex;
        ErrorString("Lightmap index must be less than 256");
        return;
    }
    m_LightmapIndex = uint8_t(index);
}

} // namespace Mirel
