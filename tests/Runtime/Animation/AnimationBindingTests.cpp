// Curve binding and blending: targets found by path, class and attribute,
// shared between clips, dropped without gaps when missing; the material
// attribute table; bool fields; the top-most animated transforms; weights
// normalised per binding; rotations blended on one hemisphere; the general
// path past 32 states; the one-shot SampleAnimation; additive states and
// mixing transforms.

#include "AnimationTestFixture.h"

#include "External/shaderlab/Library/FastPropertyName.h"
#include "Runtime/Animation/CurveBinder.h"
#include "Runtime/Shaders/Material.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace MirelTest
{
namespace
{

// A component with fields of each kind a float curve may or may not drive.
class FieldProbe : public Component
{
    MIREL_DECLARE_OBJECT(FieldProbe, Component, 187)
    MIREL_DECLARE_TRANSFER()
    FieldProbe(BaseAllocator* allocator, ObjectCreationMode mode)
        : Component(allocator, mode)
    {
    }
    float m_Value = 0.0f;
    bool m_On = false;
    // Both bytes have the same C++ type. Only the flag given in Transfer separates them: m_Flag
    // can be driven by a curve as a bool, m_Byte cannot.
    uint8_t m_Flag = 0;
    uint8_t m_Byte = 0;
    int m_Count = 0;
};

template <class TransferFunction>
void FieldProbe::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The names passed here are the attribute names a curve must use to find a field.
    transfer.Transfer(m_Value, "m_Value");
    transfer.Transfer(m_On, "m_On");
    transfer.Transfer(m_Flag, "m_Flag", 0x100);
    transfer.Transfer(m_Byte, "m_Byte");
    // Three one-byte fields come before this, so the stream is padded before the four-byte
    // integer.
    transfer.Align();
    transfer.Transfer(m_Count, "m_Count");
}
MIREL_IMPLEMENT_TRANSFER(FieldProbe)

class AnimationBindingTest : public AnimationTest
{
protected:
    void SetUp() override
    {
        AnimationTest::SetUp();
        if (RegisterClassesForTest<FieldProbe, Material>(200))
            GameObject::InitializeMessageHandlers();
    }

    // Equal keys at 0 and 1 make the curve constant, so what a test reads afterwards depends on
    // weights and bindings and not on the time sampled.
    static void AddFloatCurve(AnimationClip& clip, const char* path, int classID, const char* attribute, float value)
    {
        FloatCurve curve;
        curve.path = path;
        curve.classID = classID;
        curve.attribute = attribute;
        curve.curve.AddKey(KeyframeTpl<float>(0.0f, value));
        curve.curve.AddKey(KeyframeTpl<float>(1.0f, value));
        clip.GetFloatCurves().push_back(curve);
    }
    // Constant like the float curve above. Only a path is needed, since the list the curve goes
    // into already says that it drives a rotation.
    static void AddRotation(AnimationClip& clip, const char* path, const Quaternionf& value)
    {
        QuaternionCurve curve;
        curve.path = path;
        curve.curve.AddKey(KeyframeTpl<Quaternionf>(0.0f, value));
        curve.curve.AddKey(KeyframeTpl<Quaternionf>(1.0f, value));
        clip.GetRotationCurves().push_back(curve);
    }
    // Every state enabled at its weight (the clips' order), time 0.
    static void Play(Animation* animation, std::vector<float> weights)
    {
        // Some tests create the states themselves and set a blend mode, time or mixing transform
        // before calling Play. They rely on this second call leaving those states as they are.
        animation->CreateStatesFromClips();
        ASSERT_EQ(weights.size(), animation->GetStates().size());
        for (size_t i = 0; i < weights.size(); ++i)
        {
            AnimationState* state = animation->GetStates()[i];
            // A weight of 0 also disables the state; the test with 33 states uses this to add one
            // that never takes part.
            state->SetEnabled(weights[i] > 0.0f);
            state->SetWeight(weights[i]);
        }
        animation->SampleStates();
    }
    // The name becomes one step of a curve's path: a "Hand" made under "Arm" is found from the
    // root as "Arm/Hand".
    Transform* Child(GameObject* parent, const char* name)
    {
        GameObject* child = NewObject(name, Vector3f::zero);
        child->QueryComponent<Transform>()->SetParent(parent->QueryComponent<Transform>());
        return child->QueryComponent<Transform>();
    }
};

TEST_F(AnimationBindingTest, HashesCurveTextsAsStored)
{
    EXPECT_EQ(0u, HashCurveString(""));
    EXPECT_EQ(0x5d9be6eu, HashCurveString("m_LocalPosition"));
    EXPECT_EQ(0x5f1be8eu, HashCurveString("m_LocalRotation"));
    EXPECT_EQ(0x903e4c4u, HashCurveString("Arm/Hand"));
    EXPECT_EQ(0xf23fe29u, HashCurveString("\xc3\xa9t\xc3\xa9")) << "bytes above 127 count as negative";
    // Path, attribute and class number all go into the hash, so curves for two attributes of one
    // object, or for two classes, are told apart.
    EXPECT_EQ(0xcda5aaeu, CurveID::CalculateHash("Arm/Hand", "m_LocalPosition", 4));
    // Classes 1 and 0 with empty texts both end at 2: a result that falls on a reserved value is
    // moved past them.
    EXPECT_EQ(2u, CurveID::CalculateHash("", "", 1)) << "0 and 1 are reserved";
    EXPECT_EQ(2u, CurveID::CalculateHash("", "", 0));
}

TEST_F(AnimationBindingTest, TwoClipsShareOnePositionBindingAndMissingPathsLeaveNoGap)
{
    GameObject* root = NewObject("Root", Vector3f::zero);
    Transform* arm = Child(root, "Arm");
    AnimationClip* walk = NewClip("walk");
    AddPositionCurve(*walk, "", {{0.0f, 1.0f}, {1.0f, 1.0f}});
    AddPositionCurve(*walk, "Missing", {{0.0f, 5.0f}, {1.0f, 5.0f}});
    AddPositionCurve(*walk, "Arm", {{0.0f, 2.0f}, {1.0f, 2.0f}});
    AnimationClip* run = NewClip("run");
    AddPositionCurve(*run, "", {{0.0f, 3.0f}, {1.0f, 3.0f}});
    Animation* animation = AddAnimation(root, {walk, run}, false);
    ASSERT_EQ(2, animation->GetStateCount());
    Play(animation, {1.0f, 1.0f});

    const Animation::Bindings& bindings = animation->GetBindings();
    // The clips hold four curves. The two for the root share one binding, "Missing" finds no
    // object and is dropped, and "Arm" is the second binding.
    ASSERT_EQ(2u, bindings.size());
    // The order of the bindings is not part of what is tested, so the root's place is looked up
    // and the arm takes the other one. The states are found by their clip for the same reason.
    int rootIndex = bindings[0].targetObject == root->QueryComponent<Transform>() ? 0 : 1;
    EXPECT_EQ(arm, bindings[size_t(1 - rootIndex)].targetObject);
    AnimationState* walkState =
        animation->GetStates()[0]->GetClip() == walk ? animation->GetStates()[0] : animation->GetStates()[1];
    AnimationState* runState =
        walkState == animation->GetStates()[0] ? animation->GetStates()[1] : animation->GetStates()[0];
    // A state's slots run parallel to the bindings: slot i points at the clip's own curve for
    // binding i, or is null if the clip has none. A dropped path must therefore not leave a hole,
    // or all later slots would shift.
    EXPECT_EQ(&walk->GetPositionCurves()[0].curve, walkState->GetCurveSlots()[rootIndex]);
    EXPECT_EQ(&run->GetPositionCurves()[0].curve, runState->GetCurveSlots()[rootIndex]);
    EXPECT_EQ(nullptr, runState->GetCurveSlots()[1 - rootIndex]);

    // Weights are normalised for each binding on its own. The root gets (1 * 1 + 3 * 1) / 2 = 2.
    // The arm has walk's curve alone, so it gets 2 * 1 / 1 = 2 and not half of it.
    EXPECT_FLOAT_EQ(2.0f, root->QueryComponent<Transform>()->GetLocalPosition().x) << "1 and 3 averaged";
    EXPECT_FLOAT_EQ(2.0f, arm->GetLocalPosition().x) << "only walk moves the arm: unmixed";
    EXPECT_EQ(std::vector<Transform*>{root->QueryComponent<Transform>()}, animation->GetAnimatedTransforms())
        << "the root and a child animated: only the root is told";
    // No rotation or scale curve is bound, so only the position bit may be set.
    EXPECT_EQ(Transform::kPositionChanged, animation->GetTransformChangeMask());
}

TEST_F(AnimationBindingTest, MaterialAttributesBindByTheirForm)
{
    GameObject* box = NewBox("Box", Vector3f::zero);
    Renderer* renderer = RendererOf(box);
    struct Case
    {
        const char* attribute;
        bool binds;
        int type;
        int component;
        int materialIndex;
    };
    // An optional "[n]." picks the material and 0 is used without it; the ending picks the kind.
    // "[1]._Color.a" gives material 1, a colour (7) and channel 3. Scale and offset share type 9,
    // with components 0 and 1 for scale and 2 and 3 for offset. "[2]" names no property and "q" is
    // no channel, so neither binds.
    const Case cases[] = {
        {"[1]._Color.a", true, 7, 3, 1},      {"_MainTex.offset.y", true, 9, 3, 0},
        {"_MainTex.offset.x", true, 9, 2, 0}, {"_MainTex.scale.x", true, 9, 0, 0},
        {"_MainTex.scale.y", true, 9, 1, 0},  {"_MainTex.rotation", true, 8, 0, 0},
        {"_Color.r", true, 7, 0, 0},          {"_Color.g", true, 7, 1, 0},
        {"_Shininess", true, 6, 0, 0},        {"[2]", false, 0, 0, 0},
        {"_Color.q", false, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        BoundCurve bound;
        EXPECT_EQ(c.binds, GetCurveBinder().ResolveTarget(kMaterialClassID, *renderer, c.attribute, bound))
            << c.attribute;
        if (!c.binds)
        {
            // A failed lookup must leave the type word at 0, which stands for "not bound".
            EXPECT_EQ(0, bound.typeWord) << c.attribute;
            continue;
        }
        EXPECT_EQ(c.type, bound.GetType()) << c.attribute;
        EXPECT_EQ(c.component, bound.GetComponent()) << c.attribute;
        EXPECT_EQ(c.materialIndex, bound.materialSlot) << c.attribute;
        // Bits 4 to 23 of the type word repeat the low 20 bits of the property's ID: an ID of 5
        // would show up there as 0x50.
        EXPECT_EQ(bound.propertyID & 0xFFFFF, (bound.typeWord >> 4) & 0xFFFFF) << c.attribute;
    }
}

TEST_F(AnimationBindingTest, AMaterialIndexPastTheRenderersMaterialsWritesNothing)
{
    GameObject* box = NewBox("Box", Vector3f::zero);
    Renderer* renderer = RendererOf(box);
    renderer->SetMaterialCount(1);
    Material* material = static_cast<Material*>(Object::Produce(Material::kClassID));
    renderer->SetMaterial(PPtr<Material>(material), 0);
    AnimationClip* glow = NewClip("glow");
    // The renderer has material 0 only, so this curve points one past the end. Its value differs
    // from the other curve's, so a write to the wrong material would show.
    AddFloatCurve(*glow, "", kMaterialClassID, "[1]._Glow", 0.75f);
    AddFloatCurve(*glow, "", kMaterialClassID, "_Glow", 0.5f);
    Animation* animation = AddAnimation(box, {glow}, false);
    animation->GetStateCount();
    Play(animation, {1.0f});
    // Both curves bind, because binding does not look at how many materials there are. The index
    // has to be checked when values are written.
    ASSERT_EQ(2u, animation->GetBindings().size());
    EXPECT_EQ(2u, animation->GetMaterialSlots().size());
    FastPropertyName glowName;
    glowName.Init("_Glow");
    Material* instance = renderer->GetMaterialInstanced(0, true);
    // The curve for material 0 still works beside the one that cannot be written, and the count
    // below shows that no material was added to make room.
    EXPECT_FLOAT_EQ(0.5f, instance->GetFloat(glowName.index));
    EXPECT_EQ(1, renderer->GetMaterialCount());
}

TEST_F(AnimationBindingTest, FloatAndBoolFieldsBindByTypeAndMetaFlag)
{
    GameObject* probeObject = NewObject("Probe", Vector3f::zero);
    FieldProbe* probe = static_cast<FieldProbe*>(Add(probeObject, FieldProbe::kClassID));
    struct Case
    {
        const char* attribute;
        int type;
    };
    // Type 1 is a float, 5 a bool and 0 stands for no binding. The two uint8_t fields come out
    // differently because only m_Flag is transferred with 0x100.
    for (const Case& c : {Case{"m_Value", 1}, Case{"m_On", 5}, Case{"m_Flag", 5}, Case{"m_Byte", 0}, Case{"m_Count", 0},
                          Case{"m_Nothing", 0}})
    {
        BoundCurve bound;
        const bool bound_ = GetCurveBinder().ResolveTarget(FieldProbe::kClassID, *probe, c.attribute, bound);
        EXPECT_EQ(c.type != 0, bound_) << c.attribute;
        EXPECT_EQ(c.type, bound.GetType()) << c.attribute;
    }
    BoundCurve value;
    ASSERT_TRUE(GetCurveBinder().ResolveTarget(FieldProbe::kClassID, *probe, "m_Value", value));
    // The binding holds the address of the field inside the component, so sampling writes straight
    // into the object. Such a binding must not outlive its target.
    EXPECT_EQ(&probe->m_Value, value.target);

    // Bool writes: above 0.001 (or below -0.001) is true.
    for (float level : {0.002f, 0.0005f, -0.002f})
    {
        AnimationClip* flip = NewClip("flip");
        AddFloatCurve(*flip, "", FieldProbe::kClassID, "m_On", level);
        AddFloatCurve(*flip, "", FieldProbe::kClassID, "m_Value", level);
        probe->m_On = level < 0.001f;
        Animation* animation = AddAnimation(probeObject, {flip}, false);
        // The weight is divided out before the value is compared with the threshold: 0.3 * 0.002 /
        // 0.3 = 0.002 is true, whereas the bare product 0.0006 would fall below 0.001 and give
        // false.
        Play(animation, {0.3f});
        EXPECT_EQ(level > 0.001f || level < -0.001f, probe->m_On) << level;
        EXPECT_FLOAT_EQ(level, probe->m_Value) << "a lone weight of 0.3 applies fully";
        // Removed so that the next round's component is the only one driving the probe.
        DestroyObjectHighLevel(animation);
    }
}

TEST_F(AnimationBindingTest, OppositeQuaternionsBlendToTheirRotation)
{
    GameObject* root = NewObject("Root", Vector3f::zero);
    const Quaternionf q = NormalizeSafe(Quaternionf(0.2f, 0.4f, 0.1f, 0.9f));
    AnimationClip* a = NewClip("a");
    AddRotation(*a, "", q);
    AnimationClip* b = NewClip("b");
    // q and -q are the same rotation. Added as they stand at equal weights they cancel to zero,
    // which has no direction, so one has to be negated before the sum.
    AddRotation(*b, "", -q);
    Animation* animation = AddAnimation(root, {a, b}, false);
    Play(animation, {1.0f, 1.0f});
    const Quaternionf result = root->QueryComponent<Transform>()->GetLocalRotation();
    // Either sign of the result is right, hence the absolute value of the dot product. The length
    // is checked separately because a blend must also give a unit quaternion.
    EXPECT_NEAR(1.0f, std::fabs(Dot(result, q)), 1e-5f);
    EXPECT_NEAR(1.0f, Magnitude(result), 1e-5f);
}

TEST_F(AnimationBindingTest, ThirtyThreeStatesPoseAsThirtyTwo)
{
    // Clips named so that the sort (greater names first) keeps this order;
    // the last one never takes part.
    auto build = [&](int count, const char* name)
    {
        GameObject* root = NewObject(name, Vector3f::zero);
        std::vector<AnimationClip*> clips;
        for (int i = 0; i < count; ++i)
        {
            char clipName[16];
            // i = 0 gives "c40", i = 31 "c09" and i = 32 "c08". The two digits matter: an unpadded
            // "c8" would sort above "c40" and move the idle state from last to first place.
            std::snprintf(clipName, sizeof(clipName), "c%02d", 40 - i);
            AnimationClip* clip = NewClip(clipName);
            // Clip i holds x = i, so a state that is left out or gets the wrong weight shifts the
            // average.
            AddPositionCurve(*clip, "", {{0.0f, float(i)}, {1.0f, float(i)}});
            clips.push_back(clip);
        }
        Animation* animation = AddAnimation(root, clips, false);
        std::vector<float> weights;
        // The 32 weights all differ, from 0.5 to 0.81, so a mix-up between states would show. The
        // 33rd is 0, which makes Play disable that state.
        for (int i = 0; i < count; ++i)
            weights.push_back(i < 32 ? 0.5f + 0.01f * float(i) : 0.0f);
        Play(animation, weights);
        return std::make_pair(animation, root->QueryComponent<Transform>()->GetLocalPosition().x);
    };
    const auto masks = build(32, "Masks");
    const auto general = build(33, "General");
    EXPECT_EQ(32, masks.first->GetActiveStateCount()) << "32 taking part: the mask path";
    EXPECT_EQ(0, general.first->GetActiveStateCount()) << "a 33rd state after them: the general path";
    EXPECT_NEAR(masks.second, general.second, 1e-4f);
    // The weighted mean of 0 to 31 is 352.16 / 20.96, about 16.8. This check rules out that both
    // ways agree only because neither moved the object.
    EXPECT_GT(masks.second, 10.0f);
}

TEST_F(AnimationBindingTest, SampleAnimationWritesOnceAndSkipsOneKeyCurves)
{
    GameObject* root = NewObject("Root", Vector3f(7.0f, 0.0f, 0.0f));
    Transform* arm = Child(root, "Arm");
    // Starts away from both 0 and the curve's 4, so an untouched arm can be told from one that was
    // written or reset.
    arm->SetLocalPosition(Vector3f(9.0f, 0.0f, 0.0f));
    AnimationClip* clip = NewClip("walk", kWrapModeLoop);
    AddPositionCurve(*clip, "", {{0.0f, 0.0f}, {1.0f, 2.0f}});
    AddPositionCurve(*clip, "Arm", {{0.0f, 4.0f}});
    clip->AwakeObject(kDidLoadFromDisk);
    // The clip is one second long and loops, so 1.5 becomes 0.5, halfway between 0 and 2. No
    // Animation component takes part.
    SampleAnimation(*root, *clip, 1.5f, clip->GetWrapMode());
    EXPECT_FLOAT_EQ(1.0f, root->QueryComponent<Transform>()->GetLocalPosition().x) << "looped to 0.5";
    EXPECT_FLOAT_EQ(9.0f, arm->GetLocalPosition().x) << "a one-key curve is left out";
    EXPECT_TRUE(clip->GetUsers().empty()) << "nothing stays linked to the clip";
}

TEST_F(AnimationBindingTest, ADestroyedTargetDropsTheBindingsUntilTheNextSample)
{
    GameObject* root = NewObject("Root", Vector3f::zero);
    Transform* arm = Child(root, "Arm");
    AnimationClip* clip = NewClip("walk");
    AddPositionCurve(*clip, "", {{0.0f, 1.0f}, {1.0f, 1.0f}});
    AddPositionCurve(*clip, "Arm", {{0.0f, 2.0f}, {1.0f, 2.0f}});
    Animation* animation = AddAnimation(root, {clip}, false);
    Play(animation, {1.0f});
    ASSERT_EQ(2u, animation->GetBindings().size());
    DestroyObjectHighLevel(arm->GetGameObjectPtr());
    // The whole list goes, the root's binding too, since bindings hold pointers to their targets
    // and the slots of every state follow the list's order.
    EXPECT_TRUE(animation->GetBindings().empty());
    EXPECT_EQ(Animation::kBindingsDirty, animation->GetDirtyBits() & Animation::kBindingsDirty);
    // The dirty bit makes this sample bind again. "Arm" is no longer found, so only the root's
    // curve gets a binding.
    animation->SampleStates();
    EXPECT_EQ(1u, animation->GetBindings().size());
}

// Additive states add their change from the first key on top of the mix.
TEST_F(AnimationBindingTest, AdditiveStatesAddTheirChangeAtAClampedWeight)
{
    // Expected x is 6, 5.5 and 6: a weight of 3 counts as 1.
    for (float weight : {1.0f, 0.5f, 3.0f})
    {
        GameObject* root = NewObject("Root", Vector3f::zero);
        AnimationClip* base = NewClip("base");
        AddPositionCurve(*base, "", {{0.0f, 5.0f}, {1.0f, 5.0f}});
        AnimationClip* lift = NewClip("lift", kWrapModeClampForever);
        AddPositionCurve(*lift, "", {{0.0f, 0.0f}, {1.0f, 1.0f}});
        Animation* animation = AddAnimation(root, {base, lift}, false);
        animation->CreateStatesFromClips();
        AnimationState* additive = animation->GetStates()[1];
        additive->SetBlendMode(AnimationState::kAdditive);
        // At its last key the curve stands at 1 and its first key is 0, so the change to add is 1.
        // At time 0 there would be none and the weight could not be seen.
        additive->SetTime(1.0f);
        Play(animation, {1.0f, weight});
        // The base is the only blending state and puts x at 5 whatever its share; the additive
        // part comes on top and does not reduce it.
        EXPECT_FLOAT_EQ(5.0f + std::min(weight, 1.0f), root->QueryComponent<Transform>()->GetLocalPosition().x)
            << weight;
        DestroyObjectHighLevel(root);
    }

    // A quarter turn about y at weight 0.5 turns by an eighth.
    GameObject* root = NewObject("Root", Vector3f::zero);
    AnimationClip* turn = NewClip("turn", kWrapModeClampForever);
    QuaternionCurve rotation;
    rotation.curve.AddKey(KeyframeTpl<Quaternionf>(0.0f, Quaternionf::identity()));
    rotation.curve.AddKey(
        KeyframeTpl<Quaternionf>(1.0f, AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), float(M_PI) * 0.5f)));
    turn->GetRotationCurves().push_back(rotation);
    Animation* animation = AddAnimation(root, {turn}, false);
    animation->CreateStatesFromClips();
    animation->GetStates()[0]->SetBlendMode(AnimationState::kAdditive);
    animation->GetStates()[0]->SetTime(1.0f);
    Play(animation, {0.5f});
    // The root starts unrotated, so the result is the scaled turn alone: 45 degrees about y, with
    // y = sin 22.5 = 0.383 and w = cos 22.5 = 0.924.
    const Quaternionf expected = AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), float(M_PI) * 0.25f);
    const Quaternionf result = root->QueryComponent<Transform>()->GetLocalRotation();
    EXPECT_NEAR(expected.x, result.x, 1e-5f);
    EXPECT_NEAR(expected.y, result.y, 1e-5f);
    EXPECT_NEAR(expected.z, result.z, 1e-5f);
    EXPECT_NEAR(expected.w, result.w, 1e-5f);
}

