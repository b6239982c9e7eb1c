/*
 * Binds textures to shader texture environments and derives the vectors that shaders read beside
 * them. The sheet routes share one path: Bind looks up the property and hands the texture to its
 * environment, FillVectors computes the vectors, and ReportDimensionMismatch then checks the
 * dimension. That order matters, because FillVectors reads back the UV scale and placement that
 * the environment was given before. SetTextureAndTexelSize does similar work for an environment
 * without a sheet. Binding also enters the environment in the texture's user list, through which
 * later mip bias and UV scale changes reach it.
 */
#include "Runtime/Graphics/PropertySheetTextures.h"

#include "External/shaderlab/Library/FastPropertyName.h"
#include "External/shaderlab/Library/PropertySheet.h"
#include "External/shaderlab/Library/TexEnv.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>
#include <cstdio>

namespace Mirel
{
namespace ShaderLab
{

namespace
{

const char kPropertiesSource[] = "External/shaderlab/Library/properties";

// Logs a mismatch without undoing the binding. A declared dimension of 5 accepts whatever
// dimension the texture has. The line argument is the number shown in the log, so callers pass a
// fixed value.
void ReportDimensionMismatch(const TexEnv& texEnv, const Texture& texture, int propertyID, int line)
{
    const int declared = texEnv.GetDeclaredDimension();
    if (declared == 5 || declared == texture.GetDimension())
        return;
    FastPropertyName name;
    name.index = propertyID;
    char message[512];
    std::snprintf(message, sizeof(message),
                  "Error assigning %s texture to %s texture property '%s': Dimensions must match",
                  GetTextureDimensionName(texture.GetDimension()), GetTextureDimensionName(declared), name.GetName());
    ReportLogMessage(message, 0, kPropertiesSource, line, kLogModeError, 0, 0);
}

// The placement scale is multiplied by the texture's UV scale, while the offset is copied
// unscaled: placement scale 2 with UV scale 0.5 stores 1. Either vector may be absent from the
// property and is then skipped.
void FillVectors(const TextureProperty& property, const TexEnv& texEnv, const Texture& texture)
{
    if (property.scaleOffset)
        *property.scaleOffset =
            Vector4f{texEnv.GetPlacement(TexEnv::kPlacementScaleX) * texEnv.GetUVScaleX(),
                     texEnv.GetPlacement(TexEnv::kPlacementScaleY) * texEnv.GetUVScaleY(),
                     texEnv.GetPlacement(TexEnv::kPlacementOffsetX), texEnv.GetPlacement(TexEnv::kPlacementOffsetY)};
    if (property.texelSize)
        *property.texelSize = Vector4f{texture.GetTexelSizeX(), texture.GetTexelSizeY(), float(texture.GetDataWidth()),
                                       float(texture.GetDataHeight())};
}

// Neutral values for a property without a texture: scale 1, offset 0, so coordinates pass through
// unchanged.
void ResetVectors(const TextureProperty& property)
{
    if (property.scaleOffset)
        *property.scaleOffset = Vector4f{1, 1, 0, 0};
    if (property.texelSize)
        *property.texelSize = Vector4f{1, 1, 1, 1};
}

// Sets out before looking at the texture, so callers can reset the vectors for null too. The null
// path returns before EnsurePlacementVectors, which is why ResetVectors has to test both pointers.
TexEnv* Bind(PropertySheet& sheet, int propertyID, Texture* texture, TextureProperty*& out)
{
    TextureProperty& property = sheet.GetOrCreateTextureProperty(propertyID);
    out = &property;
    if (!texture)
    {
        property.texEnv->SetTexture(0, 0, nullptr);
        return property.texEnv;
    }
    // Has to come before SetTexture, which is passed property.scaleOffset.
    sheet.EnsurePlacementVectors(propertyID, property);
    property.texEnv->SetTexture(texture->GetTextureID(), texture->GetDimension(), property.scaleOffset);
    property.texEnv->SetTextureObjectValues(texture->GetUVScaleX(), texture->GetUVScaleY(),
                                            texture->GetSettings().m_MipBias);
    // Joins the list that NotifyMipBiasChanged and NotifyUVScaleChanged walk; without it the
    // environment would keep the values set just above.
    texture->AddTexEnvUser(property.texEnv->GetTextureUserNode());
    return property.texEnv;
}

} // namespace

// For null the function returns early and leaves the texelSize vector as it was, unlike the sheet
// functions, which reset theirs.
void SetTextureAndTexelSize(TexEnv& texEnv, Texture* texture, Vector4f* texelSize)
{
    if (!texture)
    {
        texEnv.SetTexture(0, 0, nullptr);
        return;
    }
    texEnv.SetTexture(texture->GetTextureID(), texture->GetDimension(), nullptr);
    texEnv.SetTextureObjectValues(texture->GetUVScaleX(), texture->GetUVScaleY(), texture->GetSettings().m_MipBias);
    texture->AddTexEnvUser(texEnv.GetTextureUserNode());
    const int declared = texEnv.GetDeclaredDimension();
    if (declared != 5 && declared != texture->GetDimension())
    {
        char message[256];
        std::snprintf(message, sizeof(message),
                      "Error assigning %s texture to %s texture property: Dimensions must match",
                      GetTextureDimensionName(texture->GetDimension()), GetTextureDimensionName(declared));
        ReportLogMessage(message, 0, "External/shaderlab/Library/texenv", 318, kLogModeError, 0, 0);
    }
    if (texelSize)
        *texelSize = Vector4f{texture->GetTexelSizeX(), texture->GetTexelSizeY(), float(texture->GetDataWidth()),
                              float(texture->GetDataHeight())};
}

TexEnv* SetSheetTexture(PropertySheet& sheet, int propertyID, Texture* texture)
{
    TextureProperty* property = nullptr;
    TexEnv* texEnv = Bind(sheet, propertyID, texture, property);
    if (!texture)
    {
        ResetVectors(*property);
        return texEnv;
    }
    FillVectors(*property, *texEnv, *texture);
    ReportDimensionMismatch(*texEnv, *texture, propertyID, 104);
    return texEnv;
}

TexEnv* SetSheetTextureWithPlacement(PropertySheet& sheet, int propertyID, Texture* texture, float scaleX, float scaleY,
                                     float offsetX, float offsetY, float pivotX, float pivotY, float rotation)
{
    TextureProperty* property = nullptr;
    TexEnv* texEnv = Bind(sheet, propertyID, texture, property);
    // The placement is stored even for a null texture. It must be set before FillVectors, which
    // reads scale and offset back from the environment.
    texEnv->SetOffset(offsetX, offsetY);
    texEnv->SetScale(scaleX, scaleY);
    texEnv->SetPivot(pivotX, pivotY);
    texEnv->SetRotation(rotation);
    if (!texture)
    {
        ResetVectors(*property);
        return texEnv;
    }
    FillVectors(*property, *texEnv, *texture);
    ReportDimensionMismatch(*texEnv, *texture, propertyID, 154);
    return texEnv;
}

} // namespace ShaderLab
} // namespace Mirel
