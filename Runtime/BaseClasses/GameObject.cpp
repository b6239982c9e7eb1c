#include "Runtime/BaseClasses/GameObject.h"

#include "Runtime/BaseClasses/AddComponent.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/StringUtility.h"

#include <algorithm>

namespace Mirel
{

namespace
{

// The lines the repair and layer reports carry, whatever their place in this file.
constexpr int kComponentNotLoadedLine = 343;
constexpr int kComponentOfOtherGameObjectLine = 374;
constexpr int kComponentMissingLine = 379;
constexpr int kMissingTransformLine = 396;
constexpr int kLayerOutOfRangeLine = 412;

void ReportGameObjectError(const std::string& message, int line, const Object* object)
{
    ReportLogMessageString(message, 0, MIREL_SOURCE_FILE, line, kLogModeError, object ? object->GetInstanceID() : 0, 0);
}

// The handlers classes register at start-up, by class ID, as registered
// (without what they inherit). Kept once the message handler's tables are
// built, so that building them again starts from every registration made so
// far and not from nothing.
MessageHandler::MessageForwarders& StartupForwarders()
{
    static MessageHandler::MessageForwarders* forwarders = new MessageHandler::MessageForwarders();
    return *forwarders;
}

// Makes the start-up table cover every component class (abstract ones
// included; computed once) and the given class.
MessageForwarder& StartupForwarderFor(int classID)
{
    static int componentClassBound = -1;
    if (componentClassBound < 0)
    {
        std::vector<int> classes;
        Object::FindAllDerivedClasses(Component::kClassID, classes, false);
        componentClassBound = classes.empty() ? 0 : *std::max_element(classes.begin(), classes.end()) + 1;
    }
    MessageHandler::MessageForwarders& forwarders = StartupForwarders();
    const size_t needed = std::max(size_t(componentClassBound), size_t(classID) + 1);
    if (forwarders.size() < needed)
        forwarders.resize(needed);
    return forwarders[classID];
}

// The ID of a message of the message table, or -1. A notification message
// carries an ID of the notification numbering, which must never be read as
// a row of the table.
int TableMessageID(const MessageIdentifier& message)
{
    return (message.options & MessageIdentifier::kUseNotificationManager) ? -1 : message.messageID;
}

} // namespace

ActiveGameObjectLists& GetActiveGameObjectLists()
{
    // The heads are never freed, so that game objects destroyed late in
    // process exit still unlink safely; they are emptied at exit.
    static ActiveGameObjectLists* lists = new ActiveGameObjectLists();
    static struct EmptyAtExit
    {
        ~EmptyAtExit()
        {
            lists->tagged.ClearList();
            lists->untagged.ClearList();
        }
    } emptyAtExit;
    return *lists;
}

GameObject::GameObject(BaseAllocator* allocator, ObjectCreationMode mode)
    : EditorExtension(allocator, mode)
    , m_Component(AllocatorAdaptor<ComponentPair>(allocator))
    , m_Layer(0)
    , m_Tag(0)
    , m_IsActive(false)
    , m_IsDestroying(false)
    , m_SupportedMessages(0)
    , m_Name(AllocatorAdaptor<char>(allocator))
    , m_ActiveGONode(this)
{
}

GameObject::~GameObject()
{
    DetachComponents();
    m_ActiveGONode.RemoveFromList();
}

void GameObject::DetachComponents()
{
    Container entries(m_Component.get_allocator());
    entries.swap(m_Component);
    for (ComponentPair& entry : entries)
    {
        Component* component =
            entry.second.IsResolved()
                ? entry.second.Get()
                : ObjectCast<Component>(Object::LookupInstanceIDNoLock(entry.second.GetInstanceID()));
        if (component && component->NamesGameObject(*this))
            component->m_GameObject = LazyPtr<GameObject>();
    }
}

void GameObject::AwakeObject(int mode)
{
    UpdateSupportedMessages();
    UpdateActiveGameObjectList();
}

void GameObject::Reset()
{
    EditorExtension::Reset();
    m_Tag = 0;
    m_Layer = 0;
    // An active game object stays in the list its tag selects.
    if (m_IsActive)
        UpdateActiveGameObjectList();
}

void GameObject::SetName(const char* name)
{
    m_Name.assign(name ? name : "");
}

void GameObject::ClearFlagsAndReferences()
{
    SetObjectFlagsBits(0);
    DetachComponents();
}

void GameObject::SetObjectFlags(int value)
{
    EditorExtension::SetObjectFlags(value);
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (Component* component = m_Component[i].second.Get())
            component->SetObjectFlags(value);
    }
}

