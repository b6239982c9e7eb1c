#pragma once

// One material slot of a visible renderer, as the render loop sorts and
// draws it.

namespace Mirel
{

class Material;
class Shader;
struct VisibleNode;

struct RenderObject
{
    Material* material;
    Shader* shader;
    VisibleNode* visibleNode;
    int queue;
    int subsetIndex;
    // The slot number within the renderer.
    int materialIndex;
    // 0: not statically batched.
    int staticBatchIndex;
    // Larger is nearer: the camera-space z of the bounds centre for an
    // orthographic camera, minus its squared distance for a perspective one.
    float sortKey;
};

} // namespace Mirel
