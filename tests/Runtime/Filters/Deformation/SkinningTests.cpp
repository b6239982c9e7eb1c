/*
 * Checks mesh skinning against a plain matrix blend computed for each vertex. The fixture builds a
 * mesh, three bones and a SkinnedRenderer; tests then either run one job by hand or put the
 * renderer in the skin list and run the pass over that list. A list flag must be set before a
 * renderer can join, and jobs must be finished before the output is read. The vertex buffer and
 * local bounds held by the renderer state are what the checks read. The remaining tests cover
 * bounds, destroyed or mismatched bones, bad bone indices, the quality setting and list
 * membership.
 */
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Filters/Deformation/SkinnedMeshFilter.h"
#include "Runtime/Filters/Deformation/SkinnedRenderer.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Threads/JobScheduler.h"
#include "support/RenderSceneFixture.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace MirelTest
{
namespace
{

const int kVertexCount = 7;
// With three bones and four influences the bone indices wrap round: vertex 3 uses bones 0, 1, 2
// and 0 again.
const int kBoneCount = 3;

// A skinned renderer on a rotated, scaled, moved game object, with three
// bones of their own, a mesh whose every channel differs per vertex, and
// four-bone influences whose first two weights do not sum to 1 (so that the
// two-bone table's rescaling shows).
class SkinningTest : public RenderSceneTest
{
protected:
    void SetUp() override
    {
        RenderSceneTest::SetUp();
        m_Skinned = Produce<Mesh>();
        Vector3f positions[kVertexCount], normals[kVertexCount];
        Vector2f uv[kVertexCount], uv1[kVertexCount];
        ColorRGBA32 colors[kVertexCount];
        BoneInfluence skin[kVertexCount];
        for (int v = 0; v < kVertexCount; ++v)
        {
            positions[v] = Vector3f(0.5f * v, 1.0f - v, 0.25f * v * v);
            // Unit length by construction, since the squares of the sine and cosine add up to 1.
            normals[v] = Vector3f(0.0f, std::cos(0.3f * v), std::sin(0.3f * v));
            uv[v] = Vector2f(0.1f * v, 0.2f);
            uv1[v] = Vector2f(0.3f, 0.05f * v);
            colors[v] = ColorRGBA32(uint8_t(10 * v), 20, 30, 255);
            for (int k = 0; k < 4; ++k)
                skin[v].boneIndex[k] = (v + k) % kBoneCount;
            // The four weights sum to 1, but the first two only to 0.7. With two bones they must
            // become 0.4 / 0.7 and 0.3 / 0.7, about 0.571 and 0.429.
            skin[v].weight[0] = 0.4f;
            skin[v].weight[1] = 0.3f;
            skin[v].weight[2] = 0.2f;
            skin[v].weight[3] = 0.1f;
        }
        m_Skinned->SetVertices(positions, kVertexCount);
        m_Skinned->SetNormals(normals, kVertexCount);
        m_Skinned->SetUV(uv, kVertexCount);
        m_Skinned->SetUV1(uv1, kVertexCount);
        m_Skinned->SetColors(colors, kVertexCount);
        const uint32_t triangles[6] = {0, 1, 2, 3, 4, 5};
        m_Skinned->SetTriangles(triangles, 6, 0, false);
        m_Skinned->SetBoneWeights(skin, kVertexCount);

        Matrix4x4f bindPoses[kBoneCount];
        // Position, rotation and bind pose differ for each bone, so mixing up two bones moves the
        // result.
        for (int b = 0; b < kBoneCount; ++b)
        {
            GameObject* bone = NewObject("Bone", Vector3f(1.0f + b, -2.0f * b, 0.5f));
            TransformOf(bone)->SetRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), 0.4f * (b + 1)));
            m_Bones.push_back(bone);
            bindPoses[b].SetTranslate(Vector3f(-0.5f * b, 0.25f, 0.0f));
        }
        m_Skinned->SetBindposes(bindPoses, kBoneCount);

        m_Object = NewBox("Skinned", Vector3f(3, 4, 5));
        TransformOf(m_Object)->SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.7f));
        TransformOf(m_Object)->SetLocalScale(Vector3f(2, 2, 2));
        m_State.reset(new SkinnedRenderer(*RendererOf(m_Object)));
        m_State->mesh = m_Skinned;
        // The order must be that of the bind poses, because a bone index selects from both lists.
        for (GameObject* bone : m_Bones)
            m_State->bones.push_back(PPtr<Transform>(TransformOf(bone)));
        m_State->bonesPerVertex = 4;
    }

    void TearDown() override
    {
        // The state was built on a renderer in the scene, so it goes before the base class takes
        // the scene down.
        m_State.reset();
        // One test puts its own QualitySettings in this slot; clearing it keeps a stale pointer
        // from reaching the next test.
        SetManagerPtrInContext(kQualitySettingsSlot, nullptr);
        RenderSceneTest::TearDown();
    }

    // Independently of the pass: each bone's skinning matrix, blended with
    // the weights the chosen bone count uses, applied to the mesh.
    Matrix4x4f ReferenceMatrix(int vertex, int bonesPerVertex) const
    {
        const BoneInfluence& influence = m_Skinned->GetBoneWeights()[vertex];
        // With one bone the first influence counts in full, although its stored weight is 0.4.
        float weights[4] = {1, 0, 0, 0};
        if (bonesPerVertex == 2)
        {
            const float sum = influence.weight[0] + influence.weight[1];
            weights[0] = influence.weight[0] / sum;
            weights[1] = influence.weight[1] / sum;
        }
        else if (bonesPerVertex == 4)
        {
            std::memcpy(weights, influence.weight, sizeof(weights));
        }
        Matrix4x4f blended;
        // The loop below adds to the matrix, so it has to start from zero.
        std::memset(blended.GetPtr(), 0, sizeof(float) * 16);
        for (int k = 0; k < bonesPerVertex; ++k)
        {
            const int bone = influence.boneIndex[k];
            // A bone that was destroyed resolves to null here and then counts as identity, with
            // its bind pose still applied.
            Transform* boneTransform = m_State->bones[bone];
            const Matrix4x4f boneMatrix = boneTransform ? boneTransform->GetLocalToWorldMatrix() : Matrix4x4f::identity;
            // Applied from right to left: bind pose, bone to world, world to the renderer. The
            // last step leaves out the renderer's scale, so the results are in a space with its
            // position and rotation only.
            const Matrix4x4f skinning =
                TransformOf(m_Object)->GetWorldToLocalMatrixNoScale() * boneMatrix * m_Skinned->GetBindposes()[bone];
            for (int e = 0; e < 16; ++e)
                blended.GetPtr()[e] += weights[k] * skinning.GetPtr()[e];
        }
        return blended;
    }

    // The streams point into the renderer's own buffer, so this needs a pass that has already run
    // and is valid only while that buffer lives.
    VertexStreams Output() const
    {
        VertexStreams streams;
        m_State->vertexBuffer->GetVertexStreams(streams);
        return streams;
    }
    static Vector3f ReadVector(const void* channel, int stride, int vertex)
    {
        Vector3f v;
        // Channels are interleaved, so a vertex is found by stride: with 32 bytes, vertex 2 starts
        // 64 bytes after the channel's first value. The copy takes three floats.
        std::memcpy(&v, static_cast<const unsigned char*>(channel) + size_t(stride) * vertex, 12);
        return v;
    }

    // Every output vertex against the reference: positions and normals
    // skinned, the other channels carried through.
    void ExpectSkinnedLikeTheReference(int bonesPerVertex, const std::string& label)
    {
        const VertexStreams out = Output();
        const int stride = m_State->vertexBuffer->GetStride();
        // A failed assertion leaves only this helper; the calling test goes on.
        ASSERT_NE(nullptr, out.channel[kShaderChannelVertex]) << label;
        for (int v = 0; v < kVertexCount; ++v)
        {
            const Matrix4x4f m = ReferenceMatrix(v, bonesPerVertex);
            EXPECT_TRUE(Near(m.MultiplyPoint3(m_Skinned->GetVertices()[v]),
                             ReadVector(out.channel[kShaderChannelVertex], stride, v), 1e-4f))
                << label << ", position of vertex " << v;
            // A channel that was not requested is null and is skipped, while the position is
            // required above. Normals use the same blended matrix and are not normalised again.
            if (out.channel[kShaderChannelNormal])
            {
                EXPECT_TRUE(Near(m.MultiplyVector3(m_Skinned->GetNormals()[v]),
                                 ReadVector(out.channel[kShaderChannelNormal], stride, v), 1e-4f))
                    << label << ", normal of vertex " << v;
            }
            if (out.channel[kShaderChannelTexCoord0])
            {
                Vector2f uv;
                std::memcpy(&uv, static_cast<const unsigned char*>(out.channel[kShaderChannelTexCoord0]) + stride * v,
                            8);
                EXPECT_EQ(m_Skinned->GetUV()[v], uv) << label << ", uv of vertex " << v << " is copied";
            }
        }
    }

    // One job prepared and run by hand; the kernel it chose.
    SkinKernelKind SkinOnce(unsigned channels)
    {
        SkinJob job;
        if (!PrepareSkinJob(*m_State, channels, job, 0))
            return kSkinKernelNone;
        const SkinKernelKind kind = ChooseSkinKernel(job);
        RunSkinJob(job);
        m_State->vertexBuffer->UnmapVertexStreams();
        ReleaseSkinJob(job);
        return kind;
    }

    // Callers set a bounds or keep-skinning flag first; without one the renderer is not accepted
    // and the assertion fails.
    void Join()
    {
        UpdateSkinListMembership(*m_State, true);
        ASSERT_TRUE(IsInSkinList(*m_State));
    }

    Mesh* m_Skinned = nullptr;
    std::vector<GameObject*> m_Bones;
    GameObject* m_Object = nullptr;
    std::unique_ptr<SkinnedRenderer> m_State;
};

