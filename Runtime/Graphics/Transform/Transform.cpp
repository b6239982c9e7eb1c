#include "Runtime/Graphics/Transform/Transform.h"

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/StringUtility.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace Mirel
{

namespace
{

// The chains that one fill collects without allocating: a transform and 30
// ancestors. A longer one goes on in a vector.
constexpr int kMaxCachedChain = 31;
constexpr int kMaxFindDepth = 2000;

Vector3f InverseSafe(const Vector3f& scale)
{
    Vector3f result;
    for (int i = 0; i < 3; ++i)
        result[i] = std::fabs(scale[i]) > 0.00001f ? 1.0f / scale[i] : 0.0f;
    return result;
}

int gFindDepth = 0;

struct FindDepthGuard
{
    FindDepthGuard() { ++gFindDepth; }
    ~FindDepthGuard() { --gFindDepth; }
};

// Whether the text starts with a path component equal to name: the name's
// bytes, then the end of the text or a "/".
bool PathComponentEquals(const char* path, size_t componentLength, const char* name)
{
    return strlen(name) == componentLength && memcmp(path, name, componentLength) == 0;
}

bool IsFiniteRotation(const Quaternionf& q)
{
    return IsFinite(q.x) && IsFinite(q.y) && IsFinite(q.z) && IsFinite(q.w);
}

bool IsFiniteMatrix(const Matrix3x3f& m)
{
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            if (!IsFinite(m.Get(row, column)))
                return false;
    return true;
}

// A value that is not finite (NaN from a script's arithmetic, or one that
// overflowed on its way into local space) would spread to every world
// matrix below the transform and to the physics bodies: it is refused with
// a line, and the transform keeps the value it had.
bool AcceptFinite(const Transform& transform, bool finite, const char* what)
{
    if (!finite)
        MIREL_LOG_REPORT(Format("The %s given to the transform of '%s' is not finite: it keeps its old value", what,
                                transform.GetName()),
                         kLogModeError, transform.GetInstanceID());
    return finite;
}

} // namespace

Transform::Transform(BaseAllocator* allocator, ObjectCreationMode mode)
    : Component(allocator, mode)
    , m_InternalTransformType(kNoScaleTransform)
    , m_Children(AllocatorAdaptor<LazyPtr<Transform>>(allocator))
    , m_CachedTransformType(kNoScaleTransform)
    , m_HasCachedTransformMatrix(false)
    , m_CachedScaleInvertible(true)
    , m_CachedUniformScale(1.0f)
{
}

void Transform::AwakeObject(int mode)
{
    Component::AwakeObject(mode);
    InvalidateTransformCache();
    if (!(mode & kDidLoadFromDisk))
    {
        SendTransformChanged(kPositionRotationAndScaleChanged);
        RecalculateScaleKind();
    }
}

void Transform::Reset()
{
    Component::Reset();
    m_LocalRotation = Quaternionf::identity();
    m_LocalPosition = Vector3f(0.0f, 0.0f, 0.0f);
    m_LocalScale = Vector3f(1.0f, 1.0f, 1.0f);
    RecalculateScaleKind();
    // The cached matrix no longer matches the values.
    InvalidateTransformCache();
}

uint32_t Transform::GetSupportedMessages()
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject && gameObject->WillHandleMessage(kOnTransformChanged) ? kSupportsTransformChanged : 0;
}

void Transform::RecalculateScaleKind()
{
    const float x = m_LocalScale.x, y = m_LocalScale.y, z = m_LocalScale.z;
    const float kEpsilon = 0.0001f;
    const bool uniform = std::fabs(x - y) < kEpsilon && std::fabs(y - z) < kEpsilon;
    if (uniform)
    {
        if (std::fabs(x - 1.0f) < kEpsilon)
            m_InternalTransformType = kNoScaleTransform;
        else if (x > 0.0f)
            m_InternalTransformType = kUniformScaleTransform;
        else
            m_InternalTransformType = kNonUniformScaleTransform | kOddNegativeScaleTransform;
    }
    else if (x > 0.0f && y > 0.0f && z > 0.0f)
    {
        m_InternalTransformType = kNonUniformScaleTransform;
    }
    else
    {
        m_InternalTransformType = kNonUniformScaleTransform | kOddNegativeScaleTransform;
    }
}

