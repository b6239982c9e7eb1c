// The animation component's bindings: curves bound to transforms, floats,
// bools and material properties, the active states' weights by layer, mask
// and binding, and the blend that samples them.

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/AnimationScriptBridge.h"
#include "Runtime/Animation/CurveBinder.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/NotificationManager.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>

namespace Mirel
{

namespace
{

// The slot is a typeless pointer and the cast is unchecked. It holds because callers choose the
// helper by the binding's type, and RebuildBindings stores each curve under an ID made for its own
// kind.
const AnimationCurveQuat& RotationCurve(AnimationState::CurveSlot slot)
{
    return *static_cast<const AnimationCurveQuat*>(slot);
}
const AnimationCurveVec3& VectorCurve(AnimationState::CurveSlot slot)
{
    return *static_cast<const AnimationCurveVec3*>(slot);
}
const AnimationCurve& ScalarCurve(AnimationState::CurveSlot slot)
{
    return *static_cast<const AnimationCurve*>(slot);
}

// Tracks the object of the last float or bool write: each is awoken once,
// when the writes move on to another object and after the last binding.
class AwakeTracker
{
public:
    void Wrote(Object* object)
    {
        // Writes are merged only while they stay on one object in a row. Writes to A, A, B, A
        // awaken A when B comes, B when A returns, and A again in Finish.
        if (object == m_Last)
            return;
        if (m_Last)
            m_Last->AwakeObject(0);
        m_Last = object;
    }
    void Finish()
    {
        // The last object has no later write to push it out, so without this call after the loop
        // it would keep its new values without being awoken.
        if (m_Last)
            m_Last->AwakeObject(0);
        m_Last = nullptr;
    }

private:
    Object* m_Last = nullptr;
};

// Sums the contributions of (state, weight) pairs into one binding.
struct BindingBlend
{
    // Refers into the component's binding list, so a blend must not outlive a change to that list.
    const BoundCurve& binding;
    int index;
    // Starts at all zeros, not at identity, because it is a running sum: an identity start would
    // pull each result towards no rotation.
    Quaternionf rotation = Quaternionf(0.0f, 0.0f, 0.0f, 0.0f);
    Vector3f vector = Vector3f::zero;
    float scalar = 0.0f;

    BindingBlend(const BoundCurve& binding_, int index_)
        : binding(binding_)
        , index(index_)
    {
    }

    // Expects a state that has a curve at this index; the blend loops test the mask bit or the
    // slot first, as the slot is dereferenced here without a check.
    void Add(const AnimationState& state, float weight)
    {
        AnimationState::CurveSlot slot = state.GetCurveSlots()[index];
        const float t = state.GetWrappedTime();
        switch (binding.GetType())
        {
        case BoundCurve::kBindRotation:
        {
            const Quaternionf value = RotationCurve(slot).EvaluateClamp(t);
            // A quaternion and its negative are the same rotation, but summed with opposite signs
            // they cancel. The value is flipped to the side of the sum so far; the first one meets
            // a zero sum, gives a dot product of 0 and keeps its sign.
            const float sign = Dot(value, rotation) < 0.0f ? -1.0f : 1.0f;
            rotation = rotation + value * (sign * weight);
            break;
        }
        case BoundCurve::kBindPosition:
        case BoundCurve::kBindScale:
            vector += VectorCurve(slot).EvaluateClamp(t) * weight;
            break;
        default:
            scalar += ScalarCurve(slot).EvaluateClamp(t) * weight;
            break;
        }
    }

