#pragma once

// The values of the built-in shader properties: vectors, matrices and texture
// environments indexed by the built-in index of their FastPropertyName. The
// graphics device owns them and installs them here, so that property lookups
// of built-in names reach them without knowing the device.

#include "External/shaderlab/Library/BuiltinShaderParamNames.h"
#include "External/shaderlab/Library/TexEnv.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector4f.h"

namespace Mirel
{

class BuiltinShaderParamValues
{
public:
    BuiltinShaderParamValues() { Reset(); }

    // Every vector and matrix zero, but x of the four light positions 1; the
    // texture environments fresh.
    void Reset();

    Vector4f vectors[kBuiltinVectorCount];
    Matrix4x4f matrices[kBuiltinMatrixCount];
    ShaderLab::TexEnv texEnvs[kBuiltinTexCount];
};

// The installed values (null until the device installs its own).
BuiltinShaderParamValues* GetBuiltinShaderParamValues();
void SetBuiltinShaderParamValues(BuiltinShaderParamValues* values);

} // namespace Mirel