const unsigned kPositionNormal = kVertexChannelVertex | kVertexChannelNormal;

TEST_F(SkinningTest, EveryBoneCountAndLayoutMatchesTheReferenceThroughItsKernel)
{
    struct Case
    {
        const char* name;
        unsigned channels;
        SkinKernelKind kernel;
    };
    // A word is four bytes: a uv is two, a colour one. Layouts with 2 or 4 copied words expect the
    // fixed kernel, those with 1 or 3 the portable one, whatever the bone count. Position and
    // normal are skinned and do not count.
    const Case cases[] = {
        {"normal, uv (2 copied words)", kPositionNormal | kVertexChannelTexCoord0, kSkinKernelFixed},
        {"normal, uv, uv1 (4 copied words)", kPositionNormal | kVertexChannelTexCoord0 | kVertexChannelTexCoord1,
         kSkinKernelFixed},
        {"normal, colour, uv (3 copied words)", kPositionNormal | kVertexChannelColor | kVertexChannelTexCoord0,
         kSkinKernelPortable},
        {"uv without normals (2 copied words)", kVertexChannelVertex | kVertexChannelTexCoord0, kSkinKernelFixed},
        {"normal, colour (1 copied word)", kPositionNormal | kVertexChannelColor, kSkinKernelPortable},
    };
    for (const Case& c : cases)
        for (int bones : {1, 2, 4})
        {
            const std::string label = std::string(c.name) + ", " + std::to_string(bones) + " bones";
            // A new state for each combination, so no buffer with the previous layout is carried
            // over.
            m_State.reset(new SkinnedRenderer(*RendererOf(m_Object)));
            m_State->mesh = m_Skinned;
            for (GameObject* bone : m_Bones)
                m_State->bones.push_back(PPtr<Transform>(TransformOf(bone)));
            m_State->bonesPerVertex = bones;
            EXPECT_EQ(c.kernel, SkinOnce(c.channels)) << label;
            ExpectSkinnedLikeTheReference(bones, label);
        }
}