Vector3f Transform::GetLocalEulerAngles() const
{
    const Vector3f radians = QuaternionToEuler(NormalizeSafe(m_LocalRotation));
    return radians * (180.0f / 3.14159265358979323846f);
}

// --- world values ---

// The world position is the cached world matrix's translation: asked of
// every level, a walk to the root per call made a chain cost the square of
// its depth. A root's is its local position exactly.
Vector3f Transform::GetPosition() const
{
    UpdateCache();
    return m_CachedTransformMatrix.GetPosition();
}

Quaternionf Transform::GetRotation() const
{
    UpdateCache();
    return m_CachedWorldRotation;
}

void Transform::GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const
{
    position = GetPosition();
    rotation = GetRotation();
}

Vector3f Transform::TransformPoint(const Vector3f& point) const
{
    Vector3f result = point;
    for (const Transform* level = this; level; level = level->GetParent())
    {
        result =
            RotateVectorByQuat(level->m_LocalRotation, Scale(result, level->m_LocalScale)) + level->m_LocalPosition;
    }
    return result;
}

Vector3f Transform::InverseTransformPoint(const Vector3f& point) const
{
    UpdateCache();
    if (m_CachedScaleInvertible)
    {
        // Every level's scale inverts: the cached world values undo them all
        // at once.
        Matrix3x3f inverse = m_CachedWorldRotationAndScale;
        if (inverse.Invert())
            return inverse.MultiplyVector3(point - m_CachedTransformMatrix.GetPosition());
    }
    // A level whose scale has a component near 0 maps it to 0 (InverseSafe):
    // the levels are undone one by one from the root, without recursion.
    std::vector<const Transform*> levels;
    for (const Transform* level = this; level; level = level->GetParent())
        levels.push_back(level);
    Vector3f result = point;
    for (auto it = levels.rbegin(); it != levels.rend(); ++it)
    {
        const Transform& level = **it;
        result -= level.m_LocalPosition;
        result = RotateVectorByQuat(Conjugate(level.m_LocalRotation), result);
        if (level.m_InternalTransformType != kNoScaleTransform)
            result = Scale(result, InverseSafe(level.m_LocalScale));
    }
    return result;
}

Vector3f Transform::TransformDirection(const Vector3f& direction) const
{
    return RotateVectorByQuat(GetRotation(), direction);
}

Vector3f Transform::InverseTransformDirection(const Vector3f& direction) const
{
    return RotateVectorByQuat(Conjugate(GetRotation()), direction);
}

Matrix3x3f Transform::GetWorldRotationAndScale() const
{
    UpdateCache();
    return m_CachedWorldRotationAndScale;
}

namespace
{

// The diagonal of (the rotation matrix of the conjugate world rotation) x
// (the world rotation and scale).
Vector3f LossyScale(const Quaternionf& worldRotation, const Matrix3x3f& worldRotationAndScale)
{
    Matrix3x3f inverseRotation;
    QuaternionToMatrix(Conjugate(worldRotation), inverseRotation);
    inverseRotation *= worldRotationAndScale;
    return Vector3f(inverseRotation.Get(0, 0), inverseRotation.Get(1, 1), inverseRotation.Get(2, 2));
}

} // namespace

Vector3f Transform::GetWorldScaleLossy() const
{
    UpdateCache();
    return LossyScale(m_CachedWorldRotation, m_CachedWorldRotationAndScale);
}

// --- matrices ---

Matrix4x4f Transform::GetLocalMatrix() const
{
    Matrix4x4f local;
    if (m_InternalTransformType == kNoScaleTransform)
        local.SetTR(m_LocalPosition, m_LocalRotation);
    else
        local.SetTRS(m_LocalPosition, m_LocalRotation, m_LocalScale);
    return local;
}

