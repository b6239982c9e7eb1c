#pragma once

// The last two steps of every renderer that draws a mesh: bring the mesh's
// vertex buffer up to date for the channels the current pass reads, then
// draw one sub-mesh's index range through it.

namespace Mirel
{

class ChannelAssigns;
class Mesh;
class VBO;

// Draws nothing when the mesh has no vertex buffer to offer (no indices, or
// no device).
void DrawMeshSubset(const ChannelAssigns& channels, Mesh& mesh, int subMeshIndex);

// For callers that already hold the mesh's buffer. An index beyond the last
// sub-mesh (a negative one too) draws the last sub-mesh; a mesh without
// sub-meshes, or whose sub-mesh lies outside its index buffer, draws nothing.
void DrawMeshSubsetInternal(VBO& buffer, const Mesh& mesh, const ChannelAssigns& channels, int subMeshIndex,
                            unsigned missingChannels);

} // namespace Mirel
