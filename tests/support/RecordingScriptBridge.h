/*
 * Answers the engine's questions about scripts from maps that a test fills by instance ID. A
 * question about a component goes from its ID to a script ID, then to the script object, its
 * description and the class in it. Classes travel through the engine as the addresses of their
 * records, and managed strings as numbers into a list. The bridge must exist before components get
 * their scripts, because its attach function fills the component map.
 */
#pragma once

// A double of the scripting bridge for tests without the managed runtime.
// Managed classes are FakeManagedClass records; scripts and script
// components are any engine objects the test describes to it. It installs
// itself (and the attach-script function of new script components) for its
// lifetime and records the managed strings it makes and the messages sent.

#include "Runtime/BaseClasses/AddComponent.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/ScriptComponentBridge.h"

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Mirel
{

// Classes are told apart by address, so two records with equal names are different classes. The
// base and required pointers are not owned, and the records they point to must outlive their use.
struct FakeManagedClass
{
    FakeManagedClass() = default;
    FakeManagedClass(std::string namespaceName_, std::string name_, const FakeManagedClass* base_ = nullptr)
        : namespaceName(std::move(namespaceName_))
        , name(std::move(name_))
        , base(base_)
    {
    }

    std::string namespaceName;
    std::string name;
    const FakeManagedClass* base = nullptr;
    // What "GetRequiredComponents" returns for it.
    std::vector<const FakeManagedClass*> requires;
};

// The handle is the record's own address, never a real managed class. The record must therefore
// not move or die while a description or the engine still holds the handle.
inline ScriptingClassPtr ToManagedClass(const FakeManagedClass* managedClass)
{
    return reinterpret_cast<ScriptingClassPtr>(const_cast<FakeManagedClass*>(managedClass));
}
inline const FakeManagedClass* FromManagedClass(ScriptingClassPtr managedClass)
{
    return reinterpret_cast<const FakeManagedClass*>(managedClass);
}

class RecordingScriptBridge : public ScriptComponentBridge
{
public:
    // What the bridge knows of one script component. Looking up a component not seen before
    // creates this record with its defaults.
    struct Behaviour
    {
        int scriptInstanceID = 0;
        bool beingDestroyed = false;
    };

    // Current() is set before the attach function is installed, so that AttachScript can find the
    // bridge from its first call. The destructor undoes the three steps in reverse.
    RecordingScriptBridge()
    {
        Current() = this;
        SetScriptComponentBridge(this);
        SetAttachScriptFunction(&AttachScript);
    }
    ~RecordingScriptBridge() override
    {
        SetAttachScriptFunction(nullptr);
        SetScriptComponentBridge(nullptr);
        Current() = nullptr;
    }
    RecordingScriptBridge(const RecordingScriptBridge&) = delete;
    RecordingScriptBridge& operator=(const RecordingScriptBridge&) = delete;

    // --- scripts ---
    ScriptDescription DescribeScript(Object& script) override { return scripts[script.GetInstanceID()]; }
    Object* FindScriptByClass(ScriptingClassPtr managedClass) override
    {
        // The map is walked in ascending instance ID, so when two scripts share a class the one
        // with the lower ID is found.
        for (auto& [instanceID, description] : scripts)
        {
            if (description.managedClass == managedClass)
                return PPtrToObject(instanceID);
        }
        return nullptr;
    }
    Object* FindScriptByClassName(const char* name) override
    {
        for (auto& [instanceID, description] : scripts)
        {
            // Only the bare class name counts and the namespace is ignored: "Player" matches both
            // Game.Player and Menu.Player, and the lower instance ID wins. Descriptions without a
            // class are skipped, since their handle can't be read.
            if (description.managedClass && FromManagedClass(description.managedClass)->name == name)
                return PPtrToObject(instanceID);
        }
        return nullptr;
    }

    // --- managed classes ---
    std::vector<ScriptRequiredType> GetRequiredComponents(ScriptingClassPtr managedClass) override
    {
        std::vector<ScriptRequiredType> types;
        if (!managedClass)
            return types;
        // Gives just the class's own list, in its order; requirements of base classes are not
        // gathered.
        for (const FakeManagedClass* required : FromManagedClass(managedClass)->requires)
            types.push_back({ToManagedClass(required), required->namespaceName, required->name});
        return types;
    }
    ScriptingClassPtr GetClassForClassID(int classID) override
    {
        auto found = engineClasses.find(classID);
        // The handle points into the map's node. Adding further engine classes does not move it,
        // but erasing the entry invalidates it.
        return found != engineClasses.end() ? ToManagedClass(&found->second) : nullptr;
    }
    bool IsSubclassOf(ScriptingClassPtr managedClass, ScriptingClassPtr parent) override
    {
        // Starts at the class itself, so a class counts as its own subclass. With C derived from B
        // and B from A, asking for C under A compares C, B, A and succeeds, while A under C
        // compares A alone and fails. A null class gives false.
        for (const FakeManagedClass* level = FromManagedClass(managedClass); level; level = level->base)
        {
            if (level == FromManagedClass(parent))
                return true;
        }
        return false;
    }
    // The class must not be null; it is read without a check.
    std::string GetClassName(ScriptingClassPtr managedClass) override { return FromManagedClass(managedClass)->name; }

    // --- script components ---
    ScriptingClassPtr GetBehaviourScriptClass(Component& behaviour) override
    {
        Object* script = GetBehaviourScript(behaviour);
        return script ? scripts[script->GetInstanceID()].managedClass : nullptr;
    }
    ScriptingClassPtr GetBehaviourInstanceClass(Component& behaviour) override
    {
        // There are no managed instances here, so the instance's class is taken to be the script's
        // class.
        return GetBehaviourScriptClass(behaviour);
    }
    Object* GetBehaviourScript(Component& behaviour) override
    {
        return PPtrToObject(behaviours[behaviour.GetInstanceID()].scriptInstanceID);
    }
    bool IsBehaviourBeingDestroyed(Component& behaviour) override
    {
        return behaviours[behaviour.GetInstanceID()].beingDestroyed;
    }
    std::string GetScriptFullName(Component& behaviour) override
    {
        const FakeManagedClass* managedClass = FromManagedClass(GetBehaviourScriptClass(behaviour));
        if (!managedClass)
            return std::string();
        // Gives "Game.Player" with a namespace and plain "Player" without one, so no leading dot
        // appears.
        return managedClass->namespaceName.empty() ? managedClass->name
                                                   : managedClass->namespaceName + "." + managedClass->name;
    }

    // --- messages ---
    // The managed string is a token: its number in `strings`, from 1.
    ScriptingObjectPtr CreateManagedString(const char* text) override
    {
        // Null text is stored as an empty string and still gets a token.
        strings.push_back(text ? text : "");
        // The size is taken after the push, so the third string gets token 3 and is read back from
        // strings[2]. Token 0 stays free to mean a null object. Clearing the list makes earlier
        // tokens stale.
        return reinterpret_cast<ScriptingObjectPtr>(strings.size());
    }
    // Recorded as "<object>.<method>(<argument>)"; answered by `receives`.
    bool SendMessageToScripts(GameObject& gameObject, const char* methodName, ScriptingObjectPtr argument) override
    {
        const size_t token = reinterpret_cast<size_t>(argument);
        const std::string text = token >= 1 && token <= strings.size() ? strings[token - 1] : std::string("null");
        sent.push_back(std::string(gameObject.GetName()) + "." + methodName + "(" + text + ")");
        // The message is already in `sent` when the callback runs, so a callback may inspect it.
        // Without a callback each message counts as received.
        return receives ? receives(gameObject, methodName) : true;
    }

    // Scripts by instance ID, script components by instance ID.
    std::map<int, ScriptDescription> scripts;
    std::map<int, Behaviour> behaviours;
    // The managed classes the script manager registered for engine classes.
    std::map<int, FakeManagedClass> engineClasses;
    std::vector<std::string> strings;
    std::vector<std::string> sent;
    std::function<bool(GameObject&, const char*)> receives;

private:
    static RecordingScriptBridge*& Current()
    {
        static RecordingScriptBridge* current = nullptr;
        return current;
    }
    // Static, so it has no bridge of its own and goes through Current(). It sets only the script
    // ID and leaves beingDestroyed as it was.
    static void AttachScript(Component& component, int scriptInstanceID)
    {
        if (RecordingScriptBridge* bridge = Current())
            bridge->behaviours[component.GetInstanceID()].scriptInstanceID = scriptInstanceID;
    }
};

} // namespace Mirel