TEST_F(AnimationBindingTest, AdditiveOnlyStatesWriteOnlyTransformsAndAccumulate)
{
    GameObject* root = NewObject("Root", Vector3f::zero);
    FieldProbe* probe = static_cast<FieldProbe*>(Add(root, FieldProbe::kClassID));
    AnimationClip* lift = NewClip("lift", kWrapModeClampForever);
    AddPositionCurve(*lift, "", {{0.0f, 0.0f}, {1.0f, 1.0f}});
    AddFloatCurve(*lift, "", FieldProbe::kClassID, "m_Value", 3.0f);
    Animation* animation = AddAnimation(root, {lift}, false);
    animation->CreateStatesFromClips();
    animation->GetStates()[0]->SetBlendMode(AnimationState::kAdditive);
    animation->GetStates()[0]->SetTime(1.0f);
    Play(animation, {1.0f});
    EXPECT_FLOAT_EQ(1.0f, root->QueryComponent<Transform>()->GetLocalPosition().x);
    EXPECT_EQ(0.0f, probe->m_Value) << "an additive state drives no float";
    // Nothing puts the position back between samples. In the test before, the base state writes 5
    // each time, which is what keeps an additive change from piling up.
    animation->SampleStates();
    EXPECT_FLOAT_EQ(2.0f, root->QueryComponent<Transform>()->GetLocalPosition().x)
        << "with no blending state each sample adds on what the last one wrote";

    // Blend mode 2 takes part in neither pass.
    animation->GetStates()[0]->SetBlendMode(2);
    // Still 2: the state is enabled at weight 1, but one more sample neither adds to the position
    // nor sets it.
    animation->SampleStates();
    EXPECT_FLOAT_EQ(2.0f, root->QueryComponent<Transform>()->GetLocalPosition().x);
}

