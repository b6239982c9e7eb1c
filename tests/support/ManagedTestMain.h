#pragma once

// The start-up every managed test executable shares: the core, shader
// language, graphics, GUI and rendering layers are installed as the player
// installs them, the player's and the phone platform's state (the touches
// and acceleration scripts read) and the state of the layers the scripts
// reach (physics, audio, animation, web streams, network, scripting) are
// made, the runtime starts once per process, as in the player, after the
// executable has registered its classes; the tests run; the runtime shuts
// down.

#include "External/shaderlab/Library/ShaderLabGlobals.h"
#include "PlatformDependent/iPhonePlayer/PhonePlatformState.h"
#include "Runtime/Animation/AnimationsState.h"
#include "Runtime/Audio/AudioState.h"
#include "Runtime/BaseClasses/CoreInstallation.h"
#include "Runtime/Camera/RenderingInstallation.h"
#include "Runtime/Dynamics/PhysicsState.h"
#include "Runtime/GUI/GUIInstallation.h"
#include "Runtime/GUI/GraphicsInstallation.h"
#include "Runtime/GfxDevice/GraphicsDeviceInstallation.h"
#include "Runtime/Graphics/TexturesInstallation.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Mono/ManagedRuntime.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingInstallation.h"
#include "Runtime/Network/NetworkState.h"
#include "Runtime/Shaders/ShadersInstallation.h"
#include "Runtime/WebStream/WebStreamsState.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace Mirel
{

// setUpEngine registers and initialises the executable's classes;
// afterRuntimeStart runs once the runtime is up (test internal calls, managed
// test registration). The build's "Managed" folder comes from
// MIREL_TEST_MANAGED_DIR; its parent is the player's base folder.
inline int RunManagedTestMain(int argc, char** argv, const std::function<void()>& setUpEngine,
                              const std::function<void()>& afterRuntimeStart)
{
    testing::InitGoogleTest(&argc, argv);
    const char* managed = getenv("MIREL_TEST_MANAGED_DIR");
    if (!managed || !*managed)
    {
        fprintf(stderr, "MIREL_TEST_MANAGED_DIR is not set\n");
        return 1;
    }
    const std::string managedFolder = managed;
    InstallCore();
    InstallGraphicsDevice();
    ShaderLab::InstallShaderLab();
    InstallShaders();
    InstallTextures();
    InstallGraphics();
    InstallGUI();
    InstallRendering();
    InstallPlayerRuntime();
    gPhonePlatformState.Install();
    gPhysicsState.Install();
    gAudioState.Install();
    gAnimationsState.Install();
    gWebStreamsState.Install();
    gNetworkState.Install();
    InstallScriptingState();
    setUpEngine();
    SetPlayerBaseFolder(managedFolder.substr(0, managedFolder.rfind('/')));
    if (InitializeManagedRuntime({managedFolder}, managedFolder) != 1)
    {
        fprintf(stderr, "   mono intialization failed\n");
        return 1;
    }
    afterRuntimeStart();
    const int result = RUN_ALL_TESTS();
    ShutdownManagedRuntime();
    CleanupScriptingState();
    gNetworkState.Cleanup();
    gWebStreamsState.Cleanup();
    gAnimationsState.Cleanup();
    gAudioState.Cleanup();
    gPhysicsState.Cleanup();
    gPhonePlatformState.Cleanup();
    CleanupPlayerRuntime();
    CleanupRendering();
    CleanupGUI();
    CleanupTextures();
    CleanupShaders();
    ShaderLab::CleanupShaderLab();
    CleanupGraphicsDevice();
    CleanupCore();
    return result;
}

} // namespace Mirel
