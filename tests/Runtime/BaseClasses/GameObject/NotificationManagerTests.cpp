/*
 * Checks who is called when a notification is posted, and what happens when registrations are
 * removed before or during a post. A test registers watchers with the callback Told, a user data
 * pointer and a target object, then posts with a sender. Told appends the watcher's name and the
 * sender's instance ID to one list shared by the watchers, so a comparison shows both who was
 * called and in which order. Registrations are matched by target when posting and by user data
 * when removing.
 */
#include "GameObjectTestSupport.h"

#include <deque>

namespace MirelTest
{
namespace
{

// Passed as the user data of a registration, so its address is also the key for removal.
// MakeWatcher fills it by position, name, calls, manager, so the member order matters.
struct Watcher
{
    std::string name;
    // Points to the fixture's list and is not owned. Sharing one list is what makes the order
    // between watchers visible.
    std::vector<std::string>* calls;
    NotificationManager* manager = nullptr;
    // Removes this watcher's registrations when called.
    Watcher* removesOnCall = nullptr;
};

// Records the call before removing anything, so a watcher that removes itself still shows up once.
// A null sender is written as 0.
void Told(Object* sender, void* userData)
{
    Watcher* watcher = static_cast<Watcher*>(userData);
    watcher->calls->push_back(watcher->name + Format("<-%d", sender ? sender->GetInstanceID() : 0));
    // Runs while PostNotification is still going through the registrations, which is the situation
    // the two removal tests need.
    if (watcher->removesOnCall)
        watcher->manager->RemoveNotificationByUserData(kOnDestroyedComponent, watcher->removesOnCall);
}

class NotificationTest : public GameObjectTest
{
protected:
    void SetUp() override
    {
        GameObjectTest::SetUp();
        // Comes before any registration, because creating the manager gives kOnDestroyedComponent
        // its ID.
        manager = CreateNotificationManager();
        target = NewComponent<RecorderA>();
        bystander = NewComponent<RecorderA>();
    }
    // Watchers live as long as the fixture: the components they watch post
    // to them again when the fixture destroys them.
    Watcher& MakeWatcher(const char* name)
    {
        // A deque's push_back leaves existing elements where they are, so references handed out
        // earlier and addresses registered as user data stay valid. A vector could move them when
        // it grows.
        watchers.push_back(Watcher{name, &calls, manager});
        return watchers.back();
    }
    // Builds the text Told writes for the same name and sender. The two formats have to be changed
    // together.
    std::string From(const char* name, Object* sender) const
    {
        return std::string(name) + Format("<-%d", sender ? sender->GetInstanceID() : 0);
    }

