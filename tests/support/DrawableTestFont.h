#pragma once

// The test font of TestFont.h, drawable: its texture is all opaque (every
// glyph quad draws solid) and its default material is the GUI text shader
// of GUIShaders.h in white. The render-layer tests and the GUI text
// benchmark draw with it. Needs the texture, shader and material classes
// registered and a device installed.

#include "External/shaderlab/Library/FastPropertyName.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/support/GUIShaders.h"
#include "tests/support/TestFont.h"

#include <cstring>

namespace MirelTest
{

inline Mirel::Font* MakeDrawableTestFont()
{
    using namespace Mirel;
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID));
    texture->Reset();
    texture->InitTexture(128, 16, kTexFormatAlpha8, 0, 1);
    std::memset(texture->GetRawImageData(), 255, 128 * 16);
    texture->UpdateImageDataDontTouchMipmap();
    Shader* shader = static_cast<Shader*>(Object::Produce(Shader::kClassID));
    shader->AssignScriptText(kTestFontShader);
    shader->AwakeObject(kDidLoadFromDisk);
    Material* material = Material::CreateMaterial(*shader, 0);
    material->SetTexture(GetPropertyID("_MainTex"), texture);
    Font* font = MakeTestFont();
    font->SetDefaultMaterial(PPtr<Material>(material));
    font->SetTexture(PPtr<Texture>(texture));
    return font;
}

} // namespace MirelTest
