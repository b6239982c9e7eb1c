/*
 * Keeps each behaviour's list membership in step with its enabled switch and its game object's
 * active state, and owns the four process-wide managers. Waking, deactivating and SetEnabled lead
 * to UpdateEnabledState, which calls the concrete class's AddToManager or RemoveFromManager only
 * when the wanted state differs from the stored one. A manager files nodes under a key, pending at
 * first, until IntegrateLists moves them to the live list. InitializeClass has to run before the
 * Get functions, which return references through the pointers it fills.
 */
#include "Runtime/BaseClasses/Behaviour.h"

#include "Runtime/BaseClasses/PPtr.h"

namespace Mirel
{

namespace
{
BehaviourManager* gBehaviourManager = nullptr;
FixedBehaviourManager* gFixedBehaviourManager = nullptr;
LateBehaviourManager* gLateBehaviourManager = nullptr;
UpdateManager* gUpdateManager = nullptr;

// Takes the pointer by reference so that the reset reaches the global itself:
// BehaviourManagersExist then turns false and InitializeClass can create the manager again.
template <class T>
void DeleteManager(T*& manager)
{
    delete manager;
    manager = nullptr;
}
} // namespace

// --- Behaviour ---

void Behaviour::SetEnabled(bool enabled)
{
    if (enabled == m_Enabled)
        return;
    m_Enabled = enabled;
    UpdateEnabledState(IsActive());
}

void Behaviour::UpdateEnabledState(bool active)
{
    // Enabling a behaviour on an inactive game object gives false here, equal to the stored false,
    // so nothing is added until AwakeObject runs with the object active.
    const bool shouldBeAdded = active && m_Enabled;
    if (shouldBeAdded == m_IsAdded)
        return;
    m_IsAdded = shouldBeAdded;
    if (shouldBeAdded)
        AddToManager();
    else
        RemoveFromManager();
}

void Behaviour::AwakeObject(int mode)
{
    Component::AwakeObject(mode);
    UpdateEnabledState(IsActive());
}

void Behaviour::Deactivate(int mode)
{
    Component::Deactivate(mode);
    // Passes false instead of asking IsActive(), so the behaviour leaves even if its game object
    // still reports itself active.
    UpdateEnabledState(false);
}

void Behaviour::InitializeClass()
{
    if (!gBehaviourManager)
        gBehaviourManager = new BehaviourManager();
    if (!gFixedBehaviourManager)
        gFixedBehaviourManager = new FixedBehaviourManager();
    if (!gLateBehaviourManager)
        gLateBehaviourManager = new LateBehaviourManager();
    if (!gUpdateManager)
        gUpdateManager = new UpdateManager();
}

void Behaviour::CleanupClass()
{
    DeleteManager(gBehaviourManager);
    DeleteManager(gFixedBehaviourManager);
    DeleteManager(gLateBehaviourManager);
    DeleteManager(gUpdateManager);
}

BehaviourManager& GetBehaviourManager()
{
    return *gBehaviourManager;
}

FixedBehaviourManager& GetFixedBehaviourManager()
{
    return *gFixedBehaviourManager;
}

LateBehaviourManager& GetLateBehaviourManager()
{
    return *gLateBehaviourManager;
}

UpdateManager& GetUpdateManager()
{
    return *gUpdateManager;
}

bool BehaviourManagersExist()
{
    return gBehaviourManager != nullptr;
}

// --- BaseBehaviourManager ---

BaseBehaviourManager::~BaseBehaviourManager()
{
    for (KeyedLists::iterator it = m_Lists.begin(); it != m_Lists.end(); ++it)
    {
        // The nodes outlive the lists, so they are unlinked before the lists are freed; otherwise
        // they would keep links into freed memory.
        it->second.first->ClearList();
        it->second.second->ClearList();
        delete it->second.first;
        delete it->second.second;
    }
    m_Lists.clear();
}

void BaseBehaviourManager::AddBehaviour(BehaviourListNode& node, int key)
{
    KeyedLists::iterator it = m_Lists.find(key);
    // The first use of a key creates both lists together, so the other methods can follow either
    // pointer of an entry without a null test.
    if (it == m_Lists.end())
        it = m_Lists.insert(std::make_pair(key, Lists(new BehaviourList(), new BehaviourList()))).first;
    it->second.second->PushBack(node);
}

void BaseBehaviourManager::IntegrateLists()
{
    for (KeyedLists::iterator it = m_Lists.begin(); it != m_Lists.end(); ++it)
        it->second.first->AppendAll(*it->second.second);
}

size_t BaseBehaviourManager::Count() const
{
    size_t count = 0;
    for (KeyedLists::const_iterator it = m_Lists.begin(); it != m_Lists.end(); ++it)
        count += it->second.first->Count() + it->second.second->Count();
    return count;
}

template <class TransferFunction>
void Behaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // m_IsAdded is not transferred, as AwakeObject works it out again.
    transfer.TransferWithTypeString(m_Enabled, "m_Enabled", "UInt8", 0x101);
    transfer.Align();
}
MIREL_IMPLEMENT_TRANSFER(Behaviour)

} // namespace Mirel
