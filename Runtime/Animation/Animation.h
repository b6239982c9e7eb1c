#pragma once

// The component that plays animation clips on its game object and the
// transforms and properties below it. It keeps one state per clip, plays its
// default clip by itself when its game object awakes, is advanced by the
// animation manager once a frame (or once a fixed step) and then writes the
// blended result of its playing states into the bound targets. States play
// at once, cross-faded or queued behind the states that play; layers share
// the weight from the top. It can skip its updates while it is not seen:
// culled by its renderers or by a box.

#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/ListNode.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Mirel
{

class AnimationClip;
class Transform;

// One animated target: where the blended value goes and how.
struct BoundCurve
{
    enum Type
    {
        kBindNone = 0,
        kBindFloat = 1,
        kBindRotation = 2,
        kBindPosition = 3,
        kBindScale = 4,
        kBindBool = 5,
        kBindMaterialFloat = 6,
        kBindMaterialColor = 7,
        kBindMaterialTextureValue = 8,
        kBindMaterialScaleOffset = 9,
    };

    // The value's address; for material bindings the material slot's index.
    void* target = nullptr;
    int materialSlot = 0;
    // Type in bits 0-3; for material bindings the property in bits 4-23 and
    // the component in bits 28-31.
    int typeWord = 0;
    // The whole property ID of a material binding (built-in IDs use the top bits).
    int propertyID = -1;
    uint32_t stateMask = 0;
    Object* targetObject = nullptr;

    int GetType() const { return typeWord & 0xF; }
    int GetComponent() const { return (typeWord >> 28) & 0xF; }
};

// A renderer whose material a binding writes, by material index.
struct AnimationMaterialSlot
{
    int materialIndex = 0;
    Renderer* renderer = nullptr;
};

class Animation : public Behaviour, public RendererCullingOwner, public BoxCullingOwner
{
    MIREL_DECLARE_OBJECT(Animation, Behaviour, kAnimationClassID)
    MIREL_DECLARE_TRANSFER()

    enum CullingType
    {
        kCulling_AlwaysAnimate = 0,
        kCulling_BasedOnRenderers = 1,
        kCulling_BasedOnClipBounds = 2,
        kCulling_BasedOnUserBounds = 3,
    };
    enum DirtyBits
    {
        kBindingsDirty = 1,
        kStatesDirty = 2,
    };
    static constexpr int kMaxActiveStates = 32;

    typedef std::vector<AnimationState*> States;
    typedef std::vector<BoundCurve> Bindings;
    typedef std::vector<AnimationMaterialSlot> MaterialSlots;
    typedef std::vector<PPtr<AnimationClip>> Clips;

    Animation(BaseAllocator* allocator, ObjectCreationMode mode);
    ~Animation() override;

    // Installs the clip-modified callback of the states.
    static void InitializeClass();
    static void CleanupClass();

    void AwakeObject(int mode) override;
    void Deactivate(int mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // --- states ---
    void CreateStatesFromClips();
    const States& GetStates() const { return m_States; }
    int GetStateCount()
    {
        CreateStatesFromClips();
        return int(m_States.size());
    }
    bool PlayDefaultClip();
    enum PlayMode
    {
        // Stop (or fade out) the other states of the played state's layer.
        kStopSameLayer = 0,
        // Only for PlayState: queue the state instead.
        kPlayQueued = 1,
        // Stop (or fade out) the other states of every layer.
        kStopAll = 4,
    };
    void PlayState(AnimationState& state, int playMode);
    // Fades the state in to weight 1 over the length (none at 0.001 or less)
    // and the others of its layer (or all, play mode 4) out.
    void CrossFade(AnimationState& state, float fadeLength, int playMode, bool dropQueued);
    // A copy of the state that waits (queue mode 0) until what plays is about
    // to end, or cross-fades in at once; none when the state is not ours.
    AnimationState* QueueCrossFade(AnimationState& state, float fadeLength, int queueMode, int playMode);
    AnimationState* CloneStateForQueue(AnimationState& state);
    AnimationState* FindState(AnimationState& state);
    void StopAllStates();

    struct QueuedPlay
    {
        int playMode;
        int queueMode;
        float fadeLength;
        // The queued clone; it belongs to the state list.
        AnimationState* state;
    };
    const std::vector<QueuedPlay>& GetQueue() const { return m_Queue; }

    // Synchronised layers: their enabled states keep one normalised time.
    void AddSyncedLayer(int layer) { m_SyncedLayers.push_back(layer); }
    void SyncLayer(int layer);

    // Advances every enabled state to the time and samples.
    void UpdateAnimation(double time);
    // The older advance: a stopped state gets its final sample only when it
    // was the one state playing, and queued plays start when what they wait
    // for has stopped.
    void UpdateAnimationLegacy(double time);
    void UpdateQueue(bool& sample);
    void UpdateQueueLegacy(bool& sample);
    bool IsLayerPlaying(int layer) const;
    bool IsAnyStatePlaying() const;

    // --- sampling ---
    void SampleStates();
    void RebuildBindings();
    void ClearBindings();
    void SortStates();
    bool RebuildActiveStates();
    void BlendActiveStates();
    void BlendAllStates();
    void BlendAdditiveStates();
    const Bindings& GetBindings() const { return m_Bindings; }
    const MaterialSlots& GetMaterialSlots() const { return m_MaterialSlots; }
    const std::vector<Transform*>& GetAnimatedTransforms() const { return m_AnimatedTransforms; }
    int GetTransformChangeMask() const { return m_TransformChangeMask; }
    int GetActiveStateCount() const { return m_ActiveStateCount; }
    int GetDirtyBits() const { return m_DirtyBits; }

    // --- culling ---
    void SetVisible(bool visible);
    bool GetVisible() const { return m_Visible; }
    void SetBoundsVisible(bool visible) override { SetVisible(visible); }
    void SetRenderersVisible(bool visible) override { SetVisible(visible); }
    void UpdateRenderersVisible() override;
    void RemoveCullingRenderer(Renderer& renderer) override;
    AABB GetWorldCullingAABB() override;
    int GetCullingLayer() override;
    const std::vector<Renderer*>& GetCullingRenderers() const { return m_CullingRenderers; }
    void RecomputeClipBounds();
    const AABB& GetClipBounds() const { return m_ClipBounds; }

    // --- serialized settings ---
    void SetClip(PPtr<AnimationClip> clip) { m_Animation = clip; }
    PPtr<AnimationClip> GetClip() const { return m_Animation; }
    void SetClips(const Clips& clips) { m_Animations = clips; }
    const Clips& GetClips() const { return m_Animations; }
    int GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int mode) { m_WrapMode = mode; }
    bool GetPlayAutomatically() const { return m_PlayAutomatically; }
    void SetPlayAutomatically(bool play) { m_PlayAutomatically = play; }
    bool GetAnimatePhysics() const { return m_AnimatePhysics; }
    void SetAnimatePhysics(bool animatePhysics) { m_AnimatePhysics = animatePhysics; }
    int GetCullingType() const { return m_CullingType; }
    void SetCullingType(int type) { m_CullingType = type; }
    void SetUserAABB(const AABB& box) { m_UserAABB = box; }

    ListNode<Animation>& GetManagerNode() { return m_ManagerNode; }

private:
    void ReleaseStates();
    void DestroyStateAt(size_t index);
    void SetupRendererCulling();
    void ClearCullingRenderers();
    void RegisterBoxCulling();
    void UnregisterBoxCulling();
    static void OnTargetDestroyed(Object* sender, void* userData);

    int m_WrapMode;
    bool m_PlayAutomatically;
    bool m_AnimatePhysics;
    bool m_Visible;
    int m_CullingType;
    std::vector<Transform*> m_AnimatedTransforms;
    int m_TransformChangeMask;
    std::vector<Renderer*> m_CullingRenderers;
    Bindings m_Bindings;
    MaterialSlots m_MaterialSlots;
    States m_States;
    AnimationState* m_ActiveStates[kMaxActiveStates];
    int m_ActiveStateCount;
    int m_DirtyBits;
    ListNode<Animation> m_ManagerNode;
    std::vector<int> m_SyncedLayers;
    PPtr<AnimationClip> m_Animation;
    Clips m_Animations;
    std::vector<QueuedPlay> m_Queue;
    AABB m_ClipBounds;
    AABB m_UserAABB;
    BoxCullingRecord m_BoxCulling;
};

// Writes a material binding's value through the slot's renderer's own copy
// of the material; nothing when the renderer has no material at the index.
void WriteMaterialBinding(const BoundCurve& binding, const AnimationMaterialSlot& slot, float value);

// The variants of the advance and of the queue rule; the current ones are
// always chosen.
constexpr bool UseCurrentAnimationUpdate()
{
    return true;
}
constexpr bool UseTimedQueueStart()
{
    return true;
}

// The longest time left to play over the enabled states (all) and over those
// of the layer (within); +infinity when a state never ends by itself.
void CalculateRemainingPlayTime(const std::vector<AnimationState*>& states, int layer, float& all, float& within);

// Blending helpers. Higher layers take their weight first; lower layers share
// what is left.
// Each active state's share of the weights of the states in the mask (0 for
// states outside it).
void CalculateMaskWeights(AnimationState* const* activeStates, int count, uint32_t mask, float* outWeights);
// Each state's share among the states that take part and have a curve for
// the binding.
void CalculateBindingWeights(AnimationState* const* states, int count, int bindingIndex, float* outWeights);

} // namespace Mirel
