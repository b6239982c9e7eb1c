// The GUI layer and its elements drawn headless: which elements a camera's
// layer draws and in what order, where GUI texts and textures land in the
// framebuffer, their screen rectangles and hit tests.

#include "External/shaderlab/Library/FastPropertyName.h"
#include "External/shaderlab/Library/PropertySheet.h"
#include "Runtime/BaseClasses/AddComponent.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Camera/RenderLayers/GUIText.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/GUI/TextMeshGenerator2.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Utilities/LayerState.h"
#include "support/BuiltinResourcesForTest.h"
#include "support/DrawableTestFont.h"
#include "support/GUIShaders.h"
#include "support/LogCapture.h"
#include "support/RenderLoopScene.h"
#include "support/ScopedNpotSupport.h"
#include "tests/support/ShaderDeviceTest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace Mirel
{
namespace
{

using namespace MirelTest;

// The same colour that SetUp gives the camera as background, so a pixel that no element covers
// reads as this.
const ColorRGBA32 kBackground(0, 0, 128, 255);
const ColorRGBA32 kWhite(255, 255, 255, 255);
const ColorRGBA32 kRed(255, 0, 0, 255);

// The built-in rows the GUI uses.
const int kFontMaterialID = 10100;
const int kFontShaderID = 10101;
const int kFontID = 10102;
const int kGUITextureShaderID = 9002;

// One camera with a GUI layer over a target of 480 x 320. Element positions are fractions of the
// viewport: (0.5, 0.5) is pixel (240, 160), and the expected pixels in the tests follow from this
// size.
class GUIRenderLayerTest : public ShaderDeviceTest
{
protected:
    // The size is set in the constructor, so it already holds when the base class's SetUp runs.
    GUIRenderLayerTest()
    {
        m_TargetWidth = 480;
        m_TargetHeight = 320;
    }

    void SetUp() override
    {
        ShaderDeviceTest::SetUp();
        m_Scene.reset(new RenderLoopScene());
        RegisterClassesForTest<GUIElement, GUILayer, GUIText, GUITexture, Font, Texture2D>(200);
        InitializeBuiltinResourcesForTest();
        // The layer state is shared between tests, so it is reset here and again in TearDown.
        ResetLayerStateForTests("rendering");

        Shader* guiShader = MakeBuiltinResourceForTest<Shader>(kGUITextureShaderID);
        // The shader gets its text before it is awakened, in the order in which a loaded object
        // would have its data first.
        guiShader->AssignScriptText(kTestGUITextureShader);
        guiShader->AwakeObject(kDidLoadFromDisk);

        m_Font = MakeDrawableTestFont();
        m_FontMaterial = m_Font->GetDefaultMaterial();

        // The viewport has the size of the target, so the screen rectangles of the elements can be
        // compared directly with framebuffer pixels.
        m_Camera = m_Scene->NewCamera(Vector3f(0, 0, -5), Quaternionf::identity(), 480, 320);
        m_Camera->SetClearFlags(2);
        m_Camera->SetBackgroundColor(ColorRGBAf(0, 0, 128.0f / 255.0f, 1));
        m_Layer = static_cast<GUILayer*>(AddComponent(m_Camera->GetGameObject(), GUILayer::kClassID, nullptr, nullptr));
    }

    void TearDown() override
    {
        // Generated text meshes are flushed first, then the scene goes, and the base class ends
        // last, after the objects that were drawn through its device.
        TextMeshGenerator2::Flush();
        m_Scene.reset();
        ResetLayerStateForTests("rendering");
        ShaderDeviceTest::TearDown();
    }

    GameObject* NewElementObject(const char* name, const Vector3f& position)
    {
        return m_Scene->NewObject(name, position);
    }
    // Makes a text that is pixel correct unless a test changes it, and that uses the drawable test
    // font.
    GUIText* NewText(const char* text, const Vector3f& position)
    {
        GameObject* gameObject = NewElementObject("Text", position);
        GUIText* element = static_cast<GUIText*>(AddComponent(*gameObject, GUIText::kClassID, nullptr, nullptr));
        element->SetText(text);
        element->SetFont(m_Font->GetInstanceID());
        return element;
    }
    // The position is the centre of the picture and the scale its size, both as fractions of the
    // viewport: a scale of 0.2 x 0.1 covers 96 x 32 pixels before any pixel inset.
    GUITexture* NewTexture(Texture* texture, const Vector3f& position, const Vector3f& scale)
    {
        GameObject* gameObject = NewElementObject("Texture", position);
        gameObject->QueryComponent<Transform>()->SetLocalScale(scale);
        GUITexture* element =
            static_cast<GUITexture*>(AddComponent(*gameObject, GUITexture::kClassID, nullptr, nullptr));
        element->SetTexture(texture);
        return element;
    }
    // Every call makes a new texture, so two solid textures of one colour still count as different
    // ones when draws are joined. Nearest filtering keeps the edges free of blended colours.
    Texture2D* Solid(const ColorRGBA32& color, int width = 4, int height = 4)
    {
        Texture2D* texture = Make(width, height, kTexFormatRGBA32);
        for (int i = 0; i < width * height; ++i)
            std::memcpy(texture->GetRawImageData() + 4 * i, &color, 4);
        // The texels are written to the raw image first; this call then hands them on, so it must
        // follow the loop.
        texture->UpdateImageDataDontTouchMipmap();
        texture->SetFilterMode(kTexFilterNearest);
        return texture;
    }
    // y counts upwards from the bottom row, so text below its anchor has smaller values.
    ColorRGBA32 At(int x, int y) const { return Target().Pixel(x, y); }

    // Owns the scene; TearDown empties it before the base class's own teardown.
    std::unique_ptr<RenderLoopScene> m_Scene;
    Font* m_Font = nullptr;
    Material* m_FontMaterial = nullptr;
    Camera* m_Camera = nullptr;
    GUILayer* m_Layer = nullptr;
};

// With the pen at 240, 'A' fills columns 241 to 246 and 'B', one advance later, 249 to 254.
// Counting down from 160, both fill rows 150 to 157. The background samples lie directly beside
// these ranges.
TEST_F(GUIRenderLayerTest, APixelCorrectTextIsAnchoredAtItsPixelAndItsGlyphsLieWhereTheLayoutPutsThem)
{
    GUIText* text = NewText("AB", Vector3f(0.5f, 0.5f, 0));
    // The fraction of 0.3 must vanish in the rounding of the anchor; otherwise the glyph edges
    // would no longer fall on whole pixels.
    text->SetPixelOffset(Vector2f(0.3f, 0.0f));
    m_Scene->RenderFrame();
    // Anchor at floor(240.3 + 0.5) = 240, 160; glyph quads 1 right of the
    // pen, from 2 to 10 below the line's top, 6 wide; advance 8.
    EXPECT_TRUE(ColorNear(At(243, 154), kWhite, 8)) << "inside 'A'";
    EXPECT_TRUE(ColorNear(At(251, 154), kWhite, 8)) << "inside 'B'";
    EXPECT_TRUE(ColorNear(At(241, 150), kWhite, 8)) << "the lower left texel of 'A'";
    EXPECT_TRUE(ColorNear(At(240, 154), kBackground, 8)) << "left of 'A'";
    EXPECT_TRUE(ColorNear(At(247, 154), kBackground, 8)) << "between the glyphs";
    EXPECT_TRUE(ColorNear(At(243, 158), kBackground, 8)) << "above the glyphs";
    EXPECT_TRUE(ColorNear(At(243, 149), kBackground, 8)) << "below the glyphs";
    EXPECT_TRUE(ColorNear(At(100, 100), kBackground, 8));

    const Rectf rect = text->GetScreenRect(m_Camera->GetScreenViewportRect());
    EXPECT_FLOAT_EQ(240.0f, rect.x);
    EXPECT_FLOAT_EQ(148.0f, rect.y) << "one line of 12 below the anchor";
    // Two advances of 8. The rectangle follows the pen and the line height, not the smaller glyph
    // quads.
    EXPECT_FLOAT_EQ(16.0f, rect.width);
    EXPECT_FLOAT_EQ(12.0f, rect.height);
}

// For a viewport 320 high the height is 2 x 0.6 x 0.05 x 320 = 19.2 pixels, and the lower edge
// lies at 160 - 19.2 = 140.8.
TEST_F(GUIRenderLayerTest, ATextThatIsNotPixelCorrectScalesWithTheTransform)
{
    GUIText* text = NewText("A", Vector3f(0.5f, 0.5f, 0));
    text->SetPixelCorrect(false);
    const Rectf rect = text->GetScreenRect(m_Camera->GetScreenViewportRect());
    // Half height ey x 0.05 in normalised units: ey = 12 x 0.1 / 2.
    EXPECT_NEAR(2 * 0.6f * 0.05f * 320.0f, rect.height, 1e-3f);
    EXPECT_NEAR(0.5f * 320.0f - rect.height, rect.y, 1e-3f) << "the upper left anchor at the position";
    text->SetText("");
    const Rectf empty = text->GetScreenRect(m_Camera->GetScreenViewportRect());
    EXPECT_EQ(0.0f, empty.width + empty.height + empty.x + empty.y) << "an empty text has no rectangle";
}

// Goes through the fallback in steps: no built-in font, a built-in font without material, both
// present, and last a font of its own that lacks only the material.
TEST_F(GUIRenderLayerTest, ATextWithoutFontOrMaterialTakesTheBuiltInFont)
{
    GUIText* text = NewText("A", Vector3f(0.5f, 0.5f, 0));
    text->SetFont(0);
    {
        // Each capture lives for one call, so the count belongs to that step alone.
        LogCapture log;
        EXPECT_EQ(nullptr, text->GetFontAndMaterial().first);
        EXPECT_EQ(1, log.Count("Couldn't load default font!"));
    }
    Font* builtin = MakeBuiltinResourceForTest<Font>(kFontID);
    {
        LogCapture log;
        // The built-in font exists by now, but without a material the result is still null: the
        // pair comes back whole or not at all.
        EXPECT_EQ(nullptr, text->GetFontAndMaterial().first);
        EXPECT_EQ(1, log.Count("Couldn't load default font material!"));
    }
    Material* builtinMaterial = MakeBuiltinResourceForTest<Material>(kFontMaterialID);
    builtin->SetDefaultMaterial(PPtr<Material>(builtinMaterial));
    EXPECT_EQ(builtin, text->GetFontAndMaterial().first);
    EXPECT_EQ(builtinMaterial, text->GetFontAndMaterial().second);
    // A font of its own whose material is missing: its own font, the
    // built-in font's material.
    m_Font->SetDefaultMaterial(PPtr<Material>());
    text->SetFont(m_Font->GetInstanceID());
    // The two halves fall back separately, so a font can be paired with a material that is not its
    // own.
    EXPECT_EQ(m_Font, text->GetFontAndMaterial().first);
    EXPECT_EQ(builtinMaterial, text->GetFontAndMaterial().second);
    (void)kFontShaderID;
}

// The scale gives 96 x 32 pixels around (240, 160), so the corner is (192, 144). The inset moves
// it by -16 on both axes and adds 32 to both sides, which gives (176, 128) and 128 x 64.
TEST_F(GUIRenderLayerTest, AGUITextureCoversItsRectangle)
{
    GUITexture* element = NewTexture(Solid(kRed), Vector3f(0.5f, 0.5f, 0), Vector3f(0.2f, 0.1f, 1));
    element->SetPixelInset(Rectf(-16, -16, 32, 32));
    const Rectf rect = element->GetScreenRect(m_Camera->GetScreenViewportRect());
    EXPECT_FLOAT_EQ(176.0f, rect.x);
    EXPECT_FLOAT_EQ(128.0f, rect.y);
    EXPECT_FLOAT_EQ(128.0f, rect.width);
    EXPECT_FLOAT_EQ(64.0f, rect.height);
    m_Scene->RenderFrame();
    // The first two points are the outermost covered pixels, 176 + 127 = 303 and 128 + 63 = 191,
    // so a rectangle one pixel too small fails.
    for (auto [x, y] : {std::pair<int, int>{176, 128}, {303, 191}, {240, 160}})
        EXPECT_TRUE(ColorNear(At(x, y), kRed, 8)) << "inside at " << x << ", " << y;
    // One pixel beyond each of the four edges, which catches a rectangle that is too large.
    for (auto [x, y] : {std::pair<int, int>{175, 160}, {304, 160}, {240, 127}, {240, 192}})
        EXPECT_TRUE(ColorNear(At(x, y), kBackground, 8)) << "outside at " << x << ", " << y;
}

TEST_F(GUIRenderLayerTest, ATextureInALargerAllocationDrawsOnlyItsData)
{
    // A device without non-power-of-two textures: the texture is padded.
    const ScopedNpotSupport none(0);
    // Created while the override is in force. The sides 100 and 60 grow to the next powers of two,
    // 128 and 64.
    Texture2D* texture = Solid(kRed, 100, 60);
    ASSERT_EQ(128, texture->GetGLWidth());
    GUITexture* element = NewTexture(texture, Vector3f(0.5f, 0.5f, 0), Vector3f(0.5f, 0.5f, 1));
    ASSERT_NE(nullptr, element->GetSheetMaterial());
    // The scale limits sampling to the part of the allocation that holds data; without it the
    // padding would be drawn too and the picture would shrink.
    const Vector4f* scale =
        element->GetSheetMaterial()->GetProperties().FindTextureProperty(GetPropertyID("_MainTex"))->scaleOffset;
    ASSERT_NE(nullptr, scale);
    EXPECT_FLOAT_EQ(100.0f / 128.0f, scale->x);
    EXPECT_FLOAT_EQ(60.0f / 64.0f, scale->y);
}

// A picture whose sides are not powers of two looks the same whether the
// device takes it as it is (one upload, no texture-coordinate scale) or
// gets the padded copy: a 12 x 6 picture of four coloured columns, one of
// them 3 texels wide, drawn magnified over 240 x 120 pixels.
TEST_F(GUIRenderLayerTest, ANonPowerOfTwoPictureLooksTheSameUploadedOnceOrPadded)
{
    // Neighbouring columns differ in colour, so a wrong texture-coordinate scale shifts the
    // borders and shows up in the samples.
    const ColorRGBA32 columns[4] = {kRed, kWhite, ColorRGBA32(0, 255, 0, 255), ColorRGBA32(255, 255, 0, 255)};
    auto picture = [&](int support)
    {
        // The setting lasts only while the texture is made and uploaded. Both textures are later
        // drawn under the same device setting, so any difference comes from the upload.
        const ScopedNpotSupport scoped(support);
        Texture2D* texture = Make(12, 6, kTexFormatRGBA32);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 12; ++x)
                std::memcpy(texture->GetRawImageData() + 4 * (y * 12 + x), &columns[x / 3], 4);
        texture->UpdateImageDataDontTouchMipmap();
        texture->SetFilterMode(kTexFilterNearest);
        return texture;
    };
    Texture2D* taken = picture(2);
    EXPECT_EQ(12, taken->GetGLWidth());
    EXPECT_FALSE(taken->IsSecondTextureUploaded()) << "uploaded once";
    Texture2D* copied = picture(0);
    EXPECT_EQ(16, copied->GetGLWidth());
    EXPECT_TRUE(copied->IsSecondTextureUploaded());

    // Covers x from 120 to 360 and y from 100 to 220, so each texel is 20 pixels wide and high.
    GUITexture* element = NewTexture(taken, Vector3f(0.5f, 0.5f, 0), Vector3f(0.5f, 0.375f, 1));
    auto draw = [&](Texture2D* texture)
    {
        element->SetTexture(texture);
        m_Scene->RenderFrame();
        std::vector<ColorRGBA32> pixels;
        // The samples start at 122 and step by 4, which keeps them at least 2 pixels away from a
        // texel border at 120, 140 and so on. Rounding at a border therefore cannot make the two
        // frames differ.
        for (int y = 104; y < 216; y += 8)
            for (int x = 122; x < 360; x += 4)
                pixels.push_back(At(x, y));
        return pixels;
    };
    const std::vector<ColorRGBA32> padded = draw(copied);
    // Drawn second, so the target still holds this frame when the column colours are checked at
    // the end.
    const std::vector<ColorRGBA32> once = draw(taken);
    ASSERT_EQ(once.size(), padded.size());
    int differing = 0;
    for (size_t i = 0; i < once.size(); ++i)
        differing += ColorNear(once[i], padded[i], 8) ? 0 : 1;
    EXPECT_EQ(0, differing) << "pixels that differ between the two uploads";
    // Columns of 60 pixels from x = 120: each samples its own colour.
    for (int c = 0; c < 4; ++c)
        EXPECT_TRUE(ColorNear(At(120 + 60 * c + 30, 160), columns[c], 8)) << "column " << c;
}

// Larger depths draw later and end up on top. The element at z 1 is created first, so plain
// creation order would give the opposite result.
TEST_F(GUIRenderLayerTest, ElementsDrawInDepthOrderWithInstanceIDsBreakingTies)
{
    GUITexture* back = NewTexture(Solid(kRed), Vector3f(0.5f, 0.5f, 1), Vector3f(0.5f, 0.5f, 1));
    GUITexture* front = NewTexture(Solid(kWhite), Vector3f(0.5f, 0.5f, 0), Vector3f(0.5f, 0.5f, 1));
    std::vector<GUIElement*> order;
    GUILayer::CollectElements(order);
    ASSERT_EQ(2u, order.size());
    EXPECT_EQ(front, order[0]) << "z 0 draws first, underneath";
    EXPECT_EQ(back, order[1]);
    m_Scene->RenderFrame();
    EXPECT_TRUE(ColorNear(At(240, 160), kRed, 8)) << "the element at z 1 lies on top";

    // At depth 5 these three come after the first two, at places 2 to 4 of the order.
    GUITexture* a = NewTexture(Solid(kRed), Vector3f(0, 0, 5), Vector3f(1, 1, 1));
    GUITexture* b = NewTexture(Solid(kRed), Vector3f(0, 0, 5), Vector3f(1, 1, 1));
    GUITexture* c = NewTexture(Solid(kRed), Vector3f(0, 0, 5), Vector3f(1, 1, 1));
    GUILayer::CollectElements(order);
    ASSERT_EQ(5u, order.size());
    std::vector<int> ties = {order[2]->GetInstanceID(), order[3]->GetInstanceID(), order[4]->GetInstanceID()};
    // Sorted here because the test does not assume that instance IDs rise in the order of
    // creation.
    std::vector<int> sorted = {a->GetInstanceID(), b->GetInstanceID(), c->GetInstanceID()};
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, ties) << "equal depths in ascending instance-ID order";
}

