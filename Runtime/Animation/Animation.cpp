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

// Per-state arrays below 2000 bytes live on the stack.
template <class T>
class LocalBuffer
{
public:
    explicit LocalBuffer(size_t count)
        : m_Data(count * sizeof(T) < 2000 ? m_Local : new T[count])
    {
    }
    ~LocalBuffer()
    {
        if (m_Data != m_Local)
            delete[] m_Data;
    }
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
    float remaining = 1.0f;
    for (int k = 0; k <= g; ++k)
    {
        const float scale = remaining / std::max(sum[k], 1.0f);
        remaining = remaining - remaining * sum[k];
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
    const float normalize = total > AnimationState::kWeightThreshold ? 1.0f / total : 0.0f;
    for (int i = 0; i < count; ++i)
        outWeights[i] *= normalize;
}

void ReportNotAttached(const AnimationState& state, int instanceID)
{
    const std::string message =
        "The animation state " + state.GetName() +
        " could not be played because it is not attached to the animation component!\nYou have to provide an "
        "animation state that is attached to the same animation component.";
    MIREL_LOG_REPORT(message.c_str(), kLogModeError, instanceID);
}

} // namespace

// --- helpers ---

void CalculateMaskWeights(AnimationState* const* activeStates, int count, uint32_t mask, float* outWeights)
{
    CalculateLayeredWeights(
        activeStates, count, [mask](int l) { return (mask & (1u << l)) != 0; }, outWeights);
}

void CalculateBindingWeights(AnimationState* const* states, int count, int bindingIndex, float* outWeights)
{
    auto counts = [&](int i)
    {
        const AnimationState& state = *states[i];
        return state.ShouldBlend() && state.GetCurveSlots() && state.GetCurveSlots()[bindingIndex] != nullptr;
    };
    CalculateLayeredWeights(states, count, counts, outWeights);
}

void CalculateRemainingPlayTime(const std::vector<AnimationState*>& states, int layer, float& all, float& within)
{
    const float infinity = std::numeric_limits<float>::infinity();
    all = 0.0f;
    within = 0.0f;
    for (const AnimationState* state : states)
    {
        if (!state->GetEnabled())
            continue;
        float remaining = infinity;
        const int wrapMode = state->GetWrapMode();
        if (wrapMode == kWrapModeDefault || wrapMode == kWrapModeClamp)
        {
            remaining = state->GetRange().second - float(state->GetTime());
            // Past the end, or no number at all: nothing is left to wait for.
            if (!(remaining > 0.0f))
                remaining = 0.0f;
        }
        all = std::max(all, remaining);
        if (state->GetLayer() == layer)
            within = std::max(within, remaining);
    }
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
    m_Queue.clear();
    m_ActiveStateCount = 0;
}

void Animation::DestroyStateAt(size_t index)
{
    AnimationState* state = m_States[index];
    // No queue entry may outlive its clone.
    m_Queue.erase(
        std::remove_if(m_Queue.begin(), m_Queue.end(), [state](const QueuedPlay& play) { return play.state == state; }),
        m_Queue.end());
    m_States.erase(m_States.begin() + std::ptrdiff_t(index));
    delete state;
    m_DirtyBits |= kStatesDirty;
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
            PlayState(*state, kStopAll);
            return true;
        }
    MIREL_LOG_REPORT("Default clip could not be found in attached animations list.", kLogModeInfo, GetInstanceID());
    return false;
}

void Animation::PlayState(AnimationState& state, int playMode)
{
    if (playMode == kPlayQueued)
        QueueCrossFade(state, 0.0f, 0, kStopSameLayer);
    else
        CrossFade(state, 0.0f, playMode, true);
}

void Animation::CrossFade(AnimationState& played, float fadeLength, int playMode, bool dropQueued)
{
    const bool allLayers = (playMode & kStopAll) != 0;
    const bool fades = fadeLength > 0.001f;
    const int layer = played.GetLayer();
    bool found = false;
    for (AnimationState* state : m_States)
    {
        if (!allLayers && state->GetLayer() != layer)
            continue;
        if (state == &played)
        {
            state->SetEnabled(true);
            if (fades)
                state->FadeTo(1.0f, fadeLength, false);
            else
                state->SetWeight(1.0f, false);
            state->SetFadeOutLength(fadeLength);
            found = true;
        }
        else if (fades)
            state->FadeTo(0.0f, fadeLength, true);
        else
        {
            state->Stop();
            state->SetWeight(0.0f);
        }
    }
    if (dropQueued)
    {
        for (size_t i = 0; i < m_Queue.size();)
        {
            AnimationState* clone = m_Queue[i].state;
            if ((m_Queue[i].playMode & kStopAll) == 0 && clone->GetLayer() != layer)
            {
                ++i;
                continue;
            }
            clone->Stop();
            clone->MarkForRemoval();
            m_Queue.erase(m_Queue.begin() + std::ptrdiff_t(i));
        }
    }
    if (!found)
        ReportNotAttached(played, GetInstanceID());
}

