#include "Runtime/Serialize/AwakeQueue.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/LogDataObjectScope.h"

#include <algorithm>
#include <optional>

namespace Mirel
{

namespace
{

// A class the player never registers, whose objects still wake after the
// other components when a file holds them.
constexpr int kLateComponentClassID = 156;

// Assets and managers, rigid bodies, game objects and components, class 156,
// script components.
const int kAwakeOrder[AwakeQueue::kQueueCount] = {0, 4, 1, 2, 3};

} // namespace

int AwakeQueue::QueueForClassID(int classID)
{
    if (classID == kMonoBehaviourClassID)
        return 3;
    if (classID == kRigidbodyClassID)
        return 4;
    if (classID == kLateComponentClassID)
        return 2;
    if (classID == kGameObjectClassID || Object::IsClassIDDerivedFromChecked(classID, kComponentClassID))
        return 1;
    return 0;
}

void AwakeQueue::Reserve(size_t count)
{
    for (std::vector<Item>& queue : m_Queues)
        queue.reserve(count);
}

void AwakeQueue::Add(Object& object, void* auxiliary, uint8_t flags)
{
    const int classID = object.GetClassIDVirtual();
    m_Queues[QueueForClassID(classID)].push_back(Item{object.GetInstanceID(), classID, auxiliary, flags, {}, 0});
}

void AwakeQueue::AddFromFile(Object& object, const std::string& pathName, int localIdentifier)
{
    const int classID = object.GetClassIDVirtual();
    m_Queues[QueueForClassID(classID)].push_back(
        Item{object.GetInstanceID(), classID, nullptr, 0, pathName, localIdentifier});
}

void AwakeQueue::AwakeAll(int mode)
{
    // Objects read from a file are repaired before any of them is awoken, so
    // that no awake sees a graph the engine cannot hold.
    if (mode & kDidLoadFromDisk)
    {
        for (int queue : kAwakeOrder)
        {
            for (const Item& item : m_Queues[queue])
            {
                if (Object* object = PPtrToObject(item.instanceID))
                {
                    std::optional<LogDataObjectScope> named;
                    if (!item.pathName.empty())
                        named.emplace(item.pathName, item.localIdentifier);
                    object->CheckConsistency();
                }
            }
        }
    }
    for (int queue : kAwakeOrder)
    {
        for (const Item& item : m_Queues[queue])
        {
            if (Object* object = PPtrToObject(item.instanceID))
            {
                std::optional<LogDataObjectScope> named;
                if (!item.pathName.empty())
                    named.emplace(item.pathName, item.localIdentifier);
                object->AwakeObject(mode);
            }
        }
    }
}

void AwakeQueue::SortAndAwakeAll(int mode)
{
    for (std::vector<Item>& queue : m_Queues)
        std::stable_sort(queue.begin(), queue.end(),
                         [](const Item& a, const Item& b) { return a.instanceID < b.instanceID; });
    AwakeAll(mode);
}

} // namespace Mirel
