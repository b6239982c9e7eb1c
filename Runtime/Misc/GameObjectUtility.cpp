/*
 * Adds components to game objects under rules about which classes need others and which may appear
 * more than once, and builds new objects and primitives on top of that. Names are resolved to a
 * class or script and handed to AddComponentByClassID, which checks the rules, adds requirements
 * through AddRequiredComponent, and so through itself again, and calls AddComponent last. The rule
 * tables are built once from the class registry. A refusal of the requested component goes into
 * the caller's error string, while a failed requirement is logged on the spot.
 */
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/BaseClasses/AddComponent.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/GameObjectUtilityImpl.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/SeamRegistry.h"
#include "Runtime/Utilities/StringUtility.h"

#include <cstdarg>
#include <map>
#include <vector>

namespace Mirel
{

namespace
{

// --- the rule tables ---

struct ComponentRules
{
    // Maps a class ID to the IDs it needs. Rules given for a base class are copied to its derived
    // classes when the table is built, so a lookup needs no walk up the hierarchy.
    std::map<int, std::set<int>> required;
    // Holds exact class IDs: unlike the requirements, this permission is not spread to derived
    // classes.
    std::set<int> allowedMultipleTimes;
};

// Both sides are class names, turned into IDs when the rules are built.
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

// Each class has to be listed by itself; naming a base class here would not cover the classes
// derived from it.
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
        // A name the registry does not know gives a negative ID. Only that pair is dropped, and
        // the others still apply.
        if (component < 0 || required < 0)
            continue;
        std::vector<int> derived;
        // For the pair Joint and Rigidbody, every class found under Joint gets Rigidbody. Passing
        // false keeps abstract classes in the result. A class reached through several pairs
        // collects all their requirements.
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
    // Built on the first call and never again, so the classes must be registered before anything
    // asks for a rule; one registered later would have no entry.
    static const ComponentRules rules = BuildComponentRules();
    return rules;
}

// --- hooks ---

PrimitiveHooks gPrimitiveHooks;

// --- adding ---

bool HasDerivedComponent(const GameObject& gameObject, int classID)
{
    // Derived classes count too, so a requirement for a base class is met by any component derived
    // from it.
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
        // Two concrete classes A and B are listed as 'A' or 'B'.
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
    // Caught here, before AddComponentByClassID, because the abstract check there names only the
    // abstract class, while this message lists the concrete ones the user can add.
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
    // Gives back false so that a check can store its reason and leave in one statement. The caller
    // may pass a null error when it does not want the text.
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
    // The order of the tests decides which reason is given when several apply: a name mismatch
    // comes before the editor script test, and that one before the compilation state.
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
    // A usable state alone is not enough: AddScriptRequirements is handed this class next, so it
    // must not be null once the checks pass.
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
        // A component whose class derives from the required type already satisfies it, so nothing
        // is added twice.
        if (!type.managedClass || AnyComponentOfManagedClass(gameObject, type.managedClass))
            continue;
        int classID = -1;
        Object* script = nullptr;
        // Types in the engine namespace, compared without regard to case, map to a class ID. If
        // the name gives no component class, classID stays -1 and the type is looked up as a
        // script like any other.
        if (StrICmp(type.namespaceName.c_str(), "MirelEngine") == 0)
        {
            const int engineClassID = Object::StringToClassID(type.className);
            if (Object::IsClassIDDerivedFromChecked(engineClassID, Component::kClassID))
                classID = engineClassID;
        }
        if (classID < 0)
        {
            script = bridge->FindScriptByClass(type.managedClass);
            // A required type with neither an engine class nor a script is passed over without a
            // log line.
            if (!script)
                continue;
            classID = kMonoBehaviourClassID;
        }
        // This goes through AddComponentByClassID, so a required script is checked in the same way
        // and brings its own requirements.
        AddRequiredComponent(gameObject, classID, script, kScriptRequirementFailedLine);
    }
}

} // namespace

// --- requirements and adding ---

const std::set<int>& GetRequiredComponents(int classID)
{
    // The shared empty set lets a class without rules return a reference as well. Both kinds of
    // result stay valid for the rest of the run, since the tables do not change once built.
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
    // Replaces the whole set, so a hook left unset in the new one is gone even if it was set
    // before. CreatePrimitive tests each hook before using it.
    gPrimitiveHooks = hooks;
    SeamRegistry::Note("SetPrimitiveHooks", hooks);
}

