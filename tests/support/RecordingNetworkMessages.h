#pragma once

// Records the networking script messages sent to every game object (name,
// integer argument or -9999 without one) in place of the player's
// dependencies, for its lifetime.

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Misc/PlayerDependencies.h"

#include <string>
#include <utility>
#include <vector>

namespace Mirel
{

class RecordingNetworkMessages : public PlayerLibraryDependencies
{
public:
    typedef std::vector<std::pair<std::string, int>> Messages;

    RecordingNetworkMessages() { m_Previous = SetPlayerDependencies(this); }
    ~RecordingNetworkMessages() override { SetPlayerDependencies(m_Previous); }
    RecordingNetworkMessages(const RecordingNetworkMessages&) = delete;
    RecordingNetworkMessages& operator=(const RecordingNetworkMessages&) = delete;

    void SendMessageToAllGameObjects(const MessageIdentifier& message, MessageData& data) override
    {
        sent.emplace_back(message.messageName, data.type == kIntMessageParameter ? int(int32_t(data.data)) : -9999);
    }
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
    PlayerDependencies* m_Previous = nullptr;
};

} // namespace Mirel
