#include "Runtime/Misc/GameObjectUtility.h"

#include "Runtime/BaseClasses/AddComponent.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/SeamRegistry.h"
#include "Runtime/Utilities/StringUtility.h"

#include <cstdarg>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

namespace Mirel
{

namespace
{

// The lines the reports carry, whatever their place in this file.
constexpr int kRequiredComponentFailedLine = 139;
constexpr int kScriptRequirementFailedLine = 272;
constexpr int kFirstNameFailedLine = 333;
constexpr int kOtherNameFailedLine = 341;
constexpr int kImmediateDestructionDisabledLine = 885;
constexpr int kBehaviourDestroyedTwiceLine = 899;
constexpr int kComponentOfDestroyedGameObjectLine = 909;
constexpr int kCannotRemoveComponentLine = 916;
constexpr int kComponentRemovingFailureLine = 954;
constexpr int kGameObjectDestroyedTwiceLine = 969;

const char* const kDestroyedTwiceMessage =
    "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy.";

void ReportError(const std::string& message, int line, int instanceID)
{
    ReportLogMessageString(message, 0, MIREL_SOURCE_FILE, line, kLogModeError, instanceID, 0);
}

// --- the rule tables ---

struct ComponentRules
{
    std::map<int, std::set<int>> required;
    std::set<int> allowedMultipleTimes;
};

struct RequirementPair
{
    const char* component;
    const char* requires;
};

// In the order they are entered.
const RequirementPair kRequirementPairs[] = {
    {"Renderer", "Transform"},
    {"MeshFilter", "Transform"},
    {"ParticleAnimator", "Transform"},
    {"EllipsoidParticleEmitter", "Transform"},
    {"WorldParticleCollider", "Transform"},
    {"Camera", "Transform"},
    {"Light", "Transform"},
    {"Rigidbody", "Transform"},
    {"GUIElement", "Transform"},
    {"AudioSource", "Transform"},
    {"AudioListener", "Transform"},
    {"AudioReverbZone", "Transform"},
    {"AudioLowPassFilter", "AudioBehaviour"},
    {"AudioEchoFilter", "AudioBehaviour"},
    {"AudioDistortionFilter", "AudioBehaviour"},
    {"AudioReverbFilter", "AudioBehaviour"},
    {"AudioHighPassFilter", "AudioBehaviour"},
    {"AudioChorusFilter", "AudioBehaviour"},
    {"TextMesh", "Transform"},
    {"Collider", "Transform"},
    {"Joint", "Rigidbody"},
    {"ConstantForce", "Rigidbody"},
    {"FlareLayer", "Camera"},
    {"GUILayer", "Camera"},
    {"Halo", "Transform"},
};

const char* const kAllowedMultipleTimes[] = {
    "HingeJoint",  "FixedJoint", "CharacterJoint", "ConfigurableJoint",
    "AudioSource", "Skybox",     "MonoBehaviour",  "NetworkView",
};

ComponentRules BuildComponentRules()
{
    ComponentRules rules;
    for (const RequirementPair& pair : kRequirementPairs)
    {
        const int component = Object::CStringToClassID(pair.component);
        const int required = Object::CStringToClassID(pair.requires);
        if (component < 0 || required < 0)
            continue;
        std::vector<int> derived;
        Object::FindAllDerivedClasses(component, derived, false);
        for (int classID : derived)
            rules.required[classID].insert(required);
    }
    for (const char* name : kAllowedMultipleTimes)
    {
        const int classID = Object::CStringToClassID(name);
        if (classID >= 0)
            rules.allowedMultipleTimes.insert(classID);
    }
    return rules;
}

const ComponentRules& GetComponentRules()
{
    static const ComponentRules rules = BuildComponentRules();
    return rules;
}

// --- hooks ---

PrimitiveHooks gPrimitiveHooks;

// --- adding ---

bool HasDerivedComponent(const GameObject& gameObject, int classID)
{
    return gameObject.CountDerivedComponents(classID) != 0;
}

// "Adding component failed. ..." naming every concrete class derived from the abstract one.
std::string RequiredAbstractMessage(int classID, const GameObject& gameObject)
{
    std::vector<int> concrete;
    Object::FindAllDerivedClasses(classID, concrete, true);
    std::string names;
    for (size_t i = 0; i < concrete.size(); ++i)
    {
        if (i != 0)
            names += " or ";
        names += "'" + Object::ClassIDToString(concrete[i]) + "'";
    }
    return Format("Adding component failed. Add required component of type %s to the game object '%s' first.",
                  names.c_str(), gameObject.GetName());
}

// Adds one required class (with its script for a script component); a
// failure is logged at the line given. Returns whether it was added.
bool AddRequiredComponent(GameObject& gameObject, int classID, Object* script, int line)
{
    RTTI* record = Object::ClassIDToRTTI(classID);
    if (record && record->isAbstract)
    {
        ReportError(RequiredAbstractMessage(classID, gameObject), line, 0);
        return false;
    }
    std::string error;
    if (!AddComponentByClassID(gameObject, classID, script, &error))
    {
        ReportError(error, line, 0);
        return false;
    }
    return true;
}

bool AnyComponentOfManagedClass(GameObject& gameObject, ScriptingClassPtr managedClass)
{
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component* component = gameObject.GetComponentPtrAtIndex(i);
        if (component && IsComponentOfManagedClass(*component, managedClass))
            return true;
    }
    return false;
}

// The checks a script passes before a script component gets it; false with
// the reason in error when it fails.
bool CheckScript(Object* script, ScriptDescription* description, std::string* error)
{
    auto refuse = [error](const std::string& message)
    {
        if (error)
            *error = message;
        return false;
    };
    if (!script)
        return refuse("Can't add script behaviour because the script couldn't be found.");

    ScriptComponentBridge* bridge = GetScriptComponentBridge();
    if (bridge)
    {
        *description = bridge->DescribeScript(*script);
    }
    else
    {
        // Without the scripting bridge no script has a managed class.
        description->name = script->GetName();
    }
    const char* name = description->name.c_str();
    const int state = description->typeState;
    if (state == kScriptTypeClassNameMismatch)
    {
        return refuse(Format("Can't add script behaviour %s. The scripts file name does not match the name of the "
                             "class defined in the script!",
                             name));
    }
    if (state != kScriptTypeUsable)
    {
        if (description->isEditorScript)
        {
            return refuse(Format("Can't add script behaviour %s because it is an editor script. To attach a script "
                                 "it needs to be outside the 'Editor' folder.",
                                 name));
        }
        if (state == kScriptTypeNotCompiled)
        {
            return refuse(Format("Script %s has not finished compilation yet. Please wait until compilation of the "
                                 "script has finished and try again.",
                                 name));
        }
        if (state == kScriptTypeAbstractOrInterface)
        {
            if (description->isInterface)
                return refuse(Format("Can't add script behaviour %s. The script can't be an interface!", name));
            return refuse(Format("Can't add script behaviour %s. The script class can't be abstract!", name));
        }
        return refuse(Format("Can't add script behaviour %s. The script needs to derive from MonoBehaviour!", name));
    }
    if (!description->managedClass)
        return refuse(Format("Can't add script behaviour '%s'. The script needs to derive from MonoBehaviour!", name));
    if (description->isGeneric)
        return refuse(Format("Can't add script behaviour '%s'. Generic MonoBehaviours are not supported.", name));
    return true;
}

// Adds what the script class declares it requires. Failures are logged; the
// script component is added all the same.
void AddScriptRequirements(GameObject& gameObject, ScriptingClassPtr scriptClass)
{
    ScriptComponentBridge* bridge = GetScriptComponentBridge();
    if (!bridge)
        return;
    for (const ScriptRequiredType& type : bridge->GetRequiredComponents(scriptClass))
    {
        if (!type.managedClass || AnyComponentOfManagedClass(gameObject, type.managedClass))
            continue;
        int classID = -1;
        Object* script = nullptr;
        if (StrICmp(type.namespaceName.c_str(), "MirelEngine") == 0)
        {
            const int engineClassID = Object::StringToClassID(type.className);
            if (Object::IsClassIDDerivedFromChecked(engineClassID, Component::kClassID))
                classID = engineClassID;
        }
        if (classID < 0)
        {
            script = bridge->FindScriptByClass(type.managedClass);
            if (!script)
                continue;
            classID = kMonoBehaviourClassID;
        }
        AddRequiredComponent(gameObject, classID, script, kScriptRequirementFailedLine);
    }
}

// --- destruction ---

// Whether the instance ID still gives the object (a handler may have destroyed it).
bool StillExists(int instanceID, const Object* object)
{
    return Object::LookupInstanceIDNoLock(instanceID) == object;
}

bool IsScriptComponent(const Object& object)
{
    return object.GetClassIDVirtual() == kMonoBehaviourClassID;
}

// Both walks below keep the path from the top game object in a vector
// rather than on the native stack, so that a hierarchy of any depth is
// destroyed.

// Top down, each game object before its children, in child order; the
// children are those a game object has after its own handlers ran.
void WillDestroyHierarchy(GameObject& top)
{
    // Per level of the path: the child IDs and the next one to visit.
    std::vector<std::pair<std::vector<int>, size_t>> path;
    auto visit = [&path](GameObject& gameObject)
    {
        const int instanceID = gameObject.GetInstanceID();
        gameObject.WillDestroyGameObject();
        if (StillExists(instanceID, &gameObject))
            path.emplace_back(ChildGameObjectIDs(gameObject), 0);
    };
    visit(top);
    while (!path.empty())
    {
        std::pair<std::vector<int>, size_t>& level = path.back();
        if (level.second >= level.first.size())
        {
            path.pop_back();
            continue;
        }
        const int childID = level.first[level.second++];
        if (GameObject* child = ObjectCast<GameObject>(Object::LookupInstanceIDNoLock(childID)))
            visit(*child);
    }
}

// A game object's components in list order, then the game object.
void DestroyGameObjectAndComponents(GameObject& gameObject)
{
    // By instance ID: a component's destruction may not take another with it,
    // but nothing is called through a pointer that could be stale.
    std::vector<int> componentIDs;
    for (const GameObject::ComponentPair& entry : gameObject.GetComponentContainer())
        componentIDs.push_back(entry.second.GetInstanceID());
    gameObject.GetComponentContainerInternal().clear();
    for (int componentID : componentIDs)
    {
        if (Object* component = Object::LookupInstanceIDNoLock(componentID))
            DestroySingleObject(component);
    }
    DestroySingleObject(&gameObject);
}

// Bottom up: each child's subtree in child order (the children a game object
// had when its turn came), then the game object itself.
void DestroyHierarchyBottomUp(GameObject& top)
{
    struct Level
    {
        GameObject* gameObject;
        std::vector<int> childIDs;
        size_t next;
    };
    std::vector<Level> path;
    path.push_back(Level{&top, ChildGameObjectIDs(top), 0});
    while (!path.empty())
    {
        Level& level = path.back();
        if (level.next < level.childIDs.size())
        {
            const int childID = level.childIDs[level.next++];
            if (GameObject* child = ObjectCast<GameObject>(Object::LookupInstanceIDNoLock(childID)))
                path.push_back(Level{child, ChildGameObjectIDs(*child), 0});
            continue;
        }
        GameObject* gameObject = level.gameObject;
        path.pop_back();
        DestroyGameObjectAndComponents(*gameObject);
    }
}

} // namespace

