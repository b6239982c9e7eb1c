#pragma once

// What the GUI styles draw with, on a device already installed (see
// HeadlessDrawingDevice): the built-in resource table with the two clip
// shaders under the built-in resources' identifiers, in the text the
// player's data holds, fresh style resources, and a screen of the given
// size. GUI render tests and the GUI benchmarks share it.

#include "Runtime/GUI/GUIStyle.h"
#include "Runtime/GUI/TextMeshGenerator2.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/LayerState.h"
#include "tests/support/BuiltinResourcesForTest.h"
#include "tests/support/BuiltinShadersForTest.h"

namespace Mirel
{

// The shader classes must be registered.
inline void MakeGUIClipShadersForTest()
{
    const struct
    {
        int localIdentifier;
        const char* label;
    } shaders[] = {{9000, "GUITextureClipShader"}, {9001, "GUITextureClipTextShader"}};
    for (const auto& builtin : shaders)
    {
        Shader* shader = MakeBuiltinResourceForTest<Shader>(builtin.localIdentifier);
        shader->AssignScriptText(MirelTest::ReadBuiltinShaderText(builtin.label));
        shader->AwakeObject(kDidLoadFromDisk);
    }
}

inline ScreenManager* StartGUIDrawingForTest(int width, int height)
{
    InitializeBuiltinResourcesForTest();
    MakeGUIClipShadersForTest();
    ResetLayerStateForTests("GUI");
    ScreenManager* screen = new ScreenManager();
    screen->SetSize(width, height);
    SetScreenManager(screen);
    return screen;
}

// The screen and the styles' cached meshes and materials go; the shaders
// stay for the test to destroy with its other objects.
inline void StopGUIDrawingForTest()
{
    SetScreenManager(nullptr);
    TextMeshGenerator2::Flush();
    ResetLayerStateForTests("GUI");
}

} // namespace Mirel
