/*
 * Skins mesh vertices on the CPU by blending bone matrices, and measures the bounds of the result
 * on request. PrepareSkinJobs turns each listed renderer that qualifies into a SkinJob, and
 * RunSkinJob does the arithmetic from that record alone, so worker threads need not touch
 * transforms. FinishSkinJobs then unmaps the buffers, converts the bounds and frees what the jobs
 * own. The job vector and the renderer list live in gRenderingState and link these steps, so each
 * PrepareSkinJobs needs its FinishSkinJobs before the next one clears the vector.
 */
#include "Runtime/Filters/Deformation/SkinnedMeshFilter.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Deformation/SkinnedRenderer.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Filters/RenderingState.h"
#include "Runtime/Filters/VertexRoutines.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/VertexChannels.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/RotationConversion.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace Mirel
{

namespace
{

// The skinned renderers, in the order they joined.
List<SkinnedRenderer>& SkinList()
{
    return gRenderingState->skinList;
}

// Keeps its capacity from frame to frame.
std::vector<SkinJob>& Jobs()
{
    return gRenderingState->skinJobs;
}

const AABB kZeroBounds(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));

// Bone matrices of up to 30 bones stay on the stack.
const int kStackBones = 30;

// One bone needs only a 4-byte index. Otherwise each bone has a 4-byte weight and a 4-byte index,
// all weights first: 2 bones take 2 * 4 + 2 * 4 = 16 bytes, 4 bones take 32.
int InfluenceBytes(int bonesPerVertex)
{
    return bonesPerVertex == 1 ? 4 : bonesPerVertex == 2 ? 16 : 32;
}

// Every bone index that the chosen influence records read names a bone: a
// mesh changed by a script after it loaded may carry indices past its bones.
bool BoneIndicesInRange(const std::vector<BoneInfluence>& skin, int bonesPerVertex, int boneCount)
{
    // Only the slots that get blended count: with 2 bones per vertex a bad third index is let
    // through, since a 2-bone record has no room for it.
    const int used = bonesPerVertex >= 4 ? 4 : bonesPerVertex;
    for (const BoneInfluence& influence : skin)
        for (int k = 0; k < used; ++k)
            if (influence.boneIndex[k] < 0 || influence.boneIndex[k] >= boneCount)
                return false;
    return true;
}

// The blended 3x4 part of the record's bones, as four columns of three
// (x, y, z axes and translation), summed in locals the compiler keeps in
// registers.
template <int Bones>
inline void Blend(const Matrix4x4f* matrices, const uint8_t* influence, float out[12])
{
    // A one-bone record holds no weight, so 1 is filled in and the first loop below skips the
    // multiplication.
    float weights[Bones == 1 ? 1 : Bones];
    int32_t indices[Bones];
    if constexpr (Bones == 1)
    {
        weights[0] = 1.0f;
        std::memcpy(indices, influence, 4);
    }
    else
    {
        std::memcpy(weights, influence, sizeof(weights));
        std::memcpy(indices, influence + sizeof(weights), sizeof(indices));
    }
    float sum[12];
    // e + e / 3 steps over the fourth element of each matrix column: e = 2 reads element 2, e = 3
    // reads element 4 and e = 11 reads element 14.
    const float* m0 = matrices[indices[0]].GetPtr();
#pragma GCC unroll 12
    for (int e = 0; e < 12; ++e)
        sum[e] = Bones == 1 ? m0[e + e / 3] : m0[e + e / 3] * weights[0];
#pragma GCC unroll 4
    for (int b = 1; b < Bones; ++b)
    {
        const float* m = matrices[indices[b]].GetPtr();
#pragma GCC unroll 12
        for (int e = 0; e < 12; ++e)
            sum[e] += m[e + e / 3] * weights[b];
    }
    std::memcpy(out, sum, sizeof(sum));
}

// out must not overlap p, because out[0] is stored before p[0] is read again for out[1].
inline void BlendedPoint(const float* r, const float* p, float* out)
{
    out[0] = r[0] * p[0] + r[3] * p[1] + r[6] * p[2] + r[9];
    out[1] = r[1] * p[0] + r[4] * p[1] + r[7] * p[2] + r[10];
    out[2] = r[2] * p[0] + r[5] * p[1] + r[8] * p[2] + r[11];
}

// Leaves out the translation, which has no meaning for a direction. The result is not normalised,
// so scaled bones change its length.
inline void BlendedDirection(const float* r, const float* d, float* out)
{
    out[0] = r[0] * d[0] + r[3] * d[1] + r[6] * d[2];
    out[1] = r[1] * d[0] + r[4] * d[1] + r[7] * d[2];
    out[2] = r[2] * d[0] + r[5] * d[1] + r[8] * d[2];
}

// The plain loop over the job's offsets and strides, optionally growing a
// box around the skinned positions.
template <int Bones, bool WithBounds>
void SkinPortable(const SkinJob& job, const Matrix4x4f* matrices, Vector3f& minimum, Vector3f& maximum)
{
    const uint8_t* source = static_cast<const uint8_t*>(job.source);
    uint8_t* destination = static_cast<uint8_t*>(job.destination);
    const uint8_t* influence = static_cast<const uint8_t*>(job.influences);
    const size_t influenceBytes = size_t(InfluenceBytes(Bones));
    float m[12];
    float in[3], out[3];
    for (int v = 0; v < job.vertexCount; ++v)
    {
        Blend<Bones>(matrices, influence, m);
        std::memcpy(in, source, 12);
        BlendedPoint(m, in, out);
        std::memcpy(destination, out, 12);
        if constexpr (WithBounds)
        {
            const Vector3f p(out[0], out[1], out[2]);
            minimum = Vector3f(std::min(minimum.x, p.x), std::min(minimum.y, p.y), std::min(minimum.z, p.z));
            maximum = Vector3f(std::max(maximum.x, p.x), std::max(maximum.y, p.y), std::max(maximum.z, p.z));
        }
        if (job.hasNormals)
        {
            std::memcpy(in, source + job.normalOffset, 12);
            BlendedDirection(m, in, out);
            std::memcpy(destination + job.normalOffset, out, 12);
        }
        if (job.copyBytes > 0)
            std::memcpy(destination + job.copyOffset, source + job.copyOffset, size_t(job.copyBytes));
        if (job.hasTangents)
        {
            std::memcpy(in, source + job.tangentOffset, 12);
            BlendedDirection(m, in, out);
            std::memcpy(destination + job.tangentOffset, out, 12);
            // The tangent's fourth float is no part of its direction, so it is carried over
            // unchanged.
            std::memcpy(destination + job.tangentOffset + 12, source + job.tangentOffset + 12, 4);
        }
        source += job.sourceStride;
        destination += job.destinationStride;
        influence += influenceBytes;
    }
}

// Turns the run-time bounds choice into a template argument, so the loop without bounds has no
// test for it at each vertex.
template <int Bones>
void RunPortable(const SkinJob& job, const Matrix4x4f* matrices, bool withBounds, Vector3f& minimum, Vector3f& maximum)
{
    if (withBounds)
        SkinPortable<Bones, true>(job, matrices, minimum, maximum);
    else
        SkinPortable<Bones, false>(job, matrices, minimum, maximum);
}

// The fixed-layout form of the job, when it has one: position (normal),
// 2 or 4 copied words (tangent), packed, in both source and destination.
bool FixedLayout(const SkinJob& job, SkinChannels& channels, int& words)
{
    // Colour with one 8-byte uv makes 4 + 8 = 12 bytes, or 3 words, and so goes to the portable
    // loop.
    if (job.copyBytes % 4 != 0)
        return false;
    words = job.copyBytes / 4;
    if (words != 2 && words != 4)
        return false;
    if (!job.hasNormals)
    {
        // The position-only kernel has no tangent to carry.
        if (job.hasTangents || job.copyOffset != 12)
            return false;
        channels = kSkinPositionOnly;
    }
    else
    {
        // Position and normal take 12 bytes each, so in a packed vertex the copied channels begin
        // at 24.
        if (job.copyOffset != 24)
            return false;
        channels = job.hasTangents ? kSkinPositionNormalTangent : kSkinPositionNormal;
    }
    // The kernels are given no stride, so a vertex with padding or a further channel would throw
    // them out of step.
    const int size = int(GetSkinVertexSize(channels, words));
    return size == job.sourceStride && size == job.destinationStride;
}

// Adapts RunSkinJob to the callback form that SubmitJob takes. Results go out through the job's
// own pointers, so there is nothing to return.
void* RunSkinJobThunk(void* job)
{
    RunSkinJob(*static_cast<SkinJob*>(job));
    return nullptr;
}

Transform* RendererTransform(Renderer& renderer)
{
    return renderer.QueryComponent<Transform>();
}

// Refills the renderer's vertex buffer and private copy when the channels,
// the mesh or its vertex count changed, or the buffer was lost.
bool RefreshChannels(SkinnedRenderer& r, Mesh& mesh, unsigned mask)
{
    // Created at first need, so a renderer whose channel mask stays 0 never owns a vertex buffer.
    if (!r.vertexBuffer)
    {
        GfxDevice* device = GetGfxDevicePtr();
        if (!device)
            return false;
        r.vertexBuffer = device->CreateVBO();
        if (!r.vertexBuffer)
            return false;
    }
    // The count is compared as well as the mesh pointer, because the same mesh can come back with
    // a different number of vertices. A change that keeps the count is noticed only through
    // channelSetChanged, which OnMeshChanged sets.
    const bool rebuild = r.channelSetChanged || mask != r.channelsInUse || r.vertexBuffer->IsVertexBufferLost() ||
                         r.sourceMesh != &mesh || r.sourceVertexCount != mesh.GetVertexCount();
    if (!rebuild)
        return true;

    // channelsInUse takes the new mask even if the upload then fails, so the mask comparison alone
    // would not bring a retry. Both failure paths below therefore set the flag again.
    r.channelSetChanged = false;
    r.channelsInUse = mask;
    unsigned missing = 0;
    VertexStreams streams;
    if (!mesh.UploadToVertexBuffer(mask, missing, *r.vertexBuffer) || !r.vertexBuffer->GetVertexStreams(streams) ||
        !streams.channel[kShaderChannelVertex] || streams.vertexCount != mesh.GetVertexCount())
    {
        r.channelSetChanged = true; // try again next frame
        return false;
    }
    // The buffer may hold fewer channels than were asked for. The difference is remembered so that
    // PrepareSkinJob computes its offsets only from channels that are present in the vertices.
    unsigned held = 0;
    for (int i = 0; i < kShaderChannelCount; ++i)
        if (streams.channel[i])
            held |= 1u << i;
    r.unskinnedChannels = mask & ~held;

    // The copy holds the buffer's own interleaved vertices: the skinning
    // reads it and writes the buffer in the same layout.
    const int stride = r.vertexBuffer->GetStride();
    const size_t bytes = size_t(stride) * size_t(streams.vertexCount);
    // The copy's memory only grows. The old contents are about to be overwritten, so free and
    // malloc replace a realloc that might copy them.
    if (bytes > r.sourceCapacity)
    {
        std::free(r.sourceCopy);
        r.sourceCopy = static_cast<unsigned char*>(std::malloc(bytes));
        r.sourceCapacity = r.sourceCopy ? bytes : 0;
        if (!r.sourceCopy)
        {
            r.channelSetChanged = true;
            return false;
        }
    }
    // Copying whole vertices from the position pointer needs position to be the first channel of
    // the interleaved vertex, as the offsets in PrepareSkinJob also assume.
    std::memcpy(r.sourceCopy, streams.channel[kShaderChannelVertex], bytes);
    r.sourceStride = stride;
    r.sourceVertexCount = streams.vertexCount;
    r.sourceMesh = &mesh;
    return true;
}

} // namespace

