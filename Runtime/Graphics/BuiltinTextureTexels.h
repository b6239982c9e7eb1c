#pragma once

// The texels of the engine's built-in textures: the pixel functions that
// generate them, the light falloff they sample, and the list of built-in 2D
// textures with their sizes, formats and the shader property names they are
// bound to. Creating the texture objects from these belongs to the textures.

#include <cstdint>

namespace Mirel
{

// Writes one texel at (x, y) of a width x height texture. Four-byte formats
// take red, green, blue, alpha; one-byte formats one value; the 16-bit
// attenuation one 16-bit value.
typedef void (*BuiltinTexelFunction)(uint8_t* texel, int x, int y, int width, int height);

void WhiteTexel(uint8_t* texel, int x, int y, int width, int height);
void BlackTexel(uint8_t* texel, int x, int y, int width, int height);
void RedTexel(uint8_t* texel, int x, int y, int width, int height);
void GrayTexel(uint8_t* texel, int x, int y, int width, int height);
void BumpTexel(uint8_t* texel, int x, int y, int width, int height);
void DefaultTexel(uint8_t* texel, int x, int y, int width, int height);
// x, x, x, x for column x.
void RampTexel(uint8_t* texel, int x, int y, int width, int height);
// One byte: a disc that fades from 255 at the centre to 0 at the edge.
void HaloFalloffTexel(uint8_t* texel, int x, int y, int width, int height);
// One byte, and one 16-bit value: the light falloff over x / width.
void AttenuationTexel8(uint8_t* texel, int x, int y, int width, int height);
void AttenuationTexel16(uint8_t* texel, int x, int y, int width, int height);

// The light falloff over x = squared distance / range squared: 1 / (1 + 25x),
// faded linearly to 0 between 0.8 squared and 1, 0 beyond.
float NormalizedLightAttenuation(float x);

// Calls the function for every texel, row by row from row 0, the texel
// pointer advancing by bytesPerTexel.
void FillBuiltinTexels(uint8_t* data, int width, int height, int bytesPerTexel, BuiltinTexelFunction function);

// The built-in 2D textures in the order they are made.
struct BuiltinTexture2DDescription
{
    const char* propertyNames[4]; // built-in texture names bound to it, null-terminated
    int width;
    int height;
    int format;
    BuiltinTexelFunction function;
    bool mipMaps;
    bool clamp; // wrap mode 1
};
enum BuiltinTexture2D
{
    kBuiltinBump,
    kBuiltinWhite,
    kBuiltinBlack,
    kBuiltinRed,
    kBuiltinGray,
    kBuiltinRamp,
    kBuiltinHaloFalloff,
    // Alpha8 with AttenuationTexel8; a device that takes the 16-bit single
    // value format (9) gets that with AttenuationTexel16.
    kBuiltinAttenuation,
    kBuiltinDefault,
    kBuiltinTexture2DCount
};
const BuiltinTexture2DDescription& GetBuiltinTexture2DDescription(BuiltinTexture2D texture);

} // namespace Mirel
