#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Mirel
{

class Object;

// Orders the awake calls of a batch of objects: assets and managers first,
// then rigid bodies, then game objects and components, then class 156, then
// script components. Used by integration of threaded loads and by cloning.
class AwakeQueue
{
public:
    enum
    {
        kQueueCount = 5
    };

    struct Item
    {
        int instanceID;
        int classID;
        // Carried but not used by the awake.
        void* auxiliary;
        uint8_t flags;
        // The data file the object was read from (empty for a copy) and its
        // identifier there: reports made while it is repaired or awoken name
        // them.
        std::string pathName;
        int localIdentifier;
    };

    void Reserve(size_t count);
    void Add(Object& object, void* auxiliary = nullptr, uint8_t flags = 0);
    void AddFromFile(Object& object, const std::string& pathName, int localIdentifier);
    // The queues in awake order, each in insertion order; each ID is
    // resolved to its object and awoken with the mode.
    void AwakeAll(int mode);
    // The same with each queue sorted by ascending instance ID first.
    void SortAndAwakeAll(int mode);

    // The queue an object of the class joins.
    static int QueueForClassID(int classID);
    const std::vector<Item>& GetQueue(int queue) const { return m_Queues[queue]; }

private:
    std::vector<Item> m_Queues[kQueueCount];
};

} // namespace Mirel
