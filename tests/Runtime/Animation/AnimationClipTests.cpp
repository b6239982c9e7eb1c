// Clips: their time range, their serialized form (plain and with compressed
// rotation curves), the negative-time warning and what a destroyed clip
// leaves its states.

#include "AnimationTestFixture.h"

#include "support/LogCapture.h"
#include "support/TransferRoundTrip.h"

#include <gtest/gtest.h>

#include <cmath>

namespace MirelTest
{
namespace
{

// Builds small clips by hand and checks what they report, what survives serialization and what is
// left once one is destroyed. The serialization tests write a clip to bytes and read them into a
// second, unnamed clip, so that whatever the copy holds must have come through the bytes. The
// range test depends on order: the range is computed when the clip is awakened, not while curves
// are added. The last test goes through an Animation component, whose state outlives the clip it
// was made from.
class AnimationClipTest : public AnimationTest
{
protected:
    // Each key holds the identity rotation, so the curves differ only in path and key times, and
    // those are what the tests compare after a round trip.
    static void AddRotationCurve(AnimationClip& clip, const char* path, std::vector<float> times)
    {
        QuaternionCurve curve;
        curve.path = path;
        for (float time : times)
            curve.curve.AddKey(KeyframeTpl<Quaternionf>(time, Quaternionf(0.0f, 0.0f, 0.0f, 1.0f)));
        clip.GetRotationCurves().push_back(curve);
    }
};

TEST_F(AnimationClipTest, RangeCoversKeysAndEventsAndIsOneSecondWhenEmpty)
{
    AnimationClip* empty = NewClip("empty");
    EXPECT_EQ(std::make_pair(0.0f, 0.0f), empty->GetRange()) << "never loaded: the construction value";
    empty->AwakeObject(kDidLoadFromDisk);
    EXPECT_EQ(std::make_pair(0.0f, 1.0f), empty->GetRange());

    // The earliest key is at 0.5 and the latest at 2, while the event lies at 3. The expected
    // range (0.5, 3) therefore takes its start from the curve, not from zero, and its end from the
    // event.
    AnimationClip* clip = NewClip("walk");
    AddPositionCurve(*clip, "", {{0.5f, 0.0f}, {2.0f, 1.0f}});
    AddEvent(*clip, "Step", 3.0f);
    clip->AwakeObject(kDidLoadFromDisk);
    EXPECT_EQ(std::make_pair(0.5f, 3.0f), clip->GetRange());
}

TEST_F(AnimationClipTest, WritesAndReadsItsFields)
{
    AnimationClip* clip = NewClip("walk", kWrapModePingPong);
    AddPositionCurve(*clip, "Arm/Hand", {{0.0f, 1.0f}, {1.0f, 2.0f}});
    // A time of 0.333 is not a whole number of hundredths. It would come back shortened if this
    // clip went through the compressed form, so reading it back exactly shows that the plain form
    // was used.
    AddRotationCurve(*clip, "Arm", {0.0f, 0.333f});
    FloatCurve field;
    field.attribute = "m_Intensity";
    field.path = "Lamp";
    field.classID = 108;
    field.curve.AddKey(KeyframeTpl<float>(0.25f, 4.0f));
    clip->GetFloatCurves().push_back(field);
    AddEvent(*clip, "Step", 0.5f);
    clip->SetBounds(AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6)));

    AnimationClip* copy = NewClip("");
    ASSERT_TRUE(ReadObjectBytes(*copy, WriteObjectBytes(*clip)));
    EXPECT_STREQ("walk", copy->GetName());
    EXPECT_EQ(kWrapModePingPong, copy->GetWrapMode());
    ASSERT_EQ(1u, copy->GetPositionCurves().size());
    EXPECT_EQ("Arm/Hand", copy->GetPositionCurves()[0].path);
    ASSERT_EQ(1u, copy->GetRotationCurves().size());
    EXPECT_FLOAT_EQ(0.333f, copy->GetRotationCurves()[0].curve.GetKey(1).time) << "uncompressed: exact";
    ASSERT_EQ(1u, copy->GetFloatCurves().size());
    EXPECT_EQ("m_Intensity", copy->GetFloatCurves()[0].attribute);
    EXPECT_EQ(108, copy->GetFloatCurves()[0].classID);
    ASSERT_EQ(1u, copy->GetEvents().size());
    EXPECT_EQ("Step", copy->GetEvents()[0].functionName);
    EXPECT_EQ(Vector3f(4, 5, 6), copy->GetBounds().m_Extent);
    EXPECT_FLOAT_EQ(60.0f, copy->GetSampleRate());

