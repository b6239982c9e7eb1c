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
#include <cmath>
#include <limits>
#include <string>

namespace Mirel
{

namespace
{

double CurrentTime()
{
    const TimeManager* time = GetTimeManager();
    return time ? time->GetCurTime() : 0.0;
}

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
        if (object == m_Last)
            return;
        if (m_Last)
            m_Last->AwakeObject(0);
        m_Last = object;
    }
    void Finish()
    {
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
    const BoundCurve& binding;
    int index;
    Quaternionf rotation = Quaternionf(0.0f, 0.0f, 0.0f, 0.0f);
    Vector3f vector = Vector3f::zero;
    float scalar = 0.0f;

    BindingBlend(const BoundCurve& binding_, int index_)
        : binding(binding_)
        , index(index_)
    {
    }

    void Add(const AnimationState& state, float weight)
    {
        AnimationState::CurveSlot slot = state.GetCurveSlots()[index];
        const float t = state.GetWrappedTime();
        switch (binding.GetType())
        {
        case BoundCurve::kBindRotation:
        {
            const Quaternionf value = RotationCurve(slot).EvaluateClamp(t);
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

// Weight arrays below 2000 bytes live on the stack.
class WeightBuffer
{
public:
    explicit WeightBuffer(size_t count)
        : m_Data(count * sizeof(float) < 2000 ? m_Local : new float[count])
    {
    }
    ~WeightBuffer()
    {
        if (m_Data != m_Local)
            delete[] m_Data;
    }
    WeightBuffer(const WeightBuffer&) = delete;
    WeightBuffer& operator=(const WeightBuffer&) = delete;
    float* Get() { return m_Data; }

private:
    float m_Local[500];
    float* m_Data;
};

} // namespace

// --- helpers ---

void CalculateMaskWeights(AnimationState* const* activeStates, int count, uint32_t mask, float* outWeights)
{
    float sum = 0.0f;
    for (int l = 0; l < count; ++l)
        if (mask & (1u << l))
            sum += activeStates[l]->GetWeight();
    for (int l = 0; l < count; ++l)
        outWeights[l] = (mask & (1u << l)) && sum > 0.0f ? activeStates[l]->GetWeight() / sum : 0.0f;
}

void CalculateBindingWeights(AnimationState* const* states, int count, int bindingIndex, float* outWeights)
{
    auto counts = [&](const AnimationState& state)
    { return state.ShouldSample() && state.GetCurveSlots() && state.GetCurveSlots()[bindingIndex] != nullptr; };
    float sum = 0.0f;
    for (int i = 0; i < count; ++i)
        if (counts(*states[i]))
            sum += states[i]->GetWeight();
    for (int i = 0; i < count; ++i)
        outWeights[i] = counts(*states[i]) && sum > 0.0f ? states[i]->GetWeight() / sum : 0.0f;
}

void WriteMaterialBinding(const BoundCurve& binding, const AnimationMaterialSlot& slot, float value)
{
    Renderer* renderer = slot.renderer;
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

// --- the component ---

template <class TransferFunction>
void Animation::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Animation, "m_Animation", 0x800);
    transfer.Transfer(m_Animations, "m_Animations", 0x800);
    transfer.Transfer(m_WrapMode, "m_WrapMode");
    transfer.Transfer(m_PlayAutomatically, "m_PlayAutomatically", 0x800);
    transfer.Transfer(m_AnimatePhysics, "m_AnimatePhysics");
    transfer.Align();
    transfer.Transfer(m_CullingType, "m_CullingType");
    transfer.Transfer(m_UserAABB, "m_UserAABB", 1);
}
MIREL_IMPLEMENT_TRANSFER(Animation)

Animation::Animation(BaseAllocator* allocator, ObjectCreationMode mode)
    : Behaviour(allocator, mode)
    , m_WrapMode(0)
    , m_PlayAutomatically(true)
    , m_AnimatePhysics(false)
    , m_Visible(false)
    , m_CullingType(kCulling_AlwaysAnimate)
    , m_TransformChangeMask(0)
    , m_ActiveStates()
    , m_ActiveStateCount(0)
    , m_DirtyBits(0)
    , m_ManagerNode(this)
    , m_ClipBounds(Vector3f::zero, Vector3f::zero)
    , m_UserAABB(Vector3f::zero, Vector3f::zero)
    , m_BoxCulling(this)
{
}

Animation::~Animation()
{
    ClearCullingRenderers();
    ReleaseStates();
    ClearBindings();
    m_BoxCulling.node.RemoveFromList();
    m_ManagerNode.RemoveFromList();
}

void Animation::InitializeClass()
{
    AnimationClip::SetDidModifyClipCallback(AnimationState::OnClipModified);
}

void Animation::CleanupClass()
{
    AnimationClip::SetDidModifyClipCallback(nullptr);
    CleanupCurveBinder();
    FreePendingAnimationEventRecords();
}

void Animation::ReleaseStates()
{
    for (AnimationState* state : m_States)
        delete state;
    m_States.clear();
    m_ActiveStateCount = 0;
}

void Animation::CreateStatesFromClips()
{
    if (!m_States.empty() || m_Animations.empty())
        return;
    ReleaseStates();
    m_States.reserve(m_Animations.size());
    const double now = CurrentTime();
    for (PPtr<AnimationClip>& entry : m_Animations)
    {
        AnimationClip* clip = entry;
        if (clip == nullptr)
            continue;
        AnimationState* state = new AnimationState();
        m_States.push_back(state);
        state->Init(clip->GetName(), clip, now, clip->GetWrapMode() != 0 ? clip->GetWrapMode() : m_WrapMode);
    }
    if (m_CullingType == kCulling_BasedOnRenderers)
        SetupRendererCulling();
    m_DirtyBits |= kBindingsDirty;
    AddToManager();
}

void Animation::AwakeObject(int mode)
{
    Behaviour::AwakeObject(mode);
    ClearCullingRenderers();
    UnregisterBoxCulling();
    if (m_CullingType == kCulling_BasedOnClipBounds || m_CullingType == kCulling_BasedOnUserBounds)
    {
        if (m_CullingType == kCulling_BasedOnClipBounds)
            RecomputeClipBounds();
        RegisterBoxCulling();
    }
    else if (m_CullingType == kCulling_BasedOnRenderers && !m_States.empty())
        SetupRendererCulling();

    if (m_PlayAutomatically &&
        (mode & (kDidLoadFromDisk | kInstantiateOrCreateFromCodeAwakeFromLoad | kActivateAwakeFromLoad)) &&
        IsActive() && IsGamePlaying())
        PlayDefaultClip();
}

void Animation::Deactivate(int mode)
{
    Behaviour::Deactivate(mode);
    // Mode 1 (a deactivation that is undone at once) keeps the states.
    if (mode == 1)
        return;
    StopAllStates();
    ClearBindings();
}

void Animation::AddToManager()
{
    m_ManagerNode.RemoveFromList();
    AnimationManager* manager = GetAnimationManagerPtr();
    if (manager == nullptr)
        return;
    if (IsGamePlaying())
    {
        if (!m_Enabled || !(m_Visible || m_CullingType == kCulling_AlwaysAnimate) || !IsActive() || m_States.empty())
            return;
        if (m_AnimatePhysics)
            manager->AddFixedAnimation(m_ManagerNode);
        else
            manager->AddFrameAnimation(m_ManagerNode);
    }
    else if (IsActive())
        manager->AddFrameAnimation(m_ManagerNode);
}

void Animation::RemoveFromManager()
{
    m_ManagerNode.RemoveFromList();
}

bool Animation::PlayDefaultClip()
{
    AnimationClip* clip = m_Animation;
    if (clip == nullptr)
        return false;
    CreateStatesFromClips();
    for (AnimationState* state : m_States)
        if (state->GetClip() == clip)
        {
            PlayState(*state);
            return true;
        }
    MIREL_LOG_REPORT("Default clip could not be found in attached animations list.", kLogModeInfo, GetInstanceID());
    return false;
}

void Animation::PlayState(AnimationState& played)
{
    for (AnimationState* state : m_States)
    {
        if (state == &played)
        {
            state->SetEnabled(true);
            state->SetWeight(1.0f);
            state->SetFadeOutLength(0.0f);
        }
        else
        {
            state->Stop();
            state->SetWeight(0.0f);
        }
    }
}

void Animation::StopAllStates()
{
    for (AnimationState* state : m_States)
        state->Stop();
}

void Animation::UpdateAnimation(double time)
{
    std::vector<AnimationState*> stopped;
    stopped.reserve(m_States.size());
    bool sample = false;
    for (size_t i = 0; i < m_States.size(); ++i)
    {
        AnimationState* state = m_States[i];
        if (state->GetEnabled())
        {
            const AnimationState::UpdateResult result = state->UpdateTime(time, *this);
            // An event's receiver destroyed this component: nothing of it is left.
            if (result == AnimationState::kUpdateOwnerGone)
                return;
            if (result == AnimationState::kUpdateStopped)
                stopped.push_back(state);
        }
        if (state->ShouldSample())
            sample = true;
        m_DirtyBits |= state->GetDirtyBits();
        state->ClearDirtyBits();
    }
    if (!stopped.empty())
    {
        // A state that played to its end leaves its targets at its end values.
        for (AnimationState* state : stopped)
            state->SetupFinalSample();
        SampleStates();
        for (AnimationState* state : stopped)
            state->RestoreAfterFinalSample();
    }
    else if (sample)
        SampleStates();
}

// --- binding and sampling ---

void Animation::OnTargetDestroyed(Object* sender, void* userData)
{
    static_cast<Animation*>(userData)->ClearBindings();
}

void Animation::ClearBindings()
{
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

void Animation::RebuildBindings()
{
    CurveBindingSet set;
    set.reserve(1024);
    int counter = 0;
    Transform* root = QueryComponent<Transform>();
    if (!m_Bindings.empty())
        if (NotificationManager* notifications = GetNotificationManagerPtr())
            notifications->RemoveNotificationByUserData(kOnDestroyedComponent, this);

    auto insert = [&](const CurveID& id)
    {
        if (set.emplace(id, counter).second)
            ++counter;
    };
    auto rotationID = [](const QuaternionCurve& curve)
    {
        if (curve.hash == 0)
            curve.hash = CurveID::CalculateHash(curve.path.c_str(), "m_LocalRotation", kTransformClassID);
        return CurveID(curve.path.c_str(), kTransformClassID, "m_LocalRotation", nullptr, curve.hash);
    };
    auto vectorID = [](const Vector3Curve& curve, const char* attribute)
    {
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

    if (NotificationManager* notifications = GetNotificationManagerPtr())
        for (const BoundCurve& binding : m_Bindings)
            if (binding.targetObject)
                notifications->AddNotification(kOnDestroyedComponent, OnTargetDestroyed, this, binding.targetObject);

    for (AnimationState* state : m_States)
    {
        state->ReleaseCurveSlots();
        state->AllocateCurveSlots(int(set.size()));
        AnimationClip* clip = state->GetClip();
        if (clip == nullptr)
            continue;
        AnimationState::CurveSlot* slots = state->GetCurveSlots();
        auto place = [&](const CurveID& id, const void* curve)
        {
            CurveBindingSet::const_iterator found = set.find(id);
            if (found != set.end())
                slots[found->second] = curve;
        };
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
    m_ActiveStateCount = 0;
    m_DirtyBits &= ~kBindingsDirty;
}

void Animation::SortStates()
{
    std::sort(m_States.begin(), m_States.end(),
              [](const AnimationState* a, const AnimationState* b) { return a->GetName() > b->GetName(); });
    m_DirtyBits &= ~kStatesDirty;
    m_ActiveStateCount = 0;
}

bool Animation::RebuildActiveStates()
{
    int taken = 0;
    bool changed = false;
    for (AnimationState* state : m_States)
    {
        if (taken == kMaxActiveStates)
            return false;
        if (!state->ShouldSample() || state->GetCurveSlots() == nullptr)
            continue;
        if (m_ActiveStates[taken] != state)
            changed = true;
        m_ActiveStates[taken] = state;
        ++taken;
    }
    if (taken == m_ActiveStateCount && !changed)
        return true;
    m_ActiveStateCount = taken;
    for (size_t k = 0; k < m_Bindings.size(); ++k)
    {
        uint32_t mask = 0;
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
        if (k == 0 || binding.stateMask != m_Bindings[k - 1].stateMask)
            CalculateMaskWeights(m_ActiveStates, m_ActiveStateCount, binding.stateMask, weights);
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
            if (state.GetCurveSlots() == nullptr || state.GetCurveSlots()[k] == nullptr ||
                !(weights[i] > AnimationState::kWeightThreshold))
                continue;
            blend.Add(state, weights[i]);
            contributed = true;
        }
        if (contributed)
            blend.Write(m_MaterialSlots, awake);
    }
    awake.Finish();
}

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
    const int mask = m_TransformChangeMask | (m_AnimatePhysics ? 16 : 0);
    for (Transform* transform : m_AnimatedTransforms)
        transform->SendTransformChanged(mask);
}

// --- culling ---

void Animation::SetVisible(bool visible)
{
    m_Visible = visible;
    if (!IsGamePlaying())
        return;
    const bool wasLinked = m_ManagerNode.IsInList();
    AddToManager();
    // One that becomes visible catches up in the same frame.
    if (!wasLinked && m_ManagerNode.IsInList())
        UpdateAnimation(CurrentTime());
}

void Animation::UpdateRenderersVisible()
{
    bool visible = false;
    for (Renderer* renderer : m_CullingRenderers)
        visible = visible || renderer->IsVisible();
    SetRenderersVisible(visible);
}

void Animation::RemoveCullingRenderer(Renderer& renderer)
{
    for (size_t i = 0; i < m_CullingRenderers.size(); ++i)
        if (m_CullingRenderers[i] == &renderer)
        {
            m_CullingRenderers[i] = m_CullingRenderers.back();
            m_CullingRenderers.pop_back();
            return;
        }
}

void Animation::ClearCullingRenderers()
{
    for (Renderer* renderer : m_CullingRenderers)
        if (renderer->GetCullingOwner() == this)
            renderer->SetCullingOwner(nullptr);
    m_CullingRenderers.clear();
}

void Animation::SetupRendererCulling()
{
    ClearCullingRenderers();
    Transform* root = QueryComponent<Transform>();
    if (root)
    {
        std::vector<Transform*> pending(1, root);
        // Depth first, children in order.
        while (!pending.empty())
        {
            Transform* transform = pending.back();
            pending.pop_back();
            GameObject* gameObject = transform->GetGameObjectPtr();
            Renderer* renderer = gameObject ? gameObject->QueryComponent<Renderer>() : nullptr;
            if (renderer && renderer->GetCullingOwner())
            {
                m_CullingType = kCulling_AlwaysAnimate;
                continue;
            }
            if (renderer)
            {
                m_CullingRenderers.push_back(renderer);
                renderer->SetCullingOwner(this);
            }
            for (int i = transform->GetChildrenCount() - 1; i >= 0; --i)
                if (Transform* child = transform->GetChild(i))
                    pending.push_back(child);
        }
    }
    if (m_CullingType == kCulling_BasedOnRenderers)
    {
        UpdateRenderersVisible();
        return;
    }
    ClearCullingRenderers();
    const std::string message = "Multiple visibility culling animations in the same hierarchy, animation culling for "
                                "animation component in " +
                                std::string(GetName()) + " will be turned off.";
    MIREL_LOG_REPORT(message.c_str(), kLogModeInfo, GetInstanceID());
    AddToManager();
}

void Animation::RecomputeClipBounds()
{
    const float inf = std::numeric_limits<float>::infinity();
    Vector3f minimum(inf, inf, inf);
    Vector3f maximum(-inf, -inf, -inf);
    for (PPtr<AnimationClip>& entry : m_Animations)
    {
        AnimationClip* clip = entry;
        if (clip == nullptr)
            continue;
        const AABB& bounds = clip->GetBounds();
        minimum = Min(minimum, Min(bounds.m_Center - bounds.m_Extent, bounds.m_Center + bounds.m_Extent));
        maximum = Max(maximum, Max(bounds.m_Center - bounds.m_Extent, bounds.m_Center + bounds.m_Extent));
    }
    if (minimum == Vector3f(inf, inf, inf) || maximum == Vector3f(-inf, -inf, -inf))
        m_ClipBounds = AABB(Vector3f::zero, Vector3f::zero);
    else
        m_ClipBounds = AABB((minimum + maximum) * 0.5f, (maximum - minimum) * 0.5f);
}

AABB Animation::GetWorldCullingAABB()
{
    AABB box(Vector3f::zero, Vector3f::zero);
    if (m_CullingType == kCulling_BasedOnClipBounds)
        box = m_ClipBounds;
    else if (m_CullingType == kCulling_BasedOnUserBounds)
        box = m_UserAABB;
    Transform* transform = QueryComponent<Transform>();
    return transform ? TransformAABB(box, transform->GetLocalToWorldMatrix()) : box;
}

int Animation::GetCullingLayer()
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject ? int(gameObject->GetLayer()) : 0;
}

void Animation::RegisterBoxCulling()
{
    if (m_BoxCulling.node.IsInList())
        return;
    if (Scene* scene = GetScenePtr())
        scene->AddBoxCulled(m_BoxCulling);
}

void Animation::UnregisterBoxCulling()
{
    m_BoxCulling.node.RemoveFromList();
}

} // namespace Mirel