    // Stores straight into the target's memory, so no setter runs. Floats and bools make up for it
    // through the tracker, scales by recalculating the scale kind, and transforms as a whole by
    // the change message at the end of SampleStates.
    void Write(const Animation::MaterialSlots& slots, AwakeTracker& awake) const
    {
        switch (binding.GetType())
        {
        case BoundCurve::kBindRotation:
            *static_cast<Quaternionf*>(binding.target) = NormalizeSafe(rotation);
            break;
        case BoundCurve::kBindPosition:
            *static_cast<Vector3f*>(binding.target) = vector;
            break;
        case BoundCurve::kBindScale:
            *static_cast<Vector3f*>(binding.target) = vector;
            static_cast<Transform*>(binding.targetObject)->RecalculateScaleKind();
            break;
        case BoundCurve::kBindFloat:
            *static_cast<float*>(binding.target) = scalar;
            awake.Wrote(binding.targetObject);
            break;
        // A bool is blended as a number and is true as soon as the sum leaves the band of 0.001
        // around zero: a true curve at weight 0.3 against a false one at 0.7 gives 0.3 and so
        // writes 1.
        case BoundCurve::kBindBool:
            *static_cast<uint8_t*>(binding.target) = (scalar > 0.001f || scalar < -0.001f) ? 1 : 0;
            awake.Wrote(binding.targetObject);
            break;
        default:
            WriteMaterialBinding(binding, slots[size_t(binding.materialSlot)], scalar);
            break;
        }
    }
};

// Per-state arrays below 2000 bytes live on the stack.
template <class T>
class LocalBuffer
{
public:
    // With 4-byte floats 499 entries take 1996 bytes and stay local, while 500 take 2000 and go to
    // the heap. The elements start uninitialised, so the user must fill them before reading.
    explicit LocalBuffer(size_t count)
        : m_Data(count * sizeof(T) < 2000 ? m_Local : new T[count])
    {
    }
    ~LocalBuffer()
    {
        // The pointer itself records ownership: anything other than the local array came from
        // new[].
        if (m_Data != m_Local)
            delete[] m_Data;
    }
    // Copying is barred because the pointer may aim into the object's own array, and two copies of
    // a heap buffer would both delete it.
    LocalBuffer(const LocalBuffer&) = delete;
    LocalBuffer& operator=(const LocalBuffer&) = delete;
    T* Get() { return m_Data; }

private:
    T m_Local[2000 / sizeof(T)];
    T* m_Data;
};
typedef LocalBuffer<float> WeightBuffer;

// The weight of each state that counts, spread over the layers: the states
// of one layer form a group (the list is sorted by layer, highest first);
// each group keeps its weights out of what the groups above left and passes
// on the rest; the results are normalised to sum to 1.
template <class Counts>
void CalculateLayeredWeights(AnimationState* const* states, int count, Counts counts, float* outWeights)
{
    LocalBuffer<int> groupOf(size_t(count > 0 ? count : 1));
    LocalBuffer<float> sums(size_t(count > 0 ? count : 1));
    int* group = groupOf.Get();
    float* sum = sums.Get();
    int g = 0;
    bool any = false;
    int previousLayer = 0;
    for (int i = 0; i < count; ++i)
    {
        group[i] = 0;
        sum[i] = 0.0f;
        outWeights[i] = 0.0f;
    }
    for (int i = 0; i < count; ++i)
    {
        if (!counts(i))
            continue;
        // A layer's run starts a new group; a state that does not count
        // between two runs neither splits nor joins them.
        const int layer = states[i]->GetLayer();
        // Groups are told apart by comparing neighbours only, so a list not sorted by layer would
        // split one layer into several groups, and the later ones would get just the leftovers.
        if (any && layer != previousLayer)
            ++g;
        any = true;
        previousLayer = layer;
        sum[g] += states[i]->GetWeight();
        group[i] = g;
        outWeights[i] = states[i]->GetWeight();
    }
    if (!any)
        return;
    // Example: a top layer with sum 0.25 has scale 1 and leaves 0.75, so a state of weight 1 below
    // it ends at 0.75. Two top states of weight 1 have sum 2 and scale 0.5 each, and the layer
    // below gets nothing.
    float remaining = 1.0f;
    for (int k = 0; k <= g; ++k)
    {
        const float scale = remaining / std::max(sum[k], 1.0f);
        remaining = remaining - remaining * sum[k];
        // A sum above 1 makes the rest negative (1 - 2 = -1), which would give lower layers
        // negative weights; the negated test turns NaN into 0 as well.
        if (!(remaining > 0.0f))
            remaining = 0.0f;
        // The group's scale takes the place of its sum from here on.
        sum[k] = scale;
    }
    float total = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        outWeights[i] *= sum[group[i]];
        total += outWeights[i];
    }
    // Normalising lets a lone state play in full: at weight 0.5 it is multiplied by 1 / 0.5 and
    // ends at 1. A total at or below the threshold gives zeros instead of a division by almost
    // nothing.
    const float normalize = total > AnimationState::kWeightThreshold ? 1.0f / total : 0.0f;
    for (int i = 0; i < count; ++i)
        outWeights[i] *= normalize;
}

} // namespace