void UpdateSkinListMembership(SkinnedRenderer& renderer, bool active)
{
    const bool wanted = (renderer.updateBoundsEveryFrame || renderer.keepSkinning || renderer.updateBoundsOnce) &&
                        renderer.renderer->GetEnabled() && active;
    // Acting only on a change keeps a listed renderer at its place in the order and never pushes a
    // node that is already in the list.
    if (wanted == renderer.listNode.IsInList())
        return;
    if (wanted)
        SkinList().PushBack(renderer.listNode);
    else
        renderer.listNode.RemoveFromList();
}

bool IsInSkinList(const SkinnedRenderer& renderer)
{
    return renderer.listNode.IsInList();
}

int GetSkinBonesPerVertex(const SkinnedRenderer& renderer)
{
    if (renderer.bonesPerVertex != 0)
        return renderer.bonesPerVertex;
    if (QualitySettings* settings = GetQualitySettingsIfExists())
        return settings->GetCurrent().blendWeights;
    // Without quality settings, a default-constructed level supplies the value.
    return QualitySetting().blendWeights;
}

SkinKernelKind ChooseSkinKernel(const SkinJob& job)
{
    if (job.bonesPerVertex != 1 && job.bonesPerVertex != 2 && job.bonesPerVertex != 4)
        return kSkinKernelNone;
    // Bounds win over a fixed layout: the fixed kernels have no bounds output, so even a job that
    // fits one takes the plain loop.
    if (job.boundsOutput)
        return kSkinKernelWithBounds;
    SkinChannels channels;
    int words;
    // The two outputs are dropped here; RunSkinJob calls FixedLayout again to get them.
    return FixedLayout(job, channels, words) ? kSkinKernelFixed : kSkinKernelPortable;
}

