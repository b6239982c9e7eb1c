#pragma once

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/RotationConversion.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Utilities/AllocatorAdaptor.h"

#include <vector>

namespace Mirel
{

// The position, rotation and scale of a game object relative to its parent,
// and its place in the hierarchy. Every game object has exactly one.
class Transform : public Component
{
    MIREL_DECLARE_OBJECT(Transform, Component, kTransformClassID)
    MIREL_DECLARE_TRANSFER()

    typedef std::vector<LazyPtr<Transform>, AllocatorAdaptor<LazyPtr<Transform>>> TransformComList;

    // Bits of the mask "OnTransformChanged" carries.
    enum ChangeMask
    {
        kPositionChanged = 1,
        kRotationChanged = 2,
        kScaleChanged = 8,
        kParentingChanged = 32,
        kPositionAndRotationChanged = kPositionChanged | kRotationChanged,
        kPositionRotationAndScaleChanged = kPositionAndRotationChanged | kScaleChanged,
        kAllChanged = kPositionRotationAndScaleChanged | kParentingChanged,
    };

    // Scale kinds, and as bits the combined scale of a world matrix.
    enum ScaleKind
    {
        kNoScaleTransform = 1,
        kUniformScaleTransform = 2,
        kNonUniformScaleTransform = 4,
        // A component not positive; in combined bits: the matrix mirrors.
        kOddNegativeScaleTransform = 8,
    };

    // SetParent mode bit: keep the world position, rotation and scale.
    enum
    {
        kWorldPositionStays = 1,
    };

    // The supported-message bit of a game object with an "OnTransformChanged" receiver.
    enum
    {
        kSupportsTransformChanged = 8,
    };

    Transform(BaseAllocator* allocator, ObjectCreationMode mode);
    // The children and the father are not touched: destroying a game object
    // detaches its transform first (RemoveFromParent).
    ~Transform() override {}

    void AwakeObject(int mode) override;
    // Repairs values and hierarchy links after loading.
    void CheckConsistency() override;
    // Identity rotation, zero position, unit scale; no notification.
    void Reset() override;
    uint32_t GetSupportedMessages() override;

    // --- local values ---
    const Vector3f& GetLocalPosition() const { return m_LocalPosition; }
    const Quaternionf& GetLocalRotation() const { return m_LocalRotation; }
    const Vector3f& GetLocalScale() const { return m_LocalScale; }
    Vector3f GetLocalEulerAngles() const;
    int GetScaleKind() const { return m_InternalTransformType; }
    void RecalculateScaleKind();

    // --- world values ---
    // The world position, rotation, rotation and scale, and the lossy scale
    // come from the same cache as the world matrix: one fill walks up to the
    // nearest valid cache and fills every level it passed, so that asking
    // every level of a chain of any depth costs linear time in whatever
    // order. The point and direction conversions walk the parents.
    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    void GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const;
    Vector3f TransformPoint(const Vector3f& point) const;
    Vector3f InverseTransformPoint(const Vector3f& point) const;
    Vector3f TransformDirection(const Vector3f& direction) const;
    Vector3f InverseTransformDirection(const Vector3f& direction) const;
    Matrix3x3f GetWorldRotationAndScale() const;
    Vector3f GetWorldScaleLossy() const;

    // --- matrices ---
    Matrix4x4f GetLocalToWorldMatrix() const;
    Matrix4x4f GetWorldToLocalMatrix() const;
    Matrix4x4f GetLocalToWorldMatrixNoScale() const;
    Matrix4x4f GetWorldToLocalMatrixNoScale() const;
    // The cached local-to-world matrix; returns its combined scale bits.
    int CalculateTransformMatrix(Matrix4x4f& matrix) const;
    int CalculateTransformMatrixScaleDelta(Matrix4x4f& matrix) const;
    int CalculateMatrixWithUniformScale(Matrix4x4f& matrix, float& uniformScale) const;

