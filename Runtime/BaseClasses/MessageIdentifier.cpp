/*
 * Collects message definitions as they are constructed and turns them into a table sorted by name.
 * Each identifier adds its own address to one shared list, mostly during static initialisation,
 * and starts without a number. GetSortedMessages later reads that list, keeps one definition per
 * name and logs those that disagree; the message handler numbers the result and writes the numbers
 * back through the listed pointers. Both steps need the list intact, so they must come before
 * CleanupRegisteredMessages.
 */
#include "Runtime/BaseClasses/MessageIdentifier.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Utilities/LogAssert.h"

namespace Mirel
{

namespace
{
// Constant-initialised, so identifiers constructed during static
// initialisation of any translation unit find it in a known state.
MessageIdentifier::RegisteredMessages* gRegisteredMessages = nullptr;
} // namespace

// Registers the object's address, not a copy, so an identifier built this way must stay in place
// for as long as the list is used. The name is kept as a pointer too, so its text must live
// equally long. The ID stays -1 until the message handler numbers the messages.
MessageIdentifier::MessageIdentifier(const char* name, int options_, int parameterClassID_,
                                     const char* scriptParameterClassName_)
    : messageName(name)
    , scriptParameterClassName(scriptParameterClassName_)
    , messageID(-1)
    , parameterClassID(parameterClassID_)
    , options(options_)
{
    GetRegisteredMessages().push_back(this);
}

MessageIdentifier::RegisteredMessages& MessageIdentifier::GetRegisteredMessages()
{
    // Created on first use because C++ does not fix the order in which static objects of different
    // translation units are constructed, so any identifier may be the first to arrive.
    if (!gRegisteredMessages)
        gRegisteredMessages = new RegisteredMessages();
    return *gRegisteredMessages;
}

// Frees the list only; the identifiers and the numbers they hold are untouched. Identifiers
// registered earlier do not come back, so a later GetSortedMessages sees just those constructed
// after this call.
void MessageIdentifier::CleanupRegisteredMessages()
{
    delete gRegisteredMessages;
    // Without the reset, the next GetRegisteredMessages would return the deleted list.
    gRegisteredMessages = nullptr;
}

// Returns either the notification messages or the others, never a mix. Conflicts are logged but do
// not stop the work: the definition registered first stays in the result.
MessageIdentifier::SortedMessages MessageIdentifier::GetSortedMessages(bool notificationMessages)
{
    SortedMessages sorted;
    for (const MessageIdentifier* message : GetRegisteredMessages())
    {
        const bool isNotification = (message->options & kUseNotificationManager) != 0;
        if (isNotification != notificationMessages)
            continue;
        // Insert leaves an existing entry alone. If OnJointBreak were defined a second time with
        // an int parameter, the first definition's float would remain and the checks below would
        // report the second.
        auto inserted = sorted.insert(SortedMessages::value_type(message->messageName, *message));
        if (inserted.second)
            continue;

        const MessageIdentifier& stored = inserted.first->second;
        const std::string name = message->messageName;
        if (stored.parameterClassID != message->parameterClassID)
        {
            ErrorString("There are conflicting definitions of the message: " + name +
                        ". The parameter of one message has to be the same across all definitions of that message.");
        }
        // Script type names are static texts: one definition shares one pointer.
        if (stored.scriptParameterClassName != message->scriptParameterClassName)
        {
            ErrorString("There are conflicting definitions of the message: " + name +
                        ". The parameter of one message has to be the same across all definitions of that message.");
        }
        if (stored.options != message->options)
            ErrorString("There are conflicting options of the message: " + name);
    }
    return sorted;
}

// The built-in messages, in the byte order of their names.
MessageIdentifier kForceRecreateCollider("ForceRecreateCollider");
// The numbering comes from the sorted table, not from the order of these lines. A new name shifts
// every later ID: with only the messages listed here OnApplicationPause is 2, and adding an
// OnApplicationLoad would make it 3. Code should therefore go by identifier or name, not by a
// fixed number.
MessageIdentifier kOnApplicationFocus("OnApplicationFocus", MessageIdentifier::kSendToScripts, kBoolMessageParameter);
MessageIdentifier kOnApplicationPause("OnApplicationPause", MessageIdentifier::kSendToScripts, kBoolMessageParameter);
MessageIdentifier kOnApplicationQuit("OnApplicationQuit", MessageIdentifier::kSendToScripts);
MessageIdentifier kOnBecameInvisible("OnBecameInvisible", MessageIdentifier::kSendToScripts);
MessageIdentifier kOnBecameVisible("OnBecameVisible", MessageIdentifier::kSendToScripts);
MessageIdentifier kOnCollisionEnter("OnCollisionEnter", MessageIdentifier::kSendToScripts, kCollisionMessageParameter);
MessageIdentifier kOnCollisionExit("OnCollisionExit", MessageIdentifier::kSendToScripts, kCollisionMessageParameter);
MessageIdentifier kOnCollisionStay("OnCollisionStay", MessageIdentifier::kSendToScripts, kCollisionMessageParameter);
MessageIdentifier kOnConnectedToServer("OnConnectedToServer", MessageIdentifier::kSendToScripts);
MessageIdentifier kOnControllerColliderHit("OnControllerColliderHit", MessageIdentifier::kSendToScripts,
                                           kControllerColliderHitMessageParameter);
// With options of 0 this message does not reach a class through its general handler test in
// CanHandle; the class needs a handler registered or inherited for this ID.
MessageIdentifier kOnDidAddComponent("OnDidAddComponent", 0, kComponentClassID);
MessageIdentifier kOnDidModifyMesh("OnDidModifyMesh");
MessageIdentifier kOnDidModifyMeshBounds("OnDidModifyMeshBounds");
MessageIdentifier kOnDidModifyMeshDelete("OnDidModifyMeshDelete");
MessageIdentifier kOnDidModifyMeshValidity("OnDidModifyMeshValidity");
// The value travels as an int; the last argument names the type for scripts. GetSortedMessages
// compares that name by pointer.
MessageIdentifier kOnDisconnectedFromMasterServer("OnDisconnectedFromMasterServer", MessageIdentifier::kSendToScripts,
                                                  kIntMessageParameter, "NetworkDisconnection");
MessageIdentifier kOnDisconnectedFromServer("OnDisconnectedFromServer", MessageIdentifier::kSendToScripts,
                                            kIntMessageParameter, "NetworkDisconnection");
MessageIdentifier kOnFailedToConnect("OnFailedToConnect", MessageIdentifier::kSendToScripts, kIntMessageParameter,
                                     "NetworkConnectionError");
MessageIdentifier kOnFailedToConnectToMasterServer("OnFailedToConnectToMasterServer", MessageIdentifier::kSendToScripts,
                                                   kIntMessageParameter, "NetworkConnectionError");
MessageIdentifier kOnJointBreak("OnJointBreak", MessageIdentifier::kSendToScripts, kFloatMessageParameter);
MessageIdentifier kOnLayersChanged("OnLayersChanged");
MessageIdentifier kOnLevelWasLoaded("OnLevelWasLoaded", MessageIdentifier::kSendToScripts, kIntMessageParameter);
MessageIdentifier kOnMasterServerEvent("OnMasterServerEvent", MessageIdentifier::kSendToScripts, kIntMessageParameter,
                                       "MasterServerEvent");
MessageIdentifier kOnParticleCollision("OnParticleCollision", MessageIdentifier::kSendToScripts, kGameObjectClassID);
MessageIdentifier kOnPlayerConnected("OnPlayerConnected", MessageIdentifier::kSendToScripts, kIntMessageParameter,
                                     "NetworkPlayer");
MessageIdentifier kOnPlayerDisconnected("OnPlayerDisconnected", MessageIdentifier::kSendToScripts, kIntMessageParameter,
                                        "NetworkPlayer");
// The dispatch tables test only kSendToScripts, so a positive answer from them says nothing about
// whether the receiver is enabled.
MessageIdentifier kOnPostRender("OnPostRender",
                                MessageIdentifier::kSendToScripts | MessageIdentifier::kDontSendToDisabled);
MessageIdentifier kOnPreCull("OnPreCull", MessageIdentifier::kSendToScripts | MessageIdentifier::kDontSendToDisabled);
MessageIdentifier kOnPreRender("OnPreRender",
                               MessageIdentifier::kSendToScripts | MessageIdentifier::kDontSendToDisabled);
MessageIdentifier kOnServerInitialized("OnServerInitialized", MessageIdentifier::kSendToScripts, kIntMessageParameter,
                                       "NetworkPlayer");
MessageIdentifier kOnTerrainChanged("OnTerrainChanged", MessageIdentifier::kSendToScripts, kIntMessageParameter,
                                    "TerrainChangedFlags");
MessageIdentifier kOnTransformChanged("OnTransformChanged", 0, kIntMessageParameter);
// Parameter classes are compared for equality when the tables are built. A handler declared with a
// class derived from the collider class would be reported and its bit left clear.
MessageIdentifier kOnTriggerEnter("OnTriggerEnter", MessageIdentifier::kSendToScripts, kColliderClassID);
MessageIdentifier kOnTriggerExit("OnTriggerExit", MessageIdentifier::kSendToScripts, kColliderClassID);
MessageIdentifier kOnTriggerStay("OnTriggerStay", MessageIdentifier::kSendToScripts, kColliderClassID);
MessageIdentifier kOnWillRenderObject("OnWillRenderObject",
                                      MessageIdentifier::kSendToScripts | MessageIdentifier::kDontSendToDisabled);
MessageIdentifier kSetLightmapIndex("SetLightmapIndex", MessageIdentifier::kSendToScripts, kIntMessageParameter);
MessageIdentifier kShiftLightmapIndex("ShiftLightmapIndex", MessageIdentifier::kSendToScripts, kIntMessageParameter);
// Stands outside the name order above because the flag keeps it out of the numbered table. Its
// messageID stays -1, which HasMessageCallback answers with false.
MessageIdentifier kOnDestroyedComponent("OnDestroyedComponent", MessageIdentifier::kUseNotificationManager);

} // namespace Mirel
