#pragma once

// Messages from native code outside the frame to scripts: queued from any
// thread, delivered once per frame on the main thread to the scripts of the
// game object they name.

#include "Runtime/Threads/Mutex.h"

#include <string>
#include <vector>

namespace Mirel
{

// Copies of the three texts (a null text is kept as an empty one, which is
// how delivery treats it).
struct QueuedScriptMessage
{
    std::string objectName;
    std::string methodName;
    std::string argument;
};

struct ScriptMessageQueue
{
    Mutex mutex;
    std::vector<QueuedScriptMessage> messages;
};

// The queue: the phone platform's, from its installation to its clean-up.
ScriptMessageQueue& GetMessageQueue();
// Any thread; after the platform's clean-up the message is dropped.
void QueueScriptMessage(const char* objectName, const char* methodName, const char* argument);
// Main thread, once per frame: delivers every message queued before the
// call, in order. The list is taken out under the lock and delivered
// without it, so that a message queued meanwhile (by another thread or by a
// receiving script) waits for the next frame and no producer waits for the
// scripts.
void DispatchQueuedMessages(ScriptMessageQueue& queue);

} // namespace Mirel
