#include "PlatformDependent/iPhonePlayer/ScriptMessageQueue.h"

#include "Runtime/BaseClasses/ScriptComponentBridge.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

namespace Mirel
{

ScriptMessageQueue& GetMessageQueue()
{
    static ScriptMessageQueue* queue = new ScriptMessageQueue();
    return *queue;
}

void QueueScriptMessage(const char* objectName, const char* methodName, const char* argument)
{
    QueuedScriptMessage message;
    message.objectName = objectName ? objectName : "";
    message.methodName = methodName ? methodName : "";
    message.argument = argument ? argument : "";
    ScriptMessageQueue& queue = GetMessageQueue();
    MutexLock lock(queue.mutex);
    queue.messages.push_back(std::move(message));
}

void DispatchQueuedMessages(ScriptMessageQueue& queue)
{
    std::vector<QueuedScriptMessage> messages;
    {
        MutexLock lock(queue.mutex);
        messages.swap(queue.messages);
    }
    for (const QueuedScriptMessage& message : messages)
    {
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
        if (!received)
        {
            PrintConsoleLevel5("SendMessage: object %s does not have receiver for function %s!\n",
                               message.objectName.c_str(), message.methodName.c_str());
        }
    }
}

} // namespace Mirel
