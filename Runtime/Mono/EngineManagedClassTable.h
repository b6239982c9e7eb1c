#pragma once

// The fixed set of managed classes and methods that the native engine calls
// or tests against, filled by name when the script assemblies load.

#include <cstddef>

struct _MonoClass;
struct _MonoMethod;

namespace Mirel
{

struct EngineManagedClassTable
{
    _MonoClass* monoBehaviour; // the class of class ID 114, from the class table
    _MonoClass* component;
    _MonoClass* scriptableObject;
    _MonoClass* vector2;
    _MonoClass* vector3;
    _MonoClass* vector4;
    _MonoClass* rect;
    _MonoClass* quaternion;
    _MonoClass* matrix4x4;
    _MonoClass* resolution;
    _MonoClass* particle;
    _MonoClass* color;
    _MonoClass* color32;
    _MonoClass* raycastHit;
    _MonoClass* animationState;
    _MonoClass* collider;
    _MonoClass* camera;
    _MonoClass* renderTexture;
    _MonoClass* layerMask;
    _MonoClass* serializeField;
    _MonoClass* enumBase;
    _MonoClass* iEnumerator;
    _MonoClass* uInt16;
    _MonoClass* uInt32;
    _MonoClass* int16;
    _MonoClass* int32;
    _MonoClass* byte;
    _MonoClass* string;
    _MonoClass* floatSingle;
    _MonoClass* floatDouble;
    _MonoClass* waitForSeconds;
    _MonoClass* waitForFixedUpdate;
    _MonoClass* waitForEndOfFrame;
    _MonoClass* www;
    _MonoClass* iPhoneKeyboard;
    _MonoClass* unused;
    _MonoClass* mesh;
    _MonoClass* coroutine;
    _MonoClass* collision;
    _MonoClass* contactPoint;
    _MonoClass* controllerColliderHit;
    _MonoClass* event;
    _MonoClass* engineObject;
    _MonoClass* hideInInspector;
    _MonoClass* serializePrivateVariables;
    _MonoClass* rpc;
    _MonoClass* hostData;
    _MonoClass* bitStream;
    _MonoClass* networkPlayer;
    _MonoClass* networkViewID;
    _MonoClass* networkMessageInfo;
    _MonoClass* guiStyle;
    _MonoClass* animationCurve;
    _MonoClass* keyframe;
    _MonoClass* boneWeight;

    _MonoMethod* setupCoroutineInvokeMember;
    _MonoMethod* setupCoroutineInvokeStatic;
    _MonoMethod* getRequiredComponents;
    _MonoMethod* checkIsEditorScript;
    _MonoMethod* extractStackTrace;
    _MonoMethod* extractStringFromExceptionInternal;
    _MonoMethod* postprocessStacktrace;
    _MonoMethod* beginGUI;
    _MonoMethod* endGUI;
    _MonoMethod* beginWindows;
    _MonoMethod* beginTabControlSearch;
    _MonoMethod* endTabControlSearch;
    _MonoMethod* getKeyboardControl;
    _MonoMethod* setKeyboardControl;
    _MonoMethod* endWindows;
    _MonoMethod* cullAllTerrains;
    _MonoMethod* cullAllTerrainsShadowCaster;
    _MonoMethod* callLogCallback;

    _MonoClass* detailPrototype;
    _MonoClass* treePrototype;
    _MonoClass* treeInstance;
    _MonoClass* splatPrototype;
    _MonoClass* animationEvent;
    _MonoClass* assetBundleRequest;
    _MonoClass* assetBundleCreateRequest;
    _MonoClass* asyncOperation;
    _MonoClass* cacheIndex;
    _MonoClass* cachedFile;
    _MonoClass* idList;
    _MonoClass* guiEvent; // the same class as event
    _MonoClass* proceduralPropertyDescription;
};

// How one slot is filled.
enum EngineManagedSlotKind
{
    kSlotMonoBehaviourClass, // copied from the class table (class ID 114)
    kSlotEngineClass,        // namespace MirelEngine of the engine assembly
    kSlotCoreClass,          // the core library
    kSlotEngineMethod,       // a method of a MirelEngine class, any parameter count
    kSlotNeverFilled,
};

struct EngineManagedSlot
{
    EngineManagedSlotKind kind;
    const char* namespaceName; // core-library classes only
    const char* className;
    const char* methodName; // methods only
    // A missing optional class leaves its slot null without a message; a
    // missing optional ("silent") method likewise.
    bool optional;
    size_t offset; // of the slot in EngineManagedClassTable
};

// Every slot, in lookup order.
const EngineManagedSlot* GetEngineManagedSlots(int& count);

inline void*& EngineManagedSlotValue(EngineManagedClassTable& table, const EngineManagedSlot& slot)
{
    return *reinterpret_cast<void**>(reinterpret_cast<char*>(&table) + slot.offset);
}

} // namespace Mirel
