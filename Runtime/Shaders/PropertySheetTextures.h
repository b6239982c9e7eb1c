#pragma once

// Assigning texture objects to texture properties of a sheet: the texture's
// device ID and dimension go to the property's environment, and its UV scale,
// texel size and size to the property's "_ST" and "_TexelSize" vectors.

namespace Mirel
{

class Texture;

namespace ShaderLab
{

class PropertySheet;
class TexEnv;

TexEnv* SetSheetTexture(PropertySheet& sheet, int propertyID, Texture* texture);
// As SetSheetTexture, then the placement (scale, offset, pivot, rotation in
// degrees) before the vectors are filled.
TexEnv* SetSheetTextureWithPlacement(PropertySheet& sheet, int propertyID, Texture* texture, float scaleX, float scaleY,
                                     float offsetX, float offsetY, float pivotX, float pivotY, float rotation);

} // namespace ShaderLab
} // namespace Mirel
