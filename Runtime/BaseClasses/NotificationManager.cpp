/*
 * Routes notification messages to callbacks through one multimap per message, indexed by message
 * ID and keyed by the target's instance ID. The constructor numbers the messages registered by
 * then, so their identifiers must exist before the manager does. FindRegistrations yields null for
 * a message without a valid number here, and the other methods then do nothing. Adding stamps each
 * registration with a serial, by which PostNotification recognises it again after callbacks have
 * changed the map.
 */
#include "Runtime/BaseClasses/NotificationManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"

namespace Mirel
{

NotificationManager::NotificationManager(BaseAllocator* allocator, ObjectCreationMode mode)
    : GlobalGameManager(allocator, mode)
    , m_Notifications(AllocatorAdaptor<Registrations>(allocator))
    , m_NextSerial(0)
{
    MessageIdentifier::SortedMessages sorted = MessageIdentifier::GetSortedMessages(true);
    std::map<std::string, int> ids;
    int index = 0;
    for (auto& entry : sorted)
    {
        ids[entry.first] = index++;
        m_Notifications.emplace_back(std::less<int>(), AllocatorAdaptor<RegistrationEntry>(allocator));
    }
    // The sorted map holds copies, so the IDs are written back to the registered originals. Two
    // definitions of one name both get its ID.
    for (MessageIdentifier* message : MessageIdentifier::GetRegisteredMessages())
    {
        if (!(message->options & MessageIdentifier::kUseNotificationManager))
            continue;
        auto found = ids.find(message->messageName);
        if (found != ids.end())
            message->messageID = found->second;
    }
}

NotificationManager::Registrations* NotificationManager::FindRegistrations(const MessageIdentifier& message)
{
    // A message of the message table has an ID of another numbering.
    if (!(message.options & MessageIdentifier::kUseNotificationManager))
        return nullptr;
    if (message.messageID < 0 || size_t(message.messageID) >= m_Notifications.size())
        return nullptr;
    return &m_Notifications[message.messageID];
}

void NotificationManager::AddNotification(const MessageIdentifier& message, NotificationCallback* callback,
                                          void* userData, Object* target)
{
    Registrations* registrations = FindRegistrations(message);
    if (!registrations || !callback)
        return;
    // Key 0 stands for no target; PostNotification maps a null sender to the same key.
    const int targetID = target ? target->GetInstanceID() : 0;
    registrations->insert(Registrations::value_type(targetID, Registration{callback, userData, m_NextSerial++}));
}

void NotificationManager::PostNotification(const MessageIdentifier& message, Object* sender)
{
    Registrations* registrations = FindRegistrations(message);
    if (!registrations)
        return;
    const int senderID = sender ? sender->GetInstanceID() : 0;

    // Callbacks may remove registrations (their own or other watchers'), so
    // walk a copy and check each one is still registered before calling it:
    // a watcher destroyed by an earlier callback is never called.
    std::vector<uint64_t> serials;
    auto range = registrations->equal_range(senderID);
    for (auto it = range.first; it != range.second; ++it)
        serials.push_back(it->second.serial);

    for (uint64_t serial : serials)
    {
        Registration* live = nullptr;
        // Searched afresh for each serial, because a callback may have erased the entry a kept
        // iterator pointed to. With serials 4, 5 and 6 collected, if the callback of 4 removes 5,
        // the search for 5 finds nothing and 6 is called next.
        range = registrations->equal_range(senderID);
        for (auto it = range.first; it != range.second; ++it)
        {
            if (it->second.serial == serial)
            {
                live = &it->second;
                break;
            }
        }
        if (!live)
            continue;
        // Copied because the callback may remove its own registration, which destroys the entry
        // that live points to.
        const Registration call = *live;
        call.callback(sender, call.userData);
    }
}

bool NotificationManager::RemoveNotificationByUserData(const MessageIdentifier& message, void* userData)
{
    Registrations* registrations = FindRegistrations(message);
    if (!registrations)
        return false;
    bool removed = false;
    // Entries are keyed by target, not user data, so the whole map is walked; erase returns the
    // next valid iterator.
    for (auto it = registrations->begin(); it != registrations->end();)
    {
        if (it->second.userData == userData)
        {
            it = registrations->erase(it);
            removed = true;
        }
        else
        {
            ++it;
        }
    }
    return removed;
}

NotificationManager* GetNotificationManagerPtr()
{
    return static_cast<NotificationManager*>(GetManagerPtrFromContext(kNotificationManagerSlot));
}

NotificationManager& GetNotificationManager()
{
    return *GetNotificationManagerPtr();
}

} // namespace Mirel