// Bit l of the mask stands for activeStates[l], not for a position in the full state list. The
// count must not exceed 32, or the shift would run past the mask's width.
void CalculateMaskWeights(AnimationState* const* activeStates, int count, uint32_t mask, float* outWeights)
{
    CalculateLayeredWeights(
        activeStates, count, [mask](int l) { return (mask & (1u << l)) != 0; }, outWeights);
}

// Asks each state directly instead of reading a mask, so it works for any number of states, at the
// price of testing them all for each binding.
void CalculateBindingWeights(AnimationState* const* states, int count, int bindingIndex, float* outWeights)
{
    auto counts = [&](int i)
    {
        const AnimationState& state = *states[i];
        return state.ShouldBlend() && state.GetCurveSlots() && state.GetCurveSlots()[bindingIndex] != nullptr;
    };
    CalculateLayeredWeights(states, count, counts, outWeights);
}

void WriteMaterialBinding(const BoundCurve& binding, const AnimationMaterialSlot& slot, float value)
{
    Renderer* renderer = slot.renderer;
    // The slot was filled when the bindings were built and the renderer's materials may have
    // changed since, so the index is checked at each write.
    if (renderer == nullptr || slot.materialIndex < 0 || slot.materialIndex >= renderer->GetMaterialCount())
        return;
    Material* material = renderer->GetMaterialInstanced(slot.materialIndex, true);
    if (material == nullptr)
        return;
    switch (binding.GetType())
    {
    case BoundCurve::kBindMaterialFloat:
        material->SetFloat(binding.propertyID, value);
        break;
    case BoundCurve::kBindMaterialColor:
        material->SetColorIndexed(binding.propertyID, binding.GetComponent(), value);
        break;
    case BoundCurve::kBindMaterialTextureValue:
        material->SetTextureRotation(binding.propertyID, value);
        break;
    case BoundCurve::kBindMaterialScaleOffset:
        material->SetTextureScaleOffsetComponent(binding.propertyID, binding.GetComponent(), value);
        break;
    default:
        break;
    }
}

void Animation::OnTargetDestroyed(Object* sender, void* userData)
{
    // The bindings hold raw addresses inside the destroyed object, so the whole set is dropped.
    // The dirty bit set there makes the next SampleStates bind again to what is left.
    static_cast<Animation*>(userData)->ClearBindings();
}

void Animation::ClearBindings()
{
    // With no bindings there are no registered notifications to remove either. The dirty bits stay
    // as they are on this path.
    if (m_Bindings.empty())
        return;
    if (NotificationManager* notifications = GetNotificationManagerPtr())
        notifications->RemoveNotificationByUserData(kOnDestroyedComponent, this);
    m_Bindings.clear();
    m_MaterialSlots.clear();
    m_AnimatedTransforms.clear();
    m_TransformChangeMask = 0;
    m_ActiveStateCount = 0;
    m_DirtyBits |= kBindingsDirty;
}