AnimationState* Animation::QueueCrossFade(AnimationState& state, float fadeLength, int queueMode, int playMode)
{
    AnimationState* clone = CloneStateForQueue(state);
    if (clone == nullptr)
    {
        ReportNotAttached(state, GetInstanceID());
        return nullptr;
    }
    clone->SetQueuedClone();
    if (queueMode == 0)
        m_Queue.push_back(QueuedPlay{playMode, 0, fadeLength, clone});
    else
        CrossFade(*clone, fadeLength, playMode, true);
    return clone;
}

AnimationState* Animation::CloneStateForQueue(AnimationState& source)
{
    if (FindState(source) == nullptr)
        return nullptr;
    AnimationState* clone = new AnimationState();
    clone->Init(source.GetName() + " - Queued Clone", source.GetClip(), CurrentTime(), source.GetWrapMode());
    clone->SetLayer(source.GetLayer());
    // The same clip has the same bindings: the source's slots serve.
    clone->ShareCurveSlots(source);
    clone->ClearDirtyBits();
    m_States.push_back(clone);
    m_DirtyBits |= kStatesDirty;
    return clone;
}

AnimationState* Animation::FindState(AnimationState& state)
{
    CreateStatesFromClips();
    for (AnimationState* candidate : m_States)
        if (candidate == &state)
            return candidate;
    return nullptr;
}

void Animation::StopAllStates()
{
    // Clones that still wait are not enabled and so stay, stopped.
    for (AnimationState* state : m_States)
        state->Stop();
    m_Queue.clear();
}

