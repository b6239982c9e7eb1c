// Script components read with a level that the data-folder builder wrote,
// loaded through the preload manager and run through the frame phases.

#include "ScriptTestSupport.h"

#include "Runtime/ExportGenerated/MirelEngineAsyncOperation.h"
#include "Runtime/Misc/PlayerLevels.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/FileUtilities.h"

#include <string>

namespace MirelTest
{
namespace
{

using namespace Mirel;

// The loading thread attaches to the managed runtime as in the player: the
// test main installs the scripting bridge whole.
class ScriptLevelTest : public ScriptTest
{
};

// The loaded level's game object of that name. The level file is closed once
// the load is integrated, and its objects are no longer known by file.
GameObject* LoadedGameObject(const std::vector<int>& loadedIDs, const char* name)
{
    // An ID whose object is no longer in memory, or is not a game object, gives a null cast and is
    // skipped. The first game object with the name wins; when none has it the result is null,
    // which the callers assert on.
    for (int instanceID : loadedIDs)
    {
        GameObject* gameObject = dynamic_cast<GameObject*>(Object::LookupInstanceID(instanceID));
        if (gameObject && std::string(gameObject->GetName()) == name)
            return gameObject;
    }
    return nullptr;
}

// Puts each event on its own line, so that a failed frame comparison prints as a readable
// sequence.
std::string JoinLevelEvents(const Events& events)
{
    std::string text;
    for (const std::string& event : events)
        text += event + "\n";
    return text;
}

// Loads the level synchronously and follows one component through its life: messages during
// integration, three frames, destruction, then a frame that must stay silent.
TEST_F(ScriptLevelTest, ScriptsOfALoadedLevelReceiveTheirMessagesInFrameOrder)
{
    // The load names the level as plain "level0", so the working directory moves to the built data
    // first and is put back at the end.
    const std::string previous = GetCurrentDirectory();
    SetCurrentDirectory(MIREL_SCRIPT_TEST_DATA_DIR);
    {
        // The inner scope ends the persistent manager's life before the working directory changes
        // back.
        PathNamePersistentManager manager(2);
        ResetLevelState(0);
        // Declared outside the next scope because the IDs are still needed after the preload
        // manager is gone.
        std::vector<int> loadedIDs;
        {
            PreloadManager preload;
            PreloadLevelOperation* operation = preload.LoadLevel("level0", "", 1, 0, true);
            // A single update has to be enough here: the last argument of LoadLevel asks for a
            // synchronous load, so no frame loop is needed as in the coroutine test.
            preload.UpdatePreloading();
            EXPECT_TRUE(operation->IsDone()) << "a synchronous load completes in the frame";
            // The IDs are copied before Release, after which the test no longer holds the
            // operation and must not touch it.
            loadedIDs = operation->GetLoadedIDs();
            operation->Release();
        }
        // Drain hands back what was logged since the previous drain, so taking the integration
        // messages here also keeps them out of the frame log below.
        EXPECT_EQ(Events({"Scripted.Awake", "Scripted.OnEnable"}), Drain())
            << "Awake and OnEnable run while the level is integrated";

        GameObject* scripted = LoadedGameObject(loadedIDs, "Scripted");
        ASSERT_NE(nullptr, scripted);
        MonoBehaviour* behaviour = scripted->QueryComponent<MonoBehaviour>();
        ASSERT_NE(nullptr, behaviour);
        EXPECT_NE(nullptr, behaviour->GetInstance()) << "the component read its script and bound an instance";
        EXPECT_EQ("Behaviours.LifeCycle", behaviour->GetScriptFullName());

        // Each frame logs a header and then its messages, prefixed with the phase that sent them.
        // Start appears under frame 1 alone; frames 2 and 3 repeat just the fixed, update and late
        // phases.
        const Events frames = Frames(3);
        const Events expected = {
            "frame 1",
            "start:Scripted.Start",
            "fixed:Scripted.FixedUpdate",
            "update:Scripted.Update",
            "late:Scripted.LateUpdate",
            "frame 2",
            "fixed:Scripted.FixedUpdate",
            "update:Scripted.Update",
            "late:Scripted.LateUpdate",
            "frame 3",
            "fixed:Scripted.FixedUpdate",
            "update:Scripted.Update",
            "late:Scripted.LateUpdate",
        };
        EXPECT_EQ(expected, frames) << "Start before the first Update, the fixed step before Update, LateUpdate "
                                       "after it\n"
                                    << JoinLevelEvents(frames);

        // The component is still enabled when its game object goes, so OnDisable has to come
        // before OnDestroy.
        DestroyGameObject(scripted);
        EXPECT_EQ(Events({"Scripted.OnDisable", "Scripted.OnDestroy"}), Drain()) << "destroying the game object";
        // The frame counter carries on from the three frames above, so the log holds the header
        // "frame 4" and nothing else.
        EXPECT_EQ(Events({"frame 4"}), Frames(1)) << "nothing runs for a destroyed component";

        // Script objects do not belong to the game object and outlive it, so they are destroyed
        // separately. They are gathered into a vector first, so the destruction does not disturb
        // the search.
        std::vector<Object*> scripts;
        Object::FindAllDerivedObjectPointers(MonoScript::kClassID, &scripts);
        for (Object* script : scripts)
            DestroySingleObject(script);
    }
    SetCurrentDirectory(previous);
}

// Starts a coroutine that yields on an unfinished load, runs frames until it resumes, and checks
// both the phase it resumes in and that its next step waits for the following frame.
TEST_F(ScriptLevelTest, ACoroutineWaitingForALevelLoadResumesWhenTheLoadCompletes)
{
    const std::string previous = GetCurrentDirectory();
    SetCurrentDirectory(MIREL_SCRIPT_TEST_DATA_DIR);
    {
        PathNamePersistentManager manager(2);
        ResetLevelState(0);
        GameObject* host = NewGameObject("Host");
        MonoBehaviour* waiter = AddScript(*host, Script("Waiter"));
        // Drops what adding the component logged, so that the check after the coroutine starts
        // sees "op:begin" alone.
        Drain();

        PreloadManager preload;
        // Frame() must drive this manager, since the load finishes in the frame's preload step.
        m_Preload = &preload;
        // Additive, so that the host and its waiting coroutine stay while the level comes in; the
        // final false leaves the reading to the loading thread.
        PreloadLevelOperation* operation = preload.LoadLevel("level0", "", 1, kLoadLevelAdditive, false);
        MonoObject* managed = CreateManagedAsyncOperation(operation);
        MonoClass* waiterClass = ScriptClass("Behaviours", "Waiter");
        // Static fields are stored per domain, so Mono needs the class's vtable in the managed
        // domain to reach s_Operation. The field must be set before the coroutine starts.
        MonoVTable* vtable = mono_class_vtable(GetManagedDomain(), waiterClass);
        MonoClassField* field = mono_class_get_field_from_name(waiterClass, "s_Operation");
        mono_field_static_set_value(vtable, field, managed);

        // Starting a coroutine runs it up to its first yield at once, so "op:begin" is logged
        // before any frame has run.
        ASSERT_NE(nullptr, waiter->StartCoroutineByName("WaitsForOperation", nullptr));
        EXPECT_EQ(Events({"op:begin"}), Drain());

        // The loading thread reads while frames go on; the coroutine resumes
        // in the preload step that hands out the finished load, never before
        // the load is done.
        Events resumedFrame;
        // Stops at the first frame with an "op:" event. The 2000 frames, with a millisecond's
        // sleep after each fruitless one, bound the wait to a few seconds; if the coroutine never
        // resumes, the list stays empty and the comparison below fails.
        for (int frame = 0; frame < 2000 && resumedFrame.empty(); ++frame)
        {
            // The loaded level's own component logs in these frames too, so anything without "op:"
            // is left out.
            for (const std::string& event : Frame())
                if (event.find("op:") != std::string::npos)
                    resumedFrame.push_back(event);
            if (resumedFrame.empty())
                Thread::Sleep(0.001);
        }
        EXPECT_TRUE(operation->IsDone());
        EXPECT_EQ(Events({"preload:op:end"}), resumedFrame) << "resumed by the frame's preload step";
        Events next;
        for (const std::string& event : Frame())
            if (event.find("op:") != std::string::npos)
                next.push_back(event);
        EXPECT_EQ(Events({"afterupdate:op:next"}), next);

        // The static field outlives this test, so it is cleared before the managed operation is
        // destroyed. The test's own reference keeps the native operation valid for GetLoadedIDs
        // until the Release that follows.
        mono_field_static_set_value(vtable, field, nullptr);
        AsyncOperation_CUSTOM_InternalDestroy(managed);
        const std::vector<int> loadedIDs = operation->GetLoadedIDs();
        operation->Release();
        // The manager is a local of this scope, so the fixture must let go of its pointer before
        // the manager is stopped and destroyed.
        m_Preload = nullptr;
        preload.Stop();

        GameObject* scripted = LoadedGameObject(loadedIDs, "Scripted");
        ASSERT_NE(nullptr, scripted) << "the level was loaded";
        DestroyGameObject(scripted);
        DestroyGameObject(host);
        Drain();
        std::vector<Object*> scripts;
        Object::FindAllDerivedObjectPointers(MonoScript::kClassID, &scripts);
        for (Object* script : scripts)
            DestroySingleObject(script);
    }
    SetCurrentDirectory(previous);
}

} // namespace
} // namespace MirelTest