    // --- changing (each notifies with its mask) ---
    // A value that is not finite, given or worked out in local space, is
    // refused with an error line: the transform keeps its old value and
    // sends nothing.
    void SetLocalPosition(const Vector3f& position);
    void SetPosition(const Vector3f& position);
    void SetLocalRotation(const Quaternionf& rotation);
    void SetLocalRotationRaw(const Quaternionf& rotation);
    void SetRotation(const Quaternionf& rotation);
    void SetLocalEulerAngles(const Vector3f& degrees);
    void RotateAround(const Vector3f& worldAxis, float radians);
    void RotateAroundLocal(const Vector3f& parentAxis, float radians);
    void SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation);
    // No notification (the cached world values below are dropped): for the
    // physics code, which notifies in its own way. False when the pose was
    // refused.
    bool SetPositionAndRotationSilently(const Vector3f& position, const Quaternionf& rotation);
    void SetLocalScale(const Vector3f& scale);
    void SetLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);
    void SetWorldRotationAndScale(const Matrix3x3f& rotationAndScale);

    // --- hierarchy ---
    Transform* GetParent() const { return m_Father.Get(); }
    // True when following the fathers from this transform comes back to it.
    bool IsOwnAncestor() const;
    Transform& GetRoot();
    int GetDepth() const;
    // True when other is this transform or one of its ancestors.
    bool IsChildOf(const Transform& other) const;
    int GetChildrenCount() const { return int(m_Children.size()); }
    Transform* GetChild(int index) const { return m_Children[index].Get(); }
    // Refuses (false) a parent that is this transform or one of its descendants.
    bool SetParent(Transform* parent, int mode = kWorldPositionStays);
    // Leaves the father's children; the father reference stays.
    void RemoveFromParent();

    void SendTransformChanged(int mask);
    // The local values themselves: animation writes them in place and tells
    // the change once per sample through SendTransformChanged.
    Quaternionf& GetLocalRotationStorage() { return m_LocalRotation; }
    Vector3f& GetLocalPositionStorage() { return m_LocalPosition; }
    Vector3f& GetLocalScaleStorage() { return m_LocalScale; }
    void InvalidateTransformCache();
    void SendMessageToHierarchy(const MessageIdentifier& message, MessageData& data);

    // Path search below this transform: "a/b", "../x"; a leading "/"
    // searches from the active game objects.
    Transform* Find(const char* path);

    // The references themselves, for loading, cloning and repair code.
    TransformComList& GetChildrenInternal() { return m_Children; }
    LazyPtr<Transform>& GetParentInternal() { return m_Father; }

private:
    Matrix4x4f GetLocalMatrix() const;
    // The inverse of this level's own translation, rotation and scale.
    Matrix4x4f GetLocalToParentInverse() const;
    Matrix3x3f GetLocalRotationAndScale() const;
    bool HasInvertibleLocalScale() const;
    // The combined bits finished with the world rotation and rotation-and-
    // scale of this transform (for the mirroring bit).
    static int FinishScaleBits(int bits, const Quaternionf& worldRotation, const Matrix3x3f& worldRotationAndScale);
    void SetCache(const Matrix4x4f& matrix, int bits, const Quaternionf& worldRotation,
                  const Matrix3x3f& worldRotationAndScale, bool invertible, float uniformScale) const;
    // The cache filled when it is not valid.
    void UpdateCache() const;
    // This transform's own part of SendTransformChanged: its cache dropped,
    // its game object told.
    void NotifyTransformChanged(int mask);

    // Serialized: "m_LocalRotation", "m_LocalPosition", "m_LocalScale",
    // "m_Children", "m_Father".
    Quaternionf m_LocalRotation;
    Vector3f m_LocalPosition;
    Vector3f m_LocalScale;
    int m_InternalTransformType;
    mutable TransformComList m_Children;
    mutable LazyPtr<Transform> m_Father;

    // Valid together: the world matrix, its bits, the world rotation, the
    // world rotation and scale, whether every level's scale can be inverted
    // (no component within 0.00001 of 0), and the product of the levels' x
    // scales.
    mutable Matrix4x4f m_CachedTransformMatrix;
    mutable int m_CachedTransformType;
    mutable bool m_HasCachedTransformMatrix;
    mutable Quaternionf m_CachedWorldRotation;
    mutable Matrix3x3f m_CachedWorldRotationAndScale;
    mutable bool m_CachedScaleInvertible;
    mutable float m_CachedUniformScale;
};

// The first active transform the path names, searching the active game
// objects (tagged ones first); a leading "/" searches roots only.
Transform* FindGameObjectByPath(const char* path);

} // namespace Mirel
