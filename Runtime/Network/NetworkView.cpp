#include "Runtime/Network/NetworkView.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Network/NetworkManager.h"

namespace Mirel
{

template <class TransferFunction>
void NetworkView::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_StateSynchronization, "m_StateSynchronization");
    transfer.Transfer(m_Observed, "m_Observed");
    transfer.Transfer(m_ViewID, "m_ViewID", 0x10);
}
MIREL_IMPLEMENT_TRANSFER(NetworkView)

NetworkView::NetworkView(BaseAllocator* allocator, ObjectCreationMode mode)
    : Behaviour(allocator, mode)
    , m_Group(0)
    , m_StateSynchronization(1)
    , m_ListNode(this)
    , m_AllViewsNode(this)
{
    m_OwnerAddress.binaryAddress = 0;
}

NetworkView::~NetworkView()
{
    m_ListNode.RemoveFromList();
    m_AllViewsNode.RemoveFromList();
}

void NetworkView::AwakeObject(int mode)
{
    Super::AwakeObject(mode);
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
        return;
    manager->AddToAllViews(m_AllViewsNode);
    if ((mode & 1) != 0 && m_ViewID.IsSceneID())
        m_ViewID.SetLevelPrefix(manager->GetLevelPrefix());
}

void NetworkView::Reset()
{
    Super::Reset();
    if (m_Observed.IsNull() && GetGameObjectPtr() != nullptr)
        m_Observed = GetGameObjectPtr()->QueryComponentByClassID(Transform::kClassID);
}

void NetworkView::AddToManager()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
        return;
    if (m_StateSynchronization != 0)
        manager->AddSyncedView(m_ListNode);
    else
        manager->AddUnsyncedView(m_ListNode);
}

void NetworkView::RemoveFromManager()
{
    m_ListNode.RemoveFromList();
}

void NetworkView::SetViewID(const NetworkViewID& viewID)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
    {
        m_ViewID = viewID;
        return;
    }
    manager->NetworkLog(nullptr, "Assigning a view ID: old view ID '%s', new view ID '%s'\n",
                        m_ViewID.ToString().c_str(), viewID.ToString().c_str());
    if (manager->GetViewIDOwner(viewID) == manager->GetPlayerID())
        m_OwnerAddress = manager->GetLocalAddress();
    else if (manager->IsServer())
        m_OwnerAddress = manager->GetPlayerAddress(manager->GetViewIDOwner(viewID));
    else
        m_OwnerAddress.binaryAddress = 0;
    m_Scope.resize(manager->GetScopeIndicesInUse().size(), true);
    m_ViewID = viewID;
}

void NetworkView::SetScope(int scopeIndex, bool inScope)
{
    if (scopeIndex < 0)
        return;
    NetworkManager* manager = GetNetworkManagerPtr();
    const char* format = "Scope index %d is now %s scope for %s";
    if (size_t(scopeIndex) >= m_Scope.size())
    {
        m_Scope.resize(size_t(scopeIndex) + 1, false);
        format = "New scope index %d is now %s scope for %s";
    }
    m_Scope[size_t(scopeIndex)] = inScope;
    if (manager != nullptr)
        manager->NetworkInfo(nullptr, format, scopeIndex, inScope ? "in" : "out of", m_ViewID.ToString().c_str());
}

bool NetworkView::GetScope(int scopeIndex)
{
    if (scopeIndex >= 0 && size_t(scopeIndex) < m_Scope.size())
        return m_Scope[size_t(scopeIndex)];
    SetScope(scopeIndex, true);
    return true;
}

void NetworkView::SetInitialStateSent(int scopeIndex, bool sent)
{
    if (scopeIndex < 0)
        return;
    if (size_t(scopeIndex) < m_InitialStateSent.size())
    {
        m_InitialStateSent[size_t(scopeIndex)] = sent;
        if (NetworkManager* manager = GetNetworkManagerPtr())
            manager->NetworkInfo(nullptr, "Initial state being sent to index %d", scopeIndex);
    }
    else if (sent)
    {
        m_InitialStateSent.resize(size_t(scopeIndex) + 1, false);
        m_InitialStateSent[size_t(scopeIndex)] = true;
    }
}

bool NetworkView::GetInitialStateSent(int scopeIndex) const
{
    return scopeIndex >= 0 && size_t(scopeIndex) < m_InitialStateSent.size() && m_InitialStateSent[size_t(scopeIndex)];
}

void NetworkView::ResetOnDisconnect()
{
    std::vector<bool>().swap(m_InitialStateSent);
    m_OwnerAddress.binaryAddress = 0;
}

} // namespace Mirel
