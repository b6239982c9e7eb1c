/*
 * Installs player library hooks whose broadcast callback appends each message to a list in the
 * live recorder, as a name and an integer. The callback finds that recorder through a static
 * pointer, which the constructor sets before the hooks go in.
 */
#pragma once

// Records the networking script messages sent to every game object (name,
// integer argument or -9999 without one) in place of the player library's
// sending, for its lifetime.

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Misc/PlayerHooks.h"

#include <string>
#include <utility>
#include <vector>

namespace Mirel
{

class RecordingNetworkMessages
{
public:
    typedef std::vector<std::pair<std::string, int>> Messages;

    RecordingNetworkMessages()
    {
        m_Previous = Current();
        Current() = this;
        PlayerLibraryHooks hooks;
        // The lambda captures nothing and runs after the constructor has returned, so it reaches
        // the recorder through Current().
        hooks.sendMessageToAllGameObjects = [](const MessageIdentifier& message, MessageData& data)
        {
            // An integer argument that is itself -9999 looks the same here as a message without
            // one.
            Current()->sent.emplace_back(message.messageName,
                                         data.type == kIntMessageParameter ? int(int32_t(data.data)) : -9999);
        };
        SetPlayerLibraryHooks(&hooks);
    }
    ~RecordingNetworkMessages()
    {
        Current() = m_Previous;
        SetPlayerLibraryHooks(nullptr);
    }
    RecordingNetworkMessages(const RecordingNetworkMessages&) = delete;
    RecordingNetworkMessages& operator=(const RecordingNetworkMessages&) = delete;

    // Name and value must both match exactly; pass -9999 to count sends without an integer.
    int Count(const std::string& name, int value) const
    {
        int count = 0;
        for (const auto& message : sent)
            if (message.first == name && message.second == value)
                ++count;
        return count;
    }

    Messages sent;

private:
    static RecordingNetworkMessages*& Current()
    {
        static RecordingNetworkMessages* current = nullptr;
        return current;
    }
    RecordingNetworkMessages* m_Previous = nullptr;
};

} // namespace Mirel