// Neighbours in the drawing order that draw alike (texts of one material,
// textures of one texture) share one draw, and the frame is the frame of
// separate draws, pixel for pixel.
TEST_F(GUIRenderLayerTest, NeighboursThatDrawAlikeShareOneDrawWithTheSamePixels)
{
    // Both texture elements below use this one object; that is what lets them share a draw.
    Texture2D* red = Solid(kRed);
    NewText("AB", Vector3f(0.2f, 0.5f, 0));
    NewText("BA", Vector3f(0.6f, 0.7f, 0));
    GUIText* scaled = NewText("AA", Vector3f(0.4f, 0.2f, 0));
    // A fractional offset, so the joined path has to place the anchor exactly as the single draw
    // does.
    scaled->SetPixelOffset(Vector2f(3.6f, -2.2f));
    NewTexture(red, Vector3f(0.3f, 0.3f, 1), Vector3f(0.1f, 0.1f, 1));
    // Has another size and borders as well, which must not end the run, since the texture is the
    // same.
    NewTexture(red, Vector3f(0.7f, 0.3f, 1), Vector3f(0.1f, 0.2f, 1))->SetBorders(1, 1, 1, 1);

    // Reset directly before the frame, so the count covers nothing from the set-up.
    GetGfxDevice().ResetFrameStats();
    m_Scene->RenderFrame();
    EXPECT_EQ(2, GetGfxDevice().GetFrameStats().drawCalls) << "one draw for the texts, one for the textures";
    // Read back now, because the clear below overwrites the target.
    const std::vector<unsigned char> batched = Target().ReadBack();

    // The same elements drawn one by one, in the layer's order.
    GetGfxDevice().Clear(kGfxClearAll, ColorRGBAf(0, 0, 128.0f / 255.0f, 1), 1.0f, 0);
    std::vector<GUIElement*> order;
    GUILayer::CollectElements(order);
    GetGfxDevice().ResetFrameStats();
    // Drawing through the elements themselves bypasses the joining, so five elements cost five
    // draws. Taking them in the collected order keeps the overlaps the same.
    for (GUIElement* element : order)
        element->RenderGUIElement(m_Camera->GetScreenViewportRect());
    EXPECT_EQ(5, GetGfxDevice().GetFrameStats().drawCalls);
    const std::vector<unsigned char> separate = Target().ReadBack();
    ASSERT_EQ(separate.size(), batched.size());
    size_t differing = 0;
    for (size_t i = 0; i < separate.size(); ++i)
        differing += separate[i] != batched[i];
    EXPECT_EQ(0u, differing) << "bytes that differ between the batched and the separate draws";
    // The centre of the first texture, 0.3 x 480 and 0.3 x 320. It rules out that the two frames
    // agree only because both are empty.
    EXPECT_TRUE(ColorNear(At(144, 96), kRed, 8)) << "a texture drawn";
}

