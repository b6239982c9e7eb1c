#pragma once

// The skybox: a box far beyond everything else around the camera, drawn
// after the opaque objects with a projection whose far plane lies at
// infinity, so that it fills every pixel they left and never clips. A
// shader whose first sub-shader has six passes draws one texture per face;
// any other draws one screen-filling quad with its first pass.

namespace Mirel
{

class Camera;
class Material;

// Nothing for a null material. The device matrices are as before afterwards.
void RenderSkybox(Material* material, Camera& camera);

} // namespace Mirel
