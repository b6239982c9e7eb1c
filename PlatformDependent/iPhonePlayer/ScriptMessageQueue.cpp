/*
 * Carries calls from native threads to scripts through one list guarded by its mutex.
 * QueueScriptMessage appends to the list; DispatchQueuedMessages empties it, finds each target by
 * its path and sends through the script bridge. The sender gets no result: a message without a
 * target or receiver ends as a console line.
 */
#include "PlatformDependent/iPhonePlayer/ScriptMessageQueue.h"

#include "PlatformDependent/iPhonePlayer/PhonePlatformState.h"

#include "Runtime/BaseClasses/ScriptComponentBridge.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

namespace Mirel
{

ScriptMessageQueue& GetMessageQueue()
{
    return gPhonePlatformState->messages;
}

void QueueScriptMessage(const char* objectName, const char* methodName, const char* argument)
{
    // A thread of a native module may still queue while the player shuts
    // down: after the platform's clean-up no frame delivers the message.
    PhonePlatformState* platform = gPhonePlatformState.TryGet();
    if (platform == nullptr)
        return;
    QueuedScriptMessage message;
    message.objectName = objectName ? objectName : "";
    message.methodName = methodName ? methodName : "";
    message.argument = argument ? argument : "";
    ScriptMessageQueue& queue = platform->messages;
    // Taken only now, with the texts already copied, so that the lock is held just for the append.
    MutexLock lock(queue.mutex);
    queue.messages.push_back(std::move(message));
}

void DispatchQueuedMessages(ScriptMessageQueue& queue)
{
    std::vector<QueuedScriptMessage> messages;
    {
        MutexLock lock(queue.mutex);
        // The local list is empty, so the swap empties the shared one without copying a message.
        messages.swap(queue.messages);
    }
    for (const QueuedScriptMessage& message : messages)
    {
        // Looked up at delivery, not when queued, so the scripts run by earlier messages can
        // change what is found.
        Transform* transform = FindGameObjectByPath(message.objectName.c_str());
        GameObject* gameObject = transform ? transform->GetGameObjectPtr() : nullptr;
        if (!gameObject)
        {
            PrintConsoleLevel5("SendMessage: object %s not found!\n", message.objectName.c_str());
            continue;
        }
        ScriptComponentBridge* bridge = GetScriptComponentBridge();
        bool received = false;
        if (bridge)
        {
            ScriptingObjectPtr argument = bridge->CreateManagedString(message.argument.c_str());
            received = bridge->SendMessageToScripts(*gameObject, message.methodName.c_str(), argument);
        }
        // Also reached when there is no script bridge: the message is then reported as having no
        // receiver.
        if (!received)
        {
            PrintConsoleLevel5("SendMessage: object %s does not have receiver for function %s!\n",
                               message.objectName.c_str(), message.methodName.c_str());
        }
    }
}

} // namespace Mirel
