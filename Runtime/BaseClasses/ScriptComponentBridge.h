#pragma once

// What the component rules, destruction and the queued script messages ask
// of script components, scripts and the script manager. The scripting bridge
// implements it and installs it at start-up; until then (and in a player
// without scripts) every script path behaves as if no script were there.

#include "Runtime/BaseClasses/BaseObject.h"

#include <string>
#include <vector>

struct _MonoClass;

namespace Mirel
{

class Component;
class GameObject;

typedef _MonoClass* ScriptingClassPtr;

// Script type states of a script.
enum ScriptTypeState
{
    kScriptTypeUsable = 0,
    kScriptTypeNotCompiled = -1,
    kScriptTypeClassNameMismatch = 4,
    kScriptTypeAbstractOrInterface = 5,
};

// What the checked add reads of a script.
struct ScriptDescription
{
    int typeState = kScriptTypeUsable;
    bool isEditorScript = false;
    // Null when the script has no managed class.
    ScriptingClassPtr managedClass = nullptr;
    // The managed class is an interface (its type attributes carry 0x20).
    bool isInterface = false;
    // The managed class is generic (either of the runtime's two tests).
    bool isGeneric = false;
    // The script's name.
    std::string name;
};

// A managed type that a script class requires.
struct ScriptRequiredType
{
    ScriptingClassPtr managedClass = nullptr;
    std::string namespaceName;
    std::string className;
};

class ScriptComponentBridge
{
public:
    virtual ~ScriptComponentBridge() {}

    // --- scripts ---
    virtual ScriptDescription DescribeScript(Object& script) = 0;
    // The script (a MonoScript) whose managed class is the class; null when none.
    virtual Object* FindScriptByClass(ScriptingClassPtr managedClass) = 0;
    // The script whose class name equals the name; null when none.
    virtual Object* FindScriptByClassName(const char* name) = 0;

    // --- managed classes ---
    // The types "GetRequiredComponents" of the engine's attribute helper
    // returns for the class, in its order (null entries left out); empty for
    // null or when it returns null.
    virtual std::vector<ScriptRequiredType> GetRequiredComponents(ScriptingClassPtr managedClass) = 0;
    // The managed class the script manager registered for an engine class; null when none.
    virtual ScriptingClassPtr GetClassForClassID(int classID) = 0;
    // The runtime's subclass test, interfaces included; a class counts as its own subclass.
    virtual bool IsSubclassOf(ScriptingClassPtr managedClass, ScriptingClassPtr parent) = 0;
    // The class's name without its namespace.
    virtual std::string GetClassName(ScriptingClassPtr managedClass) = 0;

    // --- script components (MonoBehaviour, class 114) ---
    // The managed class of the behaviour's script; null without a script or class.
    virtual ScriptingClassPtr GetBehaviourScriptClass(Component& behaviour) = 0;
    // The class of the behaviour's managed instance; null without an instance.
    virtual ScriptingClassPtr GetBehaviourInstanceClass(Component& behaviour) = 0;
    // The behaviour's script; null when none.
    virtual Object* GetBehaviourScript(Component& behaviour) = 0;
    // The being-destroyed flag of the behaviour.
    virtual bool IsBehaviourBeingDestroyed(Component& behaviour) = 0;
    // The namespace-qualified class name of the behaviour's script.
    virtual std::string GetScriptFullName(Component& behaviour) = 0;

    // --- messages to scripts ---
    // A new managed string with the text (an empty one when it cannot be converted).
    virtual ScriptingObjectPtr CreateManagedString(const char* text) = 0;
    // Calls the method on every script of an active game object that has it;
    // true when at least one had it.
    virtual bool SendMessageToScripts(GameObject& gameObject, const char* methodName, ScriptingObjectPtr argument) = 0;
};

// Installs the bridge (null removes it); set at start-up on the main thread.
void SetScriptComponentBridge(ScriptComponentBridge* bridge);
ScriptComponentBridge* GetScriptComponentBridge();

} // namespace Mirel
