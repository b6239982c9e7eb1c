/*
 * Routes a numbered message to the function that a receiver's class registered for it.
 * InitializeMessageIdentifiers must run first, because handlers are stored under the numbers it
 * gives out. Each class's forwarder is then filled with its own handlers and merged with its
 * base's, and Initialize copies the forwarders and works out one bit per class and message. At run
 * time the class ID picks the forwarder and the message ID picks the handler in it, with the
 * general handler as the fallback.
 */
#include "Runtime/BaseClasses/MessageHandler.h"

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/StringUtility.h"

#include <algorithm>

namespace Mirel
{

// --- MessageForwarder ---

void MessageForwarder::RegisterMessageCallback(int messageID, MessageHandlerFunction handler, int parameterClassID)
{
    // An identifier that has not been numbered yet carries -1, so registering a handler for it has
    // no effect.
    if (messageID < 0)
        return;
    if (m_Handlers.size() <= size_t(messageID))
    {
        // The two vectors grow together and share one index. Registering ID 5 in an empty table
        // gives both six entries, with null and 0 filling the gaps.
        m_Handlers.resize(size_t(messageID) + 1, nullptr);
        m_HandlerParameterClassIDs.resize(size_t(messageID) + 1, 0);
    }
    m_Handlers[messageID] = handler;
    m_HandlerParameterClassIDs[messageID] = parameterClassID;
}

void MessageForwarder::SetGeneralHandler(MessageHandlerFunction handler, CanHandleMessageFunction canHandle)
{
    m_GeneralHandler = handler;
    m_CanHandleCheck = canHandle;
}

// The class's own entries win over the base's. Only what the base table holds at this moment is
// taken, so a base must have merged its own base first for handlers to pass down more than one
// level.
void MessageForwarder::AddBaseMessages(const MessageForwarder& base)
{
    const size_t size = std::max(m_Handlers.size(), base.m_Handlers.size());
    m_Handlers.resize(size, nullptr);
    m_HandlerParameterClassIDs.resize(size, 0);
    for (size_t i = 0; i < base.m_Handlers.size(); ++i)
    {
        if (m_Handlers[i] == nullptr && base.m_Handlers[i] != nullptr)
        {
            m_Handlers[i] = base.m_Handlers[i];
            m_HandlerParameterClassIDs[i] = base.m_HandlerParameterClassIDs[i];
        }
    }
    if (m_GeneralHandler == nullptr)
    {
        // The check is taken along with its handler, since it answers for that handler alone.
        m_GeneralHandler = base.m_GeneralHandler;
        m_CanHandleCheck = base.m_CanHandleCheck;
    }
}

MessageHandlerFunction MessageForwarder::GetHandler(int messageID) const
{
    if (messageID < 0 || size_t(messageID) >= m_Handlers.size())
        return nullptr;
    return m_Handlers[messageID];
}

int MessageForwarder::GetHandlerParameterClassID(int messageID) const
{
    if (messageID < 0 || size_t(messageID) >= m_HandlerParameterClassIDs.size())
        return 0;
    return m_HandlerParameterClassIDs[messageID];
}

// A general handler counts only for messages flagged kSendToScripts. No receiver is known here, so
// the can-handle check is not asked, and a class may pass this test while WillHandle refuses for
// one of its objects.
bool MessageForwarder::CanHandle(const MessageIdentifier& message) const
{
    if (GetHandler(message.messageID))
        return true;
    return m_GeneralHandler != nullptr && (message.options & MessageIdentifier::kSendToScripts) != 0;
}

bool MessageForwarder::WillHandle(Object* receiver, const MessageIdentifier& message) const
{
    if (GetHandler(message.messageID))
        return true;
    if (m_GeneralHandler != nullptr && (message.options & MessageIdentifier::kSendToScripts) != 0)
    {
        // Without a check there is no way to tell whether this object takes the message, so the
        // answer is no.
        if (!m_CanHandleCheck)
            return false;
        MessageData empty;
        return m_CanHandleCheck(receiver, message.messageID, empty);
    }
    return false;
}

// Neither the message's options nor the can-handle check is looked at here; a caller that depends
// on them has to ask beforehand.
void MessageForwarder::HandleMessage(Object* receiver, int messageID, MessageData& data) const
{
    if (MessageHandlerFunction handler = GetHandler(messageID))
        handler(receiver, messageID, data);
    else if (m_GeneralHandler)
        m_GeneralHandler(receiver, messageID, data);
}

// --- MessageHandler ---

void MessageHandler::InitializeMessageIdentifiers()
{
    m_Messages.clear();
    m_MessageIDs.clear();

    MessageIdentifier::SortedMessages sorted = MessageIdentifier::GetSortedMessages(false);
    int index = 0;
    for (auto& entry : sorted)
    {
        // The index is also the position in m_Messages, which lets the lookups below use the ID
        // directly.
        m_MessageIDs[entry.first] = index;
        MessageIdentifier numbered = entry.second;
        numbered.messageID = index;
        m_Messages.push_back(numbered);
        ++index;
    }

    // The sorted table holds one copy per name, while several identifiers may share a name. This
    // second pass gives all of them the same number.
    for (MessageIdentifier* message : MessageIdentifier::GetRegisteredMessages())
    {
        if (message->options & MessageIdentifier::kUseNotificationManager)
            continue;
        auto found = m_MessageIDs.find(message->messageName);
        if (found != m_MessageIDs.end())
            message->messageID = found->second;
    }
}

// Needs the numbering done, as the message count and m_Messages come from it.
void MessageHandler::Initialize(const MessageForwarders& forwarders)
{
    m_Forwarders = forwarders;
    m_ClassCount = int(m_Forwarders.size());
    m_MessageCount = int(m_MessageIDs.size());

    // Going through size zero drops the bits of an earlier run, whose layout depended on the old
    // class count.
    m_HandledBits.resize(0);
    m_HandledBits.resize(uint32_t(m_ClassCount) * uint32_t(m_MessageCount), false);

    for (int c = 0; c < m_ClassCount; ++c)
    {
        const MessageForwarder& forwarder = m_Forwarders[c];
        for (int m = 0; m < m_MessageCount; ++m)
        {
            const MessageIdentifier& message = m_Messages[m];
            bool handles = forwarder.CanHandle(message);
            const int declared = forwarder.GetHandlerParameterClassID(m);
            // A declared class of 0 passes, which covers both handlers without a parameter test
            // and messages left to the general handler.
            if (handles && declared != 0 && declared != message.parameterClassID)
            {
                ErrorString(Format("The message: %s in the class with classID: %d uses a parameter type that is "
                                   "different from the message's parameter type: %d != %d.",
                                   message.messageName, c, declared, message.parameterClassID));
                handles = false;
            }
            // One row per message, one column per class: with 100 classes, message 3 and class 7
            // use bit 307. HasMessageCallback must compute the same index.
            m_HandledBits.set(uint32_t(m) * uint32_t(m_ClassCount) + uint32_t(c), handles);
        }
    }
}

bool MessageHandler::WillHandle(Object* receiver, int classID, int messageID) const
{
    // As unsigned, a negative class ID becomes a huge number, so one comparison rejects both ends
    // of the range.
    if (unsigned(classID) >= unsigned(m_ClassCount) || !IsMessageInTable(messageID))
        return false;
    return m_Forwarders[classID].WillHandle(receiver, m_Messages[messageID]);
}

void MessageHandler::HandleMessage(Object* receiver, int classID, int messageID, MessageData& data) const
{
    if (unsigned(classID) >= unsigned(m_ClassCount))
        return;
    m_Forwarders[classID].HandleMessage(receiver, messageID, data);
}

MessageIdentifier MessageHandler::GetMessageIdentifier(int messageID) const
{
    if (IsMessageInTable(messageID))
        return m_Messages[messageID];
    // A copy of any identifier (copies do not register), blanked.
    MessageIdentifier none(kForceRecreateCollider);
    none.messageName = "";
    none.scriptParameterClassName = nullptr;
    none.messageID = -1;
    none.parameterClassID = 0;
    none.options = 0;
    return none;
}

const char* MessageHandler::GetMessageName(int messageID) const
{
    return IsMessageInTable(messageID) ? m_Messages[messageID].messageName : "";
}

int MessageHandler::GetMessageParameterClassID(int messageID) const
{
    return IsMessageInTable(messageID) ? m_Messages[messageID].parameterClassID : 0;
}

int MessageHandler::MessageNameToIndex(const std::string& name) const
{
    auto found = m_MessageIDs.find(name);
    return found == m_MessageIDs.end() ? -1 : found->second;
}

MessageHandler& GetMessageHandler()
{
    // Never deleted, so the tables stay usable while static objects are being destroyed.
    static MessageHandler* handler = new MessageHandler();
    return *handler;
}

} // namespace Mirel