// Works in three passes: number each distinct animated property over the clips of all states,
// resolve those numbers to targets below the root, then give each state a slot array indexed by
// the same numbers. It runs from SampleStates when the bindings are dirty.
void Animation::RebuildBindings()
{
    CurveBindingSet set;
    set.reserve(1024);
    int counter = 0;
    Transform* root = QueryComponent<Transform>();
    // Must come before the list is cleared, since a non-empty list is the sign that notifications
    // are registered; otherwise those for the old targets would stay behind.
    if (!m_Bindings.empty())
        if (NotificationManager* notifications = GetNotificationManagerPtr())
            notifications->RemoveNotificationByUserData(kOnDestroyedComponent, this);

    auto insert = [&](const CurveID& id)
    {
        // The number grows only for an ID not seen before, so numbers run from 0 without gaps. Two
        // clips that animate the same property of the same path share a number, which is what lets
        // them blend.
        if (set.emplace(id, counter).second)
            ++counter;
    };
    auto rotationID = [](const QuaternionCurve& curve)
    {
        // The hash is kept in the clip's curve and 0 means not yet calculated, so later rebuilds
        // and other states with this clip skip the string work.
        if (curve.hash == 0)
            curve.hash = CurveID::CalculateHash(curve.path.c_str(), "m_LocalRotation", kTransformClassID);
        return CurveID(curve.path.c_str(), kTransformClassID, "m_LocalRotation", nullptr, curve.hash);
    };
    auto vectorID = [](const Vector3Curve& curve, const char* attribute)
    {
        // The cached hash covers the attribute, so a curve must be passed with the same attribute
        // each time; position and scale curves come from separate lists, which ensures it.
        if (curve.hash == 0)
            curve.hash = CurveID::CalculateHash(curve.path.c_str(), attribute, kTransformClassID);
        return CurveID(curve.path.c_str(), kTransformClassID, attribute, nullptr, curve.hash);
    };
    auto floatID = [](const FloatCurve& curve)
    {
        if (curve.hash == 0)
            curve.hash = CurveID::CalculateHash(curve.path.c_str(), curve.attribute.c_str(), curve.classID);
        return CurveID(curve.path.c_str(), curve.classID, curve.attribute.c_str(),
                       Object::InstanceIDToObject(curve.script.GetInstanceID()), curve.hash);
    };

    m_Bindings.clear();
    m_MaterialSlots.clear();
    m_AnimatedTransforms.clear();
    m_TransformChangeMask = 0;
    if (root)
    {
        // Every state with a clip takes part, playing or not, so starting or stopping one needs no
        // new binding. Curves with too few keys get a number here but no slot below.
        for (AnimationState* state : m_States)
        {
            AnimationClip* clip = state->GetClip();
            if (clip == nullptr)
                continue;
            for (const QuaternionCurve& curve : clip->GetRotationCurves())
                insert(rotationID(curve));
            for (const Vector3Curve& curve : clip->GetPositionCurves())
                insert(vectorID(curve, "m_LocalPosition"));
            for (const Vector3Curve& curve : clip->GetScaleCurves())
                insert(vectorID(curve, "m_LocalScale"));
            for (const FloatCurve& curve : clip->GetFloatCurves())
                insert(floatID(curve));
        }
        GetCurveBinder().BindCurves(set, *root, m_Bindings, m_MaterialSlots, m_AnimatedTransforms,
                                    m_TransformChangeMask);
    }
    else
        set.clear();

    // The targets are held as raw pointers, so their destruction must reach OnTargetDestroyed
    // before the next sample writes through them.
    if (NotificationManager* notifications = GetNotificationManagerPtr())
        for (const BoundCurve& binding : m_Bindings)
            if (binding.targetObject)
                notifications->AddNotification(kOnDestroyedComponent, OnTargetDestroyed, this, binding.targetObject);

    for (AnimationState* state : m_States)
    {
        // Old slot arrays follow the previous numbering and size. Only slots that get a curve are
        // written below, so the null tests elsewhere count on AllocateCurveSlots returning cleared
        // slots.
        state->ReleaseCurveSlots();
        state->AllocateCurveSlots(int(set.size()));
        AnimationClip* clip = state->GetClip();
        if (clip == nullptr)
            continue;
        AnimationState::CurveSlot* slots = state->GetCurveSlots();
        // A state limited to some transforms gets no curve for the others.
        auto place = [&](const CurveID& id, const void* curve)
        {
            CurveBindingSet::const_iterator found = set.find(id);
            // Without a root transform the set was emptied, so each lookup ends here and no index
            // into the empty binding list is used.
            if (found == set.end())
                return;
            const BoundCurve& binding = m_Bindings[size_t(found->second)];
            const int type = binding.GetType();
            // The type is tested first because the target object is cast to a Transform just for
            // these three. Floats, bools and material bindings ignore the state's limit to certain
            // transforms.
            if ((type == BoundCurve::kBindRotation || type == BoundCurve::kBindPosition ||
                 type == BoundCurve::kBindScale) &&
                !state->ShouldMixTransform(static_cast<Transform*>(binding.targetObject)))
                return;
            // Stores the address of the clip's own curve, not a copy, so the clip's curve lists
            // must not move or shrink until the next rebuild.
            slots[found->second] = curve;
        };
        // A curve with fewer than two keys gets no slot, so it has no influence on its target.
        // BlendAdditiveStates relies on this when it reads key 0 without a check.
        for (const QuaternionCurve& curve : clip->GetRotationCurves())
            if (curve.curve.GetKeyCount() >= 2)
                place(rotationID(curve), &curve.curve);
        for (const Vector3Curve& curve : clip->GetPositionCurves())
            if (curve.curve.GetKeyCount() >= 2)
                place(vectorID(curve, "m_LocalPosition"), &curve.curve);
        for (const Vector3Curve& curve : clip->GetScaleCurves())
            if (curve.curve.GetKeyCount() >= 2)
                place(vectorID(curve, "m_LocalScale"), &curve.curve);
        for (const FloatCurve& curve : clip->GetFloatCurves())
            if (curve.curve.GetKeyCount() >= 2)
                place(floatID(curve), &curve.curve);
    }
    // The new bindings have empty state masks; a count of 0 keeps RebuildActiveStates from taking
    // its shortcut and leaving them empty while states play.
    m_ActiveStateCount = 0;
    m_DirtyBits &= ~kBindingsDirty;
}

