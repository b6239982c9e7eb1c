#pragma once

// One textured rectangle drawn at once in the current matrices, with an
// optional nine-cell split: borders (pixels) keep the texture's edges
// unstretched while the middle stretches. Coordinates grow downward, as the
// immediate-mode GUI uses them: the rectangle's upper edge shows the upper
// end of the source rectangle.

#include "Runtime/Filters/GUIVertex.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/Rectf.h"

#include <cstdint>

namespace Mirel
{

class Material;
class Texture;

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

// GUI draws held back so that runs of them with one material and texture go
// out as one draw each: the GUI's labels in one font, and its pictures drawn
// inside the clip (DrawGUITexture holds what GetHeldGUIDrawMaterial allows).
// A draw joins the latest held run of its material and texture when no run
// held after that one comes within a unit of the rectangle it covers: it
// then lands on other pixels than everything it moves before, so the
// picture is the same as drawn in order. Otherwise it starts a run of its
// own after the others.
//
// HoldGUIVertices returns room for vertexCount vertices, numbered from
// *baseVertex in their run, and sets *indices to room for indexCount
// indices, which the caller numbers from *baseVertex. asGUITexture: the
// texture goes in at the flush as SetGUITextureProperties puts it (with the
// scale of its part of a larger allocation), otherwise as it is. They are
// drawn, in the view and world matrices of the time of the flush (the GUI's
// identity ones), at the next flush, in run order. Null (nothing held) for
// no vertices or indices, more than 16-bit indices reach, or a rectangle
// that is not finite. Whoever draws otherwise, or changes the matrices or
// the clip, while anything may be held flushes first: every GUI draw that is
// not held and every clip change does. pointSampled: every texel of what is
// held lands on one pixel's centre, so sampling the texture point by point
// gives the pixels that filtering gives (for a fraction of a software
// rasteriser's cost); such draws go out in runs of their own, which sample
// the texture so.
GUIVertex* HoldGUIVertices(Material& material, Texture* texture, bool asGUITexture, const Rectf& covered,
                           int vertexCount, int indexCount, uint16_t** indices, uint16_t* baseVertex,
                           bool pointSampled = false);
// Whether a quad from x0 to x1 and y0 to y1 (pixels of the GUI's view)
// showing the source rectangle (texture coordinates) of a texture of
// textureWidth x textureHeight texels maps one texel to each pixel, texel
// centres on pixel centres: unscaled and on whole texels.
bool LandsTexelForPixel(float x0, float x1, float y0, float y1, const Rectf& source, float textureWidth,
                        float textureHeight);
// The same for quads: quads * 4 vertices and quads * 6 indices.
GUIVertex* HoldGUIQuads(Material& material, Texture* texture, const Rectf& covered, int quads, uint16_t** indices,
                        uint16_t* baseVertex);
void FlushHeldGUIQuads();

// Puts the texture in the material's _MainTex with the scale that shows only
// its data when it lies in a larger (power-of-two) allocation.
void SetGUITextureProperties(Material& material, Texture& texture);

// The built-in GUI texture material, made on first need from the built-in
// shader "Internal-GUITexture.shader"; null when that shader is missing.
Material* GetGUITextureMaterial();

} // namespace Mirel