bool PrepareSkinJob(SkinnedRenderer& r, unsigned requestedChannels, SkinJob& job, int flags)
{
    // Starting from an empty record lets a slot left by a failed renderer be used again. On
    // failure the job owns no memory and the vertex buffer is not left mapped; on success the
    // caller has to unmap the buffer and call ReleaseSkinJob.
    job = SkinJob();
    Mesh* mesh = r.mesh;
    if (!mesh || mesh->GetBoneWeights().empty())
    {
        r.localBounds = kZeroBounds;
        return false;
    }

    // Channels once used stay in the mask, because RefreshChannels stores it back in
    // channelsInUse. A renderer that stops asking for normals keeps them and avoids a refill. A
    // mask of 0 means that only bounds are wanted, and then no vertex buffer is needed.
    unsigned mask = requestedChannels | r.channelsInUse;
    if (mask != 0)
    {
        mask |= kVertexChannelVertex;
        if (!RefreshChannels(r, *mesh, mask))
        {
            r.localBounds = kZeroBounds;
            return false;
        }
    }

    // A missing bone becomes the identity instead of being dropped, so the other bones keep the
    // indices that the weights and bind poses use. With no bone left at all, the renderer gets no
    // job.
    const int boneCount = int(r.bones.size());
    bool anyBone = false;
    job.boneTransforms = boneCount > 0 ? new Matrix4x4f[size_t(boneCount)] : nullptr;
    for (int i = 0; i < boneCount; ++i)
    {
        if (Transform* bone = r.bones[size_t(i)])
        {
            job.boneTransforms[i] = bone->GetLocalToWorldMatrix();
            anyBone = true;
        }
        else
        {
            job.boneTransforms[i] = Matrix4x4f::identity;
        }
    }
    job.boneCount = boneCount;
    if (!anyBone)
    {
        ReleaseSkinJob(job);
        r.localBounds = kZeroBounds;
        return false;
    }

    job.bonesPerVertex = GetSkinBonesPerVertex(r);

    Transform* transform = RendererTransform(*r.renderer);
    // This form removes only the position and keeps the world axes: for a renderer at (5, 0, 0),
    // world point (7, 1, 0) becomes (2, 1, 0) whatever the rotation. The other form undoes the
    // rotation too but leaves the scale in, which FinishSkinJobs takes out of the bounds.
    if (r.skinInWorldOrientation && IsGamePlaying() && !(flags & 1))
    {
        const Vector3f position = transform ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
        job.baseMatrix.SetTranslate(Vector3f(-position.x, -position.y, -position.z));
    }
    else
    {
        job.baseMatrix = transform ? transform->GetWorldToLocalMatrixNoScale() : Matrix4x4f::identity;
    }

    const std::vector<Matrix4x4f>& bindPoses = mesh->GetBindposes();
    job.bindPoses = bindPoses.empty() ? nullptr : bindPoses.data();
    // RunSkinJob indexes the bind poses by bone number, so the counts must agree. At least one
    // bone exists by now, so a mesh without bind poses also fails here.
    if (boneCount != int(bindPoses.size()))
    {
        // The line is part of the report's identity, whatever this file's layout.
        ReportLogMessageString("Number of bind poses doesn't match number of bones in skinned mesh.", 0,
                               "Runtime/Filters/Deformation/SkinnedMeshFilter", 257, kLogModeError,
                               r.renderer->GetInstanceID(), 0);
        r.localBounds = kZeroBounds;
        ReleaseSkinJob(job);
        return false;
    }

    // The skinning loops read one influence record per vertex and index the matrices unchecked, so
    // counts and indices have to be settled before the job is accepted.
    const int vertexCount = mesh->GetVertexCount();
    if (vertexCount <= 0 || int(mesh->GetBoneWeights().size()) != vertexCount ||
        !BoneIndicesInRange(mesh->GetBoneWeights(), job.bonesPerVertex, boneCount))
    {
        r.localBounds = kZeroBounds;
        ReleaseSkinJob(job);
        return false;
    }

    const unsigned skinned = mask & ~r.unskinnedChannels;
    if ((skinned & ~unsigned(kVertexChannelVertex)) == 0)
    {
        // Nothing to draw through the buffer: positions alone, for bounds.
        job.source = mesh->GetVertices().data();
        job.sourceStride = job.destinationStride = 12;
        // The positions need somewhere to go even though only their bounds are kept.
        // ReleaseSkinJob frees this block because writesVertexBuffer is false.
        job.destination = std::malloc(size_t(vertexCount) * 12);
        if (!job.destination)
        {
            r.localBounds = kZeroBounds;
            ReleaseSkinJob(job);
            return false;
        }
        job.writesVertexBuffer = false;
        // Both offsets point just past the 12-byte position and copyBytes stays 0, so the loop
        // touches nothing beyond it.
        job.normalOffset = job.copyOffset = 12;
    }
    else
    {
        VertexStreams streams;
        // The mapping outlives this call: the job writes through the pointer and FinishSkinJobs
        // unmaps it. The failure paths below unmap for themselves, since ReleaseSkinJob does not.
        r.vertexBuffer->MapVertexStreams(streams);
        if (!streams.channel[kShaderChannelVertex] || r.sourceVertexCount != vertexCount)
        {
            if (r.vertexBuffer->IsMapped())
                r.vertexBuffer->UnmapVertexStreams();
            r.localBounds = kZeroBounds;
            ReleaseSkinJob(job);
            return false;
        }
        job.source = r.sourceCopy;
        job.sourceStride = job.destinationStride = r.sourceStride;
        job.destination = streams.channel[kShaderChannelVertex];
        job.writesVertexBuffer = true;

        // A running sum gives each channel's offset. Position, normal, an 8-byte uv and tangent
        // give normalOffset 12, tangentOffset 32 and a total of 48; copyOffset is then 24 and
        // copyBytes 48 - 24 - 16 = 8.
        int sizesBefore[kShaderChannelCount];
        int offset = 0;
        for (int i = 0; i < kShaderChannelCount; ++i)
        {
            sizesBefore[i] = offset;
            if (skinned & (1u << i))
                offset += GetVertexChannelSize(i);
        }
        job.normalOffset = sizesBefore[kShaderChannelNormal];
        job.tangentOffset = sizesBefore[kShaderChannelTangent];
        job.hasNormals = (skinned & kVertexChannelNormal) != 0;
        job.hasTangents = (skinned & kVertexChannelTangent) != 0;
        job.copyOffset = job.normalOffset + (job.hasNormals ? 12 : 0);
        job.copyBytes = offset - job.copyOffset - (job.hasTangents ? 16 : 0);
        // If the sum differs from the buffer's stride, the offsets do not describe its vertices
        // and the skinning would write into the wrong channels.
        if (offset != r.sourceStride || job.copyBytes < 0)
        {
            r.vertexBuffer->UnmapVertexStreams();
            r.localBounds = kZeroBounds;
            ReleaseSkinJob(job);
            return false;
        }
    }

    job.influences = mesh->GetSkinCache(job.bonesPerVertex);
    job.vertexCount = vertexCount;
    // Reached only once the job is complete, so a failed attempt leaves a one-time request set for
    // a later pass. The flag must be cleared before the membership update, which would otherwise
    // still count it and keep the renderer listed.
    if (r.updateBoundsEveryFrame || r.updateBoundsOnce)
    {
        job.boundsOutput = &r.localBounds;
        r.updateBoundsOnce = false;
        GameObject* gameObject = r.renderer->GetGameObjectPtr();
        UpdateSkinListMembership(r, gameObject && gameObject->IsActive());
    }
    job.owner = &r;
    return true;
}

