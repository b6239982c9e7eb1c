#pragma once

// The run-time values of shader properties keyed by FastPropertyName:
// floats, vectors (colours too), matrices and textures. A shader's defaults
// form one sheet, every material works on its own copy, and one global sheet
// holds values set for all shaders. Values resolve from the material's sheet,
// then the global sheet, then a neutral value; built-in names go straight to
// the built-in values.
//
// A texture property keeps its texture environment and two companion vector
// properties, the name followed by "_ST" (scale and offset) and by
// "_TexelSize".

#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector4f.h"

#include <map>

namespace Mirel
{
namespace ShaderLab
{

class TexEnv;
struct FloatVal;
struct VectorVal;

struct TextureProperty
{
    TexEnv* texEnv = nullptr; // owned by the sheet
    Vector4f* scaleOffset = nullptr;
    Vector4f* texelSize = nullptr;
};

class PropertySheet
{
public:
    typedef std::map<int, float> Floats;
    typedef std::map<int, Vector4f> Vectors;
    typedef std::map<int, Matrix4x4f> Matrices;
    typedef std::map<int, TextureProperty> Textures;

    PropertySheet() = default;
    ~PropertySheet();
    PropertySheet(const PropertySheet&) = delete;
    PropertySheet& operator=(const PropertySheet&) = delete;

    // Replaces this sheet's contents with a deep copy of source: texture
    // entries get environments and companion vectors of their own.
    void CopyFrom(const PropertySheet& source);
    int GetMemoryFootprint() const;
    bool HasProperty(int id) const;

    void SetFloat(int id, float value) { m_Floats[id] = value; }
    bool SetVector(int id, const Vector4f& value);
    void SetVectorComponent(int id, int index, float value);
    bool SetMatrix(int id, const Matrix4x4f& value);
    void SetTextureScaleOffsetComponent(int id, int index, float value);
    void SetTextureRotation(int id, float degrees);

    const float* FindFloat(int id) const;
    const Vector4f* FindVector(int id) const;
    const Matrix4x4f* FindMatrix(int id) const;
    TexEnv* FindTexEnv(int id) const;
    const TextureProperty* FindTextureProperty(int id) const;

    TextureProperty& GetOrCreateTextureProperty(int id);
    // Points the missing companion vectors of the texture property id at
    // vector entries of this sheet (made with their defaults when absent), or
    // at the built-in vectors for names that are built in.
    void EnsurePlacementVectors(int id, TextureProperty& property);

    const Floats& GetFloats() const { return m_Floats; }
    const Vectors& GetVectors() const { return m_Vectors; }
    const Matrices& GetMatrices() const { return m_Matrices; }
    const Textures& GetTextures() const { return m_Textures; }

private:
    void Clear();

    Floats m_Floats;
    Vectors m_Vectors;
    Matrices m_Matrices;
    Textures m_Textures;
};

// Resolving values for drawing: the sheet, then the global sheet, then a
// neutral value (0, zeros, identity, the default environment of the
// dimension); built-in IDs read the built-in values.
float GetFloat(const PropertySheet* sheet, int id);
const Vector4f& GetVector(const PropertySheet* sheet, int id);
const Matrix4x4f& GetMatrix(const PropertySheet* sheet, int id);
TexEnv* GetTexEnv(const PropertySheet* sheet, int id, int dimension);
void GetTexEnvInfo(const PropertySheet* sheet, int id, int* boundDimension, int* texGenMode);
float Resolve(const PropertySheet* sheet, const FloatVal& value);
Vector4f Resolve(const PropertySheet* sheet, const VectorVal& value);

// The effective texture of a default-name property: the built-in texture of
// a built-in name, else that of the global sheet's property; 0 when there is
// none (or no name, -1).
int GetDefaultNameTextureID(int defaultName);

} // namespace ShaderLab
} // namespace Mirel