std::vector<int> ChildGameObjectIDs(GameObject& gameObject)
{
    std::vector<int> ids;
    Transform* transform = gameObject.QueryComponent<Transform>();
    if (!transform)
        return ids;
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
    {
        Transform* child = transform->GetChild(i);
        if (child && child->GetGameObjectPtr())
            ids.push_back(child->GetGameObjectInstanceID());
    }
    return ids;
}

// --- requirements and adding ---

const std::set<int>& GetRequiredComponents(int classID)
{
    static const std::set<int> none;
    const ComponentRules& rules = GetComponentRules();
    auto found = rules.required.find(classID);
    return found != rules.required.end() ? found->second : none;
}

bool IsComponentAllowedMultipleTimes(int classID)
{
    return GetComponentRules().allowedMultipleTimes.count(classID) != 0;
}

void SetPrimitiveHooks(const PrimitiveHooks& hooks)
{
    gPrimitiveHooks = hooks;
    SeamRegistry::Note("SetPrimitiveHooks", hooks);
}

Component* AddComponentByClassID(GameObject& gameObject, int classID, Object* script, std::string* error)
{
    const std::string& className = Object::ClassIDToString(classID);
    if (!Object::IsClassIDDerivedFromChecked(classID, Component::kClassID))
    {
        if (error)
            *error = Format("Can't add component because '%s' is not derived from Component.", className.c_str());
        return nullptr;
    }
    if (HasDerivedComponent(gameObject, classID) && !IsComponentAllowedMultipleTimes(classID))
    {
        if (error)
        {
            *error = Format("Can't add component '%s' to %s because such a component is already added to the game "
                            "object!",
                            className.c_str(), gameObject.GetName());
        }
        return nullptr;
    }

    for (int required : GetRequiredComponents(classID))
    {
        if (HasDerivedComponent(gameObject, required))
            continue;
        if (!AddRequiredComponent(gameObject, required, nullptr, kRequiredComponentFailedLine))
            return nullptr;
    }

    if (classID == kMonoBehaviourClassID)
    {
        ScriptDescription description;
        if (!CheckScript(script, &description, error))
            return nullptr;
        AddScriptRequirements(gameObject, description.managedClass);
    }

    RTTI* record = Object::ClassIDToRTTI(classID);
    if (record && record->isAbstract)
    {
        if (error)
        {
            *error = Format("Cannot add component of type '%s' because it is abstract. Add component of type that is "
                            "derived from '%s' instead.",
                            className.c_str(), className.c_str());
        }
        return nullptr;
    }
    return AddComponent(gameObject, classID, script, error);
}