TEST_F(SkinningTest, ThePassRunsOnTheSchedulerAndBringsBoundsIntoTheRenderersLocalSpace)
{
    // The scheduler has to exist before jobs are prepared and is destroyed only after they are
    // finished.
    CreateJobScheduler();
    m_State->requestedChannels = kPositionNormal | kVertexChannelTexCoord0;
    m_State->updateBoundsEveryFrame = true;
    Join();

    // A second renderer on the same mesh, positions only (no buffer channels).
    GameObject* other = NewBox("Other", Vector3f(0, 0, 0));
    SkinnedRenderer second(*RendererOf(other));
    second.mesh = m_Skinned;
    // Both renderers share bones and mesh, so two jobs read the same source data but write
    // separate results.
    second.bones = m_State->bones;
    second.bonesPerVertex = 1;
    second.updateBoundsOnce = true;
    UpdateSkinListMembership(second, true);

    PrepareSkinJobs();
    EXPECT_EQ(2u, GetPreparedSkinJobCount());
    // Results may be read only after this call, which completes the jobs and unmaps the buffers.
    FinishSkinJobs();
    DestroyJobScheduler();

    ExpectSkinnedLikeTheReference(4, "scheduled");
    EXPECT_FALSE(m_State->vertexBuffer->IsMapped()) << "finishing unmaps (uploads) the buffer";

    // The box of the skinned positions (skin space: the renderer's position
    // and rotation) in the renderer's local space, which scales by 2.
    const float inf = std::numeric_limits<float>::infinity();
    // Starting from opposite infinities lets the first vertex set both corners.
    Vector3f minimum(inf, inf, inf), maximum(-inf, -inf, -inf);
    for (int v = 0; v < kVertexCount; ++v)
    {
        // Skin space has no scale, while the renderer's local space is scaled by 2, so a skinned x
        // of 4 is 2 in local space.
        const Vector3f p = ReferenceMatrix(v, 4).MultiplyPoint3(m_Skinned->GetVertices()[v]) * 0.5f;
        minimum = Vector3f(std::min(minimum.x, p.x), std::min(minimum.y, p.y), std::min(minimum.z, p.z));
        maximum = Vector3f(std::max(maximum.x, p.x), std::max(maximum.y, p.y), std::max(maximum.z, p.z));
    }
    EXPECT_TRUE(Near((minimum + maximum) * 0.5f, m_State->localBounds.GetCenter(), 1e-4f));
    // The extent is half the size: from 1 to 5 the centre is 3 and the extent 2.
    EXPECT_TRUE(Near((maximum - minimum) * 0.5f, m_State->localBounds.GetExtent(), 1e-4f));

    EXPECT_NE(Vector3f(0, 0, 0), second.localBounds.GetExtent()) << "bounds once were computed";
    // The one-time request is cleared once served, and as it was the only flag, the renderer drops
    // out of the list. The first renderer asks for bounds every frame and stays.
    EXPECT_FALSE(second.updateBoundsOnce);
    EXPECT_FALSE(IsInSkinList(second)) << "with no flag left it leaves the list";
    EXPECT_TRUE(IsInSkinList(*m_State));
}

