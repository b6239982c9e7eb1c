/*
 * Makes a component of a given class and puts it on a game object, running its set-up calls in a
 * fixed order. The class test comes first, then production, attachment and waking. A script
 * component gets its script through a function pointer kept here, which must be installed before
 * the first such add.
 */
#include "Runtime/BaseClasses/AddComponent.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Utilities/SeamRegistry.h"
#include "Runtime/Utilities/StringUtility.h"

namespace Mirel
{

namespace
{
AttachScriptFunction* gAttachScript = nullptr;
} // namespace

void SetAttachScriptFunction(AttachScriptFunction* function)
{
    gAttachScript = function;
    SeamRegistry::Note("SetAttachScriptFunction", function);
}

Component* AddComponent(GameObject& gameObject, int classID, Object* script, std::string* error)
{
    // Producing a class that is not a component would leave an object the
    // game object cannot hold: refused like a class that cannot be produced.
    Component* component = nullptr;
    if (Object::IsClassIDDerivedFromChecked(classID, Component::kClassID))
        component = static_cast<Component*>(Object::Produce(classID, 0, nullptr, kCreateObjectDefault));
    if (!component)
    {
        // A class ID that is not registered has an empty name, so the message then shows ''.
        if (error)
        {
            *error = Format("Can't add component because the component '%s' can't be produced.",
                            Object::ClassIDToString(classID).c_str());
        }
        return nullptr;
    }

    component->Reset();
    gameObject.AddComponentInternal(component);
    if (Object::IsClassIDDerivedFromChecked(classID, kMonoBehaviourClassID) && gAttachScript)
        gAttachScript(*component, script ? script->GetInstanceID() : 0);
    // Unlike the first Reset, this one runs with the component attached and its script given.
    component->Reset();
    component->ResetFromContext();
    component->AwakeObject(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return component;
}

} // namespace Mirel
