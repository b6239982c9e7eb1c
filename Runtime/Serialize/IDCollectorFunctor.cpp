/*
 * Walks references depth first: CollectDependencies starts the functor on the root, and every
 * newly collected object is transferred with the same functor, which is called again for the
 * references inside it.
 */
#include "Runtime/Serialize/IDCollectorFunctor.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"

namespace Mirel
{

int IDCollectorFunctor::GenerateInstanceID(int instanceID, int metaFlags)
{
    if (!(metaFlags & kFollowReferenceFlag))
        return instanceID;
    Object* object = PPtrToObject(instanceID);
    if (!object)
        return instanceID;
    if (!m_Collected.insert(instanceID).second)
        return instanceID;
    PPtrRemapTransfer transfer(*this, false, 0);
    object->VirtualTransferRemap(transfer);
    return instanceID;
}

void CollectDependencies(Object* object, std::set<int>& collected)
{
    if (!object)
        return;
    IDCollectorFunctor collector(collected);
    // The root is not reached through a field, so the flag is passed by hand.
    collector.GenerateInstanceID(object->GetInstanceID(), kFollowReferenceFlag);
}

} // namespace Mirel
