/*
 * Gives tests a set of builtin shader values to install, look up by name and remove, and resolves
 * the texture of a property set to ID 0. Installing creates the one shared object and hands its
 * raw pointer to the shader library. The lookups read that object and answer 0 or false when it is
 * absent or the name is unknown. Removal clears the library's pointer before freeing the object,
 * so it never dangles.
 */
#include "tests/Runtime/Graphics/BuiltinShaderValuesForTests.h"
#include "External/shaderlab/Library/BuiltinShaderParamValues.h"
#include "External/shaderlab/Library/FastPropertyName.h"
#include "External/shaderlab/Library/ParsedProperty.h"
#include "External/shaderlab/Library/PropertySheet.h"
#include "External/shaderlab/Library/TexEnv.h"
#include "Runtime/Utilities/LayerState.h"

#include <memory>
#include <string>

namespace Mirel
{

namespace
{
std::unique_ptr<BuiltinShaderParamValues> gValues;
}

void InstallBuiltinShaderValuesForTests()
{
    ResetLayerStateForTests("shader language");
    // Installing again frees the previous object here; the next line replaces the library's
    // pointer to it.
    gValues.reset(new BuiltinShaderParamValues());
    SetBuiltinShaderParamValues(gValues.get());
}

void RemoveBuiltinShaderValuesForTests()
{
    SetBuiltinShaderParamValues(nullptr);
    gValues.reset();
}

int BuiltinTextureIDForTests(const char* name)
{
    int index = -1;
    if (!gValues || !GetBuiltinTexParamIndex(name, &index))
        return 0;
    return gValues->texEnvs[index].GetEffectiveTextureID();
}

bool BuiltinTexelSizeForTests(const char* name, float texelSize[4])
{
    int index = -1;
    // "_MainTex" is looked up as "_MainTex_TexelSize". On failure texelSize is left untouched.
    if (!gValues || !GetBuiltinVectorParamIndex((std::string(name) + "_TexelSize").c_str(), &index))
        return false;
    const Vector4f& v = gValues->vectors[index];
    texelSize[0] = v.x;
    texelSize[1] = v.y;
    texelSize[2] = v.z;
    texelSize[3] = v.w;
    return true;
}

int UntexturedPropertyTextureIDForTests(const char* defaultName)
{
    ShaderLab::PropertySheet sheet;
    ParsedTextureProperty parsed;
    parsed.defaultName = defaultName;
    parsed.dimension = kTexDimension2D;
    const int id = GetPropertyID("_MainTex");
    ShaderLab::TextureProperty& property = sheet.GetOrCreateTextureProperty(id);
    *property.texEnv = ShaderLab::TexEnv(parsed);
    property.texEnv->SetTexture(0, kTexDimension2D, property.scaleOffset);
    const ShaderLab::TexEnv* resolved = ShaderLab::GetTexEnv(&sheet, id, kTexDimension2D);
    // Read while the local sheet is still alive, since the resolved environment may belong to it.
    return resolved ? resolved->GetEffectiveTextureID() : 0;
}

} // namespace Mirel