// A run of one texture stops at an element of another: what lies on top
// stays on top.
TEST_F(GUIRenderLayerTest, AnElementOfAnotherTextureBetweenTwoKeepsItsPlaceInTheOrder)
{
    // Shared by the lowest and the highest element. Joining them across the white one would take
    // two draws and hide one of the two red squares' proper place.
    Texture2D* red = Solid(kRed);
    NewTexture(red, Vector3f(0.5f, 0.5f, 0), Vector3f(0.5f, 0.5f, 1));
    NewTexture(Solid(kWhite), Vector3f(0.5f, 0.5f, 1), Vector3f(0.3f, 0.3f, 1));
    NewTexture(red, Vector3f(0.5f, 0.5f, 2), Vector3f(0.1f, 0.1f, 1));
    GetGfxDevice().ResetFrameStats();
    m_Scene->RenderFrame();
    EXPECT_EQ(3, GetGfxDevice().GetFrameStats().drawCalls);
    EXPECT_TRUE(ColorNear(At(240, 160), kRed, 8)) << "the small red square on top of the white one";
    // The small square covers rows 144 to 175, the white one 112 to 207 and the large one 80 to
    // 239, so rows 160, 190 and 225 each show a different top element.
    EXPECT_TRUE(ColorNear(At(240, 190), kWhite, 8)) << "the white square on top of the large red one";
    EXPECT_TRUE(ColorNear(At(240, 225), kRed, 8)) << "the large red square at the bottom";
}