Component* AddComponentByClassName(GameObject& gameObject, const char* name, std::string* error)
{
    static const char kEnginePrefix[] = "MirelEngine.";
    const size_t prefixLength = sizeof(kEnginePrefix) - 1;
    if (!name)
        name = "";
    if (strncmp(name, kEnginePrefix, prefixLength) == 0)
        name += prefixLength;

    const int classID = Object::CStringToClassID(name);
    if (Object::IsClassIDDerivedFromChecked(classID, Component::kClassID))
        return AddComponentByClassID(gameObject, classID, nullptr, error);

    if (ScriptComponentBridge* bridge = GetScriptComponentBridge())
    {
        if (Object* script = bridge->FindScriptByClassName(name))
            return AddComponentByClassID(gameObject, kMonoBehaviourClassID, script, error);
    }

    if (error)
    {
        if (classID == -1)
            *error = Format("Can't add component because class '%s' doesn't exist!", name);
        else
            *error = Format("Can't add component because '%s' is not derived from Component.", name);
    }
    return nullptr;
}

void AddComponentsByName(GameObject& gameObject, const char* const* names)
{
    if (!names)
        return;
    for (int i = 0; names[i]; ++i)
    {
        // Cleared for each name: a refusal that was already logged (a
        // required component) leaves it empty and is not logged again.
        std::string error;
        if (!AddComponentByClassName(gameObject, names[i], &error) && !error.empty())
            ReportError(error, i == 0 ? kFirstNameFailedLine : kOtherNameFailedLine, 0);
    }
}

