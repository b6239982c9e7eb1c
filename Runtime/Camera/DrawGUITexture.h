#pragma once

// One textured rectangle drawn at once in the current matrices, with an
// optional nine-cell split: borders (pixels) keep the texture's edges
// unstretched while the middle stretches. Coordinates grow downward, as the
// immediate-mode GUI uses them: the rectangle's upper edge shows the upper
// end of the source rectangle.

#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/Rectf.h"

namespace Mirel
{

class Material;
class Texture;

// sourceRect is in texture coordinates (0 to 1). Without a material the
// built-in GUI texture material draws it; a null texture is an error and
// draws nothing.
void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, int leftBorder, int rightBorder,
                    int topBorder, int bottomBorder, ColorRGBA32 color, Material* material);

// Puts the texture in the material's _MainTex with the scale that shows only
// its data when it lies in a larger (power-of-two) allocation.
void SetGUITextureProperties(Material& material, Texture& texture);

// The built-in GUI texture material, made on first need from the built-in
// shader "Internal-GUITexture.shader"; null when that shader is missing.
Material* GetGUITextureMaterial();

} // namespace Mirel