// Works in a fixed order: component class, duplicates, required classes, script, abstract class,
// then the adding itself. Requirements already added stay on the object when a later step refuses.
Component* AddComponentByClassID(GameObject& gameObject, int classID, Object* script, std::string* error)
{
    const std::string& className = Object::ClassIDToString(classID);
    if (!Object::IsClassIDDerivedFromChecked(classID, Component::kClassID))
    {
        if (error)
            *error = Format("Can't add component because '%s' is not derived from Component.", className.c_str());
        return nullptr;
    }
    // A component of a derived class also counts as already added. A second MonoBehaviour passes
    // because that class is in the allowed list.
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

    // Each requirement goes through this method again, so the deepest is added first: FlareLayer
    // on an object with neither Camera nor Transform yields Transform, Camera, FlareLayer.
    for (int required : GetRequiredComponents(classID))
    {
        if (HasDerivedComponent(gameObject, required))
            continue;
        // The error string is left alone because AddRequiredComponent has already logged the
        // failure.
        if (!AddRequiredComponent(gameObject, required, nullptr, kRequiredComponentFailedLine))
            return nullptr;
    }

    if (classID == kMonoBehaviourClassID)
    {
        ScriptDescription description;
        // Checked before the script's own requirements are added, so a refused script brings in
        // none of them.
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

// Tries the name as an engine class first and as a script class second, so an engine component
// wins over a script of the same name.
Component* AddComponentByClassName(GameObject& gameObject, const char* name, std::string* error)
{
    static const char kEnginePrefix[] = "MirelEngine.";
    // Leaves out the terminating null, giving 12, so "MirelEngine.Camera" becomes "Camera".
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
        // An ID of -1 means the name is unknown; any other ID here belongs to a class that exists
        // but is not a component.
        if (classID == -1)
            *error = Format("Can't add component because class '%s' doesn't exist!", name);
        else
            *error = Format("Can't add component because '%s' is not derived from Component.", name);
    }
    return nullptr;
}

// The array must end with a null pointer. A name that fails does not stop the ones after it.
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
    // The caller must end the list with a null pointer, or va_arg reads past the arguments. A
    // plain 0 will not do, since it is passed as an int.
    while (const char* component = va_arg(args, const char*))
        names.push_back(component);
    va_end(args);
    // The loop above drops the terminator, and AddComponentsByName needs one.
    names.push_back(nullptr);

    GameObject* gameObject = static_cast<GameObject*>(Object::Produce(GameObject::kClassID));
    gameObject->Reset();
    gameObject->SetName(name);
    // The object is reset, named, awakened and activated before any component goes on, so
    // components join an object that is already set up.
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
    // The position in this table is the meaning of type: 0 is the sphere, 3 the cube, 4 the plane.
    // Reordering it changes what callers get.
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

    // Works on a copy, so a hook that calls SetPrimitiveHooks does not change the set halfway
    // through.
    const PrimitiveHooks hooks = gPrimitiveHooks;
    auto resource = [&hooks](const char* className, const char* name) -> Object*
    {
        const int classID = Object::CStringToClassID(className);
        // Null when there is no resource hook or the class is unknown. That null is passed on, so
        // the mesh and material hooks must accept it.
        return hooks.getBuiltinResource && classID >= 0 ? hooks.getBuiltinResource(classID, name) : nullptr;
    };
    if (Component* meshFilter = gameObject->QueryComponentByClassID(Object::CStringToClassID("MeshFilter")))
    {
        if (hooks.setSharedMesh)
            hooks.setSharedMesh(*meshFilter, resource("Mesh", primitive.mesh));
    }
    // Looked up by the base class because the collider's class varies with the primitive. The
    // reset comes after the mesh hook, so it already sees the object with its mesh assigned.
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
    // Script components share one class ID, so their class has to come from the script; for the
    // rest the class ID is enough.
    ScriptingClassPtr componentClass = IsScriptComponent(component)
                                           ? bridge->GetBehaviourScriptClass(component)
                                           : bridge->GetClassForClassID(component.GetClassIDVirtual());
    // The managed class itself or any subclass of it is accepted; a component with no managed
    // class never matches.
    return componentClass && bridge->IsSubclassOf(componentClass, managedClass);
}

// The awake call comes last so that it works on the values both resets have left.
void SmartReset(Object& object)
{
    object.Reset();
    object.ResetFromContext();
    object.AwakeObject(0);
}

} // namespace Mirel
