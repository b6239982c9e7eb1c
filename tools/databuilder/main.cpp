#include "Classes/RegisterClasses.h"
#include "External/shaderlab/Library/ShaderLabGlobals.h"
#include "Runtime/Animation/AnimationsState.h"
#include "Runtime/Audio/AudioState.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/CoreState.h"
#include "Runtime/Camera/RenderingInstallation.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsState.h"
#include "Runtime/GUI/GUIInstallation.h"
#include "Runtime/GfxDevice/GraphicsDeviceInstallation.h"
#include "Runtime/Graphics/TexturesInstallation.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Mono/ScriptingInstallation.h"
#include "Runtime/Network/NetworkState.h"
#include "Runtime/Shaders/ShadersInstallation.h"
#include "Runtime/WebStream/WebStreamsState.h"
#include "tools/databuilder/DataBuilder.h"
#include "tools/databuilder/ScriptSupport.h"

#include <cstdio>
#include <cstring>

// databuilder [--managed <folder> [--game-skin]] <output folder> <description.json>...
// With --managed, script components' fields are checked against the classes
// of the assemblies in that folder; with --game-skin the built-in resources
// gain the built-in GUI skin (a script object, so it needs the assemblies).
int main(int argc, char** argv)
{
    int first = 1;
    std::string managed;
    bool gameSkin = false;
    if (argc > 2 && std::strcmp(argv[1], "--managed") == 0)
    {
        managed = argv[2];
        first = 3;
        if (argc > 3 && std::strcmp(argv[3], "--game-skin") == 0)
        {
            gameSkin = true;
            first = 4;
        }
    }
    if (argc - first < 2)
    {
        std::fprintf(stderr, "usage: %s [--managed <folder> [--game-skin]] <output folder> <description.json>...\n",
                     argv[0]);
        return 2;
    }
    // The core's manager slots, the graphics device's record, the player's
    // state and the shader language's names and tables, as the player makes
    // them before its classes. The core's seams are the player's: only its
    // state is made here.
    Mirel::gCoreState.Install();
    Mirel::InstallGraphicsDevice();
    Mirel::InstallPlayerRuntime();
    Mirel::ShaderLab::InstallShaderLab();
    Mirel::InstallShaders();
    Mirel::InstallTextures();
    Mirel::InstallGUI();
    Mirel::InstallRendering();
    // The state of the layers that the classes and scripts reach.
    Mirel::gPhysicsState.Install();
    Mirel::gAudioState.Install();
    Mirel::gAnimationsState.Install();
    Mirel::gWebStreamsState.Install();
    Mirel::gNetworkState.Install();
    Mirel::InstallScriptingState();
    Mirel::RegisterAllClasses();
    Mirel::Object::InitializeAllClasses();
    std::string error;
    if (!managed.empty() && !Mirel::StartDataBuilderScripts(managed, error))
    {
        std::fprintf(stderr, "databuilder: %s\n", error.c_str());
        return 1;
    }
    // Five physics settings live in the physics kit, not in the manager: a
    // manager written without the kit would write zeros for them.
    Mirel::PhysicsManager::InitializePhysics();
    std::vector<std::string> descriptions(argv + first + 1, argv + argc);
    const bool built = Mirel::BuildDataFolder(descriptions, argv[first], error, gameSkin);
    Mirel::PhysicsManager::CleanupPhysics();
    if (!managed.empty())
        Mirel::StopDataBuilderScripts();
    Mirel::CleanupScriptingState();
    Mirel::gNetworkState.Cleanup();
    Mirel::gWebStreamsState.Cleanup();
    Mirel::gAnimationsState.Cleanup();
    Mirel::gAudioState.Cleanup();
    Mirel::gPhysicsState.Cleanup();
    Mirel::CleanupRendering();
    Mirel::CleanupGUI();
    Mirel::CleanupTextures();
    Mirel::CleanupShaders();
    Mirel::ShaderLab::CleanupShaderLab();
    Mirel::CleanupPlayerRuntime();
    Mirel::CleanupGraphicsDevice();
    Mirel::gCoreState.Cleanup();
    if (!built)
    {
        std::fprintf(stderr, "databuilder: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