    NotificationManager* manager = nullptr;
    // Target and bystander are of the same class, so a test can tell matching by object from
    // matching by class.
    RecorderA* target = nullptr;
    RecorderA* bystander = nullptr;
    std::vector<std::string> calls;
    std::deque<Watcher> watchers;
};

// The bystander's watcher is added between the two on the target, so the expected order, first
// then second, has to survive skipping it.
TEST_F(NotificationTest, PostReachesEveryWatcherOfItsSenderOnly)
{
    Watcher& first = MakeWatcher("first");
    Watcher& second = MakeWatcher("second");
    Watcher& other = MakeWatcher("other");
    Watcher& anyone = MakeWatcher("null-target");
    manager->AddNotification(kOnDestroyedComponent, Told, &first, target);
    manager->AddNotification(kOnDestroyedComponent, Told, &other, bystander);
    manager->AddNotification(kOnDestroyedComponent, Told, &second, target);
    // A null target is not a wildcard: this watcher is silent for posts from target and is called
    // only for the post with a null sender.
    manager->AddNotification(kOnDestroyedComponent, Told, &anyone, nullptr);

    manager->PostNotification(kOnDestroyedComponent, target);
    EXPECT_EQ((std::vector<std::string>{From("first", target), From("second", target)}), calls)
        << "every registration on the target, in the order added";

    calls.clear();
    manager->PostNotification(kOnDestroyedComponent, target);
    EXPECT_EQ(2u, calls.size()) << "registrations stay after a post";

    calls.clear();
    manager->PostNotification(kOnDestroyedComponent, nullptr);
    EXPECT_EQ(std::vector<std::string>{From("null-target", nullptr)}, calls);

    calls.clear();
    RecorderA* unwatched = NewComponent<RecorderA>();
    manager->PostNotification(kOnDestroyedComponent, unwatched);
    EXPECT_TRUE(calls.empty()) << "nobody watches that sender";
}

TEST_F(NotificationTest, SameRegistrationTwiceIsCalledTwice)
{
    Watcher& watcher = MakeWatcher("w");
    manager->AddNotification(kOnDestroyedComponent, Told, &watcher, target);
    manager->AddNotification(kOnDestroyedComponent, Told, &watcher, target);
    manager->PostNotification(kOnDestroyedComponent, target);
    EXPECT_EQ(2u, calls.size());
}

// One call drops the watcher's entries on both objects. Of the two posts that follow, only the one
// from target finds a registration, the one of "stays". The result is true only if something was
// removed.
TEST_F(NotificationTest, RemoveByUserDataRemovesEveryTarget)
{
    Watcher& watcher = MakeWatcher("w");
    Watcher& stays = MakeWatcher("stays");
    int neverRegistered = 0;
    EXPECT_FALSE(manager->RemoveNotificationByUserData(kOnDestroyedComponent, &neverRegistered));

    manager->AddNotification(kOnDestroyedComponent, Told, &watcher, target);
    manager->AddNotification(kOnDestroyedComponent, Told, &watcher, bystander);
    manager->AddNotification(kOnDestroyedComponent, Told, &stays, target);
    EXPECT_TRUE(manager->RemoveNotificationByUserData(kOnDestroyedComponent, &watcher));
    EXPECT_FALSE(manager->RemoveNotificationByUserData(kOnDestroyedComponent, &watcher)) << "already gone";

    manager->PostNotification(kOnDestroyedComponent, target);
    manager->PostNotification(kOnDestroyedComponent, bystander);
    EXPECT_EQ(std::vector<std::string>{From("stays", target)}, calls);
}

TEST_F(NotificationTest, WatcherRemovedDuringAPostIsNotCalled)
{
    // The first watcher's callback destroys the second watcher, which drops
    // its registrations: the post must not call it afterwards.
    Watcher* second = &MakeWatcher("second");
    Watcher& first = MakeWatcher("first");
    first.removesOnCall = second;
    Watcher& third = MakeWatcher("third");
    // The order matters: first has to run before second's turn for the removal to be seen. third
    // shows that the post goes on past the removed entry.
    manager->AddNotification(kOnDestroyedComponent, Told, &first, target);
    manager->AddNotification(kOnDestroyedComponent, Told, second, target);
    manager->AddNotification(kOnDestroyedComponent, Told, &third, target);

    manager->PostNotification(kOnDestroyedComponent, target);
    EXPECT_EQ((std::vector<std::string>{From("first", target), From("third", target)}), calls);
}

TEST_F(NotificationTest, WatcherRemovingItselfDuringAPostLetsTheRestRun)
{
    Watcher& self = MakeWatcher("self");
    // The entry being called is the one that goes away, so the post must still find the next one.
    // The second post confirms that the removal lasted.
    self.removesOnCall = &self;
    Watcher& next = MakeWatcher("next");
    manager->AddNotification(kOnDestroyedComponent, Told, &self, target);
    manager->AddNotification(kOnDestroyedComponent, Told, &next, target);

    manager->PostNotification(kOnDestroyedComponent, target);
    EXPECT_EQ((std::vector<std::string>{From("self", target), From("next", target)}), calls);
    calls.clear();
    manager->PostNotification(kOnDestroyedComponent, target);
    EXPECT_EQ(std::vector<std::string>{From("next", target)}, calls);
}

TEST_F(NotificationTest, TableMessagesAreNotNotifications)
{
    Watcher& watcher = MakeWatcher("w");
    manager->AddNotification(kForceRecreateCollider, Told, &watcher, target);
    manager->PostNotification(kForceRecreateCollider, target);
    // Had the registration been filed under the bare number 0, this post would reach it, since
    // kOnDestroyedComponent also has ID 0.
    manager->PostNotification(kOnDestroyedComponent, target);
    EXPECT_TRUE(calls.empty()) << "message 0 of the table is not notification 0";
}

} // namespace
} // namespace MirelTest
