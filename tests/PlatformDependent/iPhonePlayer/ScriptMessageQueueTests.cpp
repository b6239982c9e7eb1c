/*
 * Checks the queue that carries script messages from other threads to game objects.
 * QueueScriptMessage only stores a message; DispatchQueuedMessages later finds the object by name
 * and passes the method and argument to the script bridge, which records them. A message leaves
 * the queue when it is dispatched, whether or not a receiver was found, and one queued during a
 * delivery waits for the next dispatch. The queue lives in the phone platform's state, so a
 * message that comes after the clean-up is dropped.
 */
#include "PlatformDependent/iPhonePlayer/KeyboardDelegate.h"
#include "PlatformDependent/iPhonePlayer/ScriptMessageQueue.h"
#include "Runtime/BaseClasses/AddComponent.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "tests/support/ClassRegistration.h"
#include "tests/support/ConsoleCapture.h"
#include "tests/support/EngineTestReset.h"
#include "tests/support/RecordingScriptBridge.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using namespace Mirel;

namespace
{

class ScriptMessageQueueTest : public ::testing::Test
{
protected:
    ScopedLayerState m_PhonePlatform{"phone platform"};
    void SetUp() override
    {
        if (RegisterClassesForTest<GameObject, Transform>())
        {
            GameObject::InitializeMessageIdentifiers();
            GameObject::InitializeMessageHandlers();
        }
        // Nothing left over from another test.
        DispatchQueuedMessages(GetMessageQueue());
        // The dispatch above may itself have recorded deliveries, so the list is cleared after it
        // and not before.
        m_Bridge.sent.clear();
    }
    void TearDown() override
    {
        for (GameObject* gameObject : m_GameObjects)
        {
            // Index 0 is the transform, the one component NewActiveGameObject adds. Its pointer is
            // fetched before the container is cleared, and the container is cleared before the
            // transform is destroyed, so the game object never holds a pointer to a destroyed
            // component.
            Component* transform = gameObject->GetComponentPtrAtIndex(0);
            gameObject->GetComponentContainerInternal().clear();
            DestroySingleObject(transform);
            DestroySingleObject(gameObject);
        }
    }
    // Makes an object that messages can find by its name. The fixture keeps the pointer and
    // destroys the object in TearDown, so a test must not destroy it itself.
    GameObject* NewActiveGameObject(const char* name)
    {
        GameObject* gameObject = static_cast<GameObject*>(Object::Produce(GameObject::kClassID));
        gameObject->Reset();
        gameObject->SetName(name);
        AddComponent(*gameObject, Transform::kClassID, nullptr, nullptr);
        gameObject->Activate();
        m_GameObjects.push_back(gameObject);
        return gameObject;
    }