GameObject* CreateGameObjectWithComponents(const char* name, ...)
{
    std::vector<const char*> names;
    va_list args;
    va_start(args, name);
    while (const char* component = va_arg(args, const char*))
        names.push_back(component);
    va_end(args);
    names.push_back(nullptr);

    GameObject* gameObject = static_cast<GameObject*>(Object::Produce(GameObject::kClassID));
    gameObject->Reset();
    gameObject->SetName(name);
    gameObject->AwakeObject(kInstantiateOrCreateFromCodeAwakeFromLoad);
    gameObject->Activate();
    AddComponentsByName(*gameObject, names.data());
    return gameObject;
}

GameObject* CreatePrimitive(int type)
{
    struct Primitive
    {
        const char* name;
        const char* collider;
        const char* mesh;
    };
    static const Primitive kPrimitives[] = {
        {"Sphere", "SphereCollider", "New-Sphere.fbx"},      {"Capsule", "CapsuleCollider", "New-Capsule.fbx"},
        {"Cylinder", "CapsuleCollider", "New-Cylinder.fbx"}, {"Cube", "BoxCollider", "Cube.fbx"},
        {"Plane", "MeshCollider", "New-Plane.fbx"},
    };
    if (type < 0 || type >= int(sizeof(kPrimitives) / sizeof(kPrimitives[0])))
        return nullptr;
    const Primitive& primitive = kPrimitives[type];

    GameObject* gameObject =
        CreateGameObjectWithComponents(primitive.name, "MeshFilter", primitive.collider, "MeshRenderer", nullptr);

    const PrimitiveHooks hooks = gPrimitiveHooks;
    auto resource = [&hooks](const char* className, const char* name) -> Object*
    {
        const int classID = Object::CStringToClassID(className);
        return hooks.getBuiltinResource && classID >= 0 ? hooks.getBuiltinResource(classID, name) : nullptr;
    };
    if (Component* meshFilter = gameObject->QueryComponentByClassID(Object::CStringToClassID("MeshFilter")))
    {
        if (hooks.setSharedMesh)
            hooks.setSharedMesh(*meshFilter, resource("Mesh", primitive.mesh));
    }
    if (Component* collider = gameObject->QueryComponentByClassID(Object::CStringToClassID("Collider")))
        SmartReset(*collider);
    if (Component* renderer = gameObject->QueryComponentByClassID(Object::CStringToClassID("Renderer")))
    {
        if (hooks.setMaterial)
            hooks.setMaterial(*renderer, 0, resource("Material", "Default-Diffuse.mat"));
    }
    return gameObject;
}

