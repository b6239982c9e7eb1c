#pragma once

// A message that engine code sends to the components of a game object (or,
// for notification messages, to the watchers of an object). Every message is
// one statically constructed MessageIdentifier; definitions of the same name
// in several places are one message and share one ID.

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace Mirel
{

class Object;

// Types of the value that travels with a message: 0 for none, a class ID
// (an object pointer travels), or one of these pseudo class IDs.
enum MessageParameterType
{
    kNoMessageParameter = 0,
    kIntMessageParameter = 100000,
    kBoolMessageParameter = 100001,
    kFloatMessageParameter = 100002,
    kControllerColliderHitMessageParameter = 100003,
    kCollisionMessageParameter = 100004,
};

// What travels with a message: the type of the value and one word holding an
// object pointer, a record pointer, or the value itself.
struct MessageData
{
    int type = 0;
    uintptr_t data = 0;

    MessageData() {}

    void SetObject(Object* object, int classID)
    {
        type = classID;
        data = reinterpret_cast<uintptr_t>(object);
    }
    void SetInt(int value)
    {
        type = kIntMessageParameter;
        data = uintptr_t(uint32_t(value));
    }
    void SetBool(bool value)
    {
        type = kBoolMessageParameter;
        data = value ? 1 : 0;
    }
    void SetFloat(float value)
    {
        uint32_t bits;
        memcpy(&bits, &value, sizeof(bits));
        type = kFloatMessageParameter;
        data = bits;
    }
    void SetRecord(const void* record, int pseudoClassID)
    {
        type = pseudoClassID;
        data = reinterpret_cast<uintptr_t>(record);
    }

    Object* GetObject() const { return reinterpret_cast<Object*>(data); }
    int GetInt() const { return int(uint32_t(data)); }
    bool GetBool() const { return data != 0; }
    float GetFloat() const
    {
        uint32_t bits = uint32_t(data);
        float value;
        memcpy(&value, &bits, sizeof(value));
        return value;
    }
    const void* GetRecord() const { return reinterpret_cast<const void*>(data); }
};

class MessageIdentifier
{
public:
    enum Options
    {
        // Delivered to scripts through the script component's general handler.
        kSendToScripts = 1,
        // Numbered and delivered by the NotificationManager, not the message table.
        kUseNotificationManager = 2,
        // Not delivered to a disabled script component.
        kDontSendToDisabled = 4,
    };

    typedef std::vector<MessageIdentifier*> RegisteredMessages;
    typedef std::map<std::string, MessageIdentifier> SortedMessages;

    // Appends the identifier to the registered list. Meant for objects of
    // static storage duration: the list keeps the pointer for the whole run.
    explicit MessageIdentifier(const char* name, int options = 0, int parameterClassID = kNoMessageParameter,
                               const char* scriptParameterClassName = nullptr);
    // Copies are plain values and do not register.
    MessageIdentifier(const MessageIdentifier& other) = default;
    MessageIdentifier& operator=(const MessageIdentifier& other) = default;

    // Every registered identifier whose notification bit equals the argument,
    // merged by name; conflicting definitions are reported and the first stays.
    static SortedMessages GetSortedMessages(bool notificationMessages);
    // The identifiers in construction order (created on first use).
    static RegisteredMessages& GetRegisteredMessages();
    // Frees the list, not the identifiers.
    static void CleanupRegisteredMessages();

    const char* messageName;
    // The managed type in which scripts receive an integer parameter, or null.
    const char* scriptParameterClassName;
    // -1 until numbered at start-up.
    int messageID;
    int parameterClassID;
    int options;
};

// The built-in messages. Their IDs follow the byte order of their names.
extern MessageIdentifier kForceRecreateCollider;
extern MessageIdentifier kOnApplicationFocus;
extern MessageIdentifier kOnApplicationPause;
extern MessageIdentifier kOnApplicationQuit;
extern MessageIdentifier kOnBecameInvisible;
extern MessageIdentifier kOnBecameVisible;
extern MessageIdentifier kOnCollisionEnter;
extern MessageIdentifier kOnCollisionExit;
extern MessageIdentifier kOnCollisionStay;
extern MessageIdentifier kOnConnectedToServer;
extern MessageIdentifier kOnControllerColliderHit;
extern MessageIdentifier kOnDidAddComponent;
extern MessageIdentifier kOnDidModifyMesh;
extern MessageIdentifier kOnDidModifyMeshBounds;
extern MessageIdentifier kOnDidModifyMeshDelete;
extern MessageIdentifier kOnDidModifyMeshValidity;
extern MessageIdentifier kOnDisconnectedFromMasterServer;
extern MessageIdentifier kOnDisconnectedFromServer;
extern MessageIdentifier kOnFailedToConnect;
extern MessageIdentifier kOnFailedToConnectToMasterServer;
extern MessageIdentifier kOnJointBreak;
extern MessageIdentifier kOnLayersChanged;
extern MessageIdentifier kOnLevelWasLoaded;
extern MessageIdentifier kOnMasterServerEvent;
extern MessageIdentifier kOnParticleCollision;
extern MessageIdentifier kOnPlayerConnected;
extern MessageIdentifier kOnPlayerDisconnected;
extern MessageIdentifier kOnPostRender;
extern MessageIdentifier kOnPreCull;
extern MessageIdentifier kOnPreRender;
extern MessageIdentifier kOnServerInitialized;
extern MessageIdentifier kOnTerrainChanged;
extern MessageIdentifier kOnTransformChanged;
extern MessageIdentifier kOnTriggerEnter;
extern MessageIdentifier kOnTriggerExit;
extern MessageIdentifier kOnTriggerStay;
extern MessageIdentifier kOnWillRenderObject;
extern MessageIdentifier kSetLightmapIndex;
extern MessageIdentifier kShiftLightmapIndex;
// The one notification message: posted by every component's destructor.
extern MessageIdentifier kOnDestroyedComponent;

} // namespace Mirel
