#pragma once

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/AllocatorAdaptor.h"
#include "Runtime/Utilities/ListNode.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Mirel
{

class Component;

// Deactivation modes with a meaning of their own; any other mode is passed
// through to the components unchanged.
enum DeactivateOperation
{
    kNormalDeactivate = 0,
    kWillDestroyGameObjectDeactivate = 3,
};

class GameObject;

// The two lists of active game objects: those with a tag other than 0, and
// the others. Created on first use, emptied at process exit.
struct ActiveGameObjectLists
{
    List<GameObject> tagged;
    List<GameObject> untagged;
};

ActiveGameObjectLists& GetActiveGameObjectLists();

// A named container of components with a layer, a tag and an active state.
class GameObject : public EditorExtension
{
    MIREL_DECLARE_OBJECT(GameObject, EditorExtension, kGameObjectClassID)
    MIREL_DECLARE_TRANSFER()

    typedef std::pair<int, LazyPtr<Component>> ComponentPair;
    typedef std::vector<ComponentPair, AllocatorAdaptor<ComponentPair>> Container;
    typedef std::basic_string<char, std::char_traits<char>, AllocatorAdaptor<char>> NameString;

    GameObject(BaseAllocator* allocator, ObjectCreationMode mode);
    // Leaves the active lists and detaches the components that are still in
    // memory and name it: a game object destroyed alone leaves none of them
    // pointing at it. (Destroying a game object normally deletes its
    // components first.)
    ~GameObject() override;

    void AwakeObject(int mode) override;
    // Drops component entries that cannot be loaded or belong to another
    // game object, and adds a Transform when there is none.
    void CheckConsistency() override;
    void Reset() override;
    const char* GetName() const override { return m_Name.c_str(); }
    void SetName(const char* name) override;
    // Empties the component list, detaching the components it held.
    void ClearFlagsAndReferences() override;
    // Stores the value and hands it to every component.
    void SetObjectFlags(int value) override;

    // --- components ---
    void AddComponentInternal(Component* component);
    void RemoveComponentAtIndex(int index);
    // Takes every entry that names the component out of the list (a
    // component being destroyed or detached on its own); the component's
    // link is its own business.
    void ForgetComponent(Component& component);
    // The index of the entry that resolves to the component, or -1.
    int GetComponentIndex(Component* component);
    // The first component whose class is classID or derives from it; null when
    // none. An entry listed under a wrong class ID is passed over.
    Component* QueryComponentByClassID(int classID);
    int CountDerivedComponents(int classID) const;
    template <class T>
    T* QueryComponent()
    {
        return static_cast<T*>(QueryComponentByClassID(T::kClassID));
    }

    int GetComponentCount() const { return int(m_Component.size()); }
    int GetComponentClassIDAtIndex(int index) const { return m_Component[index].first; }
    // The resolved component of an entry (null when it cannot be loaded).
    Component* GetComponentPtrAtIndex(int index) { return m_Component[index].second.Get(); }
    const Container& GetComponentContainer() const { return m_Component; }
    // The entries themselves, for the code that reads, clones or repairs game
    // objects; it keeps each component's m_GameObject in step.
    Container& GetComponentContainerInternal() { return m_Component; }

    // --- activation ---
    bool IsActive() const { return m_IsActive; }
    // Only the flag, telling no component: for code that builds game objects
    // (cloning makes every copy active before it is awoken).
    void SetIsActiveInternal(bool active) { m_IsActive = active; }
    void Activate();
    void Deactivate(int mode = kNormalDeactivate);
    bool IsDestroying() const { return m_IsDestroying; }
    // First step of destruction: marks the game object, deactivates it and
    // tells every component.
    void WillDestroyGameObject();

    // --- layer and tag ---
    uint32_t GetLayer() const { return m_Layer; }
    uint32_t GetLayerMask() const { return 1u << m_Layer; }
    // Layers 32 and above are refused with an error and nothing changes.
    void SetLayer(int layer);
    uint16_t GetTag() const { return m_Tag; }
    void SetTag(uint16_t tag);
    void UpdateActiveGameObjectList();
    bool IsInActiveList() const { return m_ActiveGONode.IsInList(); }

    // Static batching does not exist in the player; both serve the script API.
    bool GetIsStatic() const { return false; }
    void SetIsStatic(bool) {}

    // --- messages ---
    // All ones while inactive or being destroyed.
    uint32_t GetSupportedMessages() const { return m_SupportedMessages; }
    uint32_t CalculateSupportedMessages();
    void UpdateSupportedMessages();

    void SendMessageAny(const MessageIdentifier& message, MessageData& data);
    bool WillHandleMessage(const MessageIdentifier& message);

    // Start-up: classes register their handlers (post-initialisation), then
    // InitializeMessageHandlers lets every class inherit from its bases and
    // builds the message handler's tables. Building them again keeps every
    // handler registered before and adds the ones registered since.
    static void RegisterMessageHandler(int classID, const MessageIdentifier& message, MessageHandlerFunction handler,
                                       int parameterClassID);
    static void RegisterAllMessagesHandler(int classID, MessageHandlerFunction handler,
                                           CanHandleMessageFunction canHandle);
    static void InitializeMessageIdentifiers();
    static void InitializeMessageHandlers();
    // Forgets every registration and empties the tables: the classes of the
    // next test may reuse the class IDs.
    static void ResetMessageHandlersForTests();

private:
    void EraseComponentEntry(int index) { m_Component.erase(m_Component.begin() + index); }
    // Empties the list, detaching each listed component in memory that names
    // this game object. Resolved entries are trusted: the repair after load
    // and ForgetComponent keep them pointing at live components that name
    // this game object; unresolved ones are looked up without loading.
    void DetachComponents();

    // Serialized: "m_Component", "m_Layer", "m_Name", "m_Tag", "m_IsActive".
    Container m_Component;
    uint32_t m_Layer;
    uint16_t m_Tag;
    bool m_IsActive;
    bool m_IsDestroying;
    uint32_t m_SupportedMessages;
    NameString m_Name;
    ListNode<GameObject> m_ActiveGONode;
};

// Delivers the message to one object when its class handles it.
void SendMessageToObject(Object& object, const MessageIdentifier& message, MessageData& data);

} // namespace Mirel
