/*
 * Keeps a pointer to the one installed set of built-in values and writes to it by name. A setter
 * resolves the name to a slot, aliases included, and stores into the installed set, so values must
 * be installed before a write has any effect.
 */
#include "External/shaderlab/Library/BuiltinShaderParamValues.h"
#include "Runtime/Utilities/SeamRegistry.h"

namespace Mirel
{

namespace
{

BuiltinShaderParamValues* gInstalled = nullptr;

} // namespace

void BuiltinShaderParamValues::Reset()
{
    for (Vector4f& vector : vectors)
        vector = Vector4f(0, 0, 0, 0);
    // Slots 4 to 7 are "mirel_LightPosition0" to "mirel_LightPosition3" in the name table.
    for (int light = 4; light <= 7; ++light)
        vectors[light].x = 1.0f;
    for (Matrix4x4f& matrix : matrices)
    {
        for (float& element : matrix.m_Data)
            element = 0.0f;
    }
    for (ShaderLab::TexEnv& texEnv : texEnvs)
        texEnv = ShaderLab::TexEnv();
}

BuiltinShaderParamValues* GetBuiltinShaderParamValues()
{
    return gInstalled;
}

void SetBuiltinShaderParamValues(BuiltinShaderParamValues* values)
{
    // Only the pointer is kept and the previous set is not deleted, so the set must outlive its
    // installation.
    gInstalled = values;
    SeamRegistry::Note("SetBuiltinShaderParamValues", values);
}

void SetBuiltinVector(const char* name, const Vector4f& value)
{
    BuiltinShaderParamValues* values = GetBuiltinShaderParamValues();
    int index = -1;
    if (values && GetBuiltinVectorParamIndex(name, &index))
        values->vectors[index] = value;
}

void SetBuiltinMatrix(const char* name, const Matrix4x4f& value)
{
    BuiltinShaderParamValues* values = GetBuiltinShaderParamValues();
    int index = -1;
    if (values && GetBuiltinMatrixParamIndex(name, &index))
        values->matrices[index] = value;
}

} // namespace Mirel