TEST_F(SkinningTest, WithoutABoundsFlagTheBoundsStayAsTheyWere)
{
    // This flag alone is enough to join the list and asks for no bounds, so the distinctive box
    // set below must survive the pass.
    m_State->keepSkinning = true;
    m_State->requestedChannels = kPositionNormal;
    const AABB before(Vector3f(1, 2, 3), Vector3f(4, 5, 6));
    m_State->localBounds = before;
    Join();
    UpdateAllSkinnedMeshes();
    EXPECT_EQ(before, m_State->localBounds);
    ExpectSkinnedLikeTheReference(4, "keep skinning");
}

TEST_F(SkinningTest, DestroyedBonesSkinByIdentityAndNoBoneLeftGivesNoJobAndZeroBounds)
{
    m_State->updateBoundsEveryFrame = true;
    m_State->requestedChannels = kPositionNormal;
    Join();

    // m_Bones still holds the raw pointer and must not be used for this bone any more. The state
    // refers to it through a PPtr, which now resolves to null.
    DestroyObjectHighLevel(m_Bones[1]);
    UpdateAllSkinnedMeshes();
    ExpectSkinnedLikeTheReference(4, "bone 1 destroyed"); // the reference takes identity for it

    DestroyObjectHighLevel(m_Bones[0]);
    DestroyObjectHighLevel(m_Bones[2]);
    // One missing bone still gives a job, but with none left there is nothing to skin by: no job
    // is made and the bounds collapse to zero.
    PrepareSkinJobs();
    EXPECT_EQ(0u, GetPreparedSkinJobCount());
    FinishSkinJobs();
    EXPECT_EQ(AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)), m_State->localBounds);
}

TEST_F(SkinningTest, ABoneCountUnlikeTheBindPosesIsReportedAndDrawsWithZeroBounds)
{
    // Leaves two bones against three bind poses.
    m_State->bones.pop_back();
    m_State->updateBoundsEveryFrame = true;
    // Bounds that are not zero beforehand make the reset visible.
    m_State->localBounds = AABB(Vector3f(1, 1, 1), Vector3f(1, 1, 1));
    Join();
    PrepareSkinJobs();
    EXPECT_EQ(0u, GetPreparedSkinJobCount());
    FinishSkinJobs();
    EXPECT_EQ(AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)), m_State->localBounds);
    const std::vector<CapturedLogMessage> messages = m_Log.Messages();
    ASSERT_EQ(1u, messages.size());
    EXPECT_EQ("Number of bind poses doesn't match number of bones in skinned mesh.", messages[0].message);
    // File and line are part of the expected message and are compared literally, as is the
    // renderer's instance ID that ties the message to its object.
    EXPECT_EQ("Runtime/Filters/Deformation/SkinnedMeshFilter", messages[0].file);
    EXPECT_EQ(257, messages[0].line);
    EXPECT_EQ(RendererOf(m_Object)->GetInstanceID(), messages[0].instanceID);
}

