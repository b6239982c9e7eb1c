// Textures drawn at once in screen space: the geometry of the plain and the
// bordered rectangle, and what lands in the framebuffer.

#include "External/shaderlab/Library/FastPropertyName.h"
#include "External/shaderlab/Library/PropertySheet.h"
#include "External/shaderlab/Library/TexEnv.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/DrawGUITexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/ResourceManager.h"
#include "support/ClassRegistration.h"
#include "support/EngineTestReset.h"
#include "support/LogCapture.h"
#include "support/RecordingChunkDevice.h"
#include "tests/support/ShaderDeviceTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace Mirel
{
namespace
{

// The tests here check geometry, not pixels: DrawGUITexture writes into the recording device's
// buffer, and the vertices and indices are read back from there. SetUp makes the device current
// before the texture exists, and TearDown destroys the objects before the device is taken away, so
// the texture has a current device for its whole life.
class DrawGUITextureGeometryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterClassesForTest<Texture2D>(200);
        SetGfxDevice(&m_Device);
        m_Texture = static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID));
        m_Texture->Reset();
        // The border test depends on this size: its borders are counted in texels, so they turn
        // into u by dividing by 64 and into v by dividing by 32.
        ASSERT_TRUE(m_Texture->InitTexture(64, 32, kTexFormatRGBA32, 0, 1));
    }
    void TearDown() override
    {
        DestroyAllObjectsForTest();
        SetGfxDevice(nullptr);
    }

    const std::vector<RecordedGUIVertex>& Vertices() const { return m_Device.buffer.vertices; }

    RecordingChunkDevice m_Device;
    Texture2D* m_Texture = nullptr;
};

TEST_F(DrawGUITextureGeometryTest, APlainRectangleIsOneSnappedQuadWithTheSourceUpsideDown)
{
    // Both edges of each axis are snapped, not an origin and a size: 10.4 gives 10 and 10.4 +
    // 100.2 = 110.6 gives 111, so the quad is 101 pixels wide. In y, 20.5 gives 21 and 70.5 gives
    // 71.
    DrawGUITexture(Rectf(10.4f, 20.5f, 100.2f, 50.0f), m_Texture, Rectf(0.25f, 0.5f, 0.5f, 0.25f), 0, 0, 0, 0,
                   ColorRGBA32(128, 128, 128, 128), nullptr);
    EXPECT_EQ(unsigned(kShaderChannelVertexMask | kShaderChannelColorMask | kShaderChannelTexCoord0Mask),
              m_Device.buffer.mask);
    ASSERT_EQ(4u, Vertices().size());
    struct Expected
    {
        // The lower edge of the screen rectangle comes first, left before right. v runs against y:
        // y 71 has the source's v 0.5, and y 21 has 0.5 + 0.25 = 0.75.
        float x, y, u, v;
    } expected[4] = {{10, 71, 0.25f, 0.5f}, {111, 71, 0.75f, 0.5f}, {10, 21, 0.25f, 0.75f}, {111, 21, 0.75f, 0.75f}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(expected[i].x, Vertices()[i].x) << "vertex " << i << ": edges snap to floor(e + 0.5)";
        EXPECT_EQ(expected[i].y, Vertices()[i].y) << "vertex " << i;
        EXPECT_EQ(0.0f, Vertices()[i].z);
        EXPECT_FLOAT_EQ(expected[i].u, Vertices()[i].u) << "vertex " << i;
        EXPECT_FLOAT_EQ(expected[i].v, Vertices()[i].v) << "vertex " << i << ": the upper edge shows the source's top";
        EXPECT_EQ(ColorRGBA32(128, 128, 128, 128), Vertices()[i].color);
    }
    // The two triangles share the diagonal from vertex 2 to vertex 1 and have the same winding.
    EXPECT_EQ((std::vector<uint16_t>{0, 2, 1, 1, 2, 3}), m_Device.buffer.indices);
    EXPECT_TRUE(m_Device.buffer.drawnTriangles.empty()) << "no material at all: nothing drawn";
}

