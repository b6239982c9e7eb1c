#pragma once

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Utilities/AllocatorAdaptor.h"

#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace Mirel
{

// Delivers notification messages to callbacks registered on a target object.
// Anyone may watch any object; the watcher need not be a component.
class NotificationManager : public GlobalGameManager
{
    MIREL_DECLARE_OBJECT(NotificationManager, GlobalGameManager, kNotificationManagerClassID)

    typedef void NotificationCallback(Object* sender, void* userData);

    // Numbers the notification messages in name order.
    NotificationManager(BaseAllocator* allocator, ObjectCreationMode mode);

    // Watches the target (null: posts without a sender). Adding the same
    // registration twice keeps both.
    void AddNotification(const MessageIdentifier& message, NotificationCallback* callback, void* userData,
                         Object* target);
    // Calls every registration on the sender, in the order they were added.
    // A registration removed by an earlier callback of the same post is not
    // called; one added during the post waits for the next.
    void PostNotification(const MessageIdentifier& message, Object* sender);
    // Removes every registration of the message with this user data, whatever
    // its target; true when at least one was removed.
    bool RemoveNotificationByUserData(const MessageIdentifier& message, void* userData);

private:
    struct Registration
    {
        NotificationCallback* callback;
        void* userData;
        // Identifies the registration while a post runs over a copy.
        uint64_t serial;
    };
    typedef std::pair<const int, Registration> RegistrationEntry;
    // Target instance ID -> registrations, in the order they were added.
    typedef std::multimap<int, Registration, std::less<int>, AllocatorAdaptor<RegistrationEntry>> Registrations;

    Registrations* FindRegistrations(const MessageIdentifier& message);

    std::vector<Registrations, AllocatorAdaptor<Registrations>> m_Notifications;
    uint64_t m_NextSerial;
};

// The manager of its slot, or null when it does not exist.
NotificationManager* GetNotificationManagerPtr();
NotificationManager& GetNotificationManager();

} // namespace Mirel
