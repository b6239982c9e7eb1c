#include "External/shaderlab/Library/ShaderLabGlobals.h"

#include "External/shaderlab/Library/FastPropertyName.h"
#include "External/shaderlab/Library/PropertySheet.h"
#include "External/shaderlab/Library/ShaderKeywordMap.h"
#include "External/shaderlab/Library/ShaderTags.h"
#include "External/shaderlab/Library/TexEnv.h"

namespace Mirel
{
namespace ShaderLab
{

namespace
{

const int kDimensionCount = 6;

bool gInitialized = false;
int gGlobalMaximumLOD = 2147483647;
PropertySheet* gGlobalProperties = nullptr;
TexEnv* gDefaultTexEnvs[kDimensionCount] = {};

} // namespace

void InitShaderLab()
{
    if (gInitialized)
        return;
    gInitialized = true;
    gGlobalMaximumLOD = 2147483647;
    gGlobalProperties = new PropertySheet();
    for (int dimension = 0; dimension < kDimensionCount; ++dimension)
    {
        TexEnv* texEnv = new TexEnv();
        texEnv->SetTexture(0, dimension, nullptr);
        texEnv->SetDeclaredDimension(dimension);
        gDefaultTexEnvs[dimension] = texEnv;
    }
}

void CleanupShaderLab()
{
    delete gGlobalProperties;
    gGlobalProperties = nullptr;
    for (TexEnv*& texEnv : gDefaultTexEnvs)
    {
        delete texEnv;
        texEnv = nullptr;
    }
    FastPropertyName::Cleanup();
    ClearTagTable();
    ShaderKeywordMap::Cleanup();
    gInitialized = false;
}

PropertySheet* GetGlobalProperties()
{
    return gGlobalProperties;
}

TexEnv* GetDefaultTexEnv(int dimension)
{
    return dimension >= 0 && dimension < kDimensionCount ? gDefaultTexEnvs[dimension] : nullptr;
}

int GetGlobalMaximumLOD()
{
    return gGlobalMaximumLOD;
}

void SetGlobalMaximumLOD(int lod)
{
    gGlobalMaximumLOD = lod;
}

} // namespace ShaderLab
} // namespace Mirel
