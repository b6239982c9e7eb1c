#pragma once

// Render tests of shaders and materials: the texture device fixture with the
// shader classes registered, shaders made from text as loading makes them
// (text assigned, then awoken), and a quad over the whole viewport drawn
// with white vertex colour and texture coordinates 0-1. The graphics
// layer's lower folders reach the cameras and the GUI as in the player.

#include "Runtime/GUI/GraphicsInstallation.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/GraphicsSeams.h"
#include "Runtime/Shaders/DevicePassSupport.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderState.h"
#include "Runtime/Utilities/LayerState.h"
#include "tests/support/ManagerFixture.h"
#include "tests/support/TextureTestFixture.h"
#include "tests/support/TexturedQuad.h"

namespace Mirel
{

class ShaderDeviceTest : public TextureDeviceTest<Shader, Material, ScriptMapper>
{
protected:
    void SetUp() override
    {
        TextureDeviceTest::SetUp();
        ResetLayerStateForTests("core");
        // Texture stages without a texture sample the default textures.
        ShaderLab::InstallShaderDeviceSupport();
        SetGraphicsFolderHooks(MakeGraphicsFolderHooks());
        InitializeBuiltinTextures();
        // No scene fog left by an earlier test's render settings.
        ShaderLab::SetGlobalFogMode(kFogDisabled);
    }
    void TearDown() override
    {
        ShaderLab::SetGlobalFogMode(kFogDisabled);
        // Also forgets the built-in textures.
        TextureDeviceTest::TearDown();
        ResetLayerStateForTests("core");
    }

    Shader* MakeShader(const char* text)
    {
        Shader* shader = static_cast<Shader*>(Object::Produce(Shader::kClassID));
        shader->AssignScriptText(text);
        shader->AwakeObject(kDidLoadFromDisk);
        return shader;
    }

    // The registry in its manager slot, with the shaders given.
    ScriptMapper& Registry()
    {
        if (!GetScriptMapperIfExists())
            CreateManagerInSlot<ScriptMapper>(kScriptMapperSlot);
        return GetScriptMapper();
    }

    void ClearTo(const ColorRGBAf& color) { Device().Clear(kGfxClearAll, color, 1.0f, 0); }

    void DrawQuad(float z = 0.0f) { DrawViewportQuad(Device(), z); }

    ColorRGBA32 Centre() const { return Target().Pixel(kWidth / 2, kHeight / 2); }
};

} // namespace Mirel