// Writes only to the job's own destination and its owner's bounds, which is what lets several jobs
// run side by side.
void RunSkinJob(SkinJob& job)
{
    // 32-byte aligned skinning matrices: on the stack for up to 30 bones.
    alignas(32) Matrix4x4f stackMatrices[kStackBones];
    Matrix4x4f* matrices = stackMatrices;
    std::vector<Matrix4x4f> heapMatrices;
    if (job.boneCount > kStackBones)
    {
        heapMatrices.resize(size_t(job.boneCount));
        matrices = heapMatrices.data();
    }
    // Each final matrix is base * bone * bind pose. Read from the right, a vertex goes from mesh
    // space into the bone's space, then to the world, then into skin space. Building them once per
    // bone spares the vertex loop these products.
    for (int i = 0; i < job.boneCount; ++i)
    {
        Matrix4x4f boneSpace;
        MultiplyMatrices4x4(job.baseMatrix, job.boneTransforms[i], boneSpace);
        if (job.bindPoses)
            MultiplyMatrices4x4(boneSpace, job.bindPoses[i], matrices[i]);
        else
            matrices[i] = boneSpace;
    }

    const SkinKernelKind kind = ChooseSkinKernel(job);
    if (kind == kSkinKernelNone || !job.influences || job.vertexCount <= 0)
        return;
    if (kind == kSkinKernelFixed)
    {
        SkinChannels channels = kSkinPositionOnly;
        int words = 0;
        FixedLayout(job, channels, words);
        const uint8_t* source = static_cast<const uint8_t*>(job.source);
        // The kernel runs from the first vertex to an end pointer; FixedLayout has already matched
        // its vertex size to both strides.
        GetSkinVerticesKernel(job.bonesPerVertex, channels,
                              words)(matrices, source, source + size_t(job.sourceStride) * size_t(job.vertexCount),
                                     job.influences, job.destination);
        return;
    }

    // The box starts inside out, so the first vertex sets both corners, and vertexCount is above 0
    // here. Skinned x values of 2 and 5 end as centre 3.5 and extent 1.5.
    const float inf = std::numeric_limits<float>::infinity();
    Vector3f minimum(inf, inf, inf), maximum(-inf, -inf, -inf);
    const bool withBounds = kind == kSkinKernelWithBounds;
    switch (job.bonesPerVertex)
    {
    case 1:
        RunPortable<1>(job, matrices, withBounds, minimum, maximum);
        break;
    case 2:
        RunPortable<2>(job, matrices, withBounds, minimum, maximum);
        break;
    // Only 4 can arrive here, as ChooseSkinKernel has turned away other values.
    default:
        RunPortable<4>(job, matrices, withBounds, minimum, maximum);
        break;
    }
    if (withBounds)
    {
        job.boundsOutput->m_Center = (minimum + maximum) * 0.5f;
        job.boundsOutput->m_Extent = (maximum - minimum) * 0.5f;
    }
}