TEST_F(AnimationBindingTest, MixingTransformsLimitAStateToPartOfTheHierarchy)
{
    struct Case
    {
        // Whether children of the mixing transform are included. The two flags after it say if the
        // arm itself and the hand below it are expected to move.
        bool recursive;
        bool child;
        bool grandchild;
    };
    for (const Case& c : {Case{false, true, false}, Case{true, true, true}})
    {
        GameObject* root = NewObject("Root", Vector3f::zero);
        Transform* arm = Child(root, "Arm");
        Transform* hand = Child(arm->GetGameObjectPtr(), "Hand");
        Transform* leg = Child(root, "Leg");
        AnimationClip* wave = NewClip("wave");
        // One curve for every object, all to 7, so the only thing that can leave an object at 0 is
        // the mixing transform.
        for (const char* path : {"", "Arm", "Arm/Hand", "Leg"})
            AddPositionCurve(*wave, path, {{0.0f, 7.0f}, {1.0f, 7.0f}});
        Animation* animation = AddAnimation(root, {wave}, false);
        animation->CreateStatesFromClips();
        // Given before Play, so the very first sample is already limited to the arm. The root
        // above it and the leg beside it stay still in both cases.
        animation->GetStates()[0]->AddMixingTransform(*arm, c.recursive);
        Play(animation, {1.0f});
        EXPECT_EQ(0.0f, root->QueryComponent<Transform>()->GetLocalPosition().x) << c.recursive;
        EXPECT_EQ(c.child ? 7.0f : 0.0f, arm->GetLocalPosition().x) << c.recursive;
        EXPECT_EQ(c.grandchild ? 7.0f : 0.0f, hand->GetLocalPosition().x) << c.recursive;
        EXPECT_EQ(0.0f, leg->GetLocalPosition().x) << c.recursive;
        DestroyObjectHighLevel(root);
    }
}

} // namespace
} // namespace MirelTest
