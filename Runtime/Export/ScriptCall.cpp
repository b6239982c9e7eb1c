/*
 * Holds the non-template parts behind the array calls: the null check that raises the managed
 * exception, and the lookups that give an element type the managed class its new arrays are made
 * with.
 */
#include "Runtime/Export/ScriptCall.h"

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Mono/MonoManager.h"

namespace Mirel
{

bool RequireManagedArray(MonoArray* array)
{
    if (array)
        return true;
    // The raise returns here normally, so the false result is what stops the caller before it
    // reads elements.
    RaiseNullException();
    return false;
}

template <>
MonoClass* ManagedArrayElementClass<Vector2f>()
{
    return GetMonoManager().GetCommonClasses().vector2;
}

template <>
MonoClass* ManagedArrayElementClass<Vector3f>()
{
    return GetMonoManager().GetCommonClasses().vector3;
}

template <>
MonoClass* ManagedArrayElementClass<Vector4f>()
{
    return GetMonoManager().GetCommonClasses().vector4;
}

template <>
MonoClass* ManagedArrayElementClass<Matrix4x4f>()
{
    return GetMonoManager().GetCommonClasses().matrix4x4;
}

template <>
MonoClass* ManagedArrayElementClass<BoneInfluence>()
{
    return GetMonoManager().GetCommonClasses().boneWeight;
}

} // namespace Mirel
