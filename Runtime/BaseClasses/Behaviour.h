#pragma once

// A component that can be switched on and off, and the per-frame lists that
// enabled, active behaviours join.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/ListNode.h"

#include <map>
#include <utility>

namespace Mirel
{

class Behaviour : public Component
{
    MIREL_DECLARE_ABSTRACT_OBJECT(Behaviour, Component, kBehaviourClassID)
    MIREL_DECLARE_TRANSFER()

    Behaviour(BaseAllocator* allocator, ObjectCreationMode mode)
        : Component(allocator, mode)
        , m_Enabled(true)
        , m_IsAdded(false)
    {
    }

    // The phase operations the behaviour managers call; empty by default.
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}

    // Stores the switch and joins or leaves the managers when the
    // should-be-added state changes. The same value does nothing.
    virtual void SetEnabled(bool enabled);
    bool GetEnabled() const { return m_Enabled; }
    // Whether AddToManager is in force.
    bool IsAddedToManager() const { return m_IsAdded; }

    // Joins or leaves whatever the concrete class keeps the behaviour in.
    virtual void AddToManager() = 0;
    virtual void RemoveFromManager() = 0;

    // Added exactly when active and enabled; the flag is stored before the
    // add or remove runs.
    void UpdateEnabledState(bool active);

    void AwakeObject(int mode) override;
    // Leaves the lists; the enabled switch stays.
    void Deactivate(int mode) override;

    // Class callbacks: create and destroy the four behaviour managers.
    static void InitializeClass();
    static void CleanupClass();

protected:
    // Serialized as "m_Enabled".
    bool m_Enabled;

private:
    bool m_IsAdded;
};

typedef ListNode<Behaviour> BehaviourListNode;

// One per-frame list of behaviours, ordered by a signed key (a script's
// execution order) and, within a key, by the order of adding. A behaviour
// added during a pass waits in the key's pending list until the next pass.
class BaseBehaviourManager
{
public:
    BaseBehaviourManager() {}
    BaseBehaviourManager(const BaseBehaviourManager&) = delete;
    BaseBehaviourManager& operator=(const BaseBehaviourManager&) = delete;
    // Unlinks every node (the nodes belong to their behaviours) and frees the lists.
    virtual ~BaseBehaviourManager();

    // The phase operation: one pass.
    virtual void Update() = 0;

    // Appends the node to the key's pending list, unlinking it first.
    void AddBehaviour(BehaviourListNode& node, int key);
    // Unlinks the node; an emptied key keeps its lists.
    void RemoveBehaviour(BehaviourListNode& node) { node.RemoveFromList(); }

    // Moves every pending node, key by key and in order, to the end of its
    // key's live list.
    void IntegrateLists();

    void CommonUpdate() { RunPass<&Behaviour::Update>(); }
    void CommonFixedUpdate() { RunPass<&Behaviour::FixedUpdate>(); }
    void CommonLateUpdate() { RunPass<&Behaviour::LateUpdate>(); }

    // The number of live and pending members (walks the lists).
    size_t Count() const;

private:
    typedef List<Behaviour> BehaviourList;
    // (live, pending)
    typedef std::pair<BehaviourList*, BehaviourList*> Lists;
    typedef std::map<int, Lists> KeyedLists;

    // Each key's live list is swapped into a local head and every node is put
    // back on the live list just before its behaviour is called. A behaviour
    // removed before its turn has left the local head and is not called; one
    // added during the pass sits in the pending list.
    template <void (Behaviour::*Call)()>
    void RunPass()
    {
        IntegrateLists();
        for (KeyedLists::iterator it = m_Lists.begin(); it != m_Lists.end(); ++it)
        {
            BehaviourList& live = *it->second.first;
            BehaviourList local;
            BehaviourList::SwapLists(local, live);
            while (!local.empty())
            {
                BehaviourListNode& node = local.front();
                live.PushBack(node);
                (node.GetData()->*Call)();
            }
        }
    }

    KeyedLists m_Lists;
};

class BehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override { CommonUpdate(); }
};

class FixedBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override { CommonFixedUpdate(); }
};

class LateBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override { CommonLateUpdate(); }
};

// An Update-phase list that runs after the queued script messages.
class UpdateManager : public BaseBehaviourManager
{
public:
    void Update() override { CommonUpdate(); }
};

// The process-wide managers; they exist between Behaviour's class
// initialisation and clean-up.
BehaviourManager& GetBehaviourManager();
FixedBehaviourManager& GetFixedBehaviourManager();
LateBehaviourManager& GetLateBehaviourManager();
UpdateManager& GetUpdateManager();
// False outside that span.
bool BehaviourManagersExist();

} // namespace Mirel
