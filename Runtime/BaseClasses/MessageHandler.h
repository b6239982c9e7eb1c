#pragma once

// The dispatch tables of the messages: for every class, the handlers it
// registered or inherited, and one bit per (class, message) that says in a
// single test whether the class handles the message.

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Utilities/DynamicBitset.h"

#include <map>
#include <string>
#include <vector>

namespace Mirel
{

class Object;

typedef void (*MessageHandlerFunction)(Object* receiver, int messageID, MessageData& data);
typedef bool (*CanHandleMessageFunction)(Object* receiver, int messageID, MessageData& data);

// The handler table of one class.
class MessageForwarder
{
public:
    // Grows both vectors to messageID + 1 when needed and stores the handler
    // with the parameter class it was declared with (0: no parameter test).
    void RegisterMessageCallback(int messageID, MessageHandlerFunction handler, int parameterClassID);
    // One handler for every script message this class has no handler of its own for.
    void SetGeneralHandler(MessageHandlerFunction handler, CanHandleMessageFunction canHandle);
    // Fills the gaps from a base class's table: handlers the class lacks, and
    // the general handler (with its check) when it has none.
    void AddBaseMessages(const MessageForwarder& base);

    // Class-level: whether the class handles the message.
    bool CanHandle(const MessageIdentifier& message) const;
    // Object-level: asks the can-handle check before the general handler.
    bool WillHandle(Object* receiver, const MessageIdentifier& message) const;
    void HandleMessage(Object* receiver, int messageID, MessageData& data) const;

    // The handler the class has of its own (or inherited) for the ID, or null.
    MessageHandlerFunction GetHandler(int messageID) const;
    // The parameter class declared with that handler; 0 when none.
    int GetHandlerParameterClassID(int messageID) const;
    MessageHandlerFunction GetGeneralHandler() const { return m_GeneralHandler; }

private:
    std::vector<MessageHandlerFunction> m_Handlers;
    std::vector<int> m_HandlerParameterClassIDs;
    MessageHandlerFunction m_GeneralHandler = nullptr;
    CanHandleMessageFunction m_CanHandleCheck = nullptr;
};

class MessageHandler
{
public:
    typedef std::vector<MessageForwarder> MessageForwarders;

    // Numbers the non-notification messages in the byte order of their names
    // and writes each ID into every identifier of that name.
    void InitializeMessageIdentifiers();
    // Builds the final tables and the class-by-message matrix. A handler whose
    // declared parameter differs from the message's is reported and its bit
    // stays clear.
    void Initialize(const MessageForwarders& forwarders);

    bool HasMessageCallback(int classID, int messageID) const
    {
        if (unsigned(classID) >= unsigned(m_ClassCount) || unsigned(messageID) >= unsigned(m_MessageCount))
            return false;
        return m_HandledBits.test(unsigned(messageID) * unsigned(m_ClassCount) + unsigned(classID));
    }
    bool WillHandle(Object* receiver, int classID, int messageID) const;
    void HandleMessage(Object* receiver, int classID, int messageID, MessageData& data) const;

    int GetMessageCount() const { return m_MessageCount; }
    int GetClassCount() const { return m_ClassCount; }
    // A copy of the table entry; an ID outside the table gives an unnumbered
    // identifier with an empty name.
    MessageIdentifier GetMessageIdentifier(int messageID) const;
    const char* GetMessageName(int messageID) const;
    int GetMessageParameterClassID(int messageID) const;
    // The ID of a message name, or -1.
    int MessageNameToIndex(const std::string& name) const;

private:
    bool IsMessageInTable(int messageID) const { return messageID >= 0 && size_t(messageID) < m_Messages.size(); }

    DynamicBitset m_HandledBits;
    MessageForwarders m_Forwarders;
    int m_ClassCount = 0;
    int m_MessageCount = 0;
    std::vector<MessageIdentifier> m_Messages;
    std::map<std::string, int> m_MessageIDs;
};

MessageHandler& GetMessageHandler();

} // namespace Mirel
