#pragma once

#include "Runtime/BaseClasses/GameObject.h"

#include <cstdint>

namespace Mirel
{

class AABB;

// The base of everything a game object holds.
class Component : public EditorExtension
{
    MIREL_DECLARE_OBJECT(Component, EditorExtension, kComponentClassID)
    MIREL_DECLARE_TRANSFER()

    Component(BaseAllocator* allocator, ObjectCreationMode mode)
        : EditorExtension(allocator, mode)
    {
    }
    // Posts "OnDestroyedComponent" for the component to its watchers, then
    // leaves its game object's list: a component destroyed alone leaves no
    // entry behind that points at it.
    ~Component() override;

    // Does nothing; every component class calls it first.
    void AwakeObject(int mode) override {}
    // The game object's name, or the class name when detached.
    const char* GetName() const override;
    // Renames the game object; nothing when detached.
    void SetName(const char* name) override;
    // Detaches the component, taking it out of its game object's list too.
    void ClearFlagsAndReferences() override;
    // Repair after loading: a component whose game object does not list it
    // is detached. That game object would never destroy or tell it anything,
    // and the component would outlive it holding its address.
    void CheckConsistency() override;

    // The messages this component wants; the game object ORs them together.
    virtual uint32_t GetSupportedMessages() { return 0; }
    virtual void SupportedMessagesDidChange(uint32_t supported) {}
    virtual void WillDestroyComponent() {}
    virtual void Deactivate(int mode) {}
    // The bounds this component gives its game object in the game object's
    // own space (a renderer's, a mesh filter's mesh's); false when it gives
    // none. GetObjectLocalAABB decides whose bounds count.
    virtual bool GetLocalAABB(AABB& bounds) { return false; }

    // Null when detached.
    GameObject* GetGameObjectPtr() const { return m_GameObject.Get(); }
    GameObject& GetGameObject() const { return *m_GameObject.Get(); }
    int GetGameObjectInstanceID() const { return m_GameObject.GetInstanceID(); }
    // Whether the component's game object exists and is active.
    bool IsActive() const;

    template <class T>
    T* QueryComponent() const
    {
        GameObject* gameObject = GetGameObjectPtr();
        return gameObject ? gameObject->QueryComponent<T>() : nullptr;
    }

    // Sends to the components of the game object; nothing when detached.
    void SendMessageAny(const MessageIdentifier& message, MessageData& data);

private:
    friend class GameObject;

    // Detaches the component and takes every entry that names it out of the
    // list of the game object it named, when that game object is in memory.
    void LeaveGameObject();
    // Whether m_GameObject names the game object, resolved or not.
    bool NamesGameObject(const GameObject& gameObject) const
    {
        return m_GameObject.IsResolved() ? m_GameObject.GetWord() == reinterpret_cast<uintptr_t>(&gameObject)
                                         : m_GameObject.GetInstanceID() == gameObject.GetInstanceID();
    }

    // Serialized as "m_GameObject". Resolved lazily: a loaded component may
    // name its game object before that is loaded.
    mutable LazyPtr<GameObject> m_GameObject;
};

// Whether a component is enabled. InstallCore installs the behaviours' switch
// as the test; every component counts as enabled until then.
typedef bool IsComponentEnabledFunction(Component& component);
void SetIsComponentEnabledFunction(IsComponentEnabledFunction* function);
bool IsComponentEnabled(Component& component);

// Local bounds of a game object: from its renderer when the game object is
// active, else from its mesh filter's mesh; false and a zero box otherwise.
// Components that size themselves to their game object (colliders, joints)
// ask this; the graphics classes answer through GetLocalAABB.
bool GetObjectLocalAABB(GameObject& gameObject, AABB& out);

} // namespace Mirel