// --- components ---

void GameObject::AddComponentInternal(Component* component)
{
    m_Component.push_back(ComponentPair(component->GetClassIDVirtual(), LazyPtr<Component>(component)));
    component->SetObjectFlags(GetObjectFlags());
    component->m_GameObject = LazyPtr<GameObject>(this);
    component->AwakeObject(m_IsActive ? kActivateAwakeFromLoad : 0);

    MessageData data;
    data.SetObject(component, Component::kClassID);
    SendMessageAny(kOnDidAddComponent, data);

    UpdateSupportedMessages();
}

void GameObject::RemoveComponentAtIndex(int index)
{
    if (index < 0 || size_t(index) >= m_Component.size())
        return;
    Component* component = m_Component[index].second.Get();
    EraseComponentEntry(index);
    if (component)
        component->m_GameObject = LazyPtr<GameObject>();
    UpdateSupportedMessages();
}

void GameObject::ForgetComponent(Component& component)
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(&component);
    const int instanceID = component.GetInstanceID();
    const size_t before = m_Component.size();
    m_Component.erase(std::remove_if(m_Component.begin(), m_Component.end(),
                                     [address, instanceID](const ComponentPair& entry) {
                                         return entry.second.IsResolved() ? entry.second.GetWord() == address
                                                                          : entry.second.GetInstanceID() == instanceID;
                                     }),
                      m_Component.end());
    if (m_Component.size() != before)
        UpdateSupportedMessages();
}

int GameObject::GetComponentIndex(Component* component)
{
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (m_Component[i].second.Get() == component)
            return int(i);
    }
    return -1;
}

Component* GameObject::QueryComponentByClassID(int classID)
{
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (!Object::IsClassIDDerivedFromChecked(m_Component[i].first, classID))
            continue;
        // The stored ID comes from the file and is only corrected once the
        // game object's repair has loaded every component; a component loaded
        // and awoken during that repair may query its game object before then.
        Component* component = m_Component[i].second.Get();
        if (component && component->IsDerivedFrom(classID))
            return component;
    }
    return nullptr;
}

int GameObject::CountDerivedComponents(int classID) const
{
    int count = 0;
    for (const ComponentPair& entry : m_Component)
    {
        if (Object::IsClassIDDerivedFromChecked(entry.first, classID))
            ++count;
    }
    return count;
}

// --- activation ---

void GameObject::Activate()
{
    if (m_IsActive)
        return;
    m_IsActive = true;
    // A component's awake may add or remove components: the count is read each step.
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        Component* component = m_Component[i].second.Get();
        if (!component)
            continue;
        component->m_GameObject = LazyPtr<GameObject>(this);
        component->AwakeObject(kActivateAwakeFromLoad);
    }
    UpdateActiveGameObjectList();
}

void GameObject::Deactivate(int mode)
{
    if (!m_IsActive)
        return;
    m_IsActive = false;
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (Component* component = m_Component[i].second.Get())
            component->Deactivate(mode);
    }
    m_ActiveGONode.RemoveFromList();
}

void GameObject::WillDestroyGameObject()
{
    m_IsDestroying = true;
    Deactivate(kWillDestroyGameObjectDeactivate);
    // The list as it stands now: components a handler adds are not told.
    // Taken by instance ID, so that a component a handler destroys is
    // skipped rather than called through a stale pointer.
    std::vector<int> instanceIDs;
    instanceIDs.reserve(m_Component.size());
    for (const ComponentPair& entry : m_Component)
        instanceIDs.push_back(entry.second.GetInstanceID());
    for (int instanceID : instanceIDs)
    {
        if (Component* component = ObjectCast<Component>(PPtrToObject(instanceID)))
            component->WillDestroyComponent();
    }
}

