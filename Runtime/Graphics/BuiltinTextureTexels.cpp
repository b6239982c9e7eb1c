/*
 * Computes the pixels of the built-in textures and holds the table that pairs each 2D texture with
 * its size, format and texel function. FillBuiltinTexels walks the image and hands each call the
 * position and image size, so the texel functions keep no state. The number of bytes a function
 * writes must fit the format and bytesPerTexel it is used with.
 */
#include "Runtime/Graphics/BuiltinTextureTexels.h"

#include "Runtime/Graphics/TextureFormat.h"

#include <cmath>

namespace Mirel
{

namespace
{

void Put(uint8_t* texel, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    texel[0] = r;
    texel[1] = g;
    texel[2] = b;
    texel[3] = a;
}

// Row order must follow BuiltinTexture2D, whose value is the index. The black row fills all four
// name slots and has no closing null, so a reader must also stop at four.
const BuiltinTexture2DDescription kBuiltinTextures[kBuiltinTexture2DCount] = {
    {{"bump", nullptr}, 4, 4, kTexFormatRGBA32, BumpTexel, false, false},
    {{"white", nullptr}, 4, 4, kTexFormatRGBA32, WhiteTexel, false, false},
    {{"black", "lightmap", "mirel_Lightmap", "mirel_LightmapInd"}, 4, 4, kTexFormatRGBA32, BlackTexel, false, false},
    {{"red", nullptr}, 4, 4, kTexFormatRGBA32, RedTexel, true, false},
    {{"gray", "grey", nullptr}, 4, 4, kTexFormatRGBA32, GrayTexel, false, false},
    {{"grayscaleRamp", "greyscaleRamp", nullptr}, 256, 2, kTexFormatRGBA32, RampTexel, false, true},
    {{nullptr}, 64, 64, kTexFormatAlpha8, HaloFalloffTexel, false, true},
    {{nullptr}, 1024, 1, kTexFormatAlpha8, AttenuationTexel8, false, true},
    {{nullptr}, 16, 16, kTexFormatRGBA32, DefaultTexel, false, false},
};

} // namespace

void WhiteTexel(uint8_t* texel, int, int, int, int)
{
    Put(texel, 255, 255, 255, 255);
}

void BlackTexel(uint8_t* texel, int, int, int, int)
{
    Put(texel, 0, 0, 0, 0);
}

void RedTexel(uint8_t* texel, int, int, int, int)
{
    Put(texel, 255, 0, 0, 0);
}

void GrayTexel(uint8_t* texel, int, int, int, int)
{
    Put(texel, 127, 127, 127, 127);
}

void BumpTexel(uint8_t* texel, int, int, int, int)
{
    Put(texel, 127, 127, 255, 127);
}

void DefaultTexel(uint8_t* texel, int, int, int, int)
{
    Put(texel, 128, 128, 128, 128);
}

void RampTexel(uint8_t* texel, int x, int, int, int)
{
    const uint8_t value = uint8_t(x);
    Put(texel, value, value, value, value);
}

// Distance is squared and measured from texel (width / 2, height / 2), so both sizes must be at
// least 2. In a 64 x 64 image, column 48 of row 32 gives d = 0.25, and 0.75 * 255 = 191.25 is
// stored as 191.
void HaloFalloffTexel(uint8_t* texel, int x, int y, int width, int height)
{
    const int halfWidth = width / 2;
    const int halfHeight = height / 2;
    const float nx = float(x - halfWidth) / float(halfWidth);
    const float ny = float(y - halfHeight) / float(halfHeight);
    const float d = nx * nx + ny * ny;
    texel[0] = d > 1.0f ? 0 : uint8_t(std::floor(0.5f + (1.0f - d) * 255.0f));
}

// The fade factor falls from 1 at x = 0.64 to 0 at x = 1, so the curve has no jump at either end:
// x = 0.82 gives 0.5 / 21.5, about 0.023.
float NormalizedLightAttenuation(float x)
{
    const float start = 0.8f * 0.8f;
    const float a = 1.0f / (1.0f + 25.0f * x);
    if (x < start)
        return a;
    if (x <= 1.0f)
        return a * (1.0f + (x - start) / (start - 1.0f));
    return 0.0f;
}

void AttenuationTexel8(uint8_t* texel, int x, int, int width, int)
{
    texel[0] = uint8_t(std::floor(0.5f + NormalizedLightAttenuation(float(x) / float(width)) * 255.0f));
}

// Stores the low byte first, whatever the machine's byte order.
void AttenuationTexel16(uint8_t* texel, int x, int, int width, int)
{
    const uint16_t value = uint16_t(std::floor(0.5f + NormalizedLightAttenuation(float(x) / float(width)) * 65535.0f));
    texel[0] = uint8_t(value);
    texel[1] = uint8_t(value >> 8);
}

void FillBuiltinTexels(uint8_t* data, int width, int height, int bytesPerTexel, BuiltinTexelFunction function)
{
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x, data += bytesPerTexel)
            function(data, x, y, width, height);
}

// Indexes without a range check, so kBuiltinTexture2DCount must not be passed.
const BuiltinTexture2DDescription& GetBuiltinTexture2DDescription(BuiltinTexture2D texture)
{
    return kBuiltinTextures[texture];
}

} // namespace Mirel