bool IsComponentOfManagedClass(Component& component, ScriptingClassPtr managedClass)
{
    ScriptComponentBridge* bridge = GetScriptComponentBridge();
    if (!bridge || !managedClass)
        return false;
    ScriptingClassPtr componentClass = IsScriptComponent(component)
                                           ? bridge->GetBehaviourScriptClass(component)
                                           : bridge->GetClassForClassID(component.GetClassIDVirtual());
    return componentClass && bridge->IsSubclassOf(componentClass, managedClass);
}

void SmartReset(Object& object)
{
    object.Reset();
    object.ResetFromContext();
    object.AwakeObject(0);
}

// --- destruction ---

bool CanRemoveComponent(Component& component, std::string* text)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    if (!gameObject || gameObject->GetComponentIndex(&component) < 0)
        return false;
    const int classID = component.GetClassIDVirtual();
    if (classID == kTransformClassID)
    {
        if (text)
        {
            *text = "Can't destroy Transform component. If you want to destroy the game object please call 'Destroy' "
                    "on the game object instead. Destroying the transform component is not allowed.";
        }
        return false;
    }

    ScriptComponentBridge* bridge = GetScriptComponentBridge();
    const ScriptingClassPtr ownScriptClass =
        bridge && IsScriptComponent(component) ? bridge->GetBehaviourScriptClass(component) : nullptr;

    std::string dependents;
    auto addDependent = [&dependents](const std::string& name)
    {
        if (!dependents.empty())
            dependents += ", ";
        dependents += name;
    };
    int sameKind = 0;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        const int entryClassID = gameObject->GetComponentClassIDAtIndex(i);
        if (GetRequiredComponents(entryClassID).count(classID))
            addDependent(Object::ClassIDToString(entryClassID));

        Component* entry = gameObject->GetComponentPtrAtIndex(i);
        const ScriptingClassPtr scriptClass = bridge && entry && entryClassID == kMonoBehaviourClassID
                                                  ? bridge->GetBehaviourScriptClass(*entry)
                                                  : nullptr;
        if (scriptClass)
        {
            for (const ScriptRequiredType& type : bridge->GetRequiredComponents(scriptClass))
            {
                if (IsComponentOfManagedClass(component, type.managedClass))
                    addDependent(bridge->GetClassName(scriptClass) + " (Script)");
            }
            if (ownScriptClass == scriptClass)
                ++sameKind;
        }
        else if (entryClassID == classID)
        {
            ++sameKind;
        }
    }

    if (dependents.empty() || sameKind > 1)
    {
        if (text)
            text->clear();
        return true;
    }
    if (text)
    {
        *text = Format("Can't remove %s because %s depends on it", GetComponentDescription(component).c_str(),
                       dependents.c_str());
    }
    return false;
}

