#pragma once

struct _MonoObject;

namespace Mirel
{

struct CollisionRecord;

// The managed Collision a collision message hands to a script: the other
// party as the receiving side sees it (its body, its collider, the relative
// velocity) and the contact points with the receiver's collider first.
// Null when the engine assembly has no Collision class.
_MonoObject* ConvertCollisionToManaged(const CollisionRecord& record);

} // namespace Mirel