TEST_F(SkinningTest, BoneIndicesSetPastTheBonesAfterLoadingGiveNoJob)
{
    // Scripts may set weights whose bones the mesh does not have; the pass
    // must not read past its bone matrices.
    std::vector<BoneInfluence> skin = m_Skinned->GetBoneWeights();
    // Valid indices are 0 to 2, so 3 is the first one past the end. It sits in slot 0, which every
    // bone count reads, so all three passes below must refuse the job.
    skin[3].boneIndex[0] = kBoneCount;
    ASSERT_TRUE(m_Skinned->SetBoneWeights(skin.data(), kVertexCount));
    m_State->updateBoundsEveryFrame = true;
    m_State->requestedChannels = kPositionNormal;
    Join();
    for (int bones : {1, 2, 4})
    {
        m_State->bonesPerVertex = bones;
        PrepareSkinJobs();
        EXPECT_EQ(0u, GetPreparedSkinJobCount()) << bones << " bones";
        FinishSkinJobs();
    }
    EXPECT_EQ(AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)), m_State->localBounds);

    skin[3].boneIndex[0] = 0;
    // Slot 0 is valid again and the bad index moves to slot 3. Two bones read slots 0 and 1 only,
    // so the job is allowed; the check covers just the slots in use.
    skin[3].boneIndex[3] = -1;
    ASSERT_TRUE(m_Skinned->SetBoneWeights(skin.data(), kVertexCount));
    m_State->bonesPerVertex = 2;
    PrepareSkinJobs();
    EXPECT_EQ(1u, GetPreparedSkinJobCount()) << "two bones never read the fourth index";
    FinishSkinJobs();
}

TEST_F(SkinningTest, BonesPerVertexZeroFollowsTheQualityLevel)
{
    RegisterClassesForTest<QualitySettings>();
    QualitySettings* settings = Produce<QualitySettings>();
    // The slot is where the pass finds the settings, so it is filled before the bone count is
    // asked for.
    SetManagerPtrInContext(kQualitySettingsSlot, settings);
    // Zero means no count of its own; any other value would override the quality level.
    m_State->bonesPerVertex = 0;
    m_State->requestedChannels = kPositionNormal | kVertexChannelTexCoord0;
    m_State->keepSkinning = true;
    Join();
    // The renderer joins once and the setting changes between passes, so each pass has to read the
    // current value anew.
    for (int weights : {1, 4, 2})
    {
        settings->GetLevel(settings->GetCurrentIndex()).blendWeights = weights;
        EXPECT_EQ(weights, GetSkinBonesPerVertex(*m_State));
        UpdateAllSkinnedMeshes();
        ExpectSkinnedLikeTheReference(weights, "quality blend weights " + std::to_string(weights));
    }
    settings->SetCurrentIndex(0);
    settings->GetLevel(0).blendWeights = 2;
    EXPECT_EQ(2, GetSkinBonesPerVertex(*m_State)) << "another level, its own value";
}

TEST_F(SkinningTest, ListMembershipNeedsAFlagAnEnabledRendererAndAnActiveObject)
{
    // Membership is worked out again at each call from the flags, the enabled state and the active
    // state passed as second argument. The steps below change one condition at a time.
    UpdateSkinListMembership(*m_State, true);
    EXPECT_FALSE(IsInSkinList(*m_State)) << "no list flag";
    m_State->keepSkinning = true;
    UpdateSkinListMembership(*m_State, false);
    EXPECT_FALSE(IsInSkinList(*m_State)) << "inactive";
    RendererOf(m_Object)->SetEnabled(false);
    UpdateSkinListMembership(*m_State, true);
    EXPECT_FALSE(IsInSkinList(*m_State)) << "disabled";
    RendererOf(m_Object)->SetEnabled(true);
    UpdateSkinListMembership(*m_State, true);
    EXPECT_TRUE(IsInSkinList(*m_State));
    // The renderer was accepted into the list just before, so the missing job comes from this flag
    // together with play mode.
    m_State->skinInWorldOrientation = true;
    SetIsGamePlaying(true);
    PrepareSkinJobs();
    EXPECT_EQ(0u, GetPreparedSkinJobCount()) << "skinned in world orientation while playing: left out";
    FinishSkinJobs();
    // Play mode is global state, so it is switched off again for the tests that follow.
    SetIsGamePlaying(false);
}

} // namespace
} // namespace MirelTest
