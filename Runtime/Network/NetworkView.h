#pragma once

// The component that makes a game object part of a network session: the
// view's ID (the same on every peer), the component whose state travels
// (m_Observed), how it travels, and which players have the view in scope and
// have had its initial state. Scope and initial-state bits are indexed by the
// scope index the manager gives each connected player.

#include "Platform/net/NetTypes.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Network/NetworkViewID.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/ListNode.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace Mirel
{

class BitStream;
class GameObject;
class NetworkView;
class StatePacker;
struct RPCParameters;

// What a state or a remote call tells its receiver about itself.
struct NetworkMessageInfo
{
    double timestamp = -1.0; // seconds, -1 without one
    int32_t sender = -1;     // the sending player's ID
    NetworkViewID viewID;
};

// Packs (writing) or applies (reading) the state of one observed component
// through the packer; answers the packer's changed flag.
typedef bool (*NetworkStateSerializer)(Component& observed, StatePacker& packer, const NetworkMessageInfo& info);

// The observed classes whose state travels, in the order a component is
// tested against them. The transform's serializer is the view's own; the
// others belong to the layers that own those classes, which install them.
enum NetworkStateClass
{
    kNetworkStateRigidbody = 0,
    kNetworkStateTransform,
    kNetworkStateAnimation,
    kNetworkStateScript,
    kNetworkStateClassCount
};

// What the scripting bridge does for the views (the networking layer cannot
// see scripts); installed once by the scripting bridge's installation.
struct NetworkScriptCalls
{
    // Invokes the named RPC on the first script of the game object that has
    // it; the stream stands at the call's first argument.
    void (*invokeRPC)(GameObject& gameObject, const std::string& name, BitStream& parameters,
                      const NetworkMessageInfo& info, NetworkView* view) = nullptr;
    // OnNetworkInstantiate on one script component of a network-instantiated
    // object, when its script has it.
    void (*networkInstantiated)(Component& script, const NetworkMessageInfo& info) = nullptr;
};

class NetworkView : public Behaviour
{
    MIREL_DECLARE_OBJECT(NetworkView, Behaviour, kNetworkViewClassID)
    MIREL_DECLARE_TRANSFER()

    NetworkView(BaseAllocator* allocator, ObjectCreationMode mode);
    ~NetworkView() override;

    // Joins the update lists by the enabled and active state, joins the
    // manager's list of every view, and with bit 0 of the mode gives a scene
    // ID the manager's current level prefix.
    void AwakeObject(int mode) override;
    // Without an observed component, observes the game object's Transform.
    void Reset() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    NetworkViewID GetViewID() const { return m_ViewID; }
    // Stores the ID and decides the owner's address from the ID's owner.
    void SetViewID(const NetworkViewID& viewID);
    SystemAddress GetOwnerAddress() const { return m_OwnerAddress; }
    int GetGroup() const { return m_Group; }
    void SetGroup(int group) { m_Group = group; }
    int GetStateSynchronization() const { return m_StateSynchronization; }
    void SetStateSynchronization(int mode) { m_StateSynchronization = mode; }
    Component* GetObserved() const { return m_Observed; }
    void SetObserved(Component* component) { m_Observed = component; }

    void SetScope(int scopeIndex, bool inScope);
    // Out of range: the view comes into scope for the index.
    bool GetScope(int scopeIndex);
    void SetInitialStateSent(int scopeIndex, bool sent);
    bool GetInitialStateSent(int scopeIndex) const;
    // After a disconnection: no player has the initial state, no owner.
    void ResetOnDisconnect();

    // State synchronisation. Sends this view's state: with broadcast to
    // every eligible player but the target, else to the target alone.
    void SendState(const SystemAddress& target, bool broadcast);
    // Builds the state message (127 or 128) into the stream; false when
    // nothing changed against the delta base or nothing could be packed.
    bool PackState(BitStream& stream, const uint8_t* deltaBase, size_t deltaBaseSize,
                   std::vector<uint8_t>* newDeltaState, uint8_t messageID);
    // Applies a received state; the stream stands after the view ID.
    void ReceiveState(BitStream& stream, const NetworkMessageInfo& info, uint8_t messageID);
    const std::vector<uint8_t>& GetLastSentState() const { return m_LastSentState; }
    bool HasReceivedInitialState() const { return m_HasReceivedInitialState; }

    // The serializers of the classes other layers own (null: that class is
    // not synchronised); installed once by the player's wiring.
    struct StateSerializers
    {
        NetworkStateSerializer rigidbody = nullptr;
        NetworkStateSerializer animation = nullptr;
        NetworkStateSerializer script = nullptr;
    };
    static void SetStateSerializers(const StateSerializers& serializers);
    static bool SerializeTransformState(Component& observed, StatePacker& packer, const NetworkMessageInfo& info);

    // Script remote procedure calls. Every script method carrying the RPC
    // attribute is registered by name with the manager's peer, now and with
    // every manager made later (the names of the built-in calls are never
    // taken).
    static void RegisterScriptRPC(const std::string& name);
    static const std::set<std::string>& GetScriptRPCNames();
    // The handler of every script RPC: finds the view, forwards a call with
    // a target player, lets the server relay and buffer it, then invokes it.
    static void ReceiveRPC(const RPCParameters& call);
    static void SetScriptCalls(const NetworkScriptCalls& calls);
    static const NetworkScriptCalls& GetScriptCalls();

    const std::vector<bool>& GetScopeBits() const { return m_Scope; }
    const std::vector<bool>& GetInitialStateSentBits() const { return m_InitialStateSent; }

    ListNode<NetworkView>& GetListNode() { return m_ListNode; }
    ListNode<NetworkView>& GetAllViewsNode() { return m_AllViewsNode; }

private:
    NetworkViewID m_ViewID;
    PPtr<Component> m_Observed;
    SystemAddress m_OwnerAddress;
    int m_Group;
    int m_StateSynchronization;
    std::vector<bool> m_InitialStateSent;
    std::vector<bool> m_Scope;
    std::vector<uint8_t> m_LastSentState;
    std::vector<uint8_t> m_LastReceivedState;
    bool m_HasReceivedInitialState;
    ListNode<NetworkView> m_ListNode;
    ListNode<NetworkView> m_AllViewsNode;
};

} // namespace Mirel