Matrix3x3f Transform::GetLocalRotationAndScale() const
{
    Matrix3x3f rotation;
    QuaternionToMatrix(m_LocalRotation, rotation);
    Matrix3x3f scale;
    scale.SetScale(m_LocalScale);
    rotation *= scale;
    return rotation;
}

bool Transform::HasInvertibleLocalScale() const
{
    return std::fabs(m_LocalScale.x) > 0.00001f && std::fabs(m_LocalScale.y) > 0.00001f &&
           std::fabs(m_LocalScale.z) > 0.00001f;
}

int Transform::FinishScaleBits(int bits, const Quaternionf& worldRotation, const Matrix3x3f& worldRotationAndScale)
{
    if (bits & kNonUniformScaleTransform)
        bits &= ~kUniformScaleTransform;
    if (bits & kOddNegativeScaleTransform)
    {
        // Only an odd number of negative world axes mirrors.
        const Vector3f scale = LossyScale(worldRotation, worldRotationAndScale);
        const int negative = int(scale.x < 0.0f) + int(scale.y < 0.0f) + int(scale.z < 0.0f);
        if (negative % 2 == 0)
            bits &= ~kOddNegativeScaleTransform;
    }
    return bits;
}

void Transform::SetCache(const Matrix4x4f& matrix, int bits, const Quaternionf& worldRotation,
                         const Matrix3x3f& worldRotationAndScale, bool invertible, float uniformScale) const
{
    m_CachedUniformScale = uniformScale;
    m_CachedTransformMatrix = matrix;
    m_CachedTransformType = FinishScaleBits(bits, worldRotation, worldRotationAndScale);
    m_CachedWorldRotation = worldRotation;
    m_CachedWorldRotationAndScale = worldRotationAndScale;
    m_CachedScaleInvertible = invertible;
    m_HasCachedTransformMatrix = true;
}

Matrix4x4f Transform::GetLocalToWorldMatrix() const
{
    Matrix4x4f matrix;
    CalculateTransformMatrix(matrix);
    return matrix;
}

void Transform::UpdateCache() const
{
    if (m_HasCachedTransformMatrix)
        return;
    Matrix4x4f unused;
    CalculateTransformMatrix(unused);
}

int Transform::CalculateTransformMatrix(Matrix4x4f& matrix) const
{
    if (!m_HasCachedTransformMatrix)
    {
        // This transform and its ancestors with stale caches, bottom up, up
        // to a root or to an ancestor with a valid cache. Every one of them
        // is filled, so that asking the levels of a long chain one after the
        // other, in any order, walks each level once.
        const Transform* shortChain[kMaxCachedChain];
        std::vector<const Transform*> longChain;
        const Transform** chain = shortChain;
        int count = 0;
        const Transform* cachedAncestor = nullptr;
        for (const Transform* level = this; level;)
        {
            if (count == kMaxCachedChain)
            {
                longChain.assign(shortChain, shortChain + count);
                chain = nullptr;
            }
            if (chain)
                chain[count] = level;
            else
                longChain.push_back(level);
            ++count;
            const Transform* parent = level->GetParent();
            if (parent && parent->m_HasCachedTransformMatrix)
            {
                cachedAncestor = parent;
                break;
            }
            level = parent;
        }
        if (!chain)
            chain = longChain.data();

        // Filled top down: each level's world values are its parent's times
        // its own local ones.
        const Transform* top = chain[count - 1];
        Matrix4x4f world = top->GetLocalMatrix();
        Quaternionf rotation = top->m_LocalRotation;
        Matrix3x3f rotationAndScale = top->GetLocalRotationAndScale();
        bool invertible = top->HasInvertibleLocalScale();
        int bits = top->m_InternalTransformType;
        float uniformScale = top->m_LocalScale.x;
        if (cachedAncestor)
        {
            world = cachedAncestor->m_CachedTransformMatrix * world;
            rotation = cachedAncestor->m_CachedWorldRotation * rotation;
            Matrix3x3f above = cachedAncestor->m_CachedWorldRotationAndScale;
            above *= rotationAndScale;
            rotationAndScale = above;
            invertible = invertible && cachedAncestor->m_CachedScaleInvertible;
            bits |= cachedAncestor->m_CachedTransformType;
            uniformScale = cachedAncestor->m_CachedUniformScale * uniformScale;
        }
        top->SetCache(world, bits, rotation, rotationAndScale, invertible, uniformScale);
        for (int i = count - 2; i >= 0; --i)
        {
            const Transform* level = chain[i];
            world = world * level->GetLocalMatrix();
            rotation = rotation * level->m_LocalRotation;
            rotationAndScale *= level->GetLocalRotationAndScale();
            invertible = invertible && level->HasInvertibleLocalScale();
            bits |= level->m_InternalTransformType;
            uniformScale *= level->m_LocalScale.x;
            level->SetCache(world, bits, rotation, rotationAndScale, invertible, uniformScale);
        }
    }
    matrix = m_CachedTransformMatrix;
    return m_CachedTransformType;
}

