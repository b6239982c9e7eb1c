#pragma once

// The scripting bridge's side of the component rules, destruction and queued
// script messages: scripts, script components and managed classes answered
// from the script manager, the scripts and the script components.

#include "Runtime/BaseClasses/ScriptComponentBridge.h"

namespace Mirel
{

class MonoScriptComponentBridge : public ScriptComponentBridge
{
public:
    ScriptDescription DescribeScript(Object& script) override;
    Object* FindScriptByClass(ScriptingClassPtr managedClass) override;
    Object* FindScriptByClassName(const char* name) override;

    std::vector<ScriptRequiredType> GetRequiredComponents(ScriptingClassPtr managedClass) override;
    ScriptingClassPtr GetClassForClassID(int classID) override;
    bool IsSubclassOf(ScriptingClassPtr managedClass, ScriptingClassPtr parent) override;
    std::string GetClassName(ScriptingClassPtr managedClass) override;

    ScriptingClassPtr GetBehaviourScriptClass(Component& behaviour) override;
    ScriptingClassPtr GetBehaviourInstanceClass(Component& behaviour) override;
    Object* GetBehaviourScript(Component& behaviour) override;
    bool IsBehaviourBeingDestroyed(Component& behaviour) override;
    std::string GetScriptFullName(Component& behaviour) override;

    ScriptingObjectPtr CreateManagedString(const char* text) override;
    bool SendMessageToScripts(GameObject& gameObject, const char* methodName, ScriptingObjectPtr argument) override;
};

// Installs the bridge for the rest of the run. The player calls it once the
// managed runtime has started; calling it again changes nothing.
void InstallScriptComponentBridge();
// Removes it again (every script path then behaves as if no script were there).
void UninstallScriptComponentBridge();

} // namespace Mirel