void ReleaseSkinJob(SkinJob& job)
{
    // Memory is freed only where the job owns it; a vertex buffer pointer is merely forgotten. The
    // nulled pointers make a second call free nothing.
    delete[] job.boneTransforms;
    job.boneTransforms = nullptr;
    if (!job.writesVertexBuffer)
        std::free(job.destination);
    job.destination = nullptr;
}

void PrepareSkinJobs()
{
    std::vector<SkinJob>& jobs = Jobs();
    jobs.clear();
    if (jobs.capacity() < 8)
        jobs.reserve(8);

    // jobs[kept] is the slot being filled, and a renderer that fails leaves it to the next. If the
    // second of three fails, the third takes slot 1, kept ends at 2 and the resize drops any
    // unused slot.
    size_t kept = 0;
    const bool playing = IsGamePlaying();
    List<SkinnedRenderer>& list = SkinList();
    for (auto it = list.begin(); it != list.end();)
    {
        SkinnedRenderer& renderer = *it->GetData();
        ++it; // preparing may take the renderer off the list (bounds once)
        if (renderer.skinInWorldOrientation && playing)
            continue;
        if (jobs.size() <= kept)
            jobs.emplace_back();
        if (PrepareSkinJob(renderer, renderer.requestedChannels, jobs[kept], 0))
            ++kept;
    }
    jobs.resize(kept);

    JobScheduler* scheduler = GetJobScheduler();
    const int group = scheduler && !jobs.empty() ? scheduler->BeginGroup() : -1;
    // With no scheduler, no jobs or no group, the calling thread does the work itself.
    if (group < 0)
    {
        for (SkinJob& job : jobs)
            RunSkinJob(job);
        return;
    }
    // The workers hold pointers into the vector, so it must not grow from here until the wait is
    // over.
    for (SkinJob& job : jobs)
        scheduler->SubmitJob(group, RunSkinJobThunk, &job, nullptr);
    // FinishSkinJobs unmaps and frees the memory the workers write to, so they must all be done
    // before this returns.
    scheduler->WaitForGroup(group);
}

