/*
 * Keeps one texture property's binding and placement. The placement setters store their component
 * and fold all of them into the matrix, while the binding calls replace texture, UV scale and mip
 * bias and leave the placement alone. The identity flag is cleared by whatever may make the matrix
 * differ from identity, and after construction only ResetPlacement sets it again. The scale-offset
 * vector belongs to the caller and must outlive its use here.
 */
#include "External/shaderlab/Library/TexEnv.h"

#include "External/shaderlab/Library/FastPropertyName.h"
#include "External/shaderlab/Library/ParsedProperty.h"
#include "External/shaderlab/Library/PropertySheet.h"

#include <cmath>

namespace Mirel
{
namespace ShaderLab
{

const char* GetTextureDimensionName(int dimension)
{
    static const char* const kNames[] = {"NONE", "1D", "2D", "3D", "cubemap", "any"};
    return dimension >= 0 && dimension <= 5 ? kNames[dimension] : "NONE";
}

TexEnv::TexEnv()
    : m_BoundDimension(kTexDimensionAny)
    , m_DeclaredDimension(kTexDimensionAny)
    , m_AssignedTextureID(0)
    , m_EffectiveTextureID(0)
    , m_ScaleOffset(nullptr)
    , m_UVScaleX(1.0f)
    , m_UVScaleY(1.0f)
    , m_MipBias(0.0f)
    , m_MatrixPropertyID(-1)
    , m_Placement{1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}
    , m_Identity(1)
    , m_TexGen(kTexGenNone)
    , m_DefaultTextureName(-1)
{
    m_Matrix.SetIdentity();
}

TexEnv::TexEnv(const ParsedTextureProperty& parsed)
    : TexEnv()
{
    // The default texture is kept as a property ID and looked up when SetTexture gets ID 0. A
    // matrix property clears the identity flag because its value is not known here.
    m_DefaultTextureName = GetPropertyID(parsed.defaultName.c_str());
    if (!parsed.matrixName.empty())
    {
        m_MatrixPropertyID = GetPropertyID(parsed.matrixName.c_str());
        m_Identity = 0;
    }
    m_TexGen = parsed.texGen;
    m_BoundDimension = m_DeclaredDimension = parsed.dimension;
}

void TexEnv::SetTexture(int textureID, int dimension, Vector4f* scaleOffset)
{
    // Leaving the old texture's list first keeps its later changes from reaching this environment.
    // UV scale and mip bias are reset below, so SetTextureObjectValues has to follow this call,
    // not precede it.
    m_TextureUser.node.RemoveFromList();
    m_AssignedTextureID = textureID;
    m_ScaleOffset = scaleOffset;
    if (textureID != 0)
        m_EffectiveTextureID = textureID;
    else
        m_EffectiveTextureID = GetDefaultNameTextureID(m_DefaultTextureName);
    m_UVScaleX = 1.0f;
    m_UVScaleY = 1.0f;
    m_MipBias = 0.0f;
    m_BoundDimension = dimension;
}

void TexEnv::SetUVScale(float uvScaleX, float uvScaleY)
{
    m_UVScaleX = uvScaleX;
    m_UVScaleY = uvScaleY;
    // The placement itself stays unscaled: a placement scale of 2 with a UV scale of 0.5 writes 1,
    // and a repeated call does not accumulate.
    if (m_ScaleOffset)
        *m_ScaleOffset = Vector4f{m_Placement[kPlacementScaleX] * uvScaleX, m_Placement[kPlacementScaleY] * uvScaleY,
                                  m_Placement[kPlacementOffsetX], m_Placement[kPlacementOffsetY]};
}

// The assigned ID and bound dimension keep their earlier values. With the scale-offset pointer
// cleared, a later SetUVScale only stores its numbers.
void TexEnv::SetTextureWithUVScale(int textureID, float uvScaleX, float uvScaleY)
{
    m_TextureUser.node.RemoveFromList();
    m_EffectiveTextureID = textureID;
    m_MipBias = 0.0f;
    m_UVScaleX = uvScaleX;
    m_UVScaleY = uvScaleY;
    m_ScaleOffset = nullptr;
}

void TexEnv::SetScale(float x, float y)
{
    // Values within 1e-6 of 1 are snapped so that the matrix becomes exact. Both components must
    // be close, and snapping does not set the identity flag again.
    if (std::fabs(x - 1.0f) < 1e-6f && std::fabs(y - 1.0f) < 1e-6f)
    {
        x = 1.0f;
        y = 1.0f;
    }
    else
        m_Identity = 0;
    m_Placement[kPlacementScaleX] = x;
    m_Placement[kPlacementScaleY] = y;
    RecomputeMatrix();
}

void TexEnv::SetOffset(float x, float y)
{
    if (std::fabs(x) < 1e-6f && std::fabs(y) < 1e-6f)
    {
        x = 0.0f;
        y = 0.0f;
    }
    else
        m_Identity = 0;
    m_Placement[kPlacementOffsetX] = x;
    m_Placement[kPlacementOffsetY] = y;
    RecomputeMatrix();
}

// The identity flag needs no change: with scale 1 and no rotation the pivot cancels out of the
// matrix.
void TexEnv::SetPivot(float x, float y)
{
    m_Placement[kPlacementPivotX] = x;
    m_Placement[kPlacementPivotY] = y;
    RecomputeMatrix();
}

void TexEnv::SetRotation(float degrees)
{
    m_Placement[kPlacementRotation] = degrees;
    if (std::fabs(degrees) >= 1e-6f)
        m_Identity = 0;
    RecomputeMatrix();
}

// Indices outside the placement are ignored. Even a neutral value clears the identity flag.
void TexEnv::SetPlacementComponent(int index, float value)
{
    if (index < 0 || index >= kPlacementCount)
        return;
    m_Placement[index] = value;
    m_Identity = 0;
    if (m_Placement[kPlacementRotation] == 0.0f)
    {
        // Without rotation only the scale and translation entries change (the
        // pivot does not apply on this path).
        m_Matrix.Get(0, 0) = m_Placement[kPlacementScaleX];
        m_Matrix.Get(1, 1) = m_Placement[kPlacementScaleY];
        m_Matrix.Get(0, 3) = m_Placement[kPlacementOffsetX];
        m_Matrix.Get(1, 3) = m_Placement[kPlacementOffsetY];
    }
    else
        RecomputeMatrix();
}

// The placement components are not updated, so a later SetScale, SetOffset, SetPivot or
// SetRotation rebuilds the matrix from them and discards this one.
void TexEnv::SetMatrix(const Matrix4x4f& matrix)
{
    m_Matrix = matrix;
    m_MatrixPropertyID = -1;
    m_Identity = 0;
}

void TexEnv::ResetPlacement()
{
    m_Matrix.SetIdentity();
    m_MatrixPropertyID = -1;
    m_Identity = 1;
    m_Placement[kPlacementScaleX] = 1.0f;
    m_Placement[kPlacementScaleY] = 1.0f;
    for (int i = kPlacementOffsetX; i < kPlacementCount; ++i)
        m_Placement[i] = 0.0f;
}

// Scales and rotates about the pivot, then adds the offset. With scale 1, rotation 90, pivot (0.5,
// 0.5) and no offset, c is about 0 and s is 1, giving u' = v and v' = 1 - u: the pivot stays put
// and (0, 0) goes to (0, 1).
void TexEnv::RecomputeMatrix()
{
    const float sx = m_Placement[kPlacementScaleX];
    const float sy = m_Placement[kPlacementScaleY];
    const float ox = m_Placement[kPlacementOffsetX];
    const float oy = m_Placement[kPlacementOffsetY];
    const float px = m_Placement[kPlacementPivotX];
    const float py = m_Placement[kPlacementPivotY];
    const float angle = m_Placement[kPlacementRotation];
    float c = 1.0f;
    float s = 0.0f;
    // Skipping the trigonometry at exactly 0 keeps c and s exact, so an unrotated matrix has no
    // rounding residue off the diagonal.
    if (angle != 0.0f)
    {
        const float radians = angle / 360.0f * 2.0f * 3.1415927f;
        c = std::cos(radians);
        s = std::sin(radians);
    }
    // u' = sx c (u - px) + sy s (v - py) + px + ox
    // v' = -sx s (u - px) + sy c (v - py) + py + oy
    m_Matrix.SetIdentity();
    m_Matrix.Get(0, 0) = sx * c;
    m_Matrix.Get(0, 1) = sy * s;
    m_Matrix.Get(0, 3) = -sx * c * px - sy * s * py + px + ox;
    m_Matrix.Get(1, 0) = -sx * s;
    m_Matrix.Get(1, 1) = sy * c;
    m_Matrix.Get(1, 3) = sx * s * px - sy * c * py + py + oy;
}

} // namespace ShaderLab
} // namespace Mirel
