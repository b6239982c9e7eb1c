// The texel values of the built-in textures and the light falloff.

#include "Runtime/Graphics/BuiltinTextureTexels.h"
#include "Runtime/Graphics/TextureFormat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Mirel;

namespace
{

// Builds the texels of the built-in 2D textures in memory, with no device, and compares them with
// values worked out by hand. Generate takes the size, format and fill function from the texture's
// description and fills a buffer that starts out as 0xEE, so a texel the fill leaves out shows up
// as a wrong value. The tests then index that buffer themselves, as (y * width + x) times the
// bytes per pixel.
std::vector<uint8_t> Generate(BuiltinTexture2D which)
{
    const BuiltinTexture2DDescription& texture = GetBuiltinTexture2DDescription(which);
    const int bytes = GetBytesPerPixel(texture.format);
    std::vector<uint8_t> texels(size_t(texture.width) * size_t(texture.height) * size_t(bytes), 0xEE);
    FillBuiltinTexels(texels.data(), texture.width, texture.height, bytes, texture.function);
    return texels;
}

} // namespace

TEST(BuiltinTextureTexels, SolidColours)
{
    struct Case
    {
        BuiltinTexture2D texture;
        std::vector<uint8_t> texel;
    };
    const Case cases[] = {{kBuiltinWhite, {255, 255, 255, 255}}, {kBuiltinBlack, {0, 0, 0, 0}},
                          {kBuiltinRed, {255, 0, 0, 0}},         {kBuiltinGray, {127, 127, 127, 127}},
                          {kBuiltinBump, {127, 127, 255, 127}},  {kBuiltinDefault, {128, 128, 128, 128}}};
    for (const Case& c : cases)
    {
        const std::vector<uint8_t> texels = Generate(c.texture);
        // A texel is four bytes here, so i % 4 is the channel: byte 6 is held against texel[2].
        for (size_t i = 0; i < texels.size(); ++i)
            ASSERT_EQ(texels[i], c.texel[i % 4]) << "texture " << c.texture << " byte " << i;
    }
}

TEST(BuiltinTextureTexels, TheListOfTexturesAndTheirNames)
{
    const BuiltinTexture2DDescription& black = GetBuiltinTexture2DDescription(kBuiltinBlack);
    EXPECT_EQ(std::string(black.propertyNames[3]), "mirel_LightmapInd");
    EXPECT_TRUE(GetBuiltinTexture2DDescription(kBuiltinRed).mipMaps);
    const BuiltinTexture2DDescription& ramp = GetBuiltinTexture2DDescription(kBuiltinRamp);
    EXPECT_EQ(ramp.width, 256);
    EXPECT_EQ(ramp.height, 2);
    EXPECT_TRUE(ramp.clamp);
    EXPECT_EQ(std::string(ramp.propertyNames[1]), "greyscaleRamp");
    EXPECT_EQ(GetBuiltinTexture2DDescription(kBuiltinAttenuation).format, kTexFormatAlpha8);
    EXPECT_EQ(GetBuiltinTexture2DDescription(kBuiltinDefault).width, 16);

    const std::vector<uint8_t> texels = Generate(kBuiltinRamp);
    // Reads the fourth byte of a texel: x = 128, y = 1 is byte (256 + 128) * 4 + 3 = 1539 and must
    // hold 128.
    for (int x : {0, 1, 128, 255})
        for (int y : {0, 1})
            EXPECT_EQ(texels[size_t(y * 256 + x) * 4 + 3], x) << "column " << x << ", row " << y;
}

TEST(BuiltinTextureTexels, HaloFalloff)
{
    const std::vector<uint8_t> halo = Generate(kBuiltinHaloFalloff);
    ASSERT_EQ(halo.size(), 64u * 64u);
    auto at = [&](int x, int y) { return int(halo[size_t(y * 64 + x)]); };
    EXPECT_EQ(at(32, 32), 255);
    EXPECT_EQ(at(0, 32), 0);
    EXPECT_EQ(at(32, 0), 0);
    EXPECT_EQ(at(0, 0), 0);
    // Column 48 lies 16 of 32 texels from the centre, a distance of 0.5; 1 - 0.5 * 0.5 = 0.75, and
    // 191.75 is cut to 191.
    EXPECT_EQ(at(48, 32), 191) << "floor(0.5 + 0.75 * 255)";
}

TEST(BuiltinTextureTexels, Attenuation)
{
    EXPECT_FLOAT_EQ(NormalizedLightAttenuation(0.0f), 1.0f);
    // The expected values fit 1 / (1 + 25x): 0.5 gives 1 / 13.5, and 0.82 gives 1 / 21.5, which
    // the fade then halves.
    EXPECT_FLOAT_EQ(NormalizedLightAttenuation(0.5f), 1.0f / 13.5f);
    EXPECT_FLOAT_EQ(NormalizedLightAttenuation(1.0f), 0.0f);
    EXPECT_FLOAT_EQ(NormalizedLightAttenuation(1.5f), 0.0f);
    EXPECT_FLOAT_EQ(NormalizedLightAttenuation(0.82f), (1.0f / 21.5f) * 0.5f) << "half way through the fade";

    const std::vector<uint8_t> texels = Generate(kBuiltinAttenuation);
    ASSERT_EQ(texels.size(), 1024u);
    EXPECT_EQ(texels[0], 255);
    EXPECT_EQ(texels[1023], 0);
    // 255 / 13.5 is about 18.9; adding 0.5 and cutting the fraction gives 19.
    EXPECT_EQ(texels[512], uint8_t(0.5f + 255.0f / 13.5f));

    uint8_t wide[2];
    AttenuationTexel16(wide, 0, 0, 1024, 1);
    // Full brightness sets both bytes to 255, so this check holds in either byte order.
    EXPECT_EQ(wide[0] | wide[1] << 8, 65535);
}