int Transform::CalculateTransformMatrixScaleDelta(Matrix4x4f& matrix) const
{
    Matrix4x4f world;
    const int bits = CalculateTransformMatrix(world);
    if (bits & kNonUniformScaleTransform)
    {
        // Rotation and scale alone: undo the rotation, keep no translation.
        world.m_Data[12] = world.m_Data[13] = world.m_Data[14] = 0.0f;
        Matrix4x4f inverseRotation = GetWorldToLocalMatrixNoScale();
        inverseRotation.m_Data[12] = inverseRotation.m_Data[13] = inverseRotation.m_Data[14] = 0.0f;
        matrix = inverseRotation * world;
    }
    else
    {
        matrix.SetIdentity();
    }
    return bits;
}

// Renderers ask this of every renderer in every frame: it reads the cache
// (the world matrix, its finished bits and the product of the x scales)
// rather than walking the chain, which made a deep hierarchy cost the square
// of its depth per frame.
int Transform::CalculateMatrixWithUniformScale(Matrix4x4f& matrix, float& uniformScale) const
{
    UpdateCache();
    const int bits = m_CachedTransformType;
    if (bits & kNonUniformScaleTransform)
    {
        matrix = GetLocalToWorldMatrixNoScale();
        uniformScale = 1.0f;
    }
    else
    {
        matrix = m_CachedTransformMatrix;
        uniformScale = m_CachedUniformScale;
    }
    return bits;
}

Matrix4x4f Transform::GetLocalToParentInverse() const
{
    Matrix4x4f result;
    result.SetTRInverse(m_LocalPosition, m_LocalRotation);
    if (m_InternalTransformType != kNoScaleTransform)
    {
        Matrix4x4f inverseScale;
        inverseScale.SetScale(InverseSafe(m_LocalScale));
        result = inverseScale * result;
    }
    return result;
}

// Each level's inverse times its parent's whole result: worked out from the
// root down, the same products in the same order as asking each parent in
// turn, without a native call per level.
Matrix4x4f Transform::GetWorldToLocalMatrix() const
{
    std::vector<const Transform*> levels;
    for (const Transform* level = this; level; level = level->GetParent())
        levels.push_back(level);
    Matrix4x4f result = levels.back()->GetLocalToParentInverse();
    for (size_t i = levels.size() - 1; i-- > 0;)
        result = levels[i]->GetLocalToParentInverse() * result;
    return result;
}

Matrix4x4f Transform::GetLocalToWorldMatrixNoScale() const
{
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    Matrix4x4f result;
    result.SetTR(position, rotation);
    return result;
}

Matrix4x4f Transform::GetWorldToLocalMatrixNoScale() const
{
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    Matrix4x4f result;
    result.SetTRInverse(position, rotation);
    return result;
}

// --- changing ---

void Transform::SetLocalPosition(const Vector3f& position)
{
    if (!AcceptFinite(*this, IsFinite(position), "position"))
        return;
    m_LocalPosition = position;
    SendTransformChanged(kPositionChanged);
}

void Transform::SetPosition(const Vector3f& position)
{
    const Transform* parent = GetParent();
    SetLocalPosition(parent ? parent->InverseTransformPoint(position) : position);
}