void DestroyObjectHighLevel(Object* object, bool skipDependencyCheck)
{
    const int instanceID = object ? object->GetInstanceID() : 0;
    if (GetDisableImmediateDestruction())
    {
        ReportError("Destroying object immediately is not permitted during physics trigger and contact callbacks. "
                    "You must use Destroy instead.",
                    kImmediateDestructionDisabledLine, instanceID);
        return;
    }
    if (!object)
        return;

    if (Component* component = ObjectCast<Component>(object))
    {
        ScriptComponentBridge* bridge = GetScriptComponentBridge();
        if (bridge && IsScriptComponent(*component) && bridge->IsBehaviourBeingDestroyed(*component))
        {
            ReportError(kDestroyedTwiceMessage, kBehaviourDestroyedTwiceLine, instanceID);
            return;
        }
        GameObject* gameObject = component->GetGameObjectPtr();
        if (!gameObject)
        {
            component->WillDestroyComponent();
            if (StillExists(instanceID, component))
                DestroySingleObject(component);
            return;
        }
        if (gameObject->IsDestroying())
        {
            ReportError(kDestroyedTwiceMessage, kComponentOfDestroyedGameObjectLine, instanceID);
            return;
        }
        if (!skipDependencyCheck)
        {
            std::string text;
            if (!CanRemoveComponent(*component, &text))
            {
                ReportError(text, kCannotRemoveComponentLine, instanceID);
                return;
            }
        }
        if (gameObject->IsActive())
        {
            component->Deactivate(2);
            if (!StillExists(instanceID, component))
                return;
        }
        component->WillDestroyComponent();
        if (!StillExists(instanceID, component))
            return;
        // The handlers may have moved the component; it is looked for anew.
        GameObject* owner = component->GetGameObjectPtr();
        const int index = owner ? owner->GetComponentIndex(component) : -1;
        if (index < 0)
            ReportError("Component Removing internal failure", kComponentRemovingFailureLine, instanceID);
        else
            owner->RemoveComponentAtIndex(index);
        DestroySingleObject(component);
        return;
    }

    if (GameObject* gameObject = ObjectCast<GameObject>(object))
    {
        if (gameObject->IsDestroying())
        {
            ReportError(kDestroyedTwiceMessage, kGameObjectDestroyedTwiceLine, instanceID);
            return;
        }
        DestroyGameObjectImmediate(*gameObject);
        return;
    }

    DestroySingleObject(object);
}

void DestroyGameObjectImmediate(GameObject& gameObject)
{
    const int instanceID = gameObject.GetInstanceID();
    WillDestroyHierarchy(gameObject);
    if (!StillExists(instanceID, &gameObject))
        return;
    if (Transform* transform = gameObject.QueryComponent<Transform>())
        transform->RemoveFromParent();
    DestroyHierarchyBottomUp(gameObject);
}

