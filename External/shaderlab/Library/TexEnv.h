#pragma once

// The texture state of one texture property: which texture is bound and with
// what dimension, its placement (scale, offset, rotation about a pivot)
// folded into a texture matrix, an optional matrix property, texture
// coordinate generation and mip bias.

#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Utilities/ListNode.h"

#include <cstdint>

namespace Mirel
{

struct ParsedTextureProperty;

namespace ShaderLab
{

enum TexGenMode
{
    kTexGenNone = 0,
    kTexGenSphereMap = 1,
    kTexGenObject = 2,
    kTexGenEyeLinear = 3,
    kTexGenCubeReflect = 4,
    kTexGenCubeNormal = 5,
};

// The name of a texture dimension in messages: "NONE", "1D", "2D", "3D",
// "cubemap", "any".
const char* GetTextureDimensionName(int dimension);

class TexEnv
{
public:
    enum
    {
        kPlacementScaleX = 0,
        kPlacementScaleY,
        kPlacementOffsetX,
        kPlacementOffsetY,
        kPlacementPivotX,
        kPlacementPivotY,
        kPlacementRotation,
        kPlacementCount
    };

    TexEnv();
    TexEnv(const TexEnv& other) = default;
    TexEnv& operator=(const TexEnv& other) = default;
    // From a texture property of the language: its default texture name,
    // matrix property, generation mode and declared dimension.
    explicit TexEnv(const ParsedTextureProperty& parsed);

    // Binds a texture by device ID (0 for none). Without one the effective
    // texture is that of the default-name property (see PropertySheet).
    void SetTexture(int textureID, int dimension, Vector4f* scaleOffset);
    // What a bound texture object tells its environment: the part of the
    // stored image its content covers and its mip bias.
    void SetTextureObjectValues(float uvScaleX, float uvScaleY, float mipBias)
    {
        m_UVScaleX = uvScaleX;
        m_UVScaleY = uvScaleY;
        m_MipBias = mipBias;
    }
    // For textures stored inside a larger image: the part of it they cover.
    void SetTextureWithUVScale(int textureID, float uvScaleX, float uvScaleY);

    // A texture object keeps the environments that bind it in a list, so
    // that a later change of its mip bias or UV scale reaches them; binding
    // anything else takes the environment out of that list, and a copy of an
    // environment is in none.
    ListNode<TexEnv>& GetTextureUserNode()
    {
        m_TextureUser.node.SetData(this);
        return m_TextureUser.node;
    }
    bool IsTextureUser() const { return m_TextureUser.node.IsInList(); }
    void SetMipBias(float bias) { m_MipBias = bias; }
    // Stores the scale and brings the scale-offset vector (when the
    // environment has one) in line: the placement's scale times the UV
    // scale, and its offset.
    void SetUVScale(float uvScaleX, float uvScaleY);

    void SetScale(float x, float y);
    void SetOffset(float x, float y);
    void SetPivot(float x, float y);
    void SetRotation(float degrees);
    void SetPlacementComponent(int index, float value);
    void SetMatrix(const Matrix4x4f& matrix);
    void ResetPlacement();
    void SetTexGen(int mode) { m_TexGen = mode; }
    // The matrix comes from that matrix property from now on.
    void SetMatrixProperty(int id)
    {
        m_MatrixPropertyID = id;
        m_Identity = 0;
    }

    int GetBoundDimension() const { return m_BoundDimension; }
    int GetDeclaredDimension() const { return m_DeclaredDimension; }
    void SetDeclaredDimension(int dimension) { m_DeclaredDimension = dimension; }
    int GetAssignedTextureID() const { return m_AssignedTextureID; }
    int GetEffectiveTextureID() const { return m_EffectiveTextureID; }
    float GetUVScaleX() const { return m_UVScaleX; }
    float GetUVScaleY() const { return m_UVScaleY; }
    float GetMipBias() const { return m_MipBias; }
    const Matrix4x4f& GetMatrix() const { return m_Matrix; }
    int GetMatrixPropertyID() const { return m_MatrixPropertyID; }
    bool IsIdentity() const { return m_Identity != 0; }
    int GetTexGen() const { return m_TexGen; }
    int GetDefaultTextureName() const { return m_DefaultTextureName; }
    Vector4f* GetScaleOffsetVector() const { return m_ScaleOffset; }
    float GetPlacement(int index) const { return m_Placement[index]; }

private:
    void RecomputeMatrix();

    // Copies and assignments leave the texture's list alone.
    struct TextureUser
    {
        TextureUser() {}
        TextureUser(const TextureUser&) {}
        TextureUser& operator=(const TextureUser&)
        {
            node.RemoveFromList();
            return *this;
        }
        ListNode<TexEnv> node;
    };

    int m_BoundDimension;
    int m_DeclaredDimension;
    int m_AssignedTextureID;
    int m_EffectiveTextureID;
    Vector4f* m_ScaleOffset;
    float m_UVScaleX;
    float m_UVScaleY;
    float m_MipBias;
    Matrix4x4f m_Matrix;
    int m_MatrixPropertyID;
    float m_Placement[kPlacementCount]; // scale x, y, offset x, y, pivot x, y, rotation
    uint8_t m_Identity;
    int m_TexGen;
    int m_DefaultTextureName;
    TextureUser m_TextureUser;
};

} // namespace ShaderLab
} // namespace Mirel