void GameObject::CheckConsistency()
{
    EditorExtension::CheckConsistency();

    for (size_t i = 0; i < m_Component.size();)
    {
        const int instanceID = m_Component[i].second.GetInstanceID();
        if (!Object::IsInstanceIDAvailable(instanceID))
        {
            ReportGameObjectError(Format("Component %s could not be loaded when loading game object. Cleaning up!",
                                         Object::ClassIDToString(m_Component[i].first).c_str()),
                                  kComponentNotLoadedLine, this);
            EraseComponentEntry(int(i));
            continue;
        }
        ++i;
    }

    for (size_t i = 0; i < m_Component.size(); ++i)
        m_Component[i].second.Get();

    for (size_t i = 0; i < m_Component.size();)
    {
        Component* component = m_Component[i].second.Get();
        // A component listed twice would be told everything twice and
        // destroyed twice.
        const bool listedBefore =
            component && std::any_of(m_Component.begin(), m_Component.begin() + i,
                                     [component](ComponentPair& entry) { return entry.second.Get() == component; });
        if (listedBefore)
        {
            ReportGameObjectError("Component " + Object::GetClassName(component) +
                                      " is listed twice on the game object. Removing the second entry!",
                                  kComponentOfOtherGameObjectLine, this);
            EraseComponentEntry(int(i));
            continue;
        }
        if (component && component->GetGameObjectInstanceID() == GetInstanceID())
        {
            // Queries trust the stored class ID without resolving the
            // component: it must be the component's own.
            const int classID = component->GetClassIDVirtual();
            if (m_Component[i].first != classID)
            {
                ReportGameObjectError(Format("Component %s is listed with the class ID %d. Correcting it!",
                                             Object::GetClassName(component).c_str(), m_Component[i].first),
                                      kComponentOfOtherGameObjectLine, this);
                m_Component[i].first = classID;
            }
            ++i;
            continue;
        }
        if (component)
        {
            ReportGameObjectError("Failed to load component (" + Object::GetClassName(component) + ")! Removing it!",
                                  kComponentOfOtherGameObjectLine, this);
            component->SetObjectFlags(kHideAndDontSaveFlags);
        }
        else
        {
            ReportGameObjectError("Failed to load component (" + Object::ClassIDToString(m_Component[i].first) +
                                      ")! Removing it!",
                                  kComponentMissingLine, this);
        }
        EraseComponentEntry(int(i));
    }

    const bool hasTransform = std::any_of(m_Component.begin(), m_Component.end(),
                                          [](const ComponentPair& entry) { return entry.first == kTransformClassID; });
    if (!hasTransform)
    {
        ReportGameObjectError("Transform component could not be found on game object. Adding one!",
                              kMissingTransformLine, this);
        AddComponent(*this, kTransformClassID, nullptr, nullptr);
    }

    UpdateSupportedMessages();
}

// --- layer and tag ---

void GameObject::SetLayer(int layer)
{
    if (layer < 0 || layer >= 32)
    {
        ReportGameObjectError("A game object can only be in one layer. The layer needs to be in the range [0...31]",
                              kLayerOutOfRangeLine, this);
        return;
    }
    m_Layer = uint32_t(layer);
    MessageData data;
    SendMessageAny(kOnLayersChanged, data);
}

void GameObject::SetTag(uint16_t tag)
{
    m_Tag = tag;
    UpdateActiveGameObjectList();
    MessageData data;
    SendMessageAny(kOnLayersChanged, data);
}

void GameObject::UpdateActiveGameObjectList()
{
    m_ActiveGONode.RemoveFromList();
    if (!m_IsActive)
        return;
    ActiveGameObjectLists& lists = GetActiveGameObjectLists();
    (m_Tag != 0 ? lists.tagged : lists.untagged).PushBack(m_ActiveGONode);
}

// --- messages ---

uint32_t GameObject::CalculateSupportedMessages()
{
    uint32_t mask = 0;
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (Component* component = m_Component[i].second.Get())
            mask |= component->GetSupportedMessages();
    }
    return mask;
}

void GameObject::UpdateSupportedMessages()
{
    const uint32_t old = m_SupportedMessages;
    m_SupportedMessages = ~0u;
    if (m_IsDestroying || !m_IsActive)
        return;
    m_SupportedMessages = CalculateSupportedMessages();
    if (m_SupportedMessages == old)
        return;
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (Component* component = m_Component[i].second.Get())
            component->SupportedMessagesDidChange(m_SupportedMessages);
    }
}

void GameObject::SendMessageAny(const MessageIdentifier& message, MessageData& data)
{
    const MessageHandler& handler = GetMessageHandler();
    const int messageID = TableMessageID(message);
    // A receiver may add or remove components: the count is read again after each delivery.
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        const int classID = m_Component[i].first;
        if (!handler.HasMessageCallback(classID, messageID))
            continue;
        if (Component* component = m_Component[i].second.Get())
            handler.HandleMessage(component, classID, messageID, data);
    }
}

