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

// Sets the installed value of the built-in vector or matrix of that name;
// nothing without installed values or for a name that is no built-in of
// that kind.
void SetBuiltinVector(const char* name, const Vector4f& value);
void SetBuiltinMatrix(const char* name, const Matrix4x4f& value);

} // namespace Mirel