void Transform::SetLocalRotation(const Quaternionf& rotation)
{
    if (!AcceptFinite(*this, IsFiniteRotation(rotation), "rotation"))
        return;
    m_LocalRotation = NormalizeSafe(rotation);
    SendTransformChanged(kRotationChanged);
}

void Transform::SetLocalRotationRaw(const Quaternionf& rotation)
{
    if (!AcceptFinite(*this, IsFiniteRotation(rotation), "rotation"))
        return;
    m_LocalRotation = rotation;
    SendTransformChanged(kRotationChanged);
}

void Transform::SetRotation(const Quaternionf& rotation)
{
    const Transform* parent = GetParent();
    const Quaternionf local = parent ? Conjugate(parent->GetRotation()) * rotation : rotation;
    if (!AcceptFinite(*this, IsFiniteRotation(local), "rotation"))
        return;
    m_LocalRotation = NormalizeSafe(local);
    SendTransformChanged(kRotationChanged);
}

void Transform::SetLocalEulerAngles(const Vector3f& degrees)
{
    SetLocalRotation(EulerToQuaternion(degrees * 0.017453294f));
}

void Transform::RotateAround(const Vector3f& worldAxis, float radians)
{
    const Vector3f axis = InverseTransformDirection(worldAxis);
    if (SqrMagnitude(axis) <= 0.00001f)
        return;
    const Quaternionf rotation = m_LocalRotation * AxisAngleToQuaternion(Normalize(axis), radians);
    if (!AcceptFinite(*this, IsFiniteRotation(rotation), "rotation"))
        return;
    m_LocalRotation = Normalize(rotation);
    SendTransformChanged(kRotationChanged);
}

void Transform::RotateAroundLocal(const Vector3f& parentAxis, float radians)
{
    if (SqrMagnitude(parentAxis) <= 0.00001f)
        return;
    const Quaternionf rotation = AxisAngleToQuaternion(Normalize(parentAxis), radians) * m_LocalRotation;
    if (!AcceptFinite(*this, IsFiniteRotation(rotation), "rotation"))
        return;
    m_LocalRotation = Normalize(rotation);
    SendTransformChanged(kRotationChanged);
}

bool Transform::SetPositionAndRotationSilently(const Vector3f& position, const Quaternionf& rotation)
{
    Vector3f localPosition = position;
    Quaternionf localRotation = rotation;
    if (const Transform* parent = GetParent())
    {
        localPosition = parent->InverseTransformPoint(position);
        localRotation = Conjugate(parent->GetRotation()) * rotation;
    }
    if (!AcceptFinite(*this, IsFinite(localPosition) && IsFiniteRotation(localRotation), "pose"))
        return false;
    m_LocalPosition = localPosition;
    m_LocalRotation = NormalizeSafe(localRotation);
    // The world values below are cached: they are dropped, even though
    // nobody is told.
    InvalidateTransformCache();
    return true;
}

void Transform::SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation)
{
    if (SetPositionAndRotationSilently(position, rotation))
        SendTransformChanged(kPositionAndRotationChanged);
}

void Transform::SetLocalScale(const Vector3f& scale)
{
    if (!AcceptFinite(*this, IsFinite(scale), "scale"))
        return;
    m_LocalScale = scale;
    RecalculateScaleKind();
    SendTransformChanged(kPositionRotationAndScaleChanged);
}

void Transform::SetLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    if (!AcceptFinite(*this, IsFinite(position) && IsFiniteRotation(rotation) && IsFinite(scale), "pose"))
        return;
    m_LocalPosition = position;
    m_LocalRotation = NormalizeSafe(rotation);
    m_LocalScale = scale;
    RecalculateScaleKind();
    SendTransformChanged(kPositionRotationAndScaleChanged);
}