TEST_F(DrawGUITextureGeometryTest, BordersSplitTheRectangleIntoNineCells)
{
    // The four numbers after the source are the left, right, top and bottom borders. They keep
    // their texel size on screen: the columns lie at 0, 0 + 1, 100 - 8 and 100, the rows at 50, 50
    // - 2, 0 + 4 and 0.
    DrawGUITexture(Rectf(0.0f, 0.0f, 100.0f, 50.0f), m_Texture, Rectf(0.0f, 0.0f, 1.0f, 1.0f), 1, 8, 4, 2,
                   ColorRGBA32(1, 2, 3, 4), nullptr);
    ASSERT_EQ(16u, Vertices().size());
    const float columns[4] = {0, 1, 92, 100};
    const float us[4] = {0.0f, 1.0f / 64.0f, 1.0f - 8.0f / 64.0f, 1.0f};
    const float rows[4] = {50, 48, 4, 0};
    const float vs[4] = {0.0f, 2.0f / 32.0f, 1.0f - 4.0f / 32.0f, 1.0f};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            // The vertices form a 4 x 4 grid stored row by row from the lower edge, so row 1
            // column 2 is vertex 6, at x 92 and y 48.
            const RecordedGUIVertex& vertex = Vertices()[size_t(4 * row + column)];
            EXPECT_EQ(columns[column], vertex.x) << row << ", " << column;
            EXPECT_EQ(rows[row], vertex.y) << row << ", " << column;
            EXPECT_FLOAT_EQ(us[column], vertex.u) << row << ", " << column;
            EXPECT_FLOAT_EQ(vs[row], vertex.v) << row << ", " << column;
        }
    ASSERT_EQ(54u, m_Device.buffer.indices.size()) << "18 triangles";
    // A cell whose first vertex is b uses b, b + 4, b + 1 and b + 1, b + 4, b + 5, because the
    // next row starts four vertices later. The last cell has b = 4 x 2 + 2 = 10.
    EXPECT_EQ((std::vector<uint16_t>{0, 4, 1, 1, 4, 5}),
              std::vector<uint16_t>(m_Device.buffer.indices.begin(), m_Device.buffer.indices.begin() + 6));
    EXPECT_EQ((std::vector<uint16_t>{10, 14, 11, 11, 14, 15}),
              std::vector<uint16_t>(m_Device.buffer.indices.end() - 6, m_Device.buffer.indices.end()))
        << "the last cell, row 2 column 2";
}

TEST_F(DrawGUITextureGeometryTest, ANullTextureIsReportedAndDrawsNothing)
{
    // The capture has to exist before the call, or the error would not be among its messages.
    LogCapture log;
    DrawGUITexture(Rectf(0, 0, 10, 10), nullptr, Rectf(0, 0, 1, 1), 0, 0, 0, 0, ColorRGBA32(0, 0, 0, 0), nullptr);
    ASSERT_EQ(1u, log.Messages().size());
    EXPECT_EQ("DrawGUITexture: texture is null", log.Messages()[0].message);
    EXPECT_EQ(kLogModeError, log.Messages()[0].mode);
    EXPECT_TRUE(Vertices().empty());
}

