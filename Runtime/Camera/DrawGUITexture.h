#pragma once

// One textured rectangle drawn at once in the current matrices, with an
// optional nine-cell split: borders (pixels) keep the texture's edges
// unstretched while the middle stretches. Coordinates grow downward, as the
// immediate-mode GUI uses them: the rectangle's upper edge shows the upper
// end of the source rectangle.

#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/Rectf.h"
#include "Runtime/Math/Vector3f.h"

#include <cstdint>

namespace Mirel
{

class Material;
class Texture;

// The vertex of GUI quads: position, colour, one texture coordinate.
struct GUIVertex
{
    Vector3f position;
    ColorRGBA32 color;
    float u, v;
};

// The device channels of a GUIVertex.
unsigned GetGUIVertexChannels();

// Writes the 16 vertices of a rectangle split into nine cells (the four
// column edges, row edges and their texture coordinates) and the 54 indices
// of its 18 triangles.
void WriteNineCellGrid(GUIVertex* vertices, uint16_t* indices, const float columns[4], const float rows[4],
                       const float us[4], const float vs[4], ColorRGBA32 color);

// sourceRect is in texture coordinates (0 to 1). Without a material the
// built-in GUI texture material draws it; a null texture is an error and
// draws nothing.
void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, int leftBorder, int rightBorder,
                    int topBorder, int bottomBorder, ColorRGBA32 color, Material* material);

// Quads held back so that a run of them with one material and texture (the
// GUI's consecutive labels in one font) goes out as one draw. Returns room
// for quads * 4 vertices, which are numbered from *baseVertex in the run,
// and sets *indices to room for their quads * 6 indices; they are drawn, in
// the view and world matrices of the time of the flush (the GUI's identity
// ones), at the next flush. A different material or texture flushes the run
// held first. Null (nothing held) when quads is not positive or more than
// 16-bit indices reach. Whoever draws or changes the matrices while quads
// may be held flushes first: every GUI texture draw and clip change does.
GUIVertex* HoldGUIQuads(Material& material, Texture* texture, int quads, uint16_t** indices, uint16_t* baseVertex);
void FlushHeldGUIQuads();

// Puts the texture in the material's _MainTex with the scale that shows only
// its data when it lies in a larger (power-of-two) allocation.
void SetGUITextureProperties(Material& material, Texture& texture);

// The built-in GUI texture material, made on first need from the built-in
// shader "Internal-GUITexture.shader"; null when that shader is missing.
Material* GetGUITextureMaterial();

} // namespace Mirel
