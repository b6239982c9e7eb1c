/*
 * Reports broken links between game objects, components and transforms as readable messages,
 * without changing the objects. CheckObjectGraph goes over the list twice, first for game objects
 * and then for transforms. The game object pass shares one owners map, so a component claimed by
 * two game objects is noticed wherever they stand in the list.
 */
#include "Runtime/Serialize/ObjectGraphCheck.h"

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Utilities/StringUtility.h"

#include <algorithm>
#include <map>

namespace Mirel
{

namespace
{

std::string Describe(Object* object)
{
    const char* name = object->GetName();
    return Format("%s '%s' (instance ID %d)", Object::GetClassName(object).c_str(), name ? name : "",
                  object->GetInstanceID());
}

void CheckGameObject(GameObject& gameObject, std::map<Component*, GameObject*>& owners,
                     std::vector<std::string>& problems)
{
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        const int listedClassID = gameObject.GetComponentClassIDAtIndex(i);
        Component* component = gameObject.GetComponentPtrAtIndex(i);
        if (!component)
        {
            // Without the component, its index and listed class ID are all that can identify it.
            problems.push_back(Describe(&gameObject) +
                               Format(": component %d (class ID %d) does not exist", i, listedClassID));
            continue;
        }
        // emplace keeps the first owner. If A and B both list C, A is stored, B's emplace fails
        // and the message names A; if A lists C twice, the stored owner is A itself and the other
        // wording is used.
        auto owner = owners.emplace(component, &gameObject);
        if (!owner.second)
        {
            problems.push_back(Describe(&gameObject) + ": lists " + Describe(component) + ", which " +
                               (owner.first->second == &gameObject ? std::string("it already lists")
                                                                   : "is listed by " + Describe(owner.first->second)));
            // The owner and class ID checks already ran at the first listing.
            continue;
        }
        if (component->GetGameObjectPtr() != &gameObject)
            problems.push_back(Describe(&gameObject) + ": lists " + Describe(component) +
                               ", which names another game object as its own");
        if (component->GetClassIDVirtual() != listedClassID)
            problems.push_back(Describe(&gameObject) + ": lists " + Describe(component) +
                               Format(" under the class ID %d", listedClassID));
    }
}

// Looks at both directions of the link: the father's list must contain this transform, and each
// child must name it. Only transforms in the caller's list get here, so passing game objects alone
// leaves their transforms unchecked.
void CheckTransform(Transform& transform, std::vector<std::string>& problems)
{
    if (transform.IsOwnAncestor())
    {
        problems.push_back(Describe(&transform) + ": is its own ancestor");
        // Its father and children are part of the loop; checking them would
        // only repeat it.
        return;
    }
    if (Transform* father = transform.GetParent())
    {
        bool listed = false;
        for (int i = 0; i < father->GetChildrenCount(); ++i)
            listed = listed || father->GetChild(i) == &transform;
        if (!listed)
            problems.push_back(Describe(&transform) + ": its father " + Describe(father) +
                               " does not list it as a child");
    }
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
    {
        Transform* child = transform.GetChild(i);
        if (!child)
            problems.push_back(Describe(&transform) + Format(": child %d does not exist", i));
        else if (child->GetParent() != &transform)
            problems.push_back(Describe(&transform) + ": lists " + Describe(child) + ", which names another father");
        else
        {
            // Compares with earlier children only, so each extra listing gives one message: a
            // child at 0, 2 and 4 is reported at 2 and at 4.
            for (int j = 0; j < i; ++j)
            {
                if (transform.GetChild(j) == child)
                {
                    problems.push_back(Describe(&transform) + ": lists " + Describe(child) + " twice");
                    break;
                }
            }
        }
    }
}

} // namespace

std::vector<std::string> CheckObjectGraph(const std::vector<Object*>& objects)
{
    std::vector<std::string> problems;
    std::map<Component*, GameObject*> owners;
    for (Object* object : objects)
    {
        if (GameObject* gameObject = ObjectCast<GameObject>(object))
            CheckGameObject(*gameObject, owners, problems);
    }
    // One pass per kind, so messages about game objects come before those about transforms.
    for (Object* object : objects)
    {
        if (Transform* transform = ObjectCast<Transform>(object))
            CheckTransform(*transform, problems);
    }
    return problems;
}

} // namespace Mirel