TEST(LandsTexelForPixelTest, OnlyUnscaledQuadsOnWholePixelsAndTexels)
{
    // A 64 x 32 texture; the quad from x0 to x1 and y0 to y1.
    const struct
    {
        // A case lands when each side covers as many pixels as texels and starts on a whole one of
        // both. The first quad is 74 - 10 = 64 pixels for 64 texels; a source x of 0.01 starts at
        // texel 0.64 and fails. The mirrored source has a negative width, so only its magnitude
        // may count. In the empty case 0 pixels match 0 texels, yet the answer must still be
        // false.
        float x0, x1, y0, y1;
        Rectf source;
        bool lands;
        const char* what;
    } cases[] = {
        {10, 74, 20, 52, Rectf(0, 0, 1, 1), true, "the whole texture at its size"},
        {10, 42, 20, 36, Rectf(0.5f, 0.5f, 0.5f, 0.5f), true, "a quarter at its size, from a whole texel"},
        {10, 42, 20, 36, Rectf(0.25f, 0, -0.5f, 0.5f), true, "mirrored, still texel for pixel"},
        {10, 138, 20, 84, Rectf(0, 0, 1, 1), false, "twice the size"},
        {10, 42, 20, 36, Rectf(0, 0, 1, 1), false, "half the size"},
        {10.5f, 74.5f, 20, 52, Rectf(0, 0, 1, 1), false, "between pixels"},
        {10, 42, 20, 36, Rectf(0.01f, 0, 0.5f, 0.5f), false, "from inside a texel"},
        {10, 10, 20, 52, Rectf(0, 0, 0, 1), false, "empty"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.lands, LandsTexelForPixel(c.x0, c.x1, c.y0, c.y1, c.source, 64, 32)) << c.what;
}

// The pass outputs the texture alone and ignores the vertex colour, which lets the pixel tests
// compare with exact texel values.
const char kTextureOnlyShader[] = "Shader \"Test/TextureOnly\" {\n"
                                  "  Properties { _MainTex (\"Base\", 2D) = \"white\" {} }\n"
                                  "  SubShader { Pass { Cull Off ZTest Always\n"
                                  "    SetTexture [_MainTex] { combine texture }\n"
                                  "  } }\n"
                                  "}\n";

class DrawGUITexturePixelTest : public ShaderDeviceTest
{
protected:
    // One texel column: red at the bottom (v = 0), green at the top.
    Texture2D* RedUnderGreen()
    {
        Texture2D* texture = Make(1, 2, kTexFormatRGBA32);
        const uint8_t texels[8] = {255, 0, 0, 255, 0, 255, 0, 255};
        std::copy(texels, texels + 8, texture->GetRawImageData());
        texture->UpdateImageDataDontTouchMipmap();
        // Without nearest filtering the exact comparisons would break: a source that ends at v =
        // 0.5 stops right at the border of the two texels, where a filtered sample mixes in green.
        texture->SetFilterMode(kTexFilterNearest);
        return texture;
    }

    Material* TextureOnlyMaterial()
    {
        Material* material = static_cast<Material*>(Object::Produce(Material::kClassID));
        material->SetShader(MakeShader(kTextureOnlyShader));
        return material;
    }
};

TEST_F(DrawGUITexturePixelTest, TheSourceRectangleSelectsTheTexelsAndItsTopLandsOnTheUpperEdge)
{
    Texture2D* texture = RedUnderGreen();
    Material* material = TextureOnlyMaterial();
    // One unit becomes one pixel of the target, so the rectangles below are in pixels and the
    // whole one covers the target.
    LoadPixelMatrix(Rectf(0.0f, 0.0f, float(kWidth), float(kHeight)), true, false);
    const Rectf whole(0.0f, 0.0f, float(kWidth), float(kHeight));

    // Blue occurs in neither texel, so a blue pixel can only be one that the draw left alone.
    ClearTo(ColorRGBAf(0, 0, 1, 1));
    DrawGUITexture(whole, texture, Rectf(0, 0, 1, 1), 0, 0, 0, 0, ColorRGBA32(128, 128, 128, 128), material);
    EXPECT_EQ(ColorRGBA32(0, 255, 0, 255), Target().Pixel(kWidth / 2, 2))
        << "the rectangle's upper edge (small y) takes the texture's top";
    // Row kHeight - 3 is as far from the lower edge as row 2 is from the upper one.
    EXPECT_EQ(ColorRGBA32(255, 0, 0, 255), Target().Pixel(kWidth / 2, kHeight - 3));

    ClearTo(ColorRGBAf(0, 0, 1, 1));
    DrawGUITexture(whole, texture, Rectf(0, 0, 1, 0.5f), 0, 0, 0, 0, ColorRGBA32(128, 128, 128, 128), material);
    EXPECT_EQ(ColorRGBA32(255, 0, 0, 255), Target().Pixel(kWidth / 2, 2)) << "the lower half of the texture only";
    EXPECT_EQ(ColorRGBA32(255, 0, 0, 255), Target().Pixel(kWidth / 2, kHeight - 3));

    ClearTo(ColorRGBAf(0, 0, 1, 1));
    DrawGUITexture(Rectf(0, 0, float(kWidth) / 2, float(kHeight)), texture, Rectf(0, 0, 1, 1), 0, 0, 0, 0,
                   ColorRGBA32(128, 128, 128, 128), material);
    EXPECT_EQ(ColorRGBA32(0, 0, 255, 255), Target().Pixel(3 * kWidth / 4, kHeight / 2)) << "outside the rectangle";
    // Halfway down, the sample sits on the border between red and green, so the check asks only
    // that something was drawn.
    EXPECT_NE(ColorRGBA32(0, 0, 255, 255), Target().Pixel(kWidth / 4, kHeight / 2));
    // DrawGUITexture sets its texture on the material it is given and does not restore the old
    // one, so a caller that reuses the material finds this texture in _MainTex.
    ShaderLab::TexEnv* environment = material->GetProperties().FindTexEnv(GetPropertyID("_MainTex"));
    ASSERT_NE(nullptr, environment);
    EXPECT_EQ(texture->GetUnscaledTextureID(), environment->GetAssignedTextureID())
        << "the given material keeps the texture";
}

} // namespace
} // namespace Mirel