// --- queries ---

GameObject* FindGameObjectWithTag(uint16_t tag)
{
    for (ListNode<GameObject>& node : GetActiveGameObjectLists().tagged)
    {
        if (node.GetData()->GetTag() == tag)
            return node.GetData();
    }
    return nullptr;
}

void FindGameObjectsWithTag(uint16_t tag, std::vector<GameObject*>& out)
{
    for (ListNode<GameObject>& node : GetActiveGameObjectLists().tagged)
    {
        if (node.GetData()->GetTag() == tag)
            out.push_back(node.GetData());
    }
}

Component* FindMainCamera()
{
    const int cameraClassID = Object::CStringToClassID("Camera");
    if (cameraClassID < 0)
        return nullptr;
    for (ListNode<GameObject>& node : GetActiveGameObjectLists().tagged)
    {
        GameObject* gameObject = node.GetData();
        if (gameObject->GetTag() != kMainCameraTag)
            continue;
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        {
            if (!Object::IsClassIDDerivedFromChecked(gameObject->GetComponentClassIDAtIndex(i), cameraClassID))
                continue;
            Component* camera = gameObject->GetComponentPtrAtIndex(i);
            if (camera && IsComponentEnabled(*camera))
                return camera;
        }
    }
    return nullptr;
}

void SendMessageToAllGameObjects(const MessageIdentifier& message, MessageData& data)
{
    std::vector<Object*> gameObjects;
    Object::FindAllDerivedObjectPointers(GameObject::kClassID, &gameObjects);
    std::set<int> active;
    for (Object* object : gameObjects)
    {
        if (static_cast<GameObject*>(object)->IsActive())
            active.insert(object->GetInstanceID());
    }
    for (int instanceID : active)
    {
        GameObject* gameObject = ObjectCast<GameObject>(Object::LookupInstanceIDNoLock(instanceID));
        if (gameObject && gameObject->IsActive())
            gameObject->SendMessageAny(message, data);
    }
}

Component* FindScriptComponentByClass(GameObject& gameObject, int classID, Object* script)
{
    if (classID != kMonoBehaviourClassID)
        return gameObject.QueryComponentByClassID(classID);
    ScriptComponentBridge* bridge = GetScriptComponentBridge();
    if (!script || !bridge)
        return nullptr;
    const ScriptingClassPtr scriptClass = bridge->DescribeScript(*script).managedClass;
    if (!scriptClass)
        return nullptr;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (!Object::IsClassIDDerivedFromChecked(gameObject.GetComponentClassIDAtIndex(i), kMonoBehaviourClassID))
            continue;
        Component* component = gameObject.GetComponentPtrAtIndex(i);
        if (!component)
            continue;
        const ScriptingClassPtr instanceClass = bridge->GetBehaviourInstanceClass(*component);
        if (instanceClass && bridge->IsSubclassOf(instanceClass, scriptClass))
            return component;
    }
    return nullptr;
}

std::string GetComponentDescription(Component& component)
{
    if (IsScriptComponent(component))
    {
        if (ScriptComponentBridge* bridge = GetScriptComponentBridge())
        {
            if (Object* script = bridge->GetBehaviourScript(component))
                return std::string(script->GetName()) + " (Script)";
        }
    }
    return Object::GetClassName(&component);
}

std::string GetObjectDescription(Object* object)
{
    if (!object)
        return "null";
    std::string typeName;
    ScriptComponentBridge* bridge = GetScriptComponentBridge();
    if (bridge && IsScriptComponent(*object))
        typeName = bridge->GetScriptFullName(static_cast<Component&>(*object));
    else
        typeName = "MirelEngine." + Object::GetClassName(object);
    return Format("%s (%s)", object->GetName(), typeName.c_str());
}

} // namespace Mirel