// CalculateLayeredWeights depends on this order to find its groups and to serve higher layers
// first, so it must run before the active list is built.
void Animation::SortStates()
{
    // Higher layers first; within a layer by name, descending.
    std::sort(m_States.begin(), m_States.end(),
              [](const AnimationState* a, const AnimationState* b)
              {
                  if (a->GetLayer() != b->GetLayer())
                      return a->GetLayer() > b->GetLayer();
                  return a->GetName() > b->GetName();
              });
    m_DirtyBits &= ~kStatesDirty;
    m_ActiveStateCount = 0;
}

// Collects the states that blend and notes in each binding which of them have a curve for it.
// False means the list was full with states still to look at, whether or not those would blend;
// the caller must then use BlendAllStates, which reads no masks.
bool Animation::RebuildActiveStates()
{
    int taken = 0;
    bool changed = false;
    for (AnimationState* state : m_States)
    {
        if (taken == kMaxActiveStates)
            return false;
        if (!state->ShouldBlend() || state->GetCurveSlots() == nullptr)
            continue;
        if (m_ActiveStates[taken] != state)
            changed = true;
        m_ActiveStates[taken] = state;
        ++taken;
    }
    // The same states in the same places as last time leave the masks valid, which saves the walk
    // over all bindings in most steady playback.
    if (taken == m_ActiveStateCount && !changed)
        return true;
    m_ActiveStateCount = taken;
    for (size_t k = 0; k < m_Bindings.size(); ++k)
    {
        uint32_t mask = 0;
        // If the active states 0 and 2 have a curve for this binding, the mask becomes 1 + 4 = 5.
        for (int l = 0; l < taken; ++l)
            if (m_ActiveStates[l]->GetCurveSlots()[k] != nullptr)
                mask |= 1u << l;
        m_Bindings[k].stateMask = mask;
    }
    return true;
}

void Animation::BlendActiveStates()
{
    float weights[kMaxActiveStates];
    AwakeTracker awake;
    for (size_t k = 0; k < m_Bindings.size(); ++k)
    {
        const BoundCurve& binding = m_Bindings[k];
        // Weights depend on the mask alone during one pass, so neighbours with equal masks share
        // them: masks 3, 3, 1 need two calculations. This stands before the skip below so that the
        // array matches the previous binding's mask even when that mask was 0.
        if (k == 0 || binding.stateMask != m_Bindings[k - 1].stateMask)
            CalculateMaskWeights(m_ActiveStates, m_ActiveStateCount, binding.stateMask, weights);
        // No active state animates this target, so it keeps its value instead of being overwritten
        // with an empty sum.
        if (binding.stateMask == 0)
            continue;
        BindingBlend blend(binding, int(k));
        for (int l = 0; l < m_ActiveStateCount; ++l)
            if (binding.stateMask & (1u << l))
                blend.Add(*m_ActiveStates[l], weights[l]);
        blend.Write(m_MaterialSlots, awake);
    }
    awake.Finish();
}

// The fallback when the states do not fit the 32-bit mask. It calculates weights afresh for each
// binding over the full state list, so it costs more than BlendActiveStates.
void Animation::BlendAllStates()
{
    WeightBuffer buffer(m_States.size());
    float* weights = buffer.Get();
    AwakeTracker awake;
    for (size_t k = 0; k < m_Bindings.size(); ++k)
    {
        CalculateBindingWeights(m_States.data(), int(m_States.size()), int(k), weights);
        BindingBlend blend(m_Bindings[k], int(k));
        bool contributed = false;
        for (size_t i = 0; i < m_States.size(); ++i)
        {
            const AnimationState& state = *m_States[i];
            // ShouldBlend needs no second test: CalculateBindingWeights leaves a weight of 0 for
            // states that fail it, and the threshold drops them.
            if (state.GetCurveSlots() == nullptr || state.GetCurveSlots()[k] == nullptr ||
                !(weights[i] > AnimationState::kWeightThreshold))
                continue;
            blend.Add(state, weights[i]);
            contributed = true;
        }
        // Without a contribution the sum is still zero, and writing it would reset the target.
        if (contributed)
            blend.Write(m_MaterialSlots, awake);
    }
    awake.Finish();
}