void Animation::UpdateAnimation(double time)
{
    if (!UseCurrentAnimationUpdate())
    {
        UpdateAnimationLegacy(time);
        return;
    }
    for (int layer : m_SyncedLayers)
        SyncLayer(layer);

    std::vector<AnimationState*> stopped;
    stopped.reserve(m_States.size());
    bool sample = false;
    // By index: an event's receiver may add states (queued clones) to the
    // list while it is walked, and finished clones leave it here.
    for (size_t i = 0; i < m_States.size();)
    {
        AnimationState* state = m_States[i];
        if (state->GetEnabled())
        {
            const AnimationState::UpdateResult result = state->UpdateTime(time, *this);
            // An event's receiver destroyed this component: nothing of it is left.
            if (result == AnimationState::kUpdateOwnerGone)
                return;
            if (result == AnimationState::kUpdateStopped && !state->ShouldBeRemoved())
                stopped.push_back(state);
        }
        if (state->ShouldSample())
            sample = true;
        m_DirtyBits |= state->GetDirtyBits();
        state->ClearDirtyBits();
        if (state->ShouldBeRemoved())
        {
            stopped.erase(std::remove(stopped.begin(), stopped.end(), state), stopped.end());
            DestroyStateAt(i);
            continue;
        }
        ++i;
    }
    if (UseTimedQueueStart())
        UpdateQueue(sample);
    else
        UpdateQueueLegacy(sample);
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

void Animation::UpdateAnimationLegacy(double time)
{
    for (int layer : m_SyncedLayers)
        SyncLayer(layer);

    int playing = 0;
    bool sample = false;
    AnimationState* lastStopped = nullptr;
    for (size_t i = 0; i < m_States.size();)
    {
        AnimationState* state = m_States[i];
        if (state->ShouldSample())
            ++playing;
        if (state->GetEnabled())
        {
            const AnimationState::UpdateResult result = state->UpdateTime(time, *this);
            if (result == AnimationState::kUpdateOwnerGone)
                return;
            if (result == AnimationState::kUpdateStopped && !state->ShouldBeRemoved())
                lastStopped = state;
        }
        if (state->ShouldSample())
            sample = true;
        m_DirtyBits |= state->GetDirtyBits();
        state->ClearDirtyBits();
        if (state->ShouldBeRemoved())
        {
            if (lastStopped == state)
                lastStopped = nullptr;
            DestroyStateAt(i);
            continue;
        }
        ++i;
    }
    UpdateQueueLegacy(sample);
    // Only a state that played alone keeps its end pose.
    if (playing == 1 && !sample && lastStopped)
    {
        lastStopped->SetupFinalSample();
        SampleStates();
        lastStopped->RestoreAfterFinalSample();
    }
    else if (sample)
        SampleStates();
}

void Animation::UpdateQueue(bool& sample)
{
    float all = -1.0f;
    float within = -1.0f;
    int cachedLayer = -1;
    for (size_t i = 0; i < m_Queue.size();)
    {
        const QueuedPlay play = m_Queue[i];
        const int layer = play.state->GetLayer();
        float left;
        if (play.playMode == kStopAll)
        {
            if (all < 0.0f)
            {
                CalculateRemainingPlayTime(m_States, layer, all, within);
                cachedLayer = layer;
            }
            left = all;
        }
        else
        {
            if (layer != cachedLayer || within < 0.0f)
            {
                CalculateRemainingPlayTime(m_States, layer, all, within);
                cachedLayer = layer;
            }
            left = within;
        }
        // A play starts when its fade would reach the end of what plays.
        if (play.fadeLength >= left)
        {
            m_Queue.erase(m_Queue.begin() + std::ptrdiff_t(i));
            CrossFade(*play.state, play.fadeLength, play.playMode, false);
            sample = true;
            all = -1.0f;
            within = -1.0f;
            continue;
        }
        ++i;
    }
}

void Animation::UpdateQueueLegacy(bool& sample)
{
    for (size_t i = 0; i < m_Queue.size();)
    {
        const QueuedPlay play = m_Queue[i];
        const bool waits = play.playMode == kStopAll ? IsAnyStatePlaying() : IsLayerPlaying(play.state->GetLayer());
        if (waits)
        {
            ++i;
            continue;
        }
        m_Queue.erase(m_Queue.begin() + std::ptrdiff_t(i));
        CrossFade(*play.state, play.fadeLength, play.playMode, false);
        sample = true;
    }
}

bool Animation::IsLayerPlaying(int layer) const
{
    for (const AnimationState* state : m_States)
        if (state->GetEnabled() && state->GetLayer() == layer)
            return true;
    return false;
}

bool Animation::IsAnyStatePlaying() const
{
    for (const AnimationState* state : m_States)
        if (state->GetEnabled())
            return true;
    return false;
}

void Animation::SyncLayer(int layer)
{
    // A clip range that does not end after 0 and after its start has no
    // normalised time: such a state neither counts nor is moved.
    auto synchronises = [layer](const AnimationState& state)
    {
        const std::pair<float, float> range = state.GetRange();
        return state.GetEnabled() && state.GetLayer() == layer && range.second > 0.0f && range.second > range.first;
    };
    float weights = 0.0f;
    float speeds = 0.0f;
    float times = 0.0f;
    for (const AnimationState* state : m_States)
    {
        if (!synchronises(*state))
            continue;
        const float w = std::max(state->GetWeight(), 0.0f);
        weights += w;
        speeds += state->GetNormalizedSpeed() * w;
        times += state->GetNormalizedTime() * w;
    }
    if (!(weights > AnimationState::kWeightThreshold))
        return;
    const float speed = speeds / weights;
    const float time = times / weights;
    for (AnimationState* state : m_States)
    {
        if (!synchronises(*state))
            continue;
        const float length = state->GetRange().second;
        state->SetEffectiveSpeed(speed * length);
        state->SetTime(time * length);
    }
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
        // A state limited to some transforms gets no curve for the others.
        auto place = [&](const CurveID& id, const void* curve)
        {
            CurveBindingSet::const_iterator found = set.find(id);
            if (found == set.end())
                return;
            const BoundCurve& binding = m_Bindings[size_t(found->second)];
            const int type = binding.GetType();
            if ((type == BoundCurve::kBindRotation || type == BoundCurve::kBindPosition ||
                 type == BoundCurve::kBindScale) &&
                !state->ShouldMixTransform(static_cast<Transform*>(binding.targetObject)))
                return;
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
                const Quaternionf change = Conjugate(curve.GetKey(0).value) * value;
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