bool GameObject::WillHandleMessage(const MessageIdentifier& message)
{
    const MessageHandler& handler = GetMessageHandler();
    const int messageID = TableMessageID(message);
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        const int classID = m_Component[i].first;
        if (!handler.HasMessageCallback(classID, messageID))
            continue;
        Component* component = m_Component[i].second.Get();
        if (component && handler.WillHandle(component, classID, messageID))
            return true;
    }
    return false;
}

void SendMessageToObject(Object& object, const MessageIdentifier& message, MessageData& data)
{
    const MessageHandler& handler = GetMessageHandler();
    const int classID = object.GetClassIDVirtual();
    const int messageID = TableMessageID(message);
    if (handler.HasMessageCallback(classID, messageID))
        handler.HandleMessage(&object, classID, messageID, data);
}

void GameObject::RegisterMessageHandler(int classID, const MessageIdentifier& message, MessageHandlerFunction handler,
                                        int parameterClassID)
{
    if (classID < 0)
        return;
    if (TableMessageID(message) < 0)
    {
        ErrorString(Format("Can't register a handler of the message %s for the class with classID: %d: it is a "
                           "notification message or has not been numbered yet.",
                           message.messageName, classID));
        return;
    }
    StartupForwarderFor(classID).RegisterMessageCallback(message.messageID, handler, parameterClassID);
}

void GameObject::RegisterAllMessagesHandler(int classID, MessageHandlerFunction handler,
                                            CanHandleMessageFunction canHandle)
{
    if (classID < 0)
        return;
    StartupForwarderFor(classID).SetGeneralHandler(handler, canHandle);
}

void GameObject::InitializeMessageIdentifiers()
{
    GetMessageHandler().InitializeMessageIdentifiers();
}

void GameObject::InitializeMessageHandlers()
{
    // Only concrete classes are ever receivers; an abstract class above every
    // concrete one keeps no handlers of its own (its subclasses lie below).
    std::vector<int> classes;
    Object::FindAllDerivedClasses(Object::kClassID, classes, true);
    const size_t size = classes.empty() ? 0 : size_t(*std::max_element(classes.begin(), classes.end())) + 1;

    // The inherited handlers are filled into a copy: the registrations stay
    // as the classes made them.
    MessageHandler::MessageForwarders forwarders = StartupForwarders();
    forwarders.resize(size);

    // The nearest ancestor is applied first and only gaps are filled, so the
    // nearest definition wins.
    for (size_t classID = 0; classID < size; ++classID)
    {
        if (!Object::ClassIDToRTTI(int(classID)))
            continue;
        for (int base = Object::GetSuperClassID(int(classID)); base != 0; base = Object::GetSuperClassID(base))
        {
            if (size_t(base) < size)
                forwarders[classID].AddBaseMessages(forwarders[base]);
        }
    }

    GetMessageHandler().Initialize(forwarders);
}

void GameObject::ResetMessageHandlersForTests()
{
    MessageHandler::MessageForwarders& forwarders = StartupForwarders();
    forwarders.clear();
    forwarders.shrink_to_fit();
    GetMessageHandler().Initialize(forwarders);
}

// --- serialization ---

namespace
{
// How a component entry is described in the type tree: the class ID as
// "SInt32" (the entries themselves hold a plain int).
struct ComponentEntryDescription
{
    int first = 0;
    PPtr<Component> second;

    static const char* GetTypeString() { return "pair"; }
    void Transfer(TypeTreeTransfer& transfer)
    {
        transfer.TransferWithTypeString(first, "first", "SInt32");
        transfer.Transfer(second, "second");
    }
};
} // namespace

template <class TransferFunction>
void GameObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    if constexpr (TransferFunction::IsTypeTree())
    {
        std::vector<ComponentEntryDescription> description;
        transfer.Transfer(description, "m_Component", 0x10061);
    }
    else
    {
        transfer.Transfer(m_Component, "m_Component", 0x10061);
    }
    transfer.Transfer(m_Layer, "m_Layer");
    // The name lives in the game object's own allocator; the transfers take
    // a plain string.
    std::string name(m_Name.begin(), m_Name.end());
    transfer.Transfer(name, "m_Name");
    if (transfer.IsReading())
        m_Name.assign(name.begin(), name.end());
    transfer.Transfer(m_Tag, "m_Tag");
    transfer.TransferWithTypeString(m_IsActive, "m_IsActive", "UInt8", kMarkedFieldFlag);
    transfer.Align();
}
MIREL_IMPLEMENT_TRANSFER(GameObject)

} // namespace Mirel
