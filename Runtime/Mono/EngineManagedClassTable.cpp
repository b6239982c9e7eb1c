/*
 * Describes as constant data how the pointers of EngineManagedClassTable are to be found: what
 * kind of managed thing belongs in a slot, the names to look it up by, whether it may be missing,
 * and the slot's byte offset. No lookup happens here and no class pointer is stored here. A caller
 * gets the array and its length from GetEngineManagedSlots, walks it in order, and reaches the
 * matching field through EngineManagedSlotValue, which adds the offset to the table's address.
 * Because the offset ties an entry to its field, the order of entries and the order of fields may
 * differ.
 */
#include "Runtime/Mono/EngineManagedClassTable.h"

#include <type_traits>

namespace Mirel
{

// offsetof is only guaranteed for standard-layout types, and EngineManagedSlotValue depends on it
// when it adds a byte offset to the table's address. Giving the struct a virtual function, or
// mixing public and private fields, would stop the build here.
static_assert(std::is_standard_layout<EngineManagedClassTable>::value, "slots are addressed by offset");
// 55 classes, 18 methods and 13 more classes make 86, which is 688 bytes with 8-byte pointers. A
// field added, removed or not of pointer size stops the build here. A new field needs both a new
// number and its own entry in kSlots, since this line measures the struct and not the array.
static_assert(sizeof(EngineManagedClassTable) == 86 * sizeof(void*), "the table has 86 slots");

// The method name stays null because the class itself is the result. The first argument is a field
// name that offsetof turns into a position, so a misspelt field fails to compile, while a misspelt
// class name is only noticed when the lookup runs.
#define MIREL_SLOT_ENGINE(field, name, optional)                                                                       \
    {                                                                                                                  \
        kSlotEngineClass, "MirelEngine", name, nullptr, optional, offsetof(EngineManagedClassTable, field)             \
    }
// Takes the namespace as an argument because core classes come from more than one: IEnumerator is
// in System.Collections, the others in System. The optional flag is fixed at false, so a core
// class is always marked as required.
#define MIREL_SLOT_CORE(field, ns, name)                                                                               \
    {                                                                                                                  \
        kSlotCoreClass, ns, name, nullptr, false, offsetof(EngineManagedClassTable, field)                             \
    }
// Both names are needed: the class is found first and the method within it. The silent argument
// lands in the same optional field that classes use. No parameter count is recorded, so an
// overloaded method name could not be told apart by its entry.
#define MIREL_SLOT_METHOD(field, klass, method, silent)                                                                \
    {                                                                                                                  \
        kSlotEngineMethod, "MirelEngine", klass, method, silent, offsetof(EngineManagedClassTable, field)              \
    }

namespace
{
// Names for the optional flag, so that the entries below read as words. The method entries pass
// plain true or false for the same field.
const bool kRequired = false;
// Code that uses a slot marked this way must expect null in it, as nothing reports the missing
// class.
const bool kOptional = true;

// The array order is the lookup order, and the offset decides where a result goes. Keyframe shows
// the difference: its entry follows CachedFile, yet its offset is that of field 53 counted from
// zero, between animationCurve and boneWeight, or byte 424 with 8-byte pointers. Two entries name
// the class Event, so event and guiEvent each get their own slot for it. The kSlotNeverFilled
// entry has null for all its names, so a loop must test the kind before it reads a name.
const EngineManagedSlot kSlots[] = {
    {kSlotMonoBehaviourClass, "MirelEngine", "MonoBehaviour", nullptr, kOptional,
     offsetof(EngineManagedClassTable, monoBehaviour)},
    MIREL_SLOT_ENGINE(component, "Component", kRequired),
    MIREL_SLOT_ENGINE(scriptableObject, "ScriptableObject", kRequired),
    MIREL_SLOT_ENGINE(vector2, "Vector2", kRequired),
    MIREL_SLOT_ENGINE(vector3, "Vector3", kRequired),
    MIREL_SLOT_ENGINE(vector4, "Vector4", kRequired),
    MIREL_SLOT_ENGINE(rect, "Rect", kRequired),
    MIREL_SLOT_ENGINE(quaternion, "Quaternion", kRequired),
    MIREL_SLOT_ENGINE(matrix4x4, "Matrix4x4", kRequired),
    MIREL_SLOT_ENGINE(resolution, "Resolution", kRequired),
    MIREL_SLOT_ENGINE(particle, "Particle", kRequired),
    MIREL_SLOT_ENGINE(color, "Color", kRequired),
    MIREL_SLOT_ENGINE(color32, "Color32", kRequired),
    MIREL_SLOT_ENGINE(raycastHit, "RaycastHit", kOptional),
    MIREL_SLOT_ENGINE(animationState, "AnimationState", kOptional),
    MIREL_SLOT_ENGINE(collider, "Collider", kOptional),
    MIREL_SLOT_ENGINE(camera, "Camera", kRequired),
    MIREL_SLOT_ENGINE(renderTexture, "RenderTexture", kRequired),
    MIREL_SLOT_ENGINE(layerMask, "LayerMask", kRequired),
    MIREL_SLOT_ENGINE(serializeField, "SerializeField", kRequired),
    MIREL_SLOT_CORE(enumBase, "System", "Enum"),
    MIREL_SLOT_CORE(iEnumerator, "System.Collections", "IEnumerator"),
    MIREL_SLOT_CORE(uInt16, "System", "UInt16"),
    MIREL_SLOT_CORE(uInt32, "System", "UInt32"),
    MIREL_SLOT_CORE(int16, "System", "Int16"),
    MIREL_SLOT_CORE(int32, "System", "Int32"),
    MIREL_SLOT_CORE(byte, "System", "Byte"),
    MIREL_SLOT_CORE(string, "System", "String"),
    MIREL_SLOT_CORE(floatSingle, "System", "Single"),
    MIREL_SLOT_CORE(floatDouble, "System", "Double"),
    MIREL_SLOT_ENGINE(waitForSeconds, "WaitForSeconds", kRequired),
    MIREL_SLOT_ENGINE(waitForFixedUpdate, "WaitForFixedUpdate", kRequired),
    MIREL_SLOT_ENGINE(waitForEndOfFrame, "WaitForEndOfFrame", kRequired),
    MIREL_SLOT_ENGINE(www, "WWW", kOptional),
    MIREL_SLOT_ENGINE(iPhoneKeyboard, "iPhoneKeyboard", kRequired),
    {kSlotNeverFilled, nullptr, nullptr, nullptr, kOptional, offsetof(EngineManagedClassTable, unused)},
    MIREL_SLOT_ENGINE(mesh, "Mesh", kOptional),
    MIREL_SLOT_ENGINE(coroutine, "Coroutine", kRequired),
    MIREL_SLOT_ENGINE(collision, "Collision", kOptional),
    MIREL_SLOT_ENGINE(contactPoint, "ContactPoint", kOptional),
    MIREL_SLOT_ENGINE(controllerColliderHit, "ControllerColliderHit", kOptional),
    MIREL_SLOT_ENGINE(event, "Event", kRequired),
    MIREL_SLOT_ENGINE(engineObject, "Object", kRequired),
    MIREL_SLOT_ENGINE(hideInInspector, "HideInInspector", kRequired),
    MIREL_SLOT_ENGINE(serializePrivateVariables, "SerializePrivateVariables", kRequired),
    MIREL_SLOT_ENGINE(rpc, "RPC", kOptional),
    MIREL_SLOT_ENGINE(hostData, "HostData", kOptional),
    MIREL_SLOT_ENGINE(bitStream, "BitStream", kOptional),
    MIREL_SLOT_ENGINE(networkPlayer, "NetworkPlayer", kOptional),
    MIREL_SLOT_ENGINE(networkViewID, "NetworkViewID", kOptional),
    MIREL_SLOT_ENGINE(networkMessageInfo, "NetworkMessageInfo", kOptional),
    MIREL_SLOT_ENGINE(guiStyle, "GUIStyle", kRequired),
    MIREL_SLOT_ENGINE(animationCurve, "AnimationCurve", kRequired),
    // Keyframe's slot stands here but is looked up after CachedFile.
    MIREL_SLOT_ENGINE(boneWeight, "BoneWeight", kRequired),

    MIREL_SLOT_METHOD(setupCoroutineInvokeMember, "SetupCoroutine", "InvokeMember", false),
    MIREL_SLOT_METHOD(setupCoroutineInvokeStatic, "SetupCoroutine", "InvokeStatic", false),
    MIREL_SLOT_METHOD(getRequiredComponents, "AttributeHelperEngine", "GetRequiredComponents", false),
    MIREL_SLOT_METHOD(checkIsEditorScript, "AttributeHelperEngine", "CheckIsEditorScript", false),
    MIREL_SLOT_METHOD(extractStackTrace, "StackTraceUtility", "ExtractStackTrace", false),
    MIREL_SLOT_METHOD(extractStringFromExceptionInternal, "StackTraceUtility", "ExtractStringFromExceptionInternal",
                      false),
    MIREL_SLOT_METHOD(postprocessStacktrace, "StackTraceUtility", "PostprocessStacktrace", false),
    MIREL_SLOT_METHOD(beginGUI, "GUIUtility", "BeginGUI", true),
    MIREL_SLOT_METHOD(endGUI, "GUIUtility", "EndGUI", true),
    MIREL_SLOT_METHOD(beginWindows, "GUI", "BeginWindows", true),
    MIREL_SLOT_METHOD(beginTabControlSearch, "GUIUtility", "BeginTabControlSearch", true),
    MIREL_SLOT_METHOD(endTabControlSearch, "GUIUtility", "EndTabControlSearch", true),
    MIREL_SLOT_METHOD(getKeyboardControl, "GUIUtility", "Internal_GetKeyboardControl", false),
    MIREL_SLOT_METHOD(setKeyboardControl, "GUIUtility", "Internal_SetKeyboardControl", false),
    MIREL_SLOT_METHOD(endWindows, "GUI", "EndWindows", true),
    MIREL_SLOT_METHOD(cullAllTerrains, "Terrain", "CullAllTerrains", true),
    MIREL_SLOT_METHOD(cullAllTerrainsShadowCaster, "Terrain", "CullAllTerrainsShadowCaster", true),
    MIREL_SLOT_METHOD(callLogCallback, "Application", "CallLogCallback", false),

    MIREL_SLOT_ENGINE(detailPrototype, "DetailPrototype", kOptional),
    MIREL_SLOT_ENGINE(treePrototype, "TreePrototype", kOptional),
    MIREL_SLOT_ENGINE(treeInstance, "TreeInstance", kOptional),
    MIREL_SLOT_ENGINE(splatPrototype, "SplatPrototype", kOptional),
    MIREL_SLOT_ENGINE(animationEvent, "AnimationEvent", kRequired),
    MIREL_SLOT_ENGINE(assetBundleRequest, "AssetBundleRequest", kRequired),
    MIREL_SLOT_ENGINE(assetBundleCreateRequest, "AssetBundleCreateRequest", kRequired),
    MIREL_SLOT_ENGINE(asyncOperation, "AsyncOperation", kRequired),
    MIREL_SLOT_ENGINE(cacheIndex, "CacheIndex", kRequired),
    MIREL_SLOT_ENGINE(cachedFile, "CachedFile", kOptional),
    MIREL_SLOT_ENGINE(keyframe, "Keyframe", kRequired),
    MIREL_SLOT_ENGINE(idList, "IDList", kRequired),
    MIREL_SLOT_ENGINE(guiEvent, "Event", kRequired),
    MIREL_SLOT_ENGINE(proceduralPropertyDescription, "ProceduralPropertyDescription", kOptional),
};
} // namespace

// The returned array is static and constant: it lives as long as the program, and the caller must
// not free it. The length comes back through count, whose earlier value is ignored.
const EngineManagedSlot* GetEngineManagedSlots(int& count)
{
    // Dividing the sizes works because kSlots is a real array in this scope; on the returned
    // pointer the same expression would give a wrong number. An entry added above is counted
    // without any change here.
    count = int(sizeof(kSlots) / sizeof(kSlots[0]));
    return kSlots;
}

} // namespace Mirel