void Transform::SetWorldRotationAndScale(const Matrix3x3f& rotationAndScale)
{
    if (!AcceptFinite(*this, IsFiniteMatrix(rotationAndScale), "rotation and scale"))
        return;
    const Vector3f oldScale = m_LocalScale;
    m_LocalScale = Vector3f(1.0f, 1.0f, 1.0f);
    // The world values are asked with the unit scale: the cached ones still
    // hold the old scale.
    m_HasCachedTransformMatrix = false;
    Matrix3x3f local = GetWorldRotationAndScale();
    local.Invert();
    local *= rotationAndScale;
    const Vector3f scale(local.Get(0, 0), local.Get(1, 1), local.Get(2, 2));
    m_LocalScale = AcceptFinite(*this, IsFinite(scale), "scale") ? scale : oldScale;
    RecalculateScaleKind();
    SendTransformChanged(kPositionRotationAndScaleChanged);
}

// --- hierarchy ---

Transform& Transform::GetRoot()
{
    Transform* root = this;
    while (Transform* parent = root->GetParent())
        root = parent;
    return *root;
}

int Transform::GetDepth() const
{
    int depth = 0;
    for (const Transform* ancestor = GetParent(); ancestor; ancestor = ancestor->GetParent())
        ++depth;
    return depth;
}

bool Transform::IsChildOf(const Transform& other) const
{
    for (const Transform* level = this; level; level = level->GetParent())
    {
        if (level == &other)
            return true;
    }
    return false;
}

bool Transform::SetParent(Transform* parent, int mode)
{
    // Only a transform with children can be an ancestor of the new parent:
    // a leaf (each new level of a chain being built) checks itself alone.
    if (parent == this)
        return false;
    for (const Transform* level = m_Children.empty() ? nullptr : parent; level; level = level->GetParent())
    {
        if (level == this)
            return false;
    }
    if (IsPrefab() || (parent && parent->IsPrefab()))
    {
        MIREL_LOG_REPORT(
            "Setting the parent of a transform which resides in a prefab is disabled to prevent data corruption.",
            kLogModeError, GetInstanceID());
        return false;
    }

    const Vector3f worldPosition = GetPosition();
    const Quaternionf worldRotation = GetRotation();
    const Matrix3x3f worldRotationAndScale = GetWorldRotationAndScale();

    if (Transform* father = GetParent())
    {
        TransformComList& siblings = father->m_Children;
        for (auto it = siblings.begin(); it != siblings.end(); ++it)
        {
            if (it->Get() == this)
            {
                siblings.erase(it);
                break;
            }
        }
    }
    if (parent)
        parent->m_Children.push_back(LazyPtr<Transform>(this));
    m_Father = LazyPtr<Transform>(parent);

    int mask = kAllChanged;
    if (mode & kWorldPositionStays)
    {
        SetRotation(worldRotation);
        SetPosition(worldPosition);
        SetWorldRotationAndScale(worldRotationAndScale);
        mask = kParentingChanged;
    }
    SendTransformChanged(mask);
    InvalidateTransformCache();
    return true;
}

void Transform::RemoveFromParent()
{
    Transform* father = GetParent();
    if (!father)
        return;
    TransformComList& siblings = father->m_Children;
    if (!siblings.empty() && siblings.back().Get() == this)
    {
        siblings.pop_back();
        return;
    }
    for (auto it = siblings.begin(); it != siblings.end(); ++it)
    {
        if (it->Get() == this)
        {
            siblings.erase(it);
            return;
        }
    }
}

namespace
{

// Visits every transform below root (root itself not), depth first in child
// order, without recursion: a chain of any depth cannot run out of stack.
template <class Visit>
void ForEachDescendant(Transform& root, Visit visit)
{
    std::vector<std::pair<Transform*, int>> path;
    path.emplace_back(&root, 0);
    while (!path.empty())
    {
        Transform* level = path.back().first;
        const int index = path.back().second++;
        if (index >= level->GetChildrenCount())
        {
            path.pop_back();
            continue;
        }
        Transform* child = level->GetChild(index);
        if (!child)
            continue;
        visit(*child);
        path.emplace_back(child, 0);
    }
}

} // namespace

void Transform::SendTransformChanged(int mask)
{
    NotifyTransformChanged(mask);
    // Any change of a parent moves its children in the world.
    ForEachDescendant(*this, [mask](Transform& child) { child.NotifyTransformChanged(mask | kPositionChanged); });
}

