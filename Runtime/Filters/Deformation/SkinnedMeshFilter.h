#pragma once

// The skinning pass: once a frame every skinned renderer in the list gets a
// job record (bone matrices, source and destination vertices, the layout
// between normal and tangent), the jobs run in parallel on the job
// scheduler, and the main thread finishes them (unmaps the vertex buffers,
// hands new bounds to the scene). A renderer that cannot be skinned this
// frame gets no job and zero bounds.

#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4f.h"

#include <cstddef>

namespace Mirel
{

struct SkinnedRenderer;

struct SkinJob
{
    // Applied after every bone transform.
    Matrix4x4f baseMatrix;
    // One per bone, owned by the job.
    Matrix4x4f* boneTransforms = nullptr;
    // The mesh's, or null when it has none.
    const Matrix4x4f* bindPoses = nullptr;
    int bonesPerVertex = 0;
    const void* influences = nullptr;
    int boneCount = 0;
    const void* source = nullptr;
    void* destination = nullptr;
    int sourceStride = 0;
    int destinationStride = 0;
    // The channels carried through unchanged (those between normal and
    // tangent: colour, uv, uv1).
    int copyOffset = 0;
    int copyBytes = 0;
    int normalOffset = 0;
    int tangentOffset = 0;
    bool hasNormals = false;
    bool hasTangents = false;
    // The destination is the renderer's mapped vertex buffer (else a
    // private buffer, freed when the job finishes).
    bool writesVertexBuffer = false;
    AABB* boundsOutput = nullptr;
    int vertexCount = 0;
    SkinnedRenderer* owner = nullptr;
};

// Which loop a job runs.
enum SkinKernelKind
{
    kSkinKernelNone = 0,   // a bones-per-vertex value other than 1, 2 or 4
    kSkinKernelFixed,      // the fixed-layout kernel of the bone count and channel form
    kSkinKernelPortable,   // the plain loop with the job's offsets
    kSkinKernelWithBounds, // the plain loop, growing the bounds
};
SkinKernelKind ChooseSkinKernel(const SkinJob& job);

// PrepareSkinJobs, then FinishSkinJobs. The player loop calls it once a
// frame after the pending renderers are brought into the scene.
void UpdateAllSkinnedMeshes();
void PrepareSkinJobs();
// flags bit 0: keep the renderer's orientation even for a renderer skinned
// in world orientation. False when the renderer gives no job this frame.
bool PrepareSkinJob(SkinnedRenderer& renderer, unsigned requestedChannels, SkinJob& job, int flags);
void RunSkinJob(SkinJob& job);
// Finishes and frees every prepared job, in order.
void FinishSkinJobs();
// Frees a prepared job's allocations without finishing it.
void ReleaseSkinJob(SkinJob& job);

// In the list exactly when a list flag is set, the renderer is enabled and
// active.
void UpdateSkinListMembership(SkinnedRenderer& renderer, bool active);
bool IsInSkinList(const SkinnedRenderer& renderer);
// The renderer's own value when not 0, else the quality level's.
int GetSkinBonesPerVertex(const SkinnedRenderer& renderer);

// How many jobs the last PrepareSkinJobs kept.
size_t GetPreparedSkinJobCount();

} // namespace Mirel
