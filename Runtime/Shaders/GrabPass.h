#pragma once

// Grab passes: a grab pass draws nothing; it copies what the current camera
// has drawn so far into a temporary render texture and publishes that as a
// global texture property ("_GrabTexture" unless the pass names one), with a
// texture matrix that maps eye-space positions to screen texture
// coordinates, so that later passes can sample what is behind the object.

namespace Mirel
{
namespace ShaderLab
{

class Pass;

void ApplyGrabPass(const Pass& pass);
// Gives every grab texture of this camera's render back to the pool; each
// camera calls it at the end of its render.
void ReleaseGrabTextures();
// Forgets the grab textures without giving them back (graphics start-up).
void ResetGrabTextures();

} // namespace ShaderLab
} // namespace Mirel
