#pragma once

namespace Mirel
{

class Object;

// Whether the object map holds this very object: a check for a pointer that
// may have outlived its object (a damaged graph's link that no destructor
// cleared). It walks the whole map, so it is for paths that cannot learn
// the object's instance ID any other way. The caller holds the map's lock
// or runs on the main thread.
bool IsLiveObjectNoLock(const Object* object);

} // namespace Mirel