    TypeTree tree;
    BuildTypeTree(*clip, tree);
    // The list is compared in order, so moving, renaming or retyping a field fails here. Both the
    // plain and the compressed rotation vectors are in the tree even though this clip is not
    // compressed.
    EXPECT_EQ((std::vector<std::string>{"m_Name:string:1", "m_Compressed:bool:16400", "m_RotationCurves:vector:1",
                                        "m_CompressedRotationCurves:vector:1", "m_PositionCurves:vector:1",
                                        "m_ScaleCurves:vector:1", "m_FloatCurves:vector:1", "m_SampleRate:float:0",
                                        "m_WrapMode:int:0", "m_Bounds:AABB:0", "m_Events:vector:1"}),
              TypeTreeFields(tree));
    EXPECT_EQ(3, tree.m_Version);
}

TEST_F(AnimationClipTest, CompressedRotationsKeepTheirCountWithTimesInHundredths)
{
    AnimationClip* clip = NewClip("turn");
    clip->SetCompressed(true);
    // The middle key separates truncation from rounding: 0.019 is 1.9 hundredths and comes back as
    // 0.01, not 0.02. The last key still comes back as 1.0, so the loss at one key does not carry
    // over to the next.
    AddRotationCurve(*clip, "", {0.0f, 0.019f, 1.0f});
    AddRotationCurve(*clip, "Head", {0.0f, 0.5f});
    AnimationClip* copy = NewClip("");
    ASSERT_TRUE(ReadObjectBytes(*copy, WriteObjectBytes(*clip)));
    ASSERT_EQ(2u, copy->GetRotationCurves().size());
    const AnimationCurveQuat& curve = copy->GetRotationCurves()[0].curve;
    ASSERT_EQ(3, curve.GetKeyCount());
    EXPECT_FLOAT_EQ(0.01f, curve.GetKey(1).time);
    EXPECT_FLOAT_EQ(1.0f, curve.GetKey(2).time);
    EXPECT_EQ("Head", copy->GetRotationCurves()[1].path);
    EXPECT_TRUE(copy->GetCompressed());
}

TEST_F(AnimationClipTest, NegativeKeysWarnOnceWhenCompressedAndComeBackFromZero)
{
    AnimationClip* clip = NewClip("early");
    clip->SetCompressed(true);
    // The compressed form starts the curve at zero but keeps the spacing: keys at -0.5 and 0.5
    // come back at 0 and 1, the whole curve moved later by half a second. Both curves start below
    // zero, which is what makes the single warning below a warning per clip, not per curve.
    AddRotationCurve(*clip, "", {-0.5f, 0.5f});
    AddRotationCurve(*clip, "Head", {-0.25f, 0.5f});
    const std::string warning = "Animation Clip early contains negative time keys. This may cause your animation "
                                "to look wrong, as negative time keys are not supported in compressed animation clips!";
    std::vector<unsigned char> bytes;
    {
        // The capture covers the write alone, so the one message it holds comes from serializing
        // the clip and not from building it or reading it back.
        LogCapture log;
        bytes = WriteObjectBytes(*clip);
        EXPECT_EQ(1, log.Count(warning));
        ASSERT_EQ(1u, log.Messages().size());
        EXPECT_EQ(clip->GetInstanceID(), log.Messages()[0].instanceID);
    }
    AnimationClip* copy = NewClip("");
    ASSERT_TRUE(ReadObjectBytes(*copy, bytes));
    EXPECT_FLOAT_EQ(0.0f, copy->GetRotationCurves()[0].curve.GetKey(0).time);
    EXPECT_FLOAT_EQ(1.0f, copy->GetRotationCurves()[0].curve.GetKey(1).time);
}

TEST_F(AnimationClipTest, ADestroyedClipLeavesItsStatesWithoutClip)
{
    AnimationClip* clip = NewClip("walk");
    AddPositionCurve(*clip, "", {{0.0f, 0.0f}, {1.0f, 2.0f}});
    AddEvent(*clip, "Step", 0.5f);
    GameObject* walker = NewObject("Walker", Vector3f::zero);
    Animation* animation = AddAnimation(walker, {clip});
    ASSERT_EQ(1, animation->GetStateCount());
    AnimationState* state = animation->GetStates()[0];
    EXPECT_EQ(clip, state->GetClip());

    // The state pointer taken above stays usable: destroying the clip clears the state's reference
    // to it but does not remove the state.
    DestroySingleObject(clip);
    EXPECT_EQ(nullptr, state->GetClip());
    EXPECT_FALSE(state->ShouldSample());
    // It neither samples nor fires any more.
    m_Manager->Update();
    // The event sits at 0.5, so an update at 0.75 would pass it if the state still had its clip.
    // No event fired and no bindings made show that the state is skipped.
    animation->UpdateAnimation(0.75);
    EXPECT_TRUE(m_Bridge.fired.empty());
    EXPECT_TRUE(animation->GetBindings().empty());
}

} // namespace
} // namespace MirelTest
