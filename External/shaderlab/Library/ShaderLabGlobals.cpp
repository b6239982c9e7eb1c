/*
 * Holds the shader language's single state record and gives access to parts of it.
 * InstallShaderLab has to come before the accessors, which go through gShaderLabState without a
 * check of their own. The objects they hand out belong to the record, so pointers to them must not
 * be used after CleanupShaderLab.
 */
#include "External/shaderlab/Library/ShaderLabGlobals.h"

#include "External/shaderlab/Library/PropertySheet.h"
#include "External/shaderlab/Library/ShaderLabState.h"
#include "External/shaderlab/Library/TexEnv.h"

namespace Mirel
{
namespace ShaderLab
{

LayerState<ShaderLabState> gShaderLabState("shader language");

// Orders by lowercased ASCII letters, so "Queue" and "QUEUE" are the same key. Bytes compare as
// unsigned, which puts those above 127 after ASCII whether or not char is signed, and a prefix
// sorts before the longer text.
bool CaseInsensitiveLess::operator()(const std::string& a, const std::string& b) const
{
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    size_t count = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < count; ++i)
    {
        unsigned char ca = static_cast<unsigned char>(lower(a[i]));
        unsigned char cb = static_cast<unsigned char>(lower(b[i]));
        if (ca != cb)
            return ca < cb;
    }
    return a.size() < b.size();
}

ShaderLabState::ShaderLabState()
    : globalProperties(new PropertySheet())
{
    // Texture ID 0 stands for no texture, yet each environment still carries its own dimension.
    for (int dimension = 0; dimension < kDimensionCount; ++dimension)
    {
        TexEnv* texEnv = new TexEnv();
        texEnv->SetTexture(0, dimension, nullptr);
        texEnv->SetDeclaredDimension(dimension);
        defaultTexEnvs[dimension].reset(texEnv);
    }
}

// Defined here because unique_ptr needs the complete PropertySheet and TexEnv types to delete
// them.
ShaderLabState::~ShaderLabState() = default;

void InstallShaderLab()
{
    gShaderLabState.Install();
}

void CleanupShaderLab()
{
    gShaderLabState.Cleanup();
}

PropertySheet* GetGlobalProperties()
{
    return gShaderLabState->globalProperties.get();
}

TexEnv* GetDefaultTexEnv(int dimension)
{
    ShaderLabState& state = *gShaderLabState;
    return dimension >= 0 && dimension < ShaderLabState::kDimensionCount ? state.defaultTexEnvs[dimension].get()
                                                                         : nullptr;
}

int GetGlobalMaximumLOD()
{
    return gShaderLabState->globalMaximumLOD;
}

void SetGlobalMaximumLOD(int lod)
{
    gShaderLabState->globalMaximumLOD = lod;
}

} // namespace ShaderLab
} // namespace Mirel
