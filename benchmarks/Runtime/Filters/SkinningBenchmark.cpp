// Skinning 10,000 vertices (position, normal, uv) with four bones each over
// 30 bones, one job as the skinning pass runs it, beside a plain loop that
// blends full 4x4 matrices and transforms through the matrix class.

#include "Runtime/Filters/Deformation/SkinnedMeshFilter.h"
#include "Runtime/Filters/Mesh/MeshTypes.h"
#include "benchmarks/support/BaselineRatio.h"

#include <cstring>
#include <vector>

namespace
{

const int kVertices = 10000;
const int kBones = 30;
const int kStride = 32; // position 12, normal 12, uv 8

// Owns the arrays that both the skin job and PlainLoop read and write. Both use the same source,
// influences, bones and destination, so they do the same work on the same memory.
struct Scene
{
    std::vector<unsigned char> source = std::vector<unsigned char>(size_t(kVertices) * kStride);
    std::vector<unsigned char> destination = std::vector<unsigned char>(size_t(kVertices) * kStride);
    std::vector<Mirel::BoneInfluence> influences = std::vector<Mirel::BoneInfluence>(kVertices);
    std::vector<Mirel::Matrix4x4f> bones = std::vector<Mirel::Matrix4x4f>(kBones);
    // With identity bind poses the product with each bone is the bone matrix itself, but both
    // sides are still given the bind poses to work from.
    std::vector<Mirel::Matrix4x4f> bindPoses = std::vector<Mirel::Matrix4x4f>(kBones, Mirel::Matrix4x4f::identity);

    Scene()
    {
        for (int v = 0; v < kVertices; ++v)
        {
            // Position, normal and uv in stride order, eight floats filling the 32 bytes. Vertex
            // 100 gets the position (1, 1, -0.5).
            const float values[8] = {0.01f * v, 1.0f, -0.5f, 0.0f, 1.0f, 0.0f, 0.5f, 0.25f};
            std::memcpy(&source[size_t(v) * kStride], values, sizeof(values));
            Mirel::BoneInfluence& influence = influences[size_t(v)];
            for (int k = 0; k < 4; ++k)
            {
                // The offsets 0, 3, 6 and 9 stay below kBones, so the four bones of a vertex are
                // always different. Vertex 5 uses bones 5, 8, 11 and 14. Neighbouring vertices
                // start seven bones apart, and the equal weights add up to 1.
                influence.boneIndex[k] = (v * 7 + k * 3) % kBones;
                influence.weight[k] = 0.25f;
            }
        }
        for (int b = 0; b < kBones; ++b)
        {
            // Each bone gets its own translation and y scale, so blending gives a result no single
            // bone would. Bone 10 has the translation (1, -2, 0.3) and the y scale 1.1.
            bones[size_t(b)].SetTranslate(Mirel::Vector3f(0.1f * b, -0.2f * b, 0.3f));
            bones[size_t(b)].Scale(Mirel::Vector3f(1.0f, 1.0f + 0.01f * b, 1.0f));
        }
    }

    // The job only borrows pointers into this scene's vectors, so the scene must outlive it and
    // the vectors must not be resized meanwhile.
    Mirel::SkinJob Job()
    {
        Mirel::SkinJob job;
        job.boneTransforms = bones.data();
        job.bindPoses = bindPoses.data();
        job.boneCount = kBones;
        job.bonesPerVertex = 4;
        job.influences = influences.data();
        job.source = source.data();
        job.destination = destination.data();
        job.sourceStride = job.destinationStride = kStride;
        // These offsets must agree with the layout written in the constructor: normals start at
        // byte 12, and the 8 bytes of uv from byte 24 are copied unchanged, which ends at the
        // stride of 32.
        job.normalOffset = 12;
        job.copyOffset = 24;
        job.copyBytes = 8;
        job.hasNormals = true;
        job.writesVertexBuffer = true;
        job.vertexCount = kVertices;
        return job;
    }
};

// Combines each bone with its bind pose once, then for each vertex sums the four weighted matrices
// and transforms position and normal by the result. It computes no bounds.
void PlainLoop(Scene& scene)
{
    std::vector<Mirel::Matrix4x4f> skinning(kBones);
    for (int b = 0; b < kBones; ++b)
        skinning[size_t(b)] = scene.bones[size_t(b)] * scene.bindPoses[size_t(b)];
    for (int v = 0; v < kVertices; ++v)
    {
        const Mirel::BoneInfluence& influence = scene.influences[size_t(v)];
        Mirel::Matrix4x4f blended;
        float* out = blended.GetPtr();
        // The blend below adds into these elements, so they have to start at zero.
        for (int e = 0; e < 16; ++e)
            out[e] = 0.0f;
        for (int k = 0; k < 4; ++k)
        {
            const float* m = skinning[size_t(influence.boneIndex[k])].GetPtr();
            for (int e = 0; e < 16; ++e)
                out[e] += m[e] * influence.weight[k];
        }
        const unsigned char* in = &scene.source[size_t(v) * kStride];
        unsigned char* to = &scene.destination[size_t(v) * kStride];
        Mirel::Vector3f position, normal;
        std::memcpy(&position, in, 12);
        std::memcpy(&normal, in + 12, 12);
        position = blended.MultiplyPoint3(position);
        // The normal goes through the same blended matrix as the position and is not normalised
        // afterwards, although the bones scale y.
        normal = blended.MultiplyVector3(normal);
        std::memcpy(to, &position, 12);
        std::memcpy(to + 12, &normal, 12);
        std::memcpy(to + 24, in + 24, 8);
    }
}

void BM_Skin10000Vertices(benchmark::State& state)
{
    Scene scene;
    Mirel::SkinJob job = scene.Job();
    MirelBench::BaselineRatio ratio;
    for (auto _ : state)
    {
        Mirel::RunSkinJob(job);
        // Makes the compiler treat the skinned output as observed, so the writes cannot be dropped
        // as unused.
        benchmark::ClobberMemory();
    }
    ratio.Report(state,
                 [&]
                 {
                     PlainLoop(scene);
                     benchmark::ClobberMemory();
                 });
    // Records which kernel is chosen for this job: 1 for the fixed one, 0 for another. A changed
    // layout that selects a different kernel therefore shows up beside the timing.
    state.counters["fixed kernel"] = Mirel::ChooseSkinKernel(job) == Mirel::kSkinKernelFixed ? 1 : 0;
}
BENCHMARK(BM_Skin10000Vertices)->Unit(benchmark::kMicrosecond);

void BM_Skin10000VerticesWithBounds(benchmark::State& state)
{
    Scene scene;
    Mirel::AABB bounds;
    Mirel::SkinJob job = scene.Job();
    // The job now has a bounds output as well, while the baseline stays the same loop without
    // bounds, so the ratio includes whatever the bounds cost.
    job.boundsOutput = &bounds;
    MirelBench::BaselineRatio ratio;
    for (auto _ : state)
    {
        Mirel::RunSkinJob(job);
        benchmark::ClobberMemory();
    }
    ratio.Report(state,
                 [&]
                 {
                     PlainLoop(scene);
                     benchmark::ClobberMemory();
                 });
}
BENCHMARK(BM_Skin10000VerticesWithBounds)->Unit(benchmark::kMicrosecond);

} // namespace
