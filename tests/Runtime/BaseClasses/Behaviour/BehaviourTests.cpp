// Behaviours joining and leaving the update lists, and the passes over them.

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/CoreInstallation.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Utilities/StringUtility.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

using namespace Mirel;

// One log shared by all behaviours, so the order of its entries shows the order of calls across
// objects and lists.
std::vector<std::string> gEvents;

// Joins the Update and LateUpdate lists under its key and records every call.
class RecordingBehaviour : public Behaviour
{
    MIREL_DECLARE_OBJECT(RecordingBehaviour, Behaviour, 170)
    RecordingBehaviour(BaseAllocator* allocator, ObjectCreationMode mode)
        : Behaviour(allocator, mode)
        , m_UpdateNode(this)
        , m_LateNode(this)
    {
    }

    void Update() override
    {
        // Recorded before the hook runs, so whatever the hook causes, such as another behaviour's
        // removal, appears after this entry.
        gEvents.push_back(label + ":Update");
        if (onUpdate)
            onUpdate();
    }
    void LateUpdate() override { gEvents.push_back(label + ":LateUpdate"); }
    // Called when the behaviour becomes both enabled and active. It joins both lists under the key
    // held at that moment; changing the key later does not move it.
    void AddToManager() override
    {
        gEvents.push_back(label + ":Add");
        GetBehaviourManager().AddBehaviour(m_UpdateNode, key);
        GetLateBehaviourManager().AddBehaviour(m_LateNode, key);
    }
    void RemoveFromManager() override
    {
        gEvents.push_back(label + ":Remove");
        GetBehaviourManager().RemoveBehaviour(m_UpdateNode);
        GetLateBehaviourManager().RemoveBehaviour(m_LateNode);
    }

    std::string label;
    // Lower keys run first, and negative ones are allowed. Must be set before the behaviour joins.
    int key = 0;
    // Optional action run inside Update, with which a test changes the lists in the middle of a
    // pass.
    std::function<void()> onUpdate;

private:
    // A node links into one list, so membership in two lists needs two nodes.
    BehaviourListNode m_UpdateNode;
    BehaviourListNode m_LateNode;
};

// Holds one active game object to which the tests attach recording behaviours, and renews the
// behaviour managers for each test.
class BehaviourTest : public ::testing::Test
{
protected:
    // Class registration is done once for the whole suite. The message tables are set up last,
    // when all classes are initialised.
    static void SetUpTestSuite()
    {
        RegisterClassStartup<GameObject>();
        RegisterClassStartup<Component>();
        RegisterClassStartup<Transform>();
        RegisterClassStartup<Behaviour>(Behaviour::InitializeClass, Behaviour::CleanupClass);
        RegisterClassStartup<RecordingBehaviour>();
        Object::InitializeAllClasses();
        GameObject::InitializeMessageIdentifiers();
        GameObject::InitializeMessageHandlers();
    }

    void SetUp() override
    {
        // The previous test's TearDown destroyed the behaviour managers, so this initialisation
        // has to be repeated for each test.
        Object::CallPostInitializeForAllClasses();
        gEvents.clear();
        m_GameObject = static_cast<GameObject*>(Object::Produce(GameObject::kClassID));
        m_GameObject->Reset();
        m_GameObject->Activate();
    }

    void TearDown() override
    {
        // Components are removed from the last to the first so the indices stay valid, and they
        // are destroyed while the managers still exist.
        for (int i = m_GameObject->GetComponentCount() - 1; i >= 0; --i)
        {
            Component* component = m_GameObject->GetComponentPtrAtIndex(i);
            m_GameObject->RemoveComponentAtIndex(i);
            DestroySingleObject(component);
        }
        DestroySingleObject(m_GameObject);
        Behaviour::CleanupClass();
    }

    // Label and key are set before the component is attached: on an active game object attaching
    // calls AddToManager at once, which logs the label and uses the key. Without a game object
    // argument the shared one is used.
    RecordingBehaviour* Add(const std::string& label, int key = 0, GameObject* gameObject = nullptr)
    {
        RecordingBehaviour* behaviour = static_cast<RecordingBehaviour*>(Object::Produce(RecordingBehaviour::kClassID));
        behaviour->label = label;
        behaviour->key = key;
        (gameObject ? gameObject : m_GameObject)->AddComponentInternal(behaviour);
        return behaviour;
    }

