#include "PersistentTestSupport.h"

#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Serialize/ObjectGraphCheck.h"
#include "Runtime/Utilities/StringUtility.h"

namespace MirelTest
{
namespace
{

// Game objects, transforms and a component made in memory, the way a writer
// of data files holds them before writing.
class ObjectGraphCheckTest : public PersistentTest
{
protected:
    template <class T>
    T* Make(const char* name = nullptr)
    {
        T* object = static_cast<T*>(Object::Produce(T::kClassID));
        if (name)
            object->SetName(name);
        m_Objects.push_back(object);
        return object;
    }
    void TearDown() override
    {
        // Undo whatever a case did, so that the objects can be destroyed.
        for (Object* object : m_Objects)
        {
            if (GameObject* gameObject = ObjectCast<GameObject>(object))
                gameObject->GetComponentContainerInternal().clear();
            if (Transform* transform = ObjectCast<Transform>(object))
            {
                transform->GetParentInternal() = LazyPtr<Transform>();
                transform->GetChildrenInternal().clear();
            }
        }
        PersistentTest::TearDown();
    }
    std::string Name(Object* object, const char* name)
    {
        return Format("%s '%s' (instance ID %d)", Object::GetClassName(object).c_str(), name, object->GetInstanceID());
    }

    std::vector<Object*> m_Objects;
};

TEST_F(ObjectGraphCheckTest, ASoundHierarchyPasses)
{
    GameObject* root = Make<GameObject>("Root");
    GameObject* child = Make<GameObject>("Child");
    Transform* rootTransform = Make<Transform>();
    Transform* childTransform = Make<Transform>();
    NamedComponent* component = Make<NamedComponent>();
    root->AddComponentInternal(rootTransform);
    root->AddComponentInternal(component);
    child->AddComponentInternal(childTransform);
    ASSERT_TRUE(childTransform->SetParent(rootTransform, 0));
    EXPECT_EQ(CheckObjectGraph(m_Objects), std::vector<std::string>());
}

TEST_F(ObjectGraphCheckTest, EveryGraphTheEngineCannotHoldIsNamed)
{
    GameObject* a = Make<GameObject>("A");
    GameObject* b = Make<GameObject>("B");
    Transform* ta = Make<Transform>();
    Transform* tb = Make<Transform>();
    Transform* tc = Make<Transform>();
    Transform* td = Make<Transform>();
    NamedComponent* behaviour = Make<NamedComponent>();
    a->AddComponentInternal(ta);
    b->AddComponentInternal(tb);
    b->AddComponentInternal(behaviour);
    // Two game objects list one transform and one behaviour; one of them also
    // under another class ID; a game object lists a missing component.
    a->GetComponentContainerInternal().push_back({Transform::kClassID, LazyPtr<Component>(tb)});
    a->GetComponentContainerInternal().push_back({Transform::kClassID, LazyPtr<Component>(behaviour)});
    a->GetComponentContainerInternal().push_back(
        {NamedComponent::kClassID, LazyPtr<Component>::FromInstanceID(-99999)});
    // A transform that is its own father and child; two that are each
    // other's father; a child whose father is another; a father that does
    // not list its child.
    ta->GetParentInternal() = LazyPtr<Transform>(ta);
    ta->GetChildrenInternal().push_back(LazyPtr<Transform>(ta));
    tc->GetParentInternal() = LazyPtr<Transform>(td);
    td->GetParentInternal() = LazyPtr<Transform>(tc);
    tb->GetChildrenInternal().push_back(LazyPtr<Transform>(tc));
    Transform* orphan = Make<Transform>();
    orphan->GetParentInternal() = LazyPtr<Transform>(tb);

    // Detached transforms take their class name; the test component has a
    // name of its own.
    const std::string nameA = Name(a, "A");
    const std::string nameB = Name(b, "B");
    const std::vector<std::string> expected = {
        nameA + ": lists " + Name(tb, "B") + ", which names another game object as its own",
        nameA + ": lists " + Name(behaviour, "") + ", which names another game object as its own",
        nameA + ": lists " + Name(behaviour, "") + " under the class ID 4",
        nameA + ": component 3 (class ID " + std::to_string(NamedComponent::kClassID) + ") does not exist",
        nameB + ": lists " + Name(tb, "B") + ", which is listed by " + nameA,
        nameB + ": lists " + Name(behaviour, "") + ", which is listed by " + nameA,
        Name(ta, "A") + ": is its own ancestor",
        Name(tb, "B") + ": lists " + Name(tc, "Transform") + ", which names another father",
        Name(tc, "Transform") + ": is its own ancestor",
        Name(td, "Transform") + ": is its own ancestor",
        Name(orphan, "Transform") + ": its father " + Name(tb, "B") + " does not list it as a child",
    };
    EXPECT_EQ(CheckObjectGraph(m_Objects), expected);

    // A component named by its own game object under a wrong class ID.
    for (Object* object : {static_cast<Object*>(ta), static_cast<Object*>(tc), static_cast<Object*>(td)})
    {
        static_cast<Transform*>(object)->GetParentInternal() = LazyPtr<Transform>();
        static_cast<Transform*>(object)->GetChildrenInternal().clear();
    }
    tb->GetChildrenInternal().clear();
    orphan->GetParentInternal() = LazyPtr<Transform>();
    a->GetComponentContainerInternal().resize(1);
    b->GetComponentContainerInternal()[1].first = Transform::kClassID;
    EXPECT_EQ(CheckObjectGraph(m_Objects),
              std::vector<std::string>{nameB + ": lists " + Name(behaviour, "") + " under the class ID 4"});
}

} // namespace
} // namespace MirelTest