// Runs after the normal blend because it builds on the values now in the targets. Weights are
// clamped to 0 to 1 each and are neither shared between layers nor normalised, so several additive
// states add up in full.
void Animation::BlendAdditiveStates()
{
    LocalBuffer<AnimationState*> buffer(m_States.size() > 0 ? m_States.size() : 1);
    AnimationState** additive = buffer.Get();
    int count = 0;
    for (AnimationState* state : m_States)
        if (state->GetBlendMode() == AnimationState::kAdditive && state->ShouldSample() && state->GetCurveSlots())
            additive[count++] = state;
    if (count == 0)
        return;
    for (size_t k = 0; k < m_Bindings.size(); ++k)
    {
        const BoundCurve& binding = m_Bindings[k];
        const int type = binding.GetType();
        // Additive states act on transforms alone; their float, bool and material curves are
        // passed over here.
        if (type != BoundCurve::kBindRotation && type != BoundCurve::kBindPosition && type != BoundCurve::kBindScale)
            continue;
        // Each state adds its change from its curve's first key, on top of
        // what the target holds now.
        bool contributed = false;
        if (type == BoundCurve::kBindRotation)
        {
            Quaternionf& target = *static_cast<Quaternionf*>(binding.target);
            Quaternionf rotation = target;
            for (int l = 0; l < count; ++l)
            {
                AnimationState::CurveSlot slot = additive[l]->GetCurveSlots()[k];
                if (slot == nullptr)
                    continue;
                const AnimationCurveQuat& curve = RotationCurve(slot);
                const float weight = std::min(std::max(additive[l]->GetWeight(), 0.0f), 1.0f);
                const Quaternionf value = curve.EvaluateClamp(additive[l]->GetWrappedTime());
                // For unit quaternions the conjugate is the inverse, so this is the turn from the
                // first key to the present value, in the first key's own frame. That is why it is
                // multiplied on the right below; swapping the order would turn about other axes.
                const Quaternionf change = Conjugate(curve.GetKey(0).value) * value;
                // Blending from identity scales the turn: weight 0 leaves the rotation as it is,
                // weight 1 applies the whole change. The result loses unit length on the way,
                // hence the normalising before it is stored.
                rotation = rotation * Lerp(Quaternionf::identity(), change, weight);
                contributed = true;
            }
            if (contributed)
                target = NormalizeSafe(rotation);
            continue;
        }
        Vector3f& target = *static_cast<Vector3f*>(binding.target);
        Vector3f vector = target;
        for (int l = 0; l < count; ++l)
        {
            AnimationState::CurveSlot slot = additive[l]->GetCurveSlots()[k];
            if (slot == nullptr)
                continue;
            const AnimationCurveVec3& curve = VectorCurve(slot);
            const float weight = std::min(std::max(additive[l]->GetWeight(), 0.0f), 1.0f);
            // With a first key of 1, a present value of 3 and a weight of 0.5 this adds (3 - 1) *
            // 0.5 = 1. At the first key's value it adds nothing.
            vector += (curve.EvaluateClamp(additive[l]->GetWrappedTime()) - curve.GetKey(0).value) * weight;
            contributed = true;
        }
        if (!contributed)
            continue;
        target = vector;
        if (type == BoundCurve::kBindScale)
            static_cast<Transform*>(binding.targetObject)->RecalculateScaleKind();
    }
}

// The order matters: bindings supply the curve slots and sorting supplies the layer order, and
// both must be settled before the active states are collected and blended.
void Animation::SampleStates()
{
    if (m_DirtyBits & kBindingsDirty)
        RebuildBindings();
    if (m_DirtyBits & kStatesDirty)
        SortStates();
    if (m_Bindings.empty())
        return;
    if (!RebuildActiveStates())
        BlendAllStates();
    else if (m_ActiveStateCount > 0)
        BlendActiveStates();
    BlendAdditiveStates();
    const int mask = m_TransformChangeMask | (m_AnimatePhysics ? 16 : 0);
    // Sent once per transform after both blends, so that whoever reacts sees the final pose rather
    // than one without the additive part.
    for (Transform* transform : m_AnimatedTransforms)
        transform->SendTransformChanged(mask);
}

} // namespace Mirel