    // Clears the log first, so the result holds only what this one pass caused, including joins
    // and removals made by hooks.
    static std::vector<std::string> RunUpdate()
    {
        gEvents.clear();
        GetBehaviourManager().Update();
        return gEvents;
    }

    GameObject* m_GameObject = nullptr;
};

typedef std::vector<std::string> Events;

// Membership needs both conditions, the enabled switch and an active game object. Losing either
// one removes the behaviour, and regaining it adds the behaviour again.
TEST_F(BehaviourTest, JoinsWhenEnabledAndActiveAndLeavesWhenEither)
{
    RecordingBehaviour* a = Add("a");
    EXPECT_TRUE(a->IsAddedToManager()) << "an enabled behaviour on an active game object is added at awake";
    EXPECT_EQ(Events({"a:Add"}), gEvents);

    gEvents.clear();
    // This must be a true no-op: leaving and rejoining would move the behaviour to the end of its
    // key and change the running order.
    a->SetEnabled(true);
    EXPECT_TRUE(gEvents.empty()) << "setting the current value adds or removes nothing";

    a->SetEnabled(false);
    EXPECT_EQ(Events({"a:Remove"}), gEvents);
    EXPECT_FALSE(a->IsAddedToManager());
    EXPECT_EQ(0u, GetBehaviourManager().Count()) << "a disabled behaviour is in no list";

    gEvents.clear();
    // The behaviour is already disabled and in no list, so deactivating its game object logs
    // nothing.
    m_GameObject->Deactivate();
    a->SetEnabled(true);
    EXPECT_TRUE(a->GetEnabled()) << "the switch is stored on an inactive game object";
    EXPECT_TRUE(gEvents.empty()) << "but the behaviour does not join";
    m_GameObject->Activate();
    EXPECT_EQ(Events({"a:Add"}), gEvents) << "activating the game object adds it";

    gEvents.clear();
    m_GameObject->Deactivate();
    EXPECT_EQ(Events({"a:Remove"}), gEvents) << "deactivating removes it";
    EXPECT_TRUE(a->GetEnabled()) << "deactivation keeps the enabled switch";
}

TEST_F(BehaviourTest, PassRunsKeysAscendingAndMembersInAddingOrder)
{
    // Added in the order 0, 100, -1, 0 so that adding order and key order differ. The two members
    // with key 0 must keep the order in which they were added.
    Add("zero1", 0);
    Add("late", 100);
    Add("early", -1);
    Add("zero2", 0);
    EXPECT_EQ(Events({"early:Update", "zero1:Update", "zero2:Update", "late:Update"}), RunUpdate());

    gEvents.clear();
    GetLateBehaviourManager().Update();
    EXPECT_EQ(Events({"early:LateUpdate", "zero1:LateUpdate", "zero2:LateUpdate", "late:LateUpdate"}), gEvents)
        << "the late list calls LateUpdate in the same order";
}

// A pass has to survive changes to the list it is walking, both to a member still waiting for its
// turn and to the one being called.
TEST_F(BehaviourTest, RemovalDuringPassSkipsUnvisitedAndDropsVisited)
{
    RecordingBehaviour* a = Add("a");
    RecordingBehaviour* b = Add("b");
    RecordingBehaviour* c = Add("c");
    Add("d");
    // Runs during a's turn, so c:Remove is logged before b:Update and c:Update never follows.
    a->onUpdate = [&] { c->SetEnabled(false); };
    b->onUpdate = [&] { b->SetEnabled(false); };
    EXPECT_EQ(Events({"a:Update", "c:Remove", "b:Update", "b:Remove", "d:Update"}), RunUpdate())
        << "c, disabled before its turn, is skipped; b disables itself and the pass goes on";
    EXPECT_EQ(Events({"a:Update", "d:Update"}), RunUpdate()) << "neither is in the live list afterwards";
}