    RecordingScriptBridge m_Bridge;
    std::vector<GameObject*> m_GameObjects;
};

typedef std::vector<std::string> Texts;

TEST_F(ScriptMessageQueueTest, MessagesFromAWorkerArriveInOrderOnTheNextDispatch)
{
    NewActiveGameObject("ApplicationController");
    ConsoleCapture console(ConsoleCapture::kOpen);
    std::thread worker(
        []
        {
            QueueScriptMessage("ApplicationController", "RespondToMessage", "GiveRatingCoins");
            QueueScriptMessage("ApplicationController", "Second", "2");
        });
    // After the join both messages are certainly queued, so an empty list proves that queueing
    // alone delivers nothing.
    worker.join();
    EXPECT_TRUE(m_Bridge.sent.empty()) << "queued messages wait for the frame's dispatch";

    DispatchQueuedMessages(GetMessageQueue());
    EXPECT_EQ((Texts{"ApplicationController.RespondToMessage(GiveRatingCoins)", "ApplicationController.Second(2)"}),
              m_Bridge.sent);
    EXPECT_EQ("", console.Take());

    DispatchQueuedMessages(GetMessageQueue());
    EXPECT_EQ(2u, m_Bridge.sent.size()) << "a delivered message is not delivered again";
}

TEST_F(ScriptMessageQueueTest, MissingObjectsAndReceiversPrintTheirLines)
{
    NewActiveGameObject("Controller");
    // The hook answers whether a method has a receiver. The bridge records the call in either
    // case, which is why Controller.Missing(y) is in the list of sent messages below.
    m_Bridge.receives = [](GameObject&, const char* method) { return std::string(method) != "Missing"; };
    ConsoleCapture console(ConsoleCapture::kOpen);
    QueueScriptMessage("Nobody", "Hello", "x");
    QueueScriptMessage("Controller", "Missing", "y");
    // A null name is handled like an empty one. It matches no object and leaves two spaces in the
    // printed line.
    QueueScriptMessage(nullptr, "Hello", nullptr);
    QueueScriptMessage("Controller", "Hello", nullptr);
    DispatchQueuedMessages(GetMessageQueue());
    EXPECT_EQ("SendMessage: object Nobody not found!\n"
              "SendMessage: object Controller does not have receiver for function Missing!\n"
              "SendMessage: object  not found!\n",
              console.Take());
    EXPECT_EQ((Texts{"Controller.Missing(y)", "Controller.Hello()"}), m_Bridge.sent)
        << "a null argument arrives as an empty string";

    DispatchQueuedMessages(GetMessageQueue());
    EXPECT_EQ("", console.Take()) << "a message that found no receiver is dropped, not retried";
}

TEST_F(ScriptMessageQueueTest, AMessageQueuedDuringDeliveryWaitsForTheNextFrame)
{
    NewActiveGameObject("Controller");
    // Queues a message in the middle of a dispatch. If it were delivered in the same pass, a
    // receiver that keeps answering itself would never let the frame end.
    m_Bridge.receives = [](GameObject&, const char* method)
    {
        if (std::string(method) == "First")
            QueueScriptMessage("Controller", "FromReceiver", "");
        return true;
    };
    QueueScriptMessage("Controller", "First", "");
    DispatchQueuedMessages(GetMessageQueue());
    EXPECT_EQ((Texts{"Controller.First()"}), m_Bridge.sent);
    DispatchQueuedMessages(GetMessageQueue());
    EXPECT_EQ((Texts{"Controller.First()", "Controller.FromReceiver()"}), m_Bridge.sent);
}

TEST_F(ScriptMessageQueueTest, ProducersRacingTheDispatchLoseNothing)
{
    NewActiveGameObject("Controller");
    // A const int with a constant value can be read inside the lambda without being captured.
    const int kCount = 2000;
    std::thread producer(
        []
        {
            for (int i = 0; i < kCount; ++i)
                QueueScriptMessage("Controller", "Count", std::to_string(i).c_str());
        });
    // Bounded: the producer is done after its last message, then one more pass.
    for (int frame = 0; frame < 100000 && m_Bridge.sent.size() < size_t(kCount); ++frame)
    {
        DispatchQueuedMessages(GetMessageQueue());
        // Gives the producer a chance to run between two passes, so that queueing and dispatching
        // really overlap.
        std::this_thread::yield();
    }
    producer.join();
    // Delivers what was queued after the loop's last pass. The producer has finished by now, so a
    // different count means that a message was lost or delivered twice.
    DispatchQueuedMessages(GetMessageQueue());
    ASSERT_EQ(size_t(kCount), m_Bridge.sent.size());
    for (int i = 0; i < kCount; ++i)
        ASSERT_EQ("Controller.Count(" + std::to_string(i) + ")", m_Bridge.sent[i]) << "in the order queued";
}

// A native module's thread may still queue a message, and a managed
// finalizer still give up a keyboard record, once the player has cleaned the
// platform up: the message is dropped and the record freed where it is given
// up, and neither ends the process.
TEST(ScriptMessagesAfterThePlatformsCleanUp, AreDroppedAndGivenUpRecordsFreed)
{
    // The executable installed the platform; it is installed again for the
    // tests after this one.
    LayerStateOwner* platform = LayerStateOwner::Find("phone platform");
    ASSERT_NE(platform, nullptr);
    // There is no fixture here: the test ends the platform's state itself and has to install it
    // again before it returns.
    platform->Cleanup();
    std::thread late(
        []
        {
            QueueScriptMessage("Controller", "Late", "");
            // Off the main thread a record would normally wait for the next input step. Without
            // the platform there is no such wait, and it is freed on this thread.
            DestroyKeyboardRecord(new KeyboardRecord());
        });
    // Both late calls have to finish before the platform is installed again, or they could land in
    // the new state and not meet the missing one.
    late.join();
    platform->Install();
    EXPECT_TRUE(GetMessageQueue().messages.empty());
    EXPECT_EQ(0u, CountPendingKeyboardRecords());
}

} // namespace