void Transform::NotifyTransformChanged(int mask)
{
    m_HasCachedTransformMatrix = false;
    if (GameObject* gameObject = GetGameObjectPtr())
    {
        uint32_t supported = gameObject->GetSupportedMessages();
        if (supported == ~0u)
            supported = gameObject->CalculateSupportedMessages();
        if (supported & kSupportsTransformChanged)
        {
            MessageData data;
            data.SetInt(mask);
            gameObject->SendMessageAny(kOnTransformChanged, data);
        }
    }
}

void Transform::InvalidateTransformCache()
{
    m_HasCachedTransformMatrix = false;
    if (m_Children.empty())
        return;
    std::vector<Transform*> pending(1, this);
    while (!pending.empty())
    {
        Transform* level = pending.back();
        pending.pop_back();
        level->m_HasCachedTransformMatrix = false;
        for (size_t i = 0; i < level->m_Children.size(); ++i)
        {
            if (Transform* child = level->m_Children[i].Get())
                pending.push_back(child);
        }
    }
}

void Transform::SendMessageToHierarchy(const MessageIdentifier& message, MessageData& data)
{
    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->SendMessageAny(message, data);
    ForEachDescendant(*this,
                      [&](Transform& child)
                      {
                          if (GameObject* gameObject = child.GetGameObjectPtr())
                              gameObject->SendMessageAny(message, data);
                      });
}

void Transform::CheckConsistency()
{
    Component::CheckConsistency();

    // Values that are not finite (a damaged file) become 0.
    float* values[10] = {&m_LocalRotation.x, &m_LocalRotation.y, &m_LocalRotation.z, &m_LocalRotation.w,
                         &m_LocalPosition.x, &m_LocalPosition.y, &m_LocalPosition.z, &m_LocalScale.x,
                         &m_LocalScale.y,    &m_LocalScale.z};
    for (float* value : values)
    {
        if (!IsFinite(*value))
            *value = 0.0f;
    }
    m_LocalRotation = NormalizeSafe(m_LocalRotation);
    // The kind must describe the repaired scale.
    RecalculateScaleKind();

    // A father chain that comes back to this transform (a damaged file) would
    // make every walk of the hierarchy endless: this transform leaves it.
    // Entries are compared by instance ID: comparing resolved pointers would
    // load objects, and a load can repair other transforms, which add
    // themselves to or take themselves off these lists meanwhile.
    const int selfID = GetInstanceID();
    if (IsOwnAncestor())
    {
        MIREL_LOG_REPORT("CheckConsistency: Transform is its own ancestor. Removing its parent!", kLogModeError,
                         GetInstanceID());
        if (Transform* father = GetParent())
        {
            TransformComList& siblings = father->m_Children;
            siblings.erase(std::remove_if(siblings.begin(), siblings.end(),
                                          [selfID](const LazyPtr<Transform>& entry)
                                          { return entry.GetInstanceID() == selfID; }),
                           siblings.end());
        }
        m_Father = LazyPtr<Transform>();
    }

    if (Transform* father = GetParent())
    {
        TransformComList& siblings = father->m_Children;
        const bool listed =
            std::any_of(siblings.begin(), siblings.end(),
                        [selfID](const LazyPtr<Transform>& entry) { return entry.GetInstanceID() == selfID; });
        if (!listed)
            siblings.push_back(LazyPtr<Transform>(this));
    }

    // The children are walked from a copy of their IDs and the list is made
    // anew from those that check out: loading one child can make another add
    // itself to this list (it is kept, after the walked ones, when it checks
    // out too).
    std::vector<int> childIDs;
    childIDs.reserve(m_Children.size());
    for (const LazyPtr<Transform>& entry : m_Children)
        childIDs.push_back(entry.GetInstanceID());
    TransformComList kept;
    kept.reserve(childIDs.size());
    auto keep = [this, &kept](int childID, bool report)
    {
        Transform* child = LazyPtr<Transform>::FromInstanceID(childID).Get();
        if (!child)
        {
            if (report)
                MIREL_LOG_REPORT("CheckConsistency: Transform child can't be loaded", kLogModeError, GetInstanceID());
            return;
        }
        if (child->GetParent() != this)
        {
            if (report)
                ErrorStringObject("CheckConsistency: Transform child has another parent", child);
            return;
        }
        const bool listedBefore =
            std::any_of(kept.begin(), kept.end(),
                        [childID](const LazyPtr<Transform>& entry) { return entry.GetInstanceID() == childID; });
        if (listedBefore)
        {
            if (report)
                ErrorStringObject("CheckConsistency: Transform child is listed twice", child);
            return;
        }
        kept.push_back(LazyPtr<Transform>(child));
    };
    for (int childID : childIDs)
        keep(childID, true);
    for (size_t i = childIDs.size(); i < m_Children.size(); ++i)
        keep(m_Children[i].GetInstanceID(), false);
    m_Children.swap(kept);
}

