/*
 * Checks that the links between described objects agree in both directions, working on the JSON
 * fields rather than on loaded data. The constructor indexes the objects by instance ID, and Run
 * then visits each one and picks the checks by its class. Every check follows the same path: Field
 * fetches the JSON, Resolve turns a reference into an instance ID, and Find turns that into a
 * position in the files. A reference that is null or leads to no described object is passed over.
 * The first disagreement throws a BuildError naming the object and field.
 */
#pragma once

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "tools/databuilder/BuildError.h"
#include "tools/databuilder/DescribedFile.h"

#include <nlohmann/json.hpp>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Mirel
{

using nlohmann::json;

// Object graphs the engine cannot hold are refused before anything is read
// back: a component listed by two game objects, or by one that is not its
// own, and Transforms whose father and children disagree or loop.
class GraphCheck
{
public:
    // Both arguments are kept by reference and the index stores positions in files, so they must
    // outlive the check and the lists must not be reordered meanwhile.
    GraphCheck(const std::vector<DescribedFile>& files,
               const std::map<std::string, std::map<std::string, int>>& fileLabels)
        : m_Files(files)
        , m_FileLabels(fileLabels)
    {
        for (size_t f = 0; f < files.size(); ++f)
        {
            for (size_t i = 0; i < files[f].objects.size(); ++i)
                m_ByInstance[files[f].objects[i].object->GetInstanceID()] = {f, i};
        }
    }

    void Run()
    {
        // Meant to run once per instance: m_ListedBy keeps its entries, so a second run would take
        // each listed component for one listed twice.
        for (size_t f = 0; f < m_Files.size(); ++f)
        {
            for (size_t i = 0; i < m_Files[f].objects.size(); ++i)
            {
                const Object& object = *m_Files[f].objects[i].object;
                // These are separate tests rather than a chain, so an object gets every check that
                // its class and base classes call for.
                if (object.IsDerivedFrom(GameObject::kClassID))
                    CheckGameObject(f, i);
                if (object.IsDerivedFrom(Component::kClassID))
                    CheckComponent(f, i);
                if (object.IsDerivedFrom(Transform::kClassID))
                    CheckTransform(f, i);
            }
        }
    }

private:
    typedef std::pair<size_t, size_t> Index;

    const DescribedObject& At(Index index) const { return m_Files[index.first].objects[index.second]; }
    std::string PlaceOf(Index index) const { return Place(m_Files[index.first], index.second, At(index).label); }
    [[noreturn]] void Fail(Index index, const std::string& field, const std::string& what) const
    {
        throw BuildError(PlaceOf(index) + "." + field + ": " + what);
    }
    // Returns null when the object has no fields or leaves this one out, which the callers treat
    // like an empty value. The pointer leads into the description itself.
    const json* Field(Index index, const char* name) const
    {
        const json* fields = At(index).fields;
        if (!fields || !fields->is_object() || !fields->contains(name))
            return nullptr;
        return &(*fields)[name];
    }
    // The instance ID a reference names (0 for null). The encoder has
    // checked the form of every reference already.
    int Resolve(Index from, const json* reference) const
    {
        // Covers a field that was left out as well as an explicit null.
        if (!reference || !reference->is_object())
            return 0;
        // Without "file" the label belongs to the file of the object holding the reference. So
        // from must be that holder: the same {"ref": "A"} can name different objects in two files.
        const std::string& fileName =
            reference->contains("file") ? (*reference)["file"].get_ref<const std::string&>() : m_Files[from.first].name;
        auto file = m_FileLabels.find(fileName);
        if (file == m_FileLabels.end())
            return 0;
        auto label = file->second.find((*reference)["ref"].get<std::string>());
        return label == file->second.end() ? 0 : label->second;
    }
    // On failure index is left untouched, so callers use it only after a true result.
    bool Find(int instanceID, Index& index) const
    {
        auto found = m_ByInstance.find(instanceID);
        if (found == m_ByInstance.end())
            return false;
        index = found->second;
        return true;
    }

    void CheckGameObject(size_t f, size_t i)
    {
        const Index self{f, i};
        const json* components = Field(self, "m_Component");
        if (!components || !components->is_array())
            return;
        const int selfID = At(self).object->GetInstanceID();
        for (size_t k = 0; k < components->size(); ++k)
        {
            const json& pair = (*components)[k];
            const std::string field = "m_Component[" + std::to_string(k) + "].second";
            const int componentID = pair.is_object() && pair.contains("second") ? Resolve(self, &pair["second"]) : 0;
            Index component;
            if (componentID == 0 || !Find(componentID, component))
                continue;
            // emplace keeps the first owner, whose place then goes into the message. A component
            // listed twice by the same game object is caught here too.
            auto listed = m_ListedBy.emplace(componentID, self);
            if (!listed.second)
                Fail(self, field, "the component is also listed by " + PlaceOf(listed.first->second));
            // The back reference is resolved from the component, as it may lie in another file
            // than the game object.
            if (Resolve(component, Field(component, "m_GameObject")) != selfID)
                Fail(self, field, "the component's m_GameObject is not this game object");
        }
    }

    // The opposite direction to CheckGameObject: it finds a component that names a game object
    // whose list lacks it, which a walk over the lists would miss.
    void CheckComponent(size_t f, size_t i)
    {
        const Index self{f, i};
        const int gameObjectID = Resolve(self, Field(self, "m_GameObject"));
        if (gameObjectID == 0)
            return;
        Index gameObject;
        if (!Find(gameObjectID, gameObject))
            return;
        const json* components = Field(gameObject, "m_Component");
        const int selfID = At(self).object->GetInstanceID();
        bool listed = false;
        // A game object without an m_Component array counts as one with an empty list, so the
        // component is refused below.
        for (size_t k = 0; components && components->is_array() && k < components->size(); ++k)
        {
            const json& pair = (*components)[k];
            listed = listed ||
                     (pair.is_object() && pair.contains("second") && Resolve(gameObject, &pair["second"]) == selfID);
        }
        if (!listed)
            Fail(self, "m_GameObject", "the game object does not list this component in m_Component");
    }

    void CheckTransform(size_t f, size_t i)
    {
        const Index self{f, i};
        const int selfID = At(self).object->GetInstanceID();
        // The chain of fathers ends.
        std::set<int> seen{selfID};
        Index at = self;
        // Each pass adds a new ID to seen or leaves, so the walk ends even on a loop. If A's
        // father is B and B's is A, seen grows from {A} to {A, B} and the next A is refused. A
        // loop further up that does not include this Transform is caught as well.
        for (;;)
        {
            const int fatherID = Resolve(at, Field(at, "m_Father"));
            Index father;
            if (fatherID == 0 || !Find(fatherID, father))
                break;
            if (!seen.insert(fatherID).second)
                Fail(self, "m_Father", "the Transform is its own father or ancestor");
            at = father;
        }
        // An ID of 0 marks a root, which needs no father to list it.
        const int fatherID = Resolve(self, Field(self, "m_Father"));
        Index father;
        if (fatherID != 0 && Find(fatherID, father) && !ListsChild(father, selfID))
            Fail(self, "m_Father", "the father does not list this Transform in m_Children");
        const json* children = Field(self, "m_Children");
        std::set<int> listed;
        for (size_t k = 0; children && children->is_array() && k < children->size(); ++k)
        {
            const std::string field = "m_Children[" + std::to_string(k) + "]";
            const int childID = Resolve(self, &(*children)[k]);
            Index child;
            if (childID == 0 || !Find(childID, child))
                continue;
            // Tested before the father comparison so that this case gets its own message.
            if (childID == selfID)
                Fail(self, field, "the Transform is its own child");
            if (!listed.insert(childID).second)
                Fail(self, field, "the child is listed twice");
            // With the test above for the father's list, this makes the two sides of every link
            // between described Transforms agree.
            if (Resolve(child, Field(child, "m_Father")) != selfID)
                Fail(self, field, "the child's m_Father is not this Transform");
        }
    }

    // The children are resolved from the father's side, because their labels are relative to the
    // father's file.
    bool ListsChild(Index transform, int childID) const
    {
        const json* children = Field(transform, "m_Children");
        for (size_t k = 0; children && children->is_array() && k < children->size(); ++k)
        {
            if (Resolve(transform, &(*children)[k]) == childID)
                return true;
        }
        return false;
    }

    const std::vector<DescribedFile>& m_Files;
    const std::map<std::string, std::map<std::string, int>>& m_FileLabels;
    std::map<int, Index> m_ByInstance;
    // Component instance ID to the first game object seen listing it; filled by CheckGameObject as
    // Run proceeds.
    std::map<int, Index> m_ListedBy;
};

} // namespace Mirel
