/*
 * Checks how engine messages are numbered, how handlers are found by class and message ID, and how
 * sends reach components. The tests read the tables behind GetMessageHandler(), then send through
 * a GameObject or straight to one component. Recorder components append a line of text to Events()
 * when a handler runs, and reported errors are read from Logs(). Both lists keep growing during a
 * test, so a test that compares their whole content first clears what its own set-up added. The
 * global identifiers are shared state, so a test that adds a definition has to number the messages
 * again before reading IDs.
 */
#include "GameObjectTestSupport.h"

#include <memory>

namespace MirelTest
{
namespace
{

// One expected row of the table. The row's position in kBuiltinMessages is the message ID, so a
// new message has to be inserted at its sorted place and moves the IDs of the rows after it.
struct BuiltinMessage
{
    const char* name;
    // The tests give OnTransformChanged, listed with 100000, its data through SetInt, and a
    // handler declared with 100002 is refused for it.
    int parameterClassID;
    // Null when the message names no script type, so comparisons go through OrNull.
    const char* scriptParameterClassName;
    // GeneralHandlerServesOnlyScriptMessages tries five messages with 0 here and expects the
    // general handler to skip them. It expects OnApplicationPause, with 1, and OnWillRenderObject,
    // with 5, to be served.
    int options;
};

// The message table the engine starts with, in ID order.
const BuiltinMessage kBuiltinMessages[] = {
    {"ForceRecreateCollider", 0, nullptr, 0},
    {"OnApplicationFocus", 100001, nullptr, 1},
    {"OnApplicationPause", 100001, nullptr, 1},
    {"OnApplicationQuit", 0, nullptr, 1},
    {"OnBecameInvisible", 0, nullptr, 1},
    {"OnBecameVisible", 0, nullptr, 1},
    {"OnCollisionEnter", 100004, nullptr, 1},
    {"OnCollisionExit", 100004, nullptr, 1},
    {"OnCollisionStay", 100004, nullptr, 1},
    {"OnConnectedToServer", 0, nullptr, 1},
    {"OnControllerColliderHit", 100003, nullptr, 1},
    {"OnDidAddComponent", 2, nullptr, 0},
    {"OnDidModifyMesh", 0, nullptr, 0},
    {"OnDidModifyMeshBounds", 0, nullptr, 0},
    {"OnDidModifyMeshDelete", 0, nullptr, 0},
    {"OnDidModifyMeshValidity", 0, nullptr, 0},
    {"OnDisconnectedFromMasterServer", 100000, "NetworkDisconnection", 1},
    {"OnDisconnectedFromServer", 100000, "NetworkDisconnection", 1},
    {"OnFailedToConnect", 100000, "NetworkConnectionError", 1},
    {"OnFailedToConnectToMasterServer", 100000, "NetworkConnectionError", 1},
    {"OnJointBreak", 100002, nullptr, 1},
    {"OnLayersChanged", 0, nullptr, 0},
    {"OnLevelWasLoaded", 100000, nullptr, 1},
    {"OnMasterServerEvent", 100000, "MasterServerEvent", 1},
    {"OnParticleCollision", 1, nullptr, 1},
    {"OnPlayerConnected", 100000, "NetworkPlayer", 1},
    {"OnPlayerDisconnected", 100000, "NetworkPlayer", 1},
    {"OnPostRender", 0, nullptr, 5},
    {"OnPreCull", 0, nullptr, 5},
    {"OnPreRender", 0, nullptr, 5},
    {"OnServerInitialized", 100000, "NetworkPlayer", 1},
    {"OnTerrainChanged", 100000, "TerrainChangedFlags", 1},
    {"OnTransformChanged", 100000, nullptr, 0},
    {"OnTriggerEnter", 56, nullptr, 1},
    {"OnTriggerExit", 56, nullptr, 1},
    {"OnTriggerStay", 56, nullptr, 1},
    {"OnWillRenderObject", 0, nullptr, 5},
    {"SetLightmapIndex", 100000, nullptr, 1},
    {"ShiftLightmapIndex", 100000, nullptr, 1},
};

// EXPECT_EQ on two char pointers would compare addresses, and a std::string must not be built from
// null. Converting both sides here compares the text and still lets two nulls match.
std::string OrNull(const char* text)
{
    return text ? text : "(null)";
}

// An identifier defined in some other place for the length of one test.
class ExtraMessage
{
public:
    // Options come before the parameter class here, while BuiltinMessage lists them the other way
    // round. Both are ints, so swapped arguments compile without a warning. The tests call
    // InitializeMessageIdentifiers() after construction and before they read the ID.
    ExtraMessage(const char* name, int options, int parameterClassID, const char* scriptParameterClassName = nullptr)
        : m_Message(new MessageIdentifier(name, options, parameterClassID, scriptParameterClassName))
    {
    }
    ~ExtraMessage()
    {
        // The pointer has to leave the registered list before m_Message frees the identifier,
        // which happens after this body ends. Renumbering then rebuilds the table without the
        // extra definition, so the next test case starts from the built-in ones. std::remove keeps
        // the remaining pointers in their order.
        MessageIdentifier::RegisteredMessages& registered = MessageIdentifier::GetRegisteredMessages();
        registered.erase(std::remove(registered.begin(), registered.end(), m_Message.get()), registered.end());
        GameObject::InitializeMessageIdentifiers();
    }
    MessageIdentifier& operator*() { return *m_Message; }
    MessageIdentifier* operator->() { return m_Message.get(); }

private:
    std::unique_ptr<MessageIdentifier> m_Message;
};

// TEST_F uses this name as both fixture and suite, so the tests are listed under MessageTest while
// GameObjectTest does the set-up.
typedef GameObjectTest MessageTest;

// Walks the list by ID and checks each row in both directions, ID to identifier and name to ID. In
// byte order a name comes before its own extensions: OnDidModifyMesh is 12 and
// OnDidModifyMeshBounds is 13.
TEST_F(MessageTest, BuiltinMessagesAreNumberedInByteOrderOfTheirNames)
{
    const MessageHandler& handler = GetMessageHandler();
    const int count = int(sizeof(kBuiltinMessages) / sizeof(kBuiltinMessages[0]));
    // An assertion, not an expectation, because the loop below uses count to index the handler's
    // table.
    ASSERT_EQ(count, handler.GetMessageCount()) << "39 messages are numbered; the notification is left out";
    for (int id = 0; id < count; ++id)
    {
        const BuiltinMessage& expected = kBuiltinMessages[id];
        const MessageIdentifier message = handler.GetMessageIdentifier(id);
        EXPECT_STREQ(expected.name, message.messageName) << "message ID " << id;
        EXPECT_EQ(id, message.messageID) << expected.name;
        EXPECT_EQ(id, handler.MessageNameToIndex(expected.name)) << expected.name;
        EXPECT_EQ(expected.parameterClassID, message.parameterClassID) << expected.name;
        EXPECT_EQ(OrNull(expected.scriptParameterClassName), OrNull(message.scriptParameterClassName)) << expected.name;
        EXPECT_EQ(expected.options, message.options) << expected.name;
    }
    // The loop read identifiers returned by the handler. These are the global ones that senders
    // pass along, and a send finds the right row only if they carry the same number.
    EXPECT_EQ(32, kOnTransformChanged.messageID) << "the static identifier carries its table ID";
    EXPECT_EQ(11, kOnDidAddComponent.messageID);
    EXPECT_EQ(38, kShiftLightmapIndex.messageID);
    EXPECT_TRUE(Logs().empty()) << "the built-in definitions do not conflict";
}

// Notifications have a numbering of their own. The name lookup therefore gives -1, and the ID 0 is
// checked only after the notification manager exists.
TEST_F(MessageTest, OnDestroyedComponentIsNotificationZeroAndHasNoTableRow)
{
    EXPECT_EQ(-1, GetMessageHandler().MessageNameToIndex("OnDestroyedComponent"))
        << "a notification message is left out of the message table";
    CreateNotificationManager();
    EXPECT_EQ(0, kOnDestroyedComponent.messageID) << "the notification manager numbers its messages from 0";
}

// Both identifiers hold ID 0, so code that looked only at the number would run the
// ForceRecreateCollider handler for a destroyed-component notification. Sending through the
// object, sending to the component, asking WillHandleMessage and registering a handler are each
// tried.
TEST_F(MessageTest, NotificationIDIsNeverReadAsATableRow)
{
    CreateNotificationManager();
    // The two IDs must really collide, or the checks below would pass without proving anything.
    ASSERT_EQ(0, kOnDestroyedComponent.messageID);
    ASSERT_EQ(0, kForceRecreateCollider.messageID);
    GameObject* gameObject = NewGameObject();
    RecorderA* component = NewComponent<RecorderA>("a");
    gameObject->AddComponentInternal(component);
    // Drops whatever adding the component recorded, so the list holds only the sends below.
    Events().clear();

    MessageData data;
    gameObject->SendMessageAny(kOnDestroyedComponent, data);
    SendMessageToObject(*component, kOnDestroyedComponent, data);
    EXPECT_FALSE(gameObject->WillHandleMessage(kOnDestroyedComponent));
    EXPECT_TRUE(Events().empty()) << "notification 0 is not ForceRecreateCollider";
    // The counter-check: this component does handle table message 0, so the silence above comes
    // from the kind of message and not from a missing handler.
    gameObject->SendMessageAny(kForceRecreateCollider, data);
    EXPECT_EQ(std::vector<std::string>{"a:ForceRecreateCollider"}, Events());

    m_Log.Clear();
    // The registration is refused with one error, and the null callback is never needed. The text
    // names the class by ID, 160 for RecorderA.
    GameObject::RegisterMessageHandler(RecorderA::kClassID, kOnDestroyedComponent, nullptr, 0);
    ASSERT_EQ(1u, Logs().size()) << "a notification message has no handler table";
    EXPECT_EQ("Can't register a handler of the message OnDestroyedComponent for the class with classID: 160: it is a "
              "notification message or has not been numbered yet.",
              Logs()[0].message);
}

TEST_F(MessageTest, EqualDefinitionsOfOneNameShareOneIDWithoutError)
{
    // Options 0 and parameter 0 repeat row 21 exactly, so the two definitions agree and nothing is
    // logged.
    ExtraMessage again("OnLayersChanged", 0, 0);
    GameObject::InitializeMessageIdentifiers();
    EXPECT_EQ(21, again->messageID) << "the second definition gets the name's ID";
    EXPECT_EQ(21, kOnLayersChanged.messageID);
    EXPECT_EQ(39, GetMessageHandler().GetMessageCount()) << "one name, one message";
    EXPECT_TRUE(Logs().empty());
}

// Each case adds one definition that differs from row 21 in some way. Whatever differs, the table
// keeps the first definition's values, and the later identifier still receives ID 21 so that
// sending with it works on the same row.
TEST_F(MessageTest, ConflictingDefinitionsAreReportedAndTheFirstStays)
{
    const std::string parameterConflict = "There are conflicting definitions of the message: OnLayersChanged. The "
                                          "parameter of one message has to be the same across all definitions of "
                                          "that message.";
    const std::string optionsConflict = "There are conflicting options of the message: OnLayersChanged";
    // The errors are listed in the order they are logged, parameter before options. Parameter
    // class and script type are compared separately but share one text, so a definition that
    // differs in both logs that text twice.
    struct Case
    {
        const char* what;
        int options;
        int parameterClassID;
        const char* scriptParameterClassName;
        std::vector<std::string> errors;
    };
    const Case cases[] = {
        {"other parameter", 0, kIntMessageParameter, nullptr, {parameterConflict}},
        {"other script type", 0, 0, "NetworkPlayer", {parameterConflict}},
        {"other parameter and script type",
         0,
         kIntMessageParameter,
         "NetworkPlayer",
         {parameterConflict, parameterConflict}},
        {"other options", 1, 0, nullptr, {optionsConflict}},
        {"other parameter and options", 1, kBoolMessageParameter, nullptr, {parameterConflict, optionsConflict}},
    };
    for (const Case& c : cases)
    {
        m_Log.Clear();
        {
            // Lives only for this block. Its destructor unregisters it and renumbers, so each case
            // meets the built-in definitions plus one conflict and not the conflicts of earlier
            // cases.
            ExtraMessage conflicting("OnLayersChanged", c.options, c.parameterClassID, c.scriptParameterClassName);
            GameObject::InitializeMessageIdentifiers();
            std::vector<std::string> reported;
            // Collecting every message and comparing whole lists catches an extra or misordered
            // error as well as a missing one.
            for (const CapturedLogMessage& log : Logs())
            {
                reported.push_back(log.message);
                EXPECT_EQ(kLogModeError, log.mode) << c.what;
                EXPECT_EQ("Runtime/BaseClasses/MessageIdentifier", log.file) << c.what;
            }
            EXPECT_EQ(c.errors, reported) << c.what;
            // Row 21 is OnLayersChanged, whose built-in definition has parameter 0, options 0 and
            // no script type.
            const MessageIdentifier stored = GetMessageHandler().GetMessageIdentifier(21);
            EXPECT_EQ(0, stored.parameterClassID) << c.what << ": the first definition stays";
            EXPECT_EQ(0, stored.options) << c.what;
            EXPECT_EQ(nullptr, stored.scriptParameterClassName) << c.what;
            EXPECT_EQ(21, conflicting->messageID) << c.what << ": the conflicting definition still gets the ID";
        }
    }
}

// The flag picks the group: true gives the notifications, false the table messages. One and 39
// make 40 names, with none in both groups.
TEST_F(MessageTest, SortedMessagesSplitNotificationsFromTableMessages)
{
    const MessageIdentifier::SortedMessages notifications = MessageIdentifier::GetSortedMessages(true);
    ASSERT_EQ(1u, notifications.size());
    EXPECT_EQ("OnDestroyedComponent", notifications.begin()->first);
    EXPECT_EQ(39u, MessageIdentifier::GetSortedMessages(false).size());
}

// RecorderB derives from RecorderA and RecorderC from RecorderB. The first half checks the lookup
// table, the second what a real send calls.
TEST_F(MessageTest, DerivedClassInheritsHandlerUnlessItRegistersItsOwn)
{
    const MessageHandler& handler = GetMessageHandler();
    const int transformChanged = kOnTransformChanged.messageID;
    EXPECT_TRUE(handler.HasMessageCallback(RecorderA::kClassID, transformChanged));
    EXPECT_TRUE(handler.HasMessageCallback(RecorderB::kClassID, transformChanged)) << "inherited from RecorderA";
    EXPECT_TRUE(handler.HasMessageCallback(RecorderC::kClassID, kOnLayersChanged.messageID))
        << "inherited through RecorderB from RecorderA";
    EXPECT_FALSE(handler.HasMessageCallback(Transform::kClassID, transformChanged));
    EXPECT_FALSE(handler.HasMessageCallback(RecorderA::kClassID, kOnJointBreak.messageID));

    // The add order fixes the expected event order. RecorderB runs the handler inherited from
    // RecorderA but is recorded under its own class name, RecorderC runs its own, and Transform
    // has none and is skipped.
    GameObject* gameObject = NewGameObject();
    gameObject->AddComponentInternal(NewComponent<RecorderA>());
    gameObject->AddComponentInternal(NewComponent<RecorderB>());
    gameObject->AddComponentInternal(NewComponent<RecorderC>());
    gameObject->AddComponentInternal(NewComponent<Transform>());
    Events().clear();

    MessageData data;
    data.SetInt(7);
    gameObject->SendMessageAny(kOnTransformChanged, data);
    const std::vector<std::string> expected = {"RecorderA:OnTransformChanged(7)", "RecorderB:OnTransformChanged(7)",
                                               "RecorderC:OwnOnTransformChanged(7)"};
    EXPECT_EQ(expected, Events()) << "component order; the nearest definition wins";
}

// A rebuild must not start from empty tables, as the handlers are not registered a second time
// here. Direct, inherited and general handlers are each looked up again, and one send proves that
// the callback is still usable.
TEST_F(MessageTest, BuildingTheTablesAgainKeepsTheHandlersRegisteredBefore)
{
    // The fixture built them once; a second start-up step builds them again
    // with nothing registered in between.
    GameObject::InitializeMessageHandlers();
    const MessageHandler& handler = GetMessageHandler();
    EXPECT_TRUE(handler.HasMessageCallback(RecorderA::kClassID, kOnTransformChanged.messageID));
    EXPECT_TRUE(handler.HasMessageCallback(RecorderB::kClassID, kOnTransformChanged.messageID)) << "still inherited";
    EXPECT_TRUE(handler.HasMessageCallback(ScriptLikeRecorder::kClassID, kOnApplicationPause.messageID))
        << "the general handler too";

    GameObject* gameObject = NewGameObject();
    gameObject->AddComponentInternal(NewComponent<RecorderC>());
    Events().clear();
    MessageData data;
    data.SetInt(3);
    gameObject->SendMessageAny(kOnTransformChanged, data);
    EXPECT_EQ(std::vector<std::string>{"RecorderC:OwnOnTransformChanged(3)"}, Events());
}

// The mismatch is found while the tables are built, not when a message is sent. The class loses
// that one handler, and its other handlers stay.
TEST_F(MessageTest, ParameterMismatchIsReportedAndClearsTheBit)
{
    // Clearing the log and building again leaves just the messages of this build, so the count of
    // one is exact.
    m_Log.Clear();
    GameObjectTest::BuildMessageTables();
    ASSERT_EQ(1u, Logs().size());
    // The handler's own type comes first and the message's second: 100002 was registered, and the
    // table row for OnTransformChanged holds 100000.
    EXPECT_EQ("The message: OnTransformChanged in the class with classID: 163 uses a parameter type that is different "
              "from the message's parameter type: 100002 != 100000.",
              Logs()[0].message);
    EXPECT_EQ(kLogModeError, Logs()[0].mode);
    EXPECT_EQ("Runtime/BaseClasses/MessageHandler", Logs()[0].file);

    EXPECT_FALSE(GetMessageHandler().HasMessageCallback(MismatchedRecorder::kClassID, kOnTransformChanged.messageID));
    EXPECT_TRUE(GetMessageHandler().HasMessageCallback(MismatchedRecorder::kClassID, kOnLayersChanged.messageID))
        << "only the mismatched message is cleared";

    GameObject* gameObject = NewGameObject();
    gameObject->AddComponentInternal(NewComponent<MismatchedRecorder>());
    Events().clear();
    MessageData data;
    data.SetInt(1);
    gameObject->SendMessageAny(kOnTransformChanged, data);
    EXPECT_TRUE(Events().empty()) << "the class never receives the mismatched message";
}

// A general handler takes messages by their options instead of being registered for one message.
// The table decides which messages can reach the class, and the component itself can still decline
// one.
TEST_F(MessageTest, GeneralHandlerServesOnlyScriptMessages)
{
    const MessageHandler& handler = GetMessageHandler();
    const int script = ScriptLikeRecorder::kClassID;
    for (const MessageIdentifier* message :
         {&kOnTransformChanged, &kOnLayersChanged, &kOnDidAddComponent, &kForceRecreateCollider, &kOnDidModifyMesh})
    {
        EXPECT_FALSE(handler.HasMessageCallback(script, message->messageID))
            << message->messageName << " is not for scripts";
    }
    EXPECT_TRUE(handler.HasMessageCallback(script, kOnApplicationPause.messageID));
    EXPECT_TRUE(handler.HasMessageCallback(script, kOnWillRenderObject.messageID));

    GameObject* gameObject = NewGameObject();
    ScriptLikeRecorder* component = NewComponent<ScriptLikeRecorder>();
    gameObject->AddComponentInternal(component);
    Events().clear();

    MessageData data;
    data.SetBool(true);
    gameObject->SendMessageAny(kOnApplicationPause, data);
    EXPECT_EQ(std::vector<std::string>{"Script:OnApplicationPause"}, Events());

    // WillHandleMessage asks the component through the same recorder, which is why a check leaves
    // an event too. The two zeros show that the true sent just before is not carried over.
    Events().clear();
    EXPECT_TRUE(gameObject->WillHandleMessage(kOnApplicationPause));
    EXPECT_EQ(std::vector<std::string>{"Script:CanHandle(OnApplicationPause,0,0)"}, Events())
        << "the can-handle check gets empty message data";
    // The table is unchanged, so the answer now turns on the component alone: it refuses, and
    // WillHandleMessage gives false although the class has a handler.
    component->accepts = false;
    EXPECT_FALSE(gameObject->WillHandleMessage(kOnApplicationPause));
    EXPECT_FALSE(gameObject->WillHandleMessage(kOnTransformChanged));
}

// The table is sized by the highest concrete class: 165 + 1 = 166 entries, with valid indexes 0 to
// 165. Class 199 has no entry to pass on, so handlers meant for its subclasses cannot be
// registered on it.
TEST_F(MessageTest, AbstractClassAboveEveryConcreteClassKeepsNoHandlers)
{
    EXPECT_FALSE(GetMessageHandler().HasMessageCallback(BelowHighAbstract::kClassID, kOnLayersChanged.messageID))
        << "class 199 lies beyond the table, so its subclass inherits nothing";
    EXPECT_EQ(166, GetMessageHandler().GetClassCount()) << "highest concrete class (165) + 1";
}

// The component belongs to no GameObject, so the class lookup has to work from the object alone.
// OnJointBreak has no handler in RecorderC and is dropped without an event.
TEST_F(MessageTest, SendMessageToObjectTestsTheObjectsOwnClass)
{
    RecorderC* component = NewComponent<RecorderC>();
    MessageData data;
    data.SetInt(3);
    SendMessageToObject(*component, kOnTransformChanged, data);
    SendMessageToObject(*component, kOnJointBreak, data);
    EXPECT_EQ(std::vector<std::string>{"RecorderC:OwnOnTransformChanged(3)"}, Events());
}

// Needs no engine, hence the plain TEST. One object is reused, so each setter has to replace the
// previous value and type. -2.5 has an exact binary form, which makes the equality check valid,
// and -5 shows that the sign survives.
TEST(MessageDataTest, ValuesRoundTripThroughTheDataWord)
{
    MessageData data;
    EXPECT_EQ(0, data.type);
    data.SetFloat(-2.5f);
    EXPECT_EQ(kFloatMessageParameter, data.type);
    EXPECT_EQ(-2.5f, data.GetFloat());
    data.SetInt(-5);
    EXPECT_EQ(-5, data.GetInt());
    data.SetBool(true);
    EXPECT_TRUE(data.GetBool());
}

} // namespace
} // namespace MirelTest
