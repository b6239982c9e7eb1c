// The built-in textures made on the device: their texels drawn and read
// back, the built-in names they are bound to, an untextured property that
// falls back to "white", and generation happening once.

#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Utilities/LayerState.h"
#include "tests/Runtime/Graphics/BuiltinShaderValuesForTests.h"
#include "tests/support/TextureTestFixture.h"
#include "tests/support/TexturedQuad.h"

using namespace Mirel;

namespace
{

// Draws the built-in textures on a test device and checks what reaches the framebuffer, the names
// they are bound to and the objects behind them. Set-up runs in a fixed order: the device, the
// shader values that receive the names, a cleared "textures" layer state, then the textures
// themselves. Tear-down clears the layer state while shader values and device still exist, and
// lets the device go last. The tests look a texture up by name or getter, then draw its ID through
// Drawn.
class BuiltinTexturesTest : public TextureDeviceTest<>
{
protected:
    void SetUp() override
    {
        TextureDeviceTest<>::SetUp();
        InstallBuiltinShaderValuesForTests();
        ResetLayerStateForTests("textures");
        InitializeBuiltinTextures();
    }
    void TearDown() override
    {
        ResetLayerStateForTests("textures");
        RemoveBuiltinShaderValuesForTests();
        TextureDeviceTest<>::TearDown();
    }

    // Reads back a single cell of the drawn quad, so it suits textures of one colour; the ramp
    // test reads a pixel of its own choice instead.
    ColorRGBA32 Drawn(int textureID)
    {
        DrawTexturedQuad(Device(), textureID);
        return Cell(0, 0, 1, 1);
    }
    static int BuiltinTextureID(const char* name) { return BuiltinTextureIDForTests(name); }
};

// Counts the live objects of the texture class and its derived classes, whoever made them, so
// callers compare counts or use a lower bound.
int CountTextures()
{
    std::vector<int> textures;
    return Object::FindAllDerivedObjects(kTextureClassID, &textures);
}

TEST_F(BuiltinTexturesTest, TheNamedTexturesDrawTheirTexels)
{
    struct Case
    {
        const char* name;
        ColorRGBA32 expected;
    };
    const Case cases[] = {
        {"white", ColorRGBA32(255, 255, 255, 255)}, {"black", ColorRGBA32(0, 0, 0, 0)},
        {"lightmap", ColorRGBA32(0, 0, 0, 0)},      {"mirel_LightmapInd", ColorRGBA32(0, 0, 0, 0)},
        {"red", ColorRGBA32(255, 0, 0, 0)},         {"gray", ColorRGBA32(127, 127, 127, 127)},
        {"grey", ColorRGBA32(127, 127, 127, 127)},  {"bump", ColorRGBA32(127, 127, 255, 127)},
    };
    for (const Case& c : cases)
    {
        const int id = BuiltinTextureID(c.name);
        // An ID of 0 means that no texture is bound to the name; the test stops here instead of
        // drawing with it.
        ASSERT_NE(id, 0) << c.name << " is bound";
        EXPECT_TRUE(ColorNear(Drawn(id), c.expected, 0)) << c.name;
    }
    EXPECT_EQ(BuiltinTextureID("white"), GetBuiltinWhiteTexture()->GetTextureID());
    EXPECT_EQ(BuiltinTextureID("black"), GetBlackTextureID());
    EXPECT_EQ(GetBuiltinWhiteTexture()->GetObjectFlags(), kHideAndDontSaveFlags);

    float texelSize[4] = {};
    ASSERT_TRUE(BuiltinTexelSizeForTests("white", texelSize));
    // The vector holds 1 / width, 1 / height, width and height; 0.25 and 4 mean a 4 x 4 texture.
    EXPECT_FLOAT_EQ(texelSize[0], 0.25f);
    EXPECT_FLOAT_EQ(texelSize[1], 0.25f);
    EXPECT_FLOAT_EQ(texelSize[2], 4.0f);
    EXPECT_FLOAT_EQ(texelSize[3], 4.0f);

    // The ramp: column x holds x in every channel. 256 texels over 64
    // pixels: pixel 10 samples texel 4 x 10 + 2.
    const int ramp = BuiltinTextureID("grayscaleRamp");
    DrawTexturedQuad(Device(), ramp);
    EXPECT_TRUE(ColorNear(Target().Pixel(10, 0), ColorRGBA32(42, 42, 42, 42), 0));
    // Both spellings must lead to one texture, not to two equal ones.
    EXPECT_EQ(BuiltinTextureID("greyscaleRamp"), ramp);
}

TEST_F(BuiltinTexturesTest, HaloAttenuationAndDefaultTextures)
{
    Texture2D* halo = GetBuiltinHaloFalloffTexture();
    ASSERT_NE(halo, nullptr);
    EXPECT_EQ(halo->GetTextureFormat(), kTexFormatAlpha8);
    const uint8_t* texels = halo->GetRawImageData();
    // One byte a texel and 64 to a row: index 32 * 64 + 32 = 2080 is the centre, and 2096 lies 16
    // texels to its right.
    EXPECT_EQ(texels[32 * 64 + 32], 255);
    EXPECT_EQ(texels[32 * 64 + 48], 191);
    EXPECT_EQ(texels[0], 0);
    EXPECT_EQ(halo->GetSettings().m_WrapMode, 1);

    Texture2D* attenuation = GetBuiltinAttenuationTexture();
    ASSERT_NE(attenuation, nullptr);
    EXPECT_EQ(attenuation->GetTextureFormat(), kTexFormatAlpha8) << "this device has no 16-bit single-value format";
    EXPECT_EQ(attenuation->GetRawImageData()[0], 255);
    EXPECT_EQ(attenuation->GetRawImageData()[1023], 0);

    const int defaultID = GetDefaultTextureID(2);
    ASSERT_NE(defaultID, 0);
    // The argument is a texture dimension; 5 is answered with the same texture as 2, while 4 and 3
    // have none.
    EXPECT_EQ(GetDefaultTextureID(5), defaultID);
    EXPECT_EQ(GetDefaultTextureID(4), 0) << "no default cube map on this device";
    EXPECT_EQ(GetDefaultTextureID(3), 0) << "no default volume texture on this device";
    EXPECT_TRUE(ColorNear(Drawn(defaultID), ColorRGBA32(128, 128, 128, 128), 0));
}

TEST_F(BuiltinTexturesTest, AnUntexturedPropertyWithDefaultWhiteDrawsWhite)
{
    const int id = UntexturedPropertyTextureIDForTests("white");
    // Comparing IDs shows that the default name leads to the built-in texture itself, not to some
    // other white one.
    EXPECT_EQ(id, GetBuiltinWhiteTexture()->GetTextureID());
    EXPECT_TRUE(ColorNear(Drawn(id), ColorRGBA32(255, 255, 255, 255), 0));
}

TEST_F(BuiltinTexturesTest, ASecondInitializationCreatesNothing)
{
    // SetUp has already initialised the textures once, so this count includes them and the call
    // below is the second one.
    const int count = CountTextures();
    EXPECT_GE(count, 9);
    InitializeBuiltinTextures();
    EXPECT_EQ(CountTextures(), count);
}

} // namespace