// Joining during a pass never extends that pass, otherwise a behaviour that adds others from its
// Update could keep it from ending.
TEST_F(BehaviourTest, AddedDuringPassRunsFromTheNextPass)
{
    RecordingBehaviour* a = Add("a", 0);
    RecordingBehaviour* b = Add("b", 0);
    RecordingBehaviour* later = nullptr;
    a->onUpdate = [&]
    {
        // Lets the hook act in the first pass only; without it the second pass would add another
        // behaviour and move b again.
        if (later)
            return;
        later = Add("new", -5);
        // b has not had its turn yet. Leaving and rejoining costs it this pass, so b:Update is
        // missing from the first result.
        b->SetEnabled(false);
        b->SetEnabled(true);
    };
    EXPECT_EQ(Events({"a:Update", "new:Add", "b:Remove", "b:Add"}), RunUpdate())
        << "a behaviour added or re-added during a pass waits for the next pass, even under a lower key";
    EXPECT_EQ(Events({"new:Update", "a:Update", "b:Update"}), RunUpdate())
        << "next pass: the lower key first; b re-added moved to the end of its key";
}

// The expected events hold no a:Remove: the behaviour is detached and destroyed without
// RemoveFromManager being called, and its list nodes unlink themselves. The pass must still find
// its way to b.
TEST_F(BehaviourTest, DestroyedDuringItsOwnCallLeavesThePass)
{
    RecordingBehaviour* a = Add("a");
    Add("b");
    a->onUpdate = [&]
    {
        m_GameObject->RemoveComponentAtIndex(m_GameObject->GetComponentIndex(a));
        DestroySingleObject(a);
    };
    EXPECT_EQ(Events({"a:Update", "b:Update"}), RunUpdate()) << "deleting a behaviour unlinks its nodes";
    EXPECT_EQ(Events({"b:Update"}), RunUpdate());
}

TEST_F(BehaviourTest, ManagersExistBetweenInitializationAndCleanup)
{
    EXPECT_TRUE(BehaviourManagersExist());
    // This behaviour is still linked into both lists when the managers are destroyed, so clean-up
    // has to detach it.
    Add("a");
    Behaviour::CleanupClass();
    EXPECT_FALSE(BehaviourManagersExist()) << "clean-up destroys the managers, unlinking their members";
    // Creates the managers again. The old behaviour does not rejoin by itself, hence the count of
    // 0.
    Behaviour::InitializeClass();
    EXPECT_EQ(0u, GetBehaviourManager().Count()) << "new managers start empty";
}

} // namespace

namespace
{

TEST_F(BehaviourTest, TheCoreInstallationInstallsTheEnabledQuery)
{
    RecordingBehaviour* behaviour = Add("a");
    Component* transform = static_cast<Component*>(Object::Produce(Transform::kClassID));
    m_GameObject->AddComponentInternal(transform);
    // The query is cleared first, so that a later answer shows whether InitializeClass has put it
    // back.
    SetIsComponentEnabledFunction(nullptr);
    Behaviour::InitializeClass();
    behaviour->SetEnabled(false);
    // The behaviour is disabled here, so true can only mean that no query is installed.
    EXPECT_TRUE(IsComponentEnabled(*behaviour)) << "the class initialisation installs nothing";
    // Enabled again so that both answers can be checked once the core has installed the query.
    behaviour->SetEnabled(true);

    // The executable installed the core's state already: installed again
    // as the player installs it, once.
    CleanupCore();
    InstallCore();
    EXPECT_TRUE(IsComponentEnabled(*behaviour));
    behaviour->SetEnabled(false);
    EXPECT_FALSE(IsComponentEnabled(*behaviour)) << "a behaviour answers with its enabled switch";
    EXPECT_TRUE(IsComponentEnabled(*transform)) << "a component without a switch counts as enabled";
    // With the game object inactive, enabling stores the switch but the behaviour joins no list,
    // which separates the two meanings of enabled.
    m_GameObject->Deactivate(0);
    behaviour->SetEnabled(true);
    EXPECT_TRUE(IsComponentEnabled(*behaviour)) << "the switch, not whether the behaviour is in the scene";

    SetIsComponentEnabledFunction(nullptr);
    behaviour->SetEnabled(false);
    EXPECT_TRUE(IsComponentEnabled(*behaviour)) << "without the query every component counts as enabled";
}

} // namespace