bool Transform::IsOwnAncestor() const
{
    // Two cursors, one twice as fast: a chain with a loop anywhere makes them
    // meet, so the walk ends even when the loop does not pass through here.
    const Transform* slow = this;
    const Transform* fast = this;
    for (;;)
    {
        for (int step = 0; step < 2; ++step)
        {
            fast = fast->GetParent();
            if (!fast)
                return false;
            if (fast == this)
                return true;
        }
        slow = slow->GetParent();
        if (slow == fast)
        {
            // A loop above this transform that does not include it.
            return false;
        }
    }
}

// --- path search ---

Transform* Transform::Find(const char* path)
{
    FindDepthGuard guard;
    if (gFindDepth > kMaxFindDepth || !path)
        return nullptr;
    if (path[0] == '/')
        return FindGameObjectByPath(path);

    const char* slash = strchr(path, '/');
    const size_t length = slash ? size_t(slash - path) : strlen(path);
    const char* rest = slash ? slash + 1 : nullptr;

    if (length == 2 && path[0] == '.' && path[1] == '.')
    {
        Transform* father = GetParent();
        if (!rest)
            return father;
        return father ? father->Find(rest) : nullptr;
    }

    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        Transform* child = m_Children[i].Get();
        if (!child || !PathComponentEquals(path, length, child->GetName()))
            continue;
        return rest ? child->Find(rest) : child;
    }
    return nullptr;
}

Transform* FindGameObjectByPath(const char* path)
{
    if (!path)
        return nullptr;
    const bool rootsOnly = path[0] == '/';
    if (rootsOnly)
        ++path;
    if (path[0] == '\0')
        return nullptr;

    const char* slash = strchr(path, '/');
    const size_t length = slash ? size_t(slash - path) : strlen(path);

    ActiveGameObjectLists& lists = GetActiveGameObjectLists();
    for (List<GameObject>* list : {&lists.tagged, &lists.untagged})
    {
        for (ListNode<GameObject>& node : *list)
        {
            GameObject* gameObject = node.GetData();
            // The whole first component must be the name: "Cube2" is not
            // "Cube" followed by a child "2", and an unnamed game object
            // does not match every path.
            if (!PathComponentEquals(path, length, gameObject->GetName()))
                continue;
            Transform* transform = gameObject->QueryComponent<Transform>();
            if (!transform || (rootsOnly && transform->GetParent()))
                continue;
            const char* rest = path + length;
            if (*rest == '/')
                ++rest;
            if (*rest == '\0' && transform->IsActive())
                return transform;
            Transform* found = transform->Find(rest);
            if (found && found->IsActive())
                return found;
        }
    }
    return nullptr;
}

// --- serialization ---

template <class TransferFunction>
void Transform::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_LocalRotation, "m_LocalRotation", 2048);
    transfer.Transfer(m_LocalPosition, "m_LocalPosition", 2048);
    transfer.Transfer(m_LocalScale, "m_LocalScale", 2048);
    transfer.Transfer(m_Children, "m_Children", 0x10061);
    transfer.Transfer(m_Father, "m_Father", 0x10081);
    RecalculateScaleKind();
}
MIREL_IMPLEMENT_TRANSFER(Transform)

} // namespace Mirel