void FinishSkinJobs()
{
    for (SkinJob& job : Jobs())
    {
        SkinnedRenderer& owner = *job.owner;
        if (job.writesVertexBuffer && owner.vertexBuffer && owner.vertexBuffer->IsMapped())
            owner.vertexBuffer->UnmapVertexStreams();
        if (job.boundsOutput)
        {
            // From skin space (the renderer's position and rotation) into the
            // renderer's local space (with its scale).
            Transform* transform = RendererTransform(*owner.renderer);
            if (transform)
            {
                if (owner.skinInWorldOrientation && IsGamePlaying())
                {
                    // The skinned box has world axes here, so the inverse rotation, the conjugate
                    // of the unit quaternion, turns it to the renderer's axes.
                    Matrix3x3f rotation;
                    QuaternionToMatrix(Conjugate(transform->GetRotation()), rotation);
                    *job.boundsOutput = TransformAABB(*job.boundsOutput, rotation);
                }
                else
                {
                    // Goes out to the world without scale and back with it. Under a uniform scale
                    // of 2, an extent of 4 in skin space becomes 2 in local space.
                    Matrix4x4f toLocal;
                    MultiplyMatrices4x4(transform->GetWorldToLocalMatrix(), transform->GetLocalToWorldMatrixNoScale(),
                                        toLocal);
                    *job.boundsOutput = TransformAABB(*job.boundsOutput, toLocal);
                }
            }
            // Comes after the conversion, so that the renderer updates from bounds already in
            // local space.
            owner.renderer->UpdateBoundsNowOrLater();
        }
        ReleaseSkinJob(job);
    }
    Jobs().clear();
}

void UpdateAllSkinnedMeshes()
{
    PrepareSkinJobs();
    FinishSkinJobs();
}

// Useful only between the two steps: FinishSkinJobs empties the vector, so after
// UpdateAllSkinnedMeshes this gives 0.
size_t GetPreparedSkinJobCount()
{
    return Jobs().size();
}

} // namespace Mirel
