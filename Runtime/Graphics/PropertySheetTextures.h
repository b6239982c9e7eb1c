#pragma once

// Assigning texture objects to texture properties of a sheet: the texture's
// device ID and dimension go to the property's environment, and its UV scale,
// texel size and size to the property's "_ST" and "_TexelSize" vectors.

namespace Mirel
{

class Texture;
struct Vector4f;

namespace ShaderLab
{

class PropertySheet;
class TexEnv;

TexEnv* SetSheetTexture(PropertySheet& sheet, int propertyID, Texture* texture);
// As SetSheetTexture, then the placement (scale, offset, pivot, rotation in
// degrees) before the vectors are filled.
TexEnv* SetSheetTextureWithPlacement(PropertySheet& sheet, int propertyID, Texture* texture, float scaleX, float scaleY,
                                     float offsetX, float offsetY, float pivotX, float pivotY, float rotation);

// Binds the texture (nothing for null) into the environment, which from then
// on follows the texture's mip bias and UV scale; a texture whose dimension
// differs from the declared one (other than "any") is reported and bound
// anyway. With a vector, writes the texture's texel size and size into it.
void SetTextureAndTexelSize(TexEnv& texEnv, Texture* texture, Vector4f* texelSize);

} // namespace ShaderLab
} // namespace Mirel
