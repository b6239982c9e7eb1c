/*
 * Checks game objects and their component lists by driving them through the internal calls and
 * comparing what the recording components write to Events(), in exact order. A test usually builds
 * its objects, clears Events() so that set-up calls drop out, makes the call under test and
 * compares the whole vector. Components from NewComponent are tracked by the fixture, so a test
 * that destroys one itself calls Forget first. Damaged or freshly loaded data is imitated by
 * editing the container from GetComponentContainerInternal, which changes the list without telling
 * the component. Reports are read back through Logs(), with their text and, in places, their line
 * numbers.
 */
#include "GameObjectTestSupport.h"

#include "Runtime/BaseClasses/AddComponent.h"
#include "Runtime/BaseClasses/ObjectPersistence.h"

namespace MirelTest
{
namespace
{

// gtest names a suite after the identifier given to TEST_F, so the alias gives these tests a suite
// name of their own while they keep GameObjectTest's set-up and tear-down.
typedef GameObjectTest GameObjectComponentsTest;

// Copies the pointers out in list order, so the caller searches a snapshot and leaves the
// intrusive list as it was.
std::vector<GameObject*> ListMembers(List<GameObject>& list)
{
    std::vector<GameObject*> members;
    for (ListNode<GameObject>& node : list)
        members.push_back(node.GetData());
    return members;
}

// Takes a new snapshot on each call, so the answer holds for the moment of asking. The search
// compares addresses and does not read through gameObject, which lets a test ask about a game
// object that has already been destroyed.
bool InList(List<GameObject>& list, GameObject* gameObject)
{
    const std::vector<GameObject*> members = ListMembers(list);
    return std::find(members.begin(), members.end(), gameObject) != members.end();
}

TEST_F(GameObjectComponentsTest, NewGameObjectIsEmptyInactiveAndUnlisted)
{
    GameObject* gameObject = NewGameObject("Fresh");
    EXPECT_EQ(0, gameObject->GetComponentCount());
    EXPECT_FALSE(gameObject->IsActive());
    EXPECT_EQ(0u, gameObject->GetLayer());
    EXPECT_EQ(0, gameObject->GetTag());
    EXPECT_FALSE(gameObject->IsInActiveList());
    EXPECT_STREQ("Fresh", gameObject->GetName());
    EXPECT_FALSE(gameObject->GetIsStatic());
}

TEST_F(GameObjectComponentsTest, AddingAComponentAwakesItAndAnnouncesIt)
{
    // Each case adds "second" to a game object that already holds "first". In the active case the
    // mask is recomputed as well: both recorders support 0, so it goes from all ones to 0 | 0 = 0,
    // and that change is told to both, the new component included. The inactive case leaves the
    // mask alone, hence no such events.
    struct Case
    {
        bool active;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {false, {"second:Awake(0)", "first:OnDidAddComponent(RecorderB,2)", "second:OnDidAddComponent(RecorderB,2)"}},
        {true,
         {"second:Awake(8)", "first:OnDidAddComponent(RecorderB,2)", "second:OnDidAddComponent(RecorderB,2)",
          "first:SupportedMessagesDidChange(0)", "second:SupportedMessagesDidChange(0)"}},
    };
    for (const Case& c : cases)
    {
        GameObject* gameObject = NewGameObject();
        gameObject->AddComponentInternal(NewComponent<RecorderA>("first"));
        // Activation has to come before the events are cleared: it awakes "first" with mode 8,
        // which would otherwise stand in front of the expected calls.
        if (c.active)
            gameObject->Activate();
        Events().clear();

        RecorderB* second = NewComponent<RecorderB>("second");
        gameObject->AddComponentInternal(second);
        EXPECT_EQ(c.events, Events()) << (c.active ? "active" : "inactive")
                                      << ": awake with mode 8 only when active, then every handler in order";
        EXPECT_EQ(gameObject, second->GetGameObjectPtr());
        EXPECT_EQ(1, gameObject->GetComponentIndex(second));
        EXPECT_EQ(RecorderB::kClassID, gameObject->GetComponentClassIDAtIndex(1));
    }
}

// Both directions walk the component list from front to back, so "a", added first, is called first
// on deactivation too. The repeated calls check that a change of state, not the call itself, is
// what reaches the components.
TEST_F(GameObjectComponentsTest, ActivationAndDeactivationCallComponentsInOrder)
{
    GameObject* gameObject = NewGameObject();
    gameObject->AddComponentInternal(NewComponent<RecorderA>("a"));
    gameObject->AddComponentInternal(NewComponent<RecorderA>("b"));
    Events().clear();

    gameObject->Activate();
    EXPECT_EQ((std::vector<std::string>{"a:Awake(8)", "b:Awake(8)"}), Events());
    EXPECT_TRUE(gameObject->IsActive());
    EXPECT_TRUE(InList(GetActiveGameObjectLists().untagged, gameObject));

    Events().clear();
    gameObject->Activate();
    EXPECT_TRUE(Events().empty()) << "activating an active game object calls nothing";

    gameObject->Deactivate(5);
    EXPECT_EQ((std::vector<std::string>{"a:Deactivate(5)", "b:Deactivate(5)"}), Events())
        << "the mode is passed through unchanged";
    EXPECT_FALSE(gameObject->IsActive());
    EXPECT_FALSE(gameObject->IsInActiveList());

    Events().clear();
    gameObject->Deactivate(0);
    EXPECT_TRUE(Events().empty()) << "deactivating an inactive game object calls nothing";
}

TEST_F(GameObjectComponentsTest, ActiveListsFollowTheTag)
{
    ActiveGameObjectLists& lists = GetActiveGameObjectLists();
    GameObject* gameObject = NewGameObject();
    gameObject->AddComponentInternal(NewComponent<RecorderA>("a"));
    gameObject->SetTag(5);
    EXPECT_FALSE(InList(lists.tagged, gameObject)) << "an inactive game object is in neither list";
    EXPECT_FALSE(InList(lists.untagged, gameObject));

    // The tag goes back to 0 before activation, so the game object enters the untagged list first
    // and the next SetTag has to move it between the lists.
    gameObject->SetTag(0);
    gameObject->Activate();
    EXPECT_TRUE(InList(lists.untagged, gameObject));
    EXPECT_FALSE(InList(lists.tagged, gameObject));

    Events().clear();
    gameObject->SetTag(5);
    EXPECT_TRUE(InList(lists.tagged, gameObject)) << "tag 0 -> 5 moves it to the tagged list";
    EXPECT_FALSE(InList(lists.untagged, gameObject));
    EXPECT_EQ(std::vector<std::string>{"a:OnLayersChanged"}, Events()) << "a tag change is announced";

    // The game object is still active with tag 5 here, so Reset has to change lists as well as the
    // tag. Writing the tag alone would leave it in the tagged list, where a later search by tag 0
    // would miss it.
    gameObject->Reset();
    EXPECT_EQ(0, gameObject->GetTag());
    EXPECT_TRUE(InList(lists.untagged, gameObject)) << "reset to tag 0 keeps the list right";

    gameObject->Deactivate();
    EXPECT_FALSE(InList(lists.untagged, gameObject));
}

TEST_F(GameObjectComponentsTest, DestroyedGameObjectLeavesTheActiveList)
{
    GameObject* gameObject = NewGameObject();
    gameObject->Activate();
    ASSERT_TRUE(InList(GetActiveGameObjectLists().untagged, gameObject));
    // Takes the game object off the fixture's list, since TearDown would otherwise destroy it a
    // second time. It is still active when destroyed, so destruction itself must unlink it, or the
    // global list would keep a dangling pointer.
    Forget(gameObject);
    DestroySingleObject(gameObject);
    EXPECT_FALSE(InList(GetActiveGameObjectLists().untagged, gameObject));
}

TEST_F(GameObjectComponentsTest, SetLayerRefusesLayersFrom32)
{
    GameObject* gameObject = NewGameObject();
    gameObject->AddComponentInternal(NewComponent<RecorderA>("a"));
    gameObject->SetLayer(31);
    EXPECT_EQ(31u, gameObject->GetLayer());
    // The mask has the bit of the layer's number set: 1 << 31 is 0x80000000, the top bit of 32
    // bits, which is why 31 is the highest layer that fits.
    EXPECT_EQ(0x80000000u, gameObject->GetLayerMask());
    // Events() was not cleared after the component was added, so the first entry is the awake from
    // attaching and the last is the layer announcement. What lies between them is not compared
    // here.
    EXPECT_EQ(std::vector<std::string>{"a:Awake(0)"}, std::vector<std::string>(Events().begin(), Events().begin() + 1));
    EXPECT_EQ("a:OnLayersChanged", Events().back());
    EXPECT_TRUE(Logs().empty());

    Events().clear();
    gameObject->SetLayer(32);
    EXPECT_EQ(31u, gameObject->GetLayer()) << "the old layer stays";
    EXPECT_TRUE(Events().empty()) << "nothing is announced";
    ASSERT_EQ(1u, Logs().size());
    EXPECT_EQ("A game object can only be in one layer. The layer needs to be in the range [0...31]", Logs()[0].message);
    EXPECT_EQ("Runtime/BaseClasses/GameObject", Logs()[0].file);
    // The reported file and line are compared as literals, so code that changes either one in the
    // report has to change this test with it.
    EXPECT_EQ(412, Logs()[0].line);
    EXPECT_EQ(kLogModeError, Logs()[0].mode);

    gameObject->SetLayer(-1);
    EXPECT_EQ(31u, gameObject->GetLayer()) << "a negative layer is out of range too";
}

// The mask is the OR of what the components support: 0x1 | 0x4 = 0x5. All ones stands for "not
// computed", so until then no message is ruled out.
TEST_F(GameObjectComponentsTest, SupportedMessagesAreAllOnesUntilRecomputedWhileActive)
{
    GameObject* gameObject = NewGameObject();
    RecorderA* a = NewComponent<RecorderA>("a");
    RecorderA* b = NewComponent<RecorderA>("b");
    a->supported = 0x1;
    b->supported = 0x4;
    gameObject->AddComponentInternal(a);
    gameObject->AddComponentInternal(b);
    EXPECT_EQ(~0u, gameObject->GetSupportedMessages()) << "inactive";

    gameObject->Activate();
    EXPECT_EQ(~0u, gameObject->GetSupportedMessages()) << "activation alone does not recompute";

    Events().clear();
    // Awaking an active game object is what recomputes the mask here. It changes from all ones to
    // 5, and both components are told the new combined value, not their own bits.
    gameObject->AwakeObject(0);
    EXPECT_EQ(0x5u, gameObject->GetSupportedMessages());
    EXPECT_EQ((std::vector<std::string>{"a:SupportedMessagesDidChange(5)", "b:SupportedMessagesDidChange(5)"}),
              Events());

    Events().clear();
    gameObject->UpdateSupportedMessages();
    EXPECT_TRUE(Events().empty()) << "an unchanged mask is not announced";

    // Removal recomputes the mask too, as the game object is active: without b's 0x4 only a's 0x1
    // is left. Removing does not destroy b, which can still be asked for its game object and stays
    // tracked by the fixture.
    gameObject->RemoveComponentAtIndex(1);
    EXPECT_EQ(0x1u, gameObject->GetSupportedMessages());
    EXPECT_EQ(nullptr, b->GetGameObjectPtr()) << "a removed component is detached";
    EXPECT_EQ(1, gameObject->GetComponentCount());
    EXPECT_EQ(-1, gameObject->GetComponentIndex(b));
}

TEST_F(GameObjectComponentsTest, WillDestroyGameObjectDeactivatesWithMode3ThenTellsComponents)
{
    GameObject* gameObject = NewGameObject();
    gameObject->AddComponentInternal(NewComponent<RecorderA>("a"));
    gameObject->AddComponentInternal(NewComponent<RecorderA>("b"));
    gameObject->Activate();
    // Computes the mask, which becomes 0 because neither recorder supports a message. Without this
    // step it would still be all ones from the start, and the last check of this test would prove
    // nothing.
    gameObject->AwakeObject(0);
    Events().clear();

    // Both components are deactivated before either is told of the destruction, so the two steps
    // are separate passes over the list and no component hears WillDestroyComponent while a
    // neighbour is still active.
    gameObject->WillDestroyGameObject();
    EXPECT_EQ((std::vector<std::string>{"a:Deactivate(3)", "b:Deactivate(3)", "a:WillDestroyComponent",
                                        "b:WillDestroyComponent"}),
              Events());
    EXPECT_TRUE(gameObject->IsDestroying());
    // Tries to bring the mask back after destruction has begun. A recomputation would give 0 | 0 =
    // 0, so all ones shows that it is no longer computed from the components.
    gameObject->Activate();
    gameObject->UpdateSupportedMessages();
    EXPECT_EQ(~0u, gameObject->GetSupportedMessages()) << "all ones from now on";
}

// The list shrinks while it is being walked: a removes and destroys b from inside its own handler,
// and c moves from index 2 to index 1. A walk over stale entries would call the destroyed b, and
// one that simply stepped its index on could miss c.
TEST_F(GameObjectComponentsTest, ComponentDestroyedByAnotherDuringWillDestroyIsNotCalled)
{
    GameObject* gameObject = NewGameObject();
    RecorderA* a = NewComponent<RecorderA>("a");
    RecorderA* b = NewComponent<RecorderA>("b");
    RecorderA* c = NewComponent<RecorderA>("c");
    gameObject->AddComponentInternal(a);
    gameObject->AddComponentInternal(b);
    gameObject->AddComponentInternal(c);
    a->destroyOnWillDestroy = b;
    // b is destroyed inside a's handler, so it has to leave the fixture's list before
    // WillDestroyGameObject runs.
    Forget(b);
    Events().clear();

    gameObject->WillDestroyGameObject();
    EXPECT_EQ((std::vector<std::string>{"a:WillDestroyComponent", "c:WillDestroyComponent"}), Events());
    // Telling the components does not take them off the list: a and c are still there, and b is
    // gone because a removed it.
    EXPECT_EQ(2, gameObject->GetComponentCount());
}

// The list is Transform, RecorderB, RecorderC, and a query returns the first entry whose class is
// the one asked for or derives from it. For RecorderA that is b, ahead of c; the count takes both
// and gives 2. A query for RecorderC passes over b, since a base class does not satisfy a query
// for its subclass.
TEST_F(GameObjectComponentsTest, QueriesTestStoredClassIDsAgainstTheDerivedFromMatrix)
{
    GameObject* gameObject = NewGameObject();
    Transform* transform = NewComponent<Transform>();
    RecorderB* b = NewComponent<RecorderB>();
    RecorderC* c = NewComponent<RecorderC>();
    gameObject->AddComponentInternal(transform);
    gameObject->AddComponentInternal(b);
    gameObject->AddComponentInternal(c);

    EXPECT_EQ(transform, gameObject->QueryComponentByClassID(Component::kClassID)) << "any component: the first";
    EXPECT_EQ(b, gameObject->QueryComponentByClassID(RecorderA::kClassID)) << "a base class finds a subclass";
    EXPECT_EQ(c, gameObject->QueryComponent<RecorderC>());
    EXPECT_EQ(nullptr, gameObject->QueryComponentByClassID(ScriptLikeRecorder::kClassID));
    EXPECT_EQ(3, gameObject->CountDerivedComponents(Component::kClassID));
    EXPECT_EQ(2, gameObject->CountDerivedComponents(RecorderA::kClassID));
    EXPECT_EQ(1, gameObject->CountDerivedComponents(RecorderC::kClassID));
    EXPECT_EQ(0, gameObject->CountDerivedComponents(GameObject::kClassID));
    // A component's own query goes to its game object, so c finds a sibling that it holds no
    // pointer to.
    EXPECT_EQ(transform, c->QueryComponent<Transform>());
}

TEST_F(GameObjectComponentsTest, QueriesPassOverAnEntryListedUnderAnotherClassID)
{
    // Before the repair after loading corrects the IDs from a file, a
    // component awoken during that repair may query its game object: a
    // component listed under the transform's ID is not handed out as one.
    GameObject* gameObject = NewGameObject();
    RecorderA* a = NewComponent<RecorderA>();
    Transform* transform = NewComponent<Transform>();
    gameObject->AddComponentInternal(a);
    gameObject->AddComponentInternal(transform);
    GameObject::Container& entries = gameObject->GetComponentContainerInternal();
    // The entry still points to a RecorderA but now claims to be a Transform, and it stands before
    // the real one. A query that went by the stored ID alone would stop here and return a pointer
    // of the wrong type.
    entries[0].first = Transform::kClassID;

    EXPECT_EQ(transform, gameObject->QueryComponent<Transform>());
    // Leaves the mislabelled entry alone in the list, so the query must give null rather than fall
    // back on it.
    entries.pop_back();
    EXPECT_EQ(nullptr, gameObject->QueryComponent<Transform>());
    EXPECT_EQ(nullptr, a->QueryComponent<Transform>());
}

TEST_F(GameObjectComponentsTest, ComponentNameIsItsGameObjectsOrItsClassName)
{
    // A component stores no name of its own: while detached it answers with its class name, and
    // once attached it reads and writes the game object's name. The active state is likewise the
    // game object's, so a detached component is inactive.
    Transform* detached = NewComponent<Transform>();
    EXPECT_STREQ("Transform", detached->GetName());
    detached->SetName("Ignored");
    EXPECT_STREQ("Transform", detached->GetName()) << "renaming a detached component does nothing";
    EXPECT_FALSE(detached->IsActive());

    GameObject* gameObject = NewGameObject("Tower");
    gameObject->AddComponentInternal(detached);
    EXPECT_STREQ("Tower", detached->GetName());
    detached->SetName("Block");
    EXPECT_STREQ("Block", gameObject->GetName()) << "renaming a component renames its game object";
    gameObject->Activate();
    EXPECT_TRUE(detached->IsActive());

    detached->ClearFlagsAndReferences();
    EXPECT_EQ(nullptr, detached->GetGameObjectPtr());
}

TEST_F(GameObjectComponentsTest, ObjectFlagsReachTheComponents)
{
    GameObject* gameObject = NewGameObject();
    gameObject->SetObjectFlags(13);
    // Made after the flags were set, so it can only have received 13 on being attached.
    RecorderA* a = NewComponent<RecorderA>();
    gameObject->AddComponentInternal(a);
    EXPECT_EQ(13, a->GetObjectFlags()) << "an added component takes the game object's flags";
    // The new flags replace the old ones in both places. 4 is already contained in 13 (8 + 4 + 1),
    // so merging the two would leave 13 and the checks below would fail.
    gameObject->SetObjectFlags(4);
    EXPECT_EQ(4, gameObject->GetObjectFlags());
    EXPECT_EQ(4, a->GetObjectFlags());

    gameObject->ClearFlagsAndReferences();
    EXPECT_EQ(0, gameObject->GetObjectFlags());
    EXPECT_EQ(0, gameObject->GetComponentCount());
}

// The repair appends the transform behind the existing component, at index 1, and attaches it like
// any other: its game object is set and the neighbour hears of it. The second run checks that the
// repair leaves nothing for itself to do again.
TEST_F(GameObjectComponentsTest, CheckConsistencyAddsAMissingTransform)
{
    GameObject* gameObject = NewGameObject();
    RecorderA* a = NewComponent<RecorderA>("a");
    gameObject->AddComponentInternal(a);
    Events().clear();

    gameObject->CheckConsistency();
    ASSERT_EQ(1u, Logs().size());
    EXPECT_EQ("Transform component could not be found on game object. Adding one!", Logs()[0].message);
    EXPECT_EQ(396, Logs()[0].line);
    EXPECT_EQ(kLogModeError, Logs()[0].mode);
    EXPECT_EQ(gameObject->GetInstanceID(), Logs()[0].instanceID) << "the game object is the object concerned";
    ASSERT_EQ(2, gameObject->GetComponentCount());
    EXPECT_EQ(Transform::kClassID, gameObject->GetComponentClassIDAtIndex(1));
    EXPECT_EQ(gameObject, gameObject->GetComponentPtrAtIndex(1)->GetGameObjectPtr());
    EXPECT_EQ((std::vector<std::string>{"a:OnTransformChanged(11)", "a:OnDidAddComponent(Transform,2)",
                                        "a:OnTransformChanged(11)"}),
              Events())
        << "the transform's awakes (mode 0 on attaching, 4 after) announce it";

    m_Log.Clear();
    gameObject->CheckConsistency();
    EXPECT_TRUE(Logs().empty()) << "a consistent game object is left alone";
}

TEST_F(GameObjectComponentsTest, CheckConsistencyDropsEntriesThatCannotBeUsed)
{
    GameObject* gameObject = NewGameObject();
    GameObject* other = NewGameObject("Other");
    Transform* transform = NewComponent<Transform>();
    gameObject->AddComponentInternal(transform);
    RecorderA* foreign = NewComponent<RecorderA>();
    other->AddComponentInternal(foreign);

    // As a loaded game object may come: one entry naming no object, one naming
    // another game object's component, one naming an object that is no component.
    GameObject::Container& entries = gameObject->GetComponentContainerInternal();
    // No object has this ID, so the entry resolves to nothing. The report can still name RecorderB
    // because it takes the name from the class ID stored in the entry.
    entries.push_back(GameObject::ComponentPair(RecorderB::kClassID, LazyPtr<Component>::FromInstanceID(-999998)));
    entries.push_back(GameObject::ComponentPair(RecorderA::kClassID, LazyPtr<Component>(foreign)));
    // Built from an instance ID because a game object is not a component and has no place in a
    // component pointer. The mistake shows only when the ID is resolved, and the report names the
    // stored class, RecorderC, not the class of the object found.
    entries.push_back(
        GameObject::ComponentPair(RecorderC::kClassID, LazyPtr<Component>::FromInstanceID(other->GetInstanceID())));

    gameObject->CheckConsistency();

    // Reports come in list order, one for each bad entry. ASSERT stops the test if the count is
    // off, since the lines below index into the vector.
    ASSERT_EQ(3u, Logs().size());
    EXPECT_EQ("Component RecorderB could not be loaded when loading game object. Cleaning up!", Logs()[0].message);
    EXPECT_EQ(343, Logs()[0].line);
    EXPECT_EQ("Failed to load component (RecorderA)! Removing it!", Logs()[1].message);
    EXPECT_EQ(374, Logs()[1].line);
    EXPECT_EQ("Failed to load component (RecorderC)! Removing it!", Logs()[2].message);
    EXPECT_EQ(379, Logs()[2].line);
    for (const CapturedLogMessage& log : Logs())
    {
        EXPECT_EQ(gameObject->GetInstanceID(), log.instanceID) << log.message;
        EXPECT_EQ(kLogModeError, log.mode) << log.message;
    }

    ASSERT_EQ(1, gameObject->GetComponentCount()) << "only the transform stays";
    EXPECT_EQ(transform, gameObject->GetComponentPtrAtIndex(0));
    EXPECT_EQ(kHideAndDontSaveFlags, foreign->GetObjectFlags()) << "the other game object's component gets flags 13";
    EXPECT_EQ(other, foreign->GetGameObjectPtr()) << "and stays with its own game object";
}

TEST_F(GameObjectComponentsTest, CheckConsistencyDropsASecondEntryAndCorrectsAWrongClassID)
{
    // A damaged file may list one component twice (it would be told and
    // destroyed twice) or under another class's ID (queries trust the ID).
    GameObject* gameObject = NewGameObject();
    Transform* transform = NewComponent<Transform>();
    gameObject->AddComponentInternal(transform);
    RecorderA* a = NewComponent<RecorderA>();
    gameObject->AddComponentInternal(a);
    GameObject::Container& entries = gameObject->GetComponentContainerInternal();
    entries.push_back(GameObject::ComponentPair(RecorderA::kClassID, LazyPtr<Component>(a)));
    // The list is now the transform, then a under the transform's ID, then a again under its right
    // ID. The repair keeps the earlier entry of a pair, so it has to correct that entry's ID and
    // cannot simply rely on the properly labelled one behind it.
    entries[1].first = Transform::kClassID;
    m_Log.Clear();

    gameObject->CheckConsistency();

    ASSERT_EQ(2u, Logs().size());
    // The correction is reported before the duplicate, as the wrong ID sits at index 1 and the
    // second entry for the same component at index 2.
    EXPECT_EQ("Component RecorderA is listed with the class ID 4. Correcting it!", Logs()[0].message);
    EXPECT_EQ("Component RecorderA is listed twice on the game object. Removing the second entry!", Logs()[1].message);
    for (const CapturedLogMessage& log : Logs())
        EXPECT_EQ(gameObject->GetInstanceID(), log.instanceID) << log.message;
    ASSERT_EQ(2, gameObject->GetComponentCount());
    EXPECT_EQ(RecorderA::kClassID, gameObject->GetComponentClassIDAtIndex(1));
    EXPECT_EQ(transform, gameObject->QueryComponentByClassID(Transform::kClassID))
        << "a query for the transform finds the transform";
    EXPECT_EQ(gameObject, a->GetGameObjectPtr());
}

TEST_F(GameObjectComponentsTest, CheckConsistencyDetachesAComponentItsGameObjectDoesNotList)
{
    // The game object would never destroy such a component: it would outlive
    // the game object and keep its address.
    GameObject* gameObject = NewGameObject();
    RecorderA* listed = NewComponent<RecorderA>();
    RecorderB* stray = NewComponent<RecorderB>();
    gameObject->AddComponentInternal(listed);
    gameObject->AddComponentInternal(stray);
    // Drops the entry only: stray is not told and still names the game object, so the link now
    // runs one way.
    gameObject->GetComponentContainerInternal().pop_back();
    m_Log.Clear();

    listed->CheckConsistency();
    EXPECT_TRUE(Logs().empty()) << "a listed component stays attached";
    EXPECT_EQ(gameObject, listed->GetGameObjectPtr());

    // The check starts from the component this time, so the report carries the component's
    // instance ID rather than the game object's.
    stray->CheckConsistency();
    ASSERT_EQ(1u, Logs().size());
    EXPECT_EQ("The game object of this component does not list it. Detaching it!", Logs()[0].message);
    EXPECT_EQ(stray->GetInstanceID(), Logs()[0].instanceID);
    EXPECT_EQ(nullptr, stray->GetGameObjectPtr());
}

TEST_F(GameObjectComponentsTest, ContainersTakeTheGameObjectsAllocator)
{
    // Forwards the memory to the default allocator and just keeps count: allocations only grows
    // and shows that the allocator was used, while live rises and falls and must end at 0 if each
    // block came back.
    struct CountingAllocator : BaseAllocator
    {
        int allocations = 0;
        int live = 0;
        void* Allocate(size_t size) override
        {
            ++allocations;
            ++live;
            return GetDefaultAllocator().Allocate(size);
        }
        void Deallocate(void* p) override
        {
            --live;
            GetDefaultAllocator().Deallocate(p);
        }
        bool ShouldFallBack(size_t, const void*) override { return false; }
        bool OwnsBlock(const void*, size_t) override { return true; }
    } allocator;

    // Produced directly because NewGameObject takes no allocator. The fixture does not track it,
    // and the test must destroy it before returning: the allocator is a local variable and would
    // be gone by the time TearDown runs.
    GameObject* gameObject = static_cast<GameObject*>(Object::Produce(GameObject::kClassID, 0, &allocator));
    const int afterConstruction = allocator.allocations;
    gameObject->SetName("A name long enough to leave the string's inline buffer");
    gameObject->AddComponentInternal(NewComponent<RecorderA>());
    // Counts from after construction, so blocks taken by producing the object do not help: one
    // more is needed for the name and one for the component list. The check is a lower bound
    // because either may allocate more than once.
    EXPECT_GE(allocator.allocations, afterConstruction + 2) << "the name and the component list use its allocator";
    // Detaches the component first. It was made by the fixture and outlives this game object, so
    // it must not go on pointing at it.
    gameObject->ClearFlagsAndReferences();
    DestroySingleObject(gameObject);
    EXPECT_EQ(0, allocator.live) << "everything went back to the allocator it came from";
}

// Follows one component through the whole sequence: a reset before it is attached, the awake with
// mode 8 because the game object is active, the announcement, then a second reset with its context
// step and a final awake with mode 4. The error pointer may be null, as in the first call.
TEST_F(GameObjectComponentsTest, UncheckedAddProducesResetsAttachesAndAwakes)
{
    GameObject* gameObject = NewGameObject();
    gameObject->Activate();
    Events().clear();

    Component* added = AddComponent(*gameObject, RecorderA::kClassID, nullptr, nullptr);
    ASSERT_NE(nullptr, added);
    EXPECT_EQ(
        (std::vector<std::string>{"RecorderA:Reset", "RecorderA:Awake(8)", "RecorderA:OnDidAddComponent(RecorderA,2)",
                                  "RecorderA:Reset", "RecorderA:ResetFromContext", "RecorderA:Awake(4)"}),
        Events());
    EXPECT_LT(added->GetInstanceID(), 0) << "a new runtime instance ID";

    std::string error;
    EXPECT_EQ(nullptr, AddComponent(*gameObject, HighAbstractComponent::kClassID, nullptr, &error));
    EXPECT_EQ("Can't add component because the component 'HighAbstractComponent' can't be produced.", error);
    // GameObject is a concrete class, so being able to produce it is not enough: AddComponent also
    // has to refuse what is not a component. The same string is passed again, and the new text
    // replaces the old.
    EXPECT_EQ(nullptr, AddComponent(*gameObject, GameObject::kClassID, nullptr, &error))
        << "a class that is not a component is never attached";
    EXPECT_EQ("Can't add component because the component 'GameObject' can't be produced.", error);
    // Still the one component from the successful call: neither refusal left an entry behind.
    EXPECT_EQ(1, gameObject->GetComponentCount());
}

TEST_F(GameObjectComponentsTest, ComponentDestructionNotifiesWatchers)
{
    NotificationManager* manager = CreateNotificationManager();
    GameObject* gameObject = NewGameObject();
    RecorderA* a = NewComponent<RecorderA>();
    gameObject->AddComponentInternal(a);
    // Read now, because the component cannot be asked for its ID once it has been destroyed.
    const int id = a->GetInstanceID();

    // Static because the callback captures nothing and can reach the vector only through static
    // storage. It outlives the test, so it is cleared in case the test runs more than once in a
    // process.
    static std::vector<int> told;
    told.clear();
    manager->AddNotification(
        kOnDestroyedComponent, [](Object* sender, void*) { told.push_back(sender->GetInstanceID()); }, nullptr, a);

    // Taking the component off its game object must not count as destruction. The vector holds one
    // ID at the end, so the watcher was told once, while the sender could still be read.
    gameObject->RemoveComponentAtIndex(0);
    Forget(a);
    DestroySingleObject(a);
    EXPECT_EQ(std::vector<int>{id}, told);
}

TEST_F(GameObjectComponentsTest, GameObjectDestroyedAloneDetachesTheComponentsThatNameIt)
{
    // Destroyed before its components (as when every object of a level is
    // destroyed one by one), the game object leaves none of them pointing
    // at it; their own destructors may still ask for their game object.
    GameObject* gameObject = NewGameObject();
    GameObject* other = NewGameObject("Other");
    RecorderA* resolved = NewComponent<RecorderA>();
    RecorderB* byID = NewComponent<RecorderB>();
    RecorderC* foreign = NewComponent<RecorderC>();
    gameObject->AddComponentInternal(resolved);
    gameObject->AddComponentInternal(byID);
    other->AddComponentInternal(foreign);
    // As loaded: one entry not yet resolved, and one that names a component
    // of another game object by ID (damaged data, not repaired yet).
    GameObject::Container& entries = gameObject->GetComponentContainerInternal();
    // Replaces the resolved pointer with a bare ID, so the dying game object has to look the
    // component up to detach it. Skipping unresolved entries would leave byID with a dangling
    // pointer.
    entries[1].second = LazyPtr<Component>::FromInstanceID(byID->GetInstanceID());
    entries.push_back(
        GameObject::ComponentPair(RecorderC::kClassID, LazyPtr<Component>::FromInstanceID(foreign->GetInstanceID())));

    Forget(gameObject);
    // Being listed is not enough to be detached: foreign is named in this list, but its own
    // pointer names the other game object. Clearing it without comparing that pointer would break
    // an intact link.
    DestroySingleObject(gameObject);

    EXPECT_EQ(nullptr, resolved->GetGameObjectPtr());
    EXPECT_EQ(nullptr, byID->GetGameObjectPtr());
    EXPECT_STREQ("RecorderA", resolved->GetName()) << "a detached component names its class";
    EXPECT_EQ(other, foreign->GetGameObjectPtr()) << "a component that names another game object keeps it";
    EXPECT_EQ(1, other->GetComponentCount());
}

TEST_F(GameObjectComponentsTest, ComponentDestroyedAloneLeavesItsGameObjectsList)
{
    // Every entry that names it goes, resolved or not: the game object must
    // not reach a destroyed component through its list, nor destroy it again.
    GameObject* gameObject = NewGameObject();
    RecorderA* kept = NewComponent<RecorderA>();
    RecorderB* destroyed = NewComponent<RecorderB>();
    kept->supported = 1;
    destroyed->supported = 2;
    gameObject->AddComponentInternal(kept);
    gameObject->AddComponentInternal(destroyed);
    // The component is now listed twice, once resolved and once by ID. Removing just the first
    // match on destruction would leave an entry that names a destroyed object.
    gameObject->GetComponentContainerInternal().push_back(
        GameObject::ComponentPair(RecorderB::kClassID, LazyPtr<Component>::FromInstanceID(destroyed->GetInstanceID())));
    gameObject->Activate();
    // The mask is computed only while active, hence the activation before it: 1 | 2 = 3, and the
    // second entry for the same component adds no new bit.
    gameObject->UpdateSupportedMessages();
    ASSERT_EQ(3u, gameObject->GetSupportedMessages());

    Forget(destroyed);
    DestroySingleObject(destroyed);

    // Three entries have become one, so both that named the destroyed component went, and the mask
    // fell from 3 to 1 without an explicit update.
    ASSERT_EQ(1, gameObject->GetComponentCount());
    EXPECT_EQ(kept, gameObject->GetComponentPtrAtIndex(0));
    EXPECT_EQ(nullptr, gameObject->QueryComponentByClassID(RecorderB::kClassID));
    EXPECT_EQ(1u, gameObject->GetSupportedMessages()) << "the mask no longer holds the destroyed component's bits";

    // Detached on its own, a component leaves the list the same way; a game
    // object emptied on its own detaches what it held.
    RecorderC* detached = NewComponent<RecorderC>();
    gameObject->AddComponentInternal(detached);
    detached->ClearFlagsAndReferences();
    EXPECT_EQ(nullptr, detached->GetGameObjectPtr());
    ASSERT_EQ(1, gameObject->GetComponentCount());
    // The link is cut from the other side here: the game object empties its list and kept loses
    // its pointer, though kept itself lives on until the fixture destroys it.
    gameObject->ClearFlagsAndReferences();
    EXPECT_EQ(0, gameObject->GetComponentCount());
    EXPECT_EQ(nullptr, kept->GetGameObjectPtr());
}

} // namespace
} // namespace MirelTest
