/*
 * Connects engine modules to the shell, physics and network code they may only call through hooks,
 * here called seams, and checks that start-up has filled them. InstallShellBridges installs the
 * shell state and then hands over the small adapter functions defined here, some alone and some
 * grouped in records. CheckPlayerSeams compares the table kPlayerSeams with what SeamRegistry has
 * noted and returns the first fault as text. It has to run after every installer named in the
 * table, and a new seam needs a row there.
 */
#include "Classes/PlayerWiring.h"
#include "Classes/MirelViewController.h"
#include "Classes/MoviePlayerContext.h"
#include "Classes/ShellState.h"
#include "Classes/WebViewController.h"
#include "PlatformDependent/iPhonePlayer/FullScreenMovie.h"
#include "PlatformDependent/iPhonePlayer/URLOpener.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Audio/AudioRigidbodyVelocity.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Graphics/GraphicsPhysicsQueries.h"
#include "Runtime/Misc/PlayerLoopPhases.h"
#include "Runtime/Misc/ProjectSettings.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Mono/MonoNetworkScriptBridge.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/StatePacker.h"
#include "Runtime/Utilities/SeamRegistry.h"

#include <algorithm>
#include <cstring>
#include <sstream>
#include <vector>

namespace Mirel
{

namespace
{

// Setters whose null restores a built-in default are substitutes for tests,
// not seams, and are not listed: the clock (SetMonotonicClock), sleeping
// (Thread::SetSleepFunction), the GL context factory, the physics kit
// factory, the URL opener, the console stream, the preferences folder and
// the player library's own operations (SetPlayerLibraryHooks).
// The script log callback is installed by scripts at run time.
const PlayerSeam kPlayerSeams[] = {
    // core
    {"SetPlatformServices", "InstallPhonePlatform", true},
    {"SetObjectPersistence", "the persistent manager made by PlayerStartup", true},
    {"SetScriptingHandleBridge", "InitializeManagedRuntime", true},
    {"SetScriptComponentBridge", "InstallScripting", true},
    {"SetAttachScriptFunction", "InstallScripting", true},
    {"SetIsComponentEnabledFunction", "InstallCore", true},
    // Nothing in the player rewrites log lines: the managed runtime only
    // clears this at shutdown; tests read the log through it.
    {"SetLogPreprocessCallback", "none", false},
    // graphics device and shader language
    {"SetTextureConversions", "InstallGraphics", true},
    {"SetPlatformGLViewFactory", "RegisterPlatformGLView", true},
    {"SetPlatformPresentFrame", "RegisterPlatformGLView", true},
    {"SetTextureBindingAccess", "ShaderLab::InstallShaderDeviceSupport", true},
    {"SetPassSupport", "ShaderLab::InstallShaderDeviceSupport", true},
    {"SetBuiltinShaderParamValues", "ShaderLab::InstallShaderDeviceSupport", true},
    {"SetShaderFinder", "ShaderLab::InstallShaderDeviceSupport", true},
    // player runtime
    {"SetPlayerEngineHooks", "InstallEnginePlayer", true,
     "initializeManagedRuntime shutdownManagedRuntime registerAllClasses preloadGlobalManagers "
     "playerLoadGlobalManagers initializeShaderSystem loadFirstLevel stopPreloadThread deletePreloadManager "
     "flushTextMeshes destroyTemporaryRenderTextures setAudioPause exitProcess"},
    {"SetPlayerEntryPoints", "main", true},
    {"InstallPlayerPlatform", "InstallPhonePlatform", true,
     "initScreenManager syncPreferences dispatchQueuedMessages resetTouchInput shutdownTouchInput"},
    {"SetQualityPreferenceReader", "InstallPhonePlatform", true},
    {"SetQualitySettingsHooks", "InstallGraphics", true,
     "setAnisotropicMode setUploadMipSkip requestCurrentResolution"},
    {"SetPrimitiveHooks", "InstallGraphics", true, "getBuiltinResource setSharedMesh setMaterial"},
    {"SetLevelLoadHooks", "InstallEnginePlayer", true,
     "flushCameraCulling closeOnScreenKeyboard flushTextMeshGenerator refreshRenderTextures invalidateGraphicsState "
     "collectManagedGarbage updateAllParticleSystems updateAllDirtyRenderers reseedRandomGenerators "
     "mergeAdditiveLightmaps"},
    {"SetPreloadHooks", "InstallScripting", true, "getCurrentDomain attachThread detachThread uploadQueuedTextures"},
    {"SetGarbageCollectionScriptHooks", "InstallScripting", true,
     "collectManagedGarbage callDisableBeforeUnload rebuildMonoInstance"},
    // graphics
    {"SetBuiltinMaterialLookup", "InstallGraphics", true},
    {"SetGraphicsFolderHooks", "InstallGraphics", true,
     "renderTargetChanged flushTextMeshes builtinFont heldGUIDrawMaterial"},
    {"SetRenderObjectCallback", "InstallScripting", true},
    // phone platform layer
    {"SetScreenWindowRectFunction", "RegisterPlatformGLView", true},
    {"SetTouchScreenQueries", "RegisterPlatformGLView", true},
    // graphics: lens flares and particles ask the physics scene
    {"SetGraphicsPhysicsQueries", "InstallShellBridges", true, "hasPhysics raycastAny raycast"},
    // audio
    {"SetAudioRigidbodyVelocityGetter", "InstallShellBridges", true},
    // animation
    {"SetAnimationScriptBridge", "InstallScripting", true},
    // scripting bridge
    {"SetMonoManagerHooks", "InstallScripting", true,
     "stopPreloading releaseScriptInstances inGameWindowsIDListRecord inGameWindowsIDListHandle"},
    {"SetGUIScriptBridge", "InstallScripting", true},
    // application shell
    {"SetShellOrientationQueries", "InstallShellBridges", true,
     "getRequestedOrientation isOrientationAllowed applyOrientationToScreenManager useOSAutorotation"},
    {"SetWebPageView", "InstallShellBridges", true},
    {"SetFullScreenMoviePlayer", "InstallShellBridges", true, "play isPlaying"},
    // networking: the state of observed bodies and animations
    {"SetNetworkStateSerializers", "InstallShellBridges", true, "rigidbody animation script"},
    // networking: scripts' remote procedure calls and OnNetworkInstantiate
    {"SetNetworkScriptCalls", "InstallScripting", true, "invokeRPC networkInstantiated"},
};

// A script's movie over the paused player.
void PlayScriptMovie(const std::string& url, const float backgroundColor[4], int controlMode, int scalingMode,
                     bool cancelOnTouch)
{
    PlayFullScreenMovie(url, backgroundColor, controlMode, scalingMode, cancelOnTouch);
}

// An address shown in the shell's web page view.
bool OpenWebPage(const std::string& url)
{
    // The result says only that the request was passed on, not that the page has loaded.
    OpenWebView(url);
    return true;
}

// Returns false for an object without a rigidbody and leaves velocity untouched, so the caller
// must look at the result first.
bool RigidbodyVelocity(GameObject& gameObject, Vector3f& velocity)
{
    Rigidbody* body = gameObject.QueryComponent<Rigidbody>();
    if (body == nullptr)
        return false;
    velocity = body->GetVelocity();
    return true;
}

// Tells a caller whether there is a physics scene to ask. The two ray casts below check for
// themselves, so calling them without one is a miss and not a crash.
bool HasPhysics()
{
    return GetPhysicsManagerPtr() != nullptr;
}

bool PhysicsRaycastAny(const Vector3f& origin, const Vector3f& direction, float distance, int layerMask)
{
    PhysicsManager* physics = GetPhysicsManagerPtr();
    // Without a physics manager this reports no hit.
    return physics != nullptr && physics->RaycastAny(origin, direction, distance, layerMask);
}

bool PhysicsRaycast(const Vector3f& origin, const Vector3f& direction, float distance, int layerMask,
                    GraphicsRaycastHit& hit)
{
    PhysicsManager* physics = GetPhysicsManagerPtr();
    // The physics module fills its own hit type, and only the parts graphics uses are copied over,
    // so that graphics code need not know the physics types. On a miss hit is left as it was.
    RaycastHit native;
    if (physics == nullptr || !physics->Raycast(origin, direction, distance, native, layerMask))
        return false;
    hit.point = native.point;
    hit.normal = native.normal;
    // A hit may come without a collider, so gameObject can be null even when the function returns
    // true.
    hit.gameObject = native.collider ? native.collider->GetGameObjectPtr() : nullptr;
    return true;
}

// A body's world pose and velocities, the same routine both ways.
bool SerializeRigidbodyState(Component& observed, StatePacker& packer, const NetworkMessageInfo&)
{
    // The cast is unchecked: this serializer must be given a Rigidbody and nothing else.
    Rigidbody& body = static_cast<Rigidbody&>(observed);
    // The locals start with the body's present values. When writing, the packer takes them from
    // here; when reading, it puts the received ones in their place.
    Vector3f position = body.GetPosition();
    Quaternionf rotation = body.GetRotation();
    Vector3f velocity = body.GetVelocity();
    Vector3f angularVelocity = body.GetAngularVelocity();
    // The order of these four calls is the message's layout. Sender and receiver run the same
    // lines, so a reordered or added value has to change on both ends at once.
    packer.Serialize(position, 1e-5f);
    packer.Serialize(rotation, 1e-4f);
    packer.Serialize(velocity, 1e-5f);
    packer.Serialize(angularVelocity, 1e-5f);
    // The body is touched only when reading; sending leaves it exactly as it was.
    if (packer.IsReading())
    {
        body.SetPosition(position);
        body.SetRotation(rotation);
        body.SetVelocity(velocity);
        body.SetAngularVelocity(angularVelocity);
    }
    return packer.IsChanged();
}

// Each state's enabled bit, weight and time, in the animation's order.
bool SerializeAnimationState(Component& observed, StatePacker& packer, const NetworkMessageInfo&)
{
    Animation& animation = static_cast<Animation&>(observed);
    const int count = animation.GetStateCount();
    for (int i = 0; i < count; ++i)
    {
        // The count was taken before the loop, so the list is measured again after this call. If
        // it is shorter than count, the loop ends there instead of indexing past its end.
        animation.CreateStatesFromClips();
        if (size_t(i) >= animation.GetStates().size())
            break;
        // Neither a name nor an index is packed, so states are matched by position alone. Both
        // ends need the same states in the same order, or one state's weight and time would land
        // on another.
        AnimationState& state = *animation.GetStates()[size_t(i)];
        bool enabled = state.GetEnabled();
        float weight = state.GetWeight();
        float time = float(state.GetTime());
        packer.Serialize(enabled);
        packer.Serialize(weight, 0.01f);
        packer.Serialize(time, 0.01f);
        // Applied within the loop, so each state is updated before the next one is read.
        if (packer.IsReading())
        {
            state.SetEnabled(enabled);
            state.SetWeight(weight);
            state.SetTime(time);
        }
    }
    return packer.IsChanged();
}

// Portrait is the answer as long as there is no screen manager.
int RequestedOrientation()
{
    ScreenManager* screen = GetScreenManagerPtr();
    return screen ? screen->GetRequestedOrientation() : kPortrait;
}

// The argument is a mask bit, not an orientation code. With allowed orientations of 5 (binary
// 101), bit 4 gives 4 and is allowed, while bit 2 gives 0 and is not. Without a screen manager
// nothing is ruled out.
bool IsOrientationAllowed(int bit)
{
    ScreenManager* screen = GetScreenManagerPtr();
    return screen == nullptr || (screen->GetAllowedOrientations() & bit) != 0;
}

// Does nothing when there is no screen manager; the orientation is not kept for later.
void ApplyOrientationToScreenManager(int orientation)
{
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetOrientation(orientation);
}

// Before the player settings are read, the engine rotates by itself.
bool SettingsUseOSAutorotation()
{
    return GetPlayerSettingsIfExists() != nullptr && UseOSAutorotation();
}

// The first member of a record seam that start-up left empty, or a record
// whose size differs from its row's names; empty when the record is whole.
std::string CheckRecordMembers(const PlayerSeam& seam)
{
    // The row's names are split at white space and paired with the record's pointers by position,
    // so they must stand in the order of the record's fields. The caller makes sure that members
    // is not null.
    std::istringstream list(seam.members);
    std::vector<std::string> names;
    for (std::string name; list >> name;)
        names.push_back(name);
    const std::string bytes = SeamRegistry::GetInstalledBytes(seam.seam);
    // Catches a record that has grown or shrunk without its row. "play isPlaying" names two
    // members, so with 8-byte function pointers the record must be 16 bytes; a third pointer would
    // make it 24, and the message would say room for 3 against 2 names.
    if (bytes.size() != names.size() * sizeof(void (*)()))
        return std::string("the seam ") + seam.seam + "'s record has room for " +
               std::to_string(bytes.size() / sizeof(void (*)())) +
               " function pointers, its row in the seam table names " + std::to_string(names.size());
    for (size_t i = 0; i < names.size(); ++i)
    {
        // The members have different function types, so each is looked at as raw bytes. A pointer
        // whose bytes are all zero counts as not set.
        const char* word = bytes.data() + i * sizeof(void (*)());
        if (std::all_of(word, word + sizeof(void (*)()), [](char byte) { return byte == 0; }))
            return std::string("the seam ") + seam.seam + " was installed without its member " + names[i] +
                   " (its installer: " + seam.installer + ")";
    }
    return std::string();
}

// Compares the text of the names and returns a pointer into the static table, or null for a name
// without a row.
const PlayerSeam* FindSeam(const std::string& name)
{
    for (const PlayerSeam& seam : kPlayerSeams)
        if (name == seam.seam)
            return &seam;
    return nullptr;
}

} // namespace

// The count comes from the array itself, so a new row is included without further change. The
// table is static and the caller must not free it.
const PlayerSeam* GetPlayerSeams(size_t& count)
{
    count = sizeof(kPlayerSeams) / sizeof(kPlayerSeams[0]);
    return kPlayerSeams;
}

void InstallShellBridges()
{
    // Done first, so that the shell state is in place before any hook set below can be called.
    gShellState.Install();
    SetAudioRigidbodyVelocityGetter(&RigidbodyVelocity);
    // Each record is filled completely before it is handed over. A field left out here would stay
    // unset, and CheckPlayerSeams would then name it if the row lists its members.
    GraphicsPhysicsQueries physics;
    physics.hasPhysics = &HasPhysics;
    physics.raycastAny = &PhysicsRaycastAny;
    physics.raycast = &PhysicsRaycast;
    SetGraphicsPhysicsQueries(physics);
    ShellOrientationQueries orientation;
    orientation.getRequestedOrientation = &RequestedOrientation;
    orientation.isOrientationAllowed = &IsOrientationAllowed;
    orientation.applyOrientationToScreenManager = &ApplyOrientationToScreenManager;
    orientation.useOSAutorotation = &SettingsUseOSAutorotation;
    SetShellOrientationQueries(orientation);
    NetworkView::StateSerializers serializers;
    serializers.rigidbody = &SerializeRigidbodyState;
    serializers.animation = &SerializeAnimationState;
    serializers.script = &SerializeScriptState;
    NetworkView::SetStateSerializers(serializers);
    SetWebPageView(&OpenWebPage);
    FullScreenMoviePlayer movies;
    movies.play = &PlayScriptMovie;
    movies.isPlaying = &MoviePlayerContext::IsPlaying;
    SetFullScreenMoviePlayer(movies);
}

// Ends the shell state that InstallShellBridges installed. The function itself resets none of the
// hooks set there.
void CleanupShellBridges()
{
    gShellState.Cleanup();
}

// An empty string means that everything is wired. RegisterPlatformGLView only registers its
// factory, and the present, window and touch hooks are set when CreatePlatformGLView runs, so a
// check made before the graphics device exists would come too early for those rows.
std::string CheckPlayerSeams()
{
    // The loop returns on its first round, so one conflict is reported even if there are several.
    for (const std::string& seam : SeamRegistry::GetConflicts())
        return "the seam " + seam + " was installed twice with different functions";
    // Rows marked as not installed at start-up, such as SetLogPreprocessCallback, may stay empty.
    for (const PlayerSeam& seam : kPlayerSeams)
        if (seam.installedAtStartup && !SeamRegistry::IsInstalled(seam.seam))
            return std::string("the seam ") + seam.seam + " was not installed (its installer: " + seam.installer + ")";
    // Rows without member names are skipped, as are seams not installed, which have no record to
    // look into. This runs after the test above, so a missing seam is reported before an
    // incomplete one.
    for (const PlayerSeam& seam : kPlayerSeams)
        if (seam.members != nullptr && SeamRegistry::IsInstalled(seam.seam))
        {
            const std::string fault = CheckRecordMembers(seam);
            if (!fault.empty())
                return fault;
        }
    // The same comparison the other way round: a seam noted at run time but absent from the table
    // is a fault, which keeps the table complete as seams are added.
    for (const std::string& seam : SeamRegistry::GetNotedSeams())
        if (FindSeam(seam) == nullptr)
            return "the seam " + seam + " is not in the player's seam table";
    // The frame's phases are checked like the seams. Only those marked filledInPlayer must have a
    // function, and the message names the phase and its installer.
    for (int phase = 0; phase < kPlayerLoopPhaseCount; ++phase)
    {
        const PlayerLoopPhaseRow& row = GetPlayerLoopPhaseRow(PlayerLoopPhase(phase));
        if (row.filledInPlayer && GetPlayerLoopPhase(PlayerLoopPhase(phase)) == nullptr)
            return std::string("the frame phase \"") + row.name + "\" was not filled (its installer: " + row.filledBy +
                   ")";
    }
    return std::string();
}

} // namespace Mirel