// Leaving and joining are both pending when the list is collected. Applied in the wrong order they
// would drop the element, and a count of 1 also rules out a double entry.
TEST_F(GUIRenderLayerTest, TheLayerAppliesJoiningAndLeavingInOrder)
{
    GUITexture* element = NewTexture(Solid(kRed), Vector3f(0.5f, 0.5f, 0), Vector3f(0.5f, 0.5f, 1));
    element->SetEnabled(false);
    element->SetEnabled(true);
    std::vector<GUIElement*> order;
    GUILayer::CollectElements(order);
    EXPECT_EQ(1u, order.size()) << "disabled and enabled again before a draw: still drawn";
    element->SetEnabled(false);
    m_Scene->RenderFrame();
    EXPECT_TRUE(ColorNear(At(240, 160), kBackground, 8)) << "a disabled element is not drawn";
}

TEST_F(GUIRenderLayerTest, EachCameraDrawsTheElementsOfItsLayers)
{
    GUITexture* element = NewTexture(Solid(kRed), Vector3f(0.5f, 0.5f, 0), Vector3f(0.5f, 0.5f, 1));
    element->GetGameObject().SetLayer(5);
    // The mask keeps every layer except 5, the element's own, so only the mask can hide it.
    m_Camera->SetCullingMask(~(1u << 5));
    m_Scene->RenderFrame();
    EXPECT_TRUE(ColorNear(At(240, 160), kBackground, 8)) << "the camera's mask lacks layer 5";

    Camera* other = m_Scene->NewCamera(Vector3f(0, 0, -5), Quaternionf::identity(), 480, 320);
    other->SetClearFlags(4);
    // The new camera must draw after m_Camera, whose clear to the background colour would
    // otherwise wipe the red again.
    other->SetDepth(1);
    other->SetCullingMask(1u << 5);
    // A camera draws GUI elements through a layer component of its own, so the new one needs its
    // own as well.
    AddComponent(other->GetGameObject(), GUILayer::kClassID, nullptr, nullptr);
    m_Scene->RenderFrame();
    EXPECT_TRUE(ColorNear(At(240, 160), kRed, 8)) << "a camera whose mask has layer 5 draws it";

    // Element, camera and mask stay as they were; the switched-off layer alone makes the picture
    // vanish.
    other->QueryComponent<GUILayer>()->SetEnabled(false);
    m_Scene->RenderFrame();
    EXPECT_TRUE(ColorNear(At(240, 160), kBackground, 8)) << "a disabled GUI layer draws nothing";
}

// The left and bottom edges belong to the element, the right and top ones do not, so two elements
// that touch never both claim a point on their shared edge.
TEST_F(GUIRenderLayerTest, TheHitTestIsHalfOpen)
{
    GUITexture* element = NewTexture(Solid(kRed), Vector3f(0.5f, 0.5f, 0), Vector3f(0.2f, 0.1f, 1));
    element->SetPixelInset(Rectf(-16, -16, 32, 32));
    const Rectf camera = m_Camera->GetScreenViewportRect();
    // The rectangle (176, 128, 128, 64).
    EXPECT_TRUE(element->HitTest(Vector2f(176, 128), camera)) << "the left and bottom edges are inside";
    EXPECT_TRUE(element->HitTest(Vector2f(303.9f, 191.9f), camera));
    // 176 + 128 = 304 is the first x outside, and 128 + 64 = 192 the first y; the points just
    // below these values are still hits.
    EXPECT_FALSE(element->HitTest(Vector2f(304, 150), camera)) << "the right edge is outside";
    EXPECT_FALSE(element->HitTest(Vector2f(200, 192), camera)) << "the top edge is outside";
    EXPECT_FALSE(element->HitTest(Vector2f(175.9f, 150), camera));
}

} // namespace
} // namespace Mirel
