// Styles drawn headless in a Repaint pass, read back pixel by pixel: the
// bordered background and centred text, the state drawn for the flags, the
// clip rectangle, the text cursor, selections over several lines and the
// disabled GUI's half alpha; and the widths a style measures.

#include "Runtime/Camera/DrawGUITexture.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/GUI/GUIClip.h"
#include "Runtime/GUI/GUIStyle.h"
#include "Runtime/GUI/TextMeshGenerator2.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/LayerState.h"
#include "support/BuiltinResourcesForTest.h"
#include "support/BuiltinShadersForTest.h"
#include "support/DrawableTestFont.h"
#include "tests/support/ShaderDeviceTest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace Mirel
{
namespace
{

using namespace MirelTest;

const int kScreenWidth = 160;
const int kScreenHeight = 120;
const ColorRGBA32 kClear(0, 0, 0, 255);
const ColorRGBA32 kRed(255, 0, 0, 255);
const ColorRGBA32 kGreen(0, 255, 0, 255);
const ColorRGBA32 kBlue(0, 0, 255, 255);
const ColorRGBA32 kWhite(255, 255, 255, 255);

const struct
{
    int localIdentifier;
    const char* label;
} kGUIShaders[] = {{9000, "GUITextureClipShader"}, {9001, "GUITextureClipTextShader"}};

class GUIStyleRenderTest : public ShaderDeviceTest
{
protected:
    GUIStyleRenderTest()
    {
        m_TargetWidth = kScreenWidth;
        m_TargetHeight = kScreenHeight;
    }

    void SetUp() override
    {
        ShaderDeviceTest::SetUp();
        RegisterClassesForTest<Font, Mesh>(200);
        InitializeBuiltinResourcesForTest();
        for (const auto& builtin : kGUIShaders)
        {
            Shader* shader = MakeBuiltinResourceForTest<Shader>(builtin.localIdentifier);
            shader->AssignScriptText(ReadBuiltinShaderText(builtin.label));
            shader->AwakeObject(kDidLoadFromDisk);
        }
        ResetLayerStateForTests("GUI");
        m_Font = MakeDrawableTestFont();
        SetGUIDefaultFont(m_Font);
        ScreenManager* screen = new ScreenManager();
        screen->SetSize(kScreenWidth, kScreenHeight);
        SetScreenManager(screen);
        ClearTo(ColorRGBAf(0, 0, 0, 1));
        m_Event.type = InputEvent::kRepaint;
        GetGUIClip().Begin(m_Event, InputEvent::kRepaint);
    }

    void TearDown() override
    {
        GetGUIClip().EndThroughException();
        SetScreenManager(nullptr);
        TextMeshGenerator2::Flush();
        ResetLayerStateForTests("GUI");
        ShaderDeviceTest::TearDown();
    }

    Texture2D* Solid(const ColorRGBA32& color) { return Framed(color, color); }
    // An 8 x 8 texture: two texels of edge colour round the middle colour.
    Texture2D* Framed(const ColorRGBA32& edge, const ColorRGBA32& middle)
    {
        Texture2D* texture = Make(8, 8, kTexFormatRGBA32);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
            {
                const bool isEdge = x < 2 || y < 2 || x > 5 || y > 5;
                std::memcpy(texture->GetRawImageData() + 4 * (8 * y + x), isEdge ? &edge : &middle, 4);
            }
        texture->UpdateImageDataDontTouchMipmap();
        texture->SetFilterMode(kTexFilterNearest);
        return texture;
    }

    // GUI coordinates grow downward; the framebuffer's rows upward.
    // The colour only: blending leaves the target's alpha below 255. What
    // the pass has drawn so far: text held for one draw with the next lands
    // first, as at the end of a pass.
    ColorRGBA32 At(int x, int y) const
    {
        FlushHeldGUIQuads();
        ColorRGBA32 pixel = Target().Pixel(x, kScreenHeight - 1 - y);
        pixel.a = 255;
        return pixel;
    }

    // A view: the text must outlive it.
    static UTF16String Text(const std::u16string& text)
    {
        return UTF16String(reinterpret_cast<const uint16_t*>(text.data()), int(text.size()));
    }
    static UTF16String Text(const char16_t* literal)
    {
        return UTF16String(reinterpret_cast<const uint16_t*>(literal),
                           int(std::char_traits<char16_t>::length(literal)));
    }

    Font* m_Font = nullptr;
    InputEvent m_Event;
};

TEST_F(GUIStyleRenderTest, ABorderedBoxKeepsItsEdgesAndCentresItsText)
{
    GUIStyle style;
    style.states[GUIStyle::kNormal].background = PPtr<Texture2D>(Framed(kRed, kGreen));
    style.states[GUIStyle::kNormal].textColor = ColorRGBAf(1, 1, 1, 1);
    style.border = {2, 2, 2, 2};
    style.alignment = 4;
    style.Draw(Rectf(20.2f, 19.8f, 80, 40), Text(u"AB"), nullptr, false, false, false, false);

    // Snapped to (20, 20, 80, 40): two red pixels on each edge, green inside.
    EXPECT_TRUE(ColorNear(At(20, 40), kRed, 8)) << "left border";
    EXPECT_TRUE(ColorNear(At(21, 40), kRed, 8));
    EXPECT_TRUE(ColorNear(At(22, 40), kGreen, 8)) << "the border does not stretch";
    EXPECT_TRUE(ColorNear(At(99, 40), kRed, 8)) << "right border";
    EXPECT_TRUE(ColorNear(At(97, 40), kGreen, 8));
    EXPECT_TRUE(ColorNear(At(60, 20), kRed, 8)) << "top border";
    EXPECT_TRUE(ColorNear(At(60, 59), kRed, 8)) << "bottom border";
    EXPECT_TRUE(ColorNear(At(19, 40), kClear, 8));
    EXPECT_TRUE(ColorNear(At(100, 40), kClear, 8));
    EXPECT_TRUE(ColorNear(At(60, 60), kClear, 8));

    // "AB" is 16 x 12: origin (52, 34); glyphs 1 right of the pen, rows 2
    // to 10 below the line's top.
    EXPECT_TRUE(ColorNear(At(53, 36), kWhite, 8)) << "first texel of 'A'";
    EXPECT_TRUE(ColorNear(At(58, 43), kWhite, 8)) << "last texel of 'A'";
    EXPECT_TRUE(ColorNear(At(66, 40), kWhite, 8)) << "inside 'B'";
    EXPECT_TRUE(ColorNear(At(52, 40), kGreen, 8)) << "left of 'A'";
    EXPECT_TRUE(ColorNear(At(59, 40), kGreen, 8)) << "between the glyphs";
    EXPECT_TRUE(ColorNear(At(55, 35), kGreen, 8)) << "above the glyphs";
    EXPECT_TRUE(ColorNear(At(55, 44), kGreen, 8)) << "below the glyphs";
}

TEST_F(GUIStyleRenderTest, TheStateDrawnFollowsTheFlagsAndOnlyStatesWithABackgroundCount)
{
    struct Case
    {
        const char* name;
        bool hoverBackground, onNormalBackground;
        bool isHover, isActive, on, focus, enabled;
        ColorRGBA32 expected;
    };
    // normal green, hover blue, active red (when given), onNormal white.
    const Case cases[] = {
        {"plain", true, true, false, false, false, false, true, kGreen},
        {"hovered", true, true, true, false, false, false, true, kBlue},
        {"hovered, no hover background", false, true, true, false, false, false, true, kGreen},
        {"active needs hover too", true, true, false, true, false, false, true, kGreen},
        {"hovered and active", true, true, true, true, false, false, true, kRed},
        {"focus without a focused state takes hover", true, true, false, false, false, true, true, kBlue},
        {"disabled ignores hover", true, true, true, true, false, false, false, kGreen},
        {"on", true, true, false, false, true, false, true, kWhite},
        {"on, no onNormal background", true, false, false, false, true, false, true, kGreen},
        {"on and hovered without onHover", true, true, true, false, true, false, true, kWhite},
    };
    Texture2D* green = Solid(kGreen);
    Texture2D* blue = Solid(kBlue);
    Texture2D* red = Solid(kRed);
    Texture2D* white = Solid(kWhite);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ClearTo(ColorRGBAf(0, 0, 0, 1));
        GetGUIDrawingState().enabled = c.enabled;
        GUIStyle style;
        style.states[GUIStyle::kNormal].background = PPtr<Texture2D>(green);
        if (c.hoverBackground)
            style.states[GUIStyle::kHover].background = PPtr<Texture2D>(blue);
        style.states[GUIStyle::kActive].background = PPtr<Texture2D>(red);
        if (c.onNormalBackground)
            style.states[GUIStyle::kOnNormal].background = PPtr<Texture2D>(white);
        style.Draw(Rectf(10, 10, 20, 20), UTF16String(), nullptr, c.isHover, c.isActive, c.on, c.focus);
        ColorRGBA32 expected = c.expected;
        if (!c.enabled)
            expected = ColorRGBA32(0, 128, 0, 255); // half alpha over black
        EXPECT_TRUE(ColorNear(At(20, 20), expected, 8));
    }
    GetGUIDrawingState().enabled = true;
}

TEST_F(GUIStyleRenderTest, NothingIsDrawnOutsideTheClipAndAnEmptyClipHidesEverything)
{
    GUIStyle style;
    style.states[GUIStyle::kNormal].background = PPtr<Texture2D>(Solid(kGreen));
    GUIClip& clip = GetGUIClip();
    clip.Push(m_Event, InputEvent::kRepaint, Rectf(40, 30, 30, 20), Vector2f(0, 0), Vector2f(0, 0), false);
    style.Draw(Rectf(-40, -30, 160, 120), UTF16String(), nullptr, false, false, false, false);
    EXPECT_TRUE(ColorNear(At(40, 30), kGreen, 8)) << "the clip's first pixel";
    EXPECT_TRUE(ColorNear(At(69, 49), kGreen, 8)) << "the clip's last pixel";
    EXPECT_TRUE(ColorNear(At(39, 35), kClear, 8));
    EXPECT_TRUE(ColorNear(At(70, 35), kClear, 8));
    EXPECT_TRUE(ColorNear(At(50, 29), kClear, 8));
    EXPECT_TRUE(ColorNear(At(50, 50), kClear, 8));
    EXPECT_TRUE(ColorNear(At(5, 5), kClear, 8));

    // A child pushed wholly outside its parent has no size: nothing shows.
    clip.Push(m_Event, InputEvent::kRepaint, Rectf(100, 0, 10, 10), Vector2f(0, 0), Vector2f(0, 0), false);
    EXPECT_EQ(0.0f, clip.GetStack().back().rect.width);
    style.states[GUIStyle::kNormal].background = PPtr<Texture2D>(Solid(kBlue));
    style.Draw(Rectf(-200, -200, 400, 400), UTF16String(), nullptr, false, false, false, false);
    for (const ColorRGBA32& pixel : {At(50, 40), At(5, 5), At(150, 110)})
        EXPECT_FALSE(ColorNear(pixel, kBlue, 8));
}

TEST_F(GUIStyleRenderTest, OnlyWhatLiesWhollyOutsideTheClipIsSkipped)
{
    // A clip at (40, 30) of 60 x 40, scrolled so that its content's (0, 0)
    // lies 100 above it: content y 100 to 140 shows.
    GUIClip& clip = GetGUIClip();
    clip.Push(m_Event, InputEvent::kRepaint, Rectf(40, 30, 60, 40), Vector2f(0, -100), Vector2f(0, 0), false);
    GUIStyle box;
    box.states[GUIStyle::kNormal].background = PPtr<Texture2D>(Solid(kGreen));
    GUIStyle label;
    label.states[GUIStyle::kNormal].textColor = ColorRGBAf(1, 1, 1, 1);
    GfxDeviceStats& stats = GetGfxDevice().GetFrameStats();

    stats.ResetFrame();
    box.Draw(Rectf(0, 0, 60, 30), Text(u"AB"), nullptr, false, false, false, false);
    box.Draw(Rectf(0, 200, 60, 30), Text(u"AB"), nullptr, false, false, false, false);
    box.Draw(Rectf(-100, 110, 40, 10), UTF16String(), nullptr, false, false, false, false);
    EXPECT_EQ(0, stats.drawCalls) << "boxes and texts above, below and beside the clip draw nothing";
    for (const ColorRGBA32& pixel : {At(40, 30), At(99, 69), At(70, 50)})
        EXPECT_TRUE(ColorNear(pixel, kClear, 8));

    // A box whose last row is the clip's first: one row of green.
    box.Draw(Rectf(10, 71, 20, 30), UTF16String(), nullptr, false, false, false, false);
    EXPECT_TRUE(ColorNear(At(60, 30), kGreen, 8)) << "the box's last row";
    EXPECT_TRUE(ColorNear(At(60, 31), kClear, 8));

    // A label whose box lies wholly above the clip but whose text, left
    // aligned and unclipped, runs 12 high out of its 4-high box into it:
    // the text is drawn.
    label.Draw(Rectf(25, 94, 60, 4), Text(u"A"), nullptr, false, false, false, false);
    EXPECT_TRUE(ColorNear(At(66, 31), kWhite, 8)) << "the glyph's lower rows inside the clip";

    // A box across the clip's bottom edge: its top part shows.
    box.Draw(Rectf(30, 130, 20, 40), UTF16String(), nullptr, false, false, false, false);
    EXPECT_TRUE(ColorNear(At(80, 69), kGreen, 8));
    EXPECT_TRUE(ColorNear(At(80, 70), kClear, 8));
}

// Text wholly inside the clip goes the quick way (its glyph quads with the
// colour in their vertices) and text across the clip's edge through the
// clipping text material: both give the text colour's pixels, tinted and
// at half alpha when the GUI is disabled.
TEST_F(GUIStyleRenderTest, TextInsideAndAcrossTheClipDrawsTheSameColour)
{
    const struct
    {
        ColorRGBAf color;
        bool enabled;
    } cases[] = {{ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f), true},
                 {ColorRGBAf(0.2f, 0.8f, 1.0f, 0.5f), true},
                 {ColorRGBAf(1.0f, 1.0f, 0.0f, 1.0f), false}};
    GUIStyle label;
    GUIClip& clip = GetGUIClip();
    for (const auto& c : cases)
    {
        ClearTo(ColorRGBAf(0, 0, 0, 1));
        label.states[GUIStyle::kNormal].textColor = c.color;
        GetGUIDrawingState().enabled = c.enabled;
        // The glyph of "A" covers x + 1 to x + 6 and y + 2 to y + 9.
        label.Draw(Rectf(10, 10, 40, 12), Text(u"A"), nullptr, false, false, false, false);
        clip.Push(m_Event, InputEvent::kRepaint, Rectf(0, 0, 64, 120), Vector2f(0, 0), Vector2f(0, 0), false);
        label.Draw(Rectf(60, 10, 40, 12), Text(u"A"), nullptr, false, false, false, false);
        clip.Pop(m_Event, InputEvent::kRepaint);
        GetGUIDrawingState().enabled = true;

        const float alpha = c.enabled ? c.color.a : c.color.a * 0.5f;
        const ColorRGBA32 expected =
            ColorRGBAf(c.color.r * alpha, c.color.g * alpha, c.color.b * alpha, 1.0f).ToColorRGBA32();
        EXPECT_TRUE(ColorNear(At(13, 15), expected, 3)) << "inside the clip, alpha " << alpha;
        EXPECT_TRUE(ColorNear(At(62, 15), expected, 3)) << "the part inside a clip that cuts the glyph";
        EXPECT_TRUE(ColorNear(At(65, 15), kClear, 3)) << "the part outside it";
    }
}

// Labels of one font, and boxes of one background, go out as one draw each
// when nothing drawn between them comes near them; what is drawn over
// something drawn earlier stays above it.
TEST_F(GUIStyleRenderTest, DrawsOfOneMaterialAndTextureAreOneDrawAndWhatOverlapsKeepsItsOrder)
{
    GUIStyle label;
    label.states[GUIStyle::kNormal].textColor = ColorRGBAf(1, 1, 1, 1);
    GUIStyle box;
    box.states[GUIStyle::kNormal].background = PPtr<Texture2D>(Solid(kGreen));
    GfxDeviceStats& stats = GetGfxDevice().GetFrameStats();
    stats.ResetFrame();
    // The glyph of "A" covers x + 1 to x + 6 and y + 2 to y + 9.
    label.Draw(Rectf(10, 10, 40, 12), Text(u"A"), nullptr, false, false, false, false);
    label.Draw(Rectf(30, 10, 40, 12), Text(u"A"), nullptr, false, false, false, false);
    box.Draw(Rectf(28, 8, 12, 16), Text(u""), nullptr, false, false, false, false);
    label.Draw(Rectf(50, 10, 40, 12), Text(u"A"), nullptr, false, false, false, false);
    label.Draw(Rectf(70, 10, 40, 12), Text(u"A"), nullptr, false, false, false, false);
    box.Draw(Rectf(88, 8, 12, 16), Text(u""), nullptr, false, false, false, false);
    label.Draw(Rectf(88, 14, 40, 12), Text(u"A"), nullptr, false, false, false, false);

    EXPECT_TRUE(ColorNear(At(13, 15), kWhite, 8)) << "the first label";
    EXPECT_TRUE(ColorNear(At(33, 15), kGreen, 8)) << "the second label, under the box drawn after it";
    EXPECT_TRUE(ColorNear(At(53, 15), kWhite, 8)) << "a label after the box";
    EXPECT_TRUE(ColorNear(At(73, 15), kWhite, 8));
    EXPECT_TRUE(ColorNear(At(98, 10), kGreen, 8)) << "the second box";
    EXPECT_TRUE(ColorNear(At(91, 19), kWhite, 8)) << "the label drawn over the second box";
    EXPECT_EQ(stats.drawCalls, 3) << "four labels, two boxes, the label over the second box";
}

// A filtered picture drawn texel for pixel is sampled point by point (the
// same pixels for a fraction of the rasteriser's cost), in a run of its own:
// each pixel is its texel exactly, and the same picture drawn larger after
// it is still filtered.
TEST_F(GUIStyleRenderTest, APictureDrawnTexelForPixelShowsItsTexelsAndIsFilteredWhenScaled)
{
    const ColorRGBA32 texels[4] = {kRed, kGreen, kBlue, kWhite};
    Texture2D* texture = Make(4, 1, kTexFormatRGBA32);
    std::memcpy(texture->GetRawImageData(), texels, sizeof texels);
    texture->UpdateImageDataDontTouchMipmap();
    texture->SetFilterMode(kTexFilterBilinear);
    GfxDeviceStats& stats = GetGfxDevice().GetFrameStats();
    stats.ResetFrame();
    const ColorRGBA32 opaque(255, 255, 255, 255);
    Material* material = GetGUIBlendMaterial();
    ASSERT_NE(nullptr, material);
    DrawGUITexture(Rectf(10, 10, 4, 1), texture, Rectf(0, 0, 1, 1), 0, 0, 0, 0, opaque, material);
    DrawGUITexture(Rectf(20, 20, 8, 1), texture, Rectf(0, 0, 1, 1), 0, 0, 0, 0, opaque, material);
    DrawGUITexture(Rectf(40, 10, 4, 1), texture, Rectf(0, 0, 1, 1), 0, 0, 0, 0, opaque, material);
    for (int x = 0; x < 4; ++x)
    {
        EXPECT_TRUE(ColorNear(At(10 + x, 10), texels[x], 1)) << "texel " << x << " on its pixel";
        EXPECT_TRUE(ColorNear(At(40 + x, 10), texels[x], 1)) << "texel " << x << ", the second draw";
    }
    const ColorRGBA32 between = At(21, 20);
    EXPECT_TRUE(between.r > 40 && between.g > 40) << "drawn twice as wide, a pixel between red and green mixes "
                                                     "them: the texture's own filter is back";
    EXPECT_EQ(stats.drawCalls, 2) << "the two unscaled draws in one run, the scaled one in another";
}

// A material of the caller's whose only property is its texture (an opaque
// picture's) goes out in runs like the GUI's own: its draws are one draw.
// One with a colour of its own is drawn at once, so that each draw keeps the
// colour the material had when it was made.
TEST_F(GUIStyleRenderTest, ACallersMaterialTakingOnlyItsTextureIsHeldAndOneWithAColourIsNot)
{
    const auto material = [this](const char* text)
    {
        Material* made = static_cast<Material*>(Object::Produce(Material::kClassID));
        made->SetShader(MakeShader(text));
        return made;
    };
    Material* opaque = material("Shader \"Test/Opaque\" { Properties { _MainTex (\"Texture\", 2D) = \"white\" {} }\n"
                                "  SubShader { Pass { Lighting Off Cull Off ZTest Always ZWrite Off Fog { Mode Off }\n"
                                "    BindChannels { Bind \"vertex\", vertex Bind \"texcoord\", texcoord }\n"
                                "    SetTexture [_MainTex] { combine texture } } } }\n");
    Material* coloured =
        material("Shader \"Test/Coloured\" { Properties { _MainTex (\"Texture\", 2D) = \"white\" {}\n"
                 "  _Color (\"Colour\", Color) = (1, 1, 1, 1) }\n"
                 "  SubShader { Pass { Lighting Off Cull Off ZTest Always ZWrite Off Fog { Mode Off }\n"
                 "    BindChannels { Bind \"vertex\", vertex Bind \"texcoord\", texcoord }\n"
                 "    SetTexture [_MainTex] { constantColor [_Color] combine texture * constant } } } }\n");
    Texture2D* red = Solid(kRed);
    Texture2D* white = Solid(kWhite);
    const ColorRGBA32 tint(128, 128, 128, 128);
    GfxDeviceStats& stats = GetGfxDevice().GetFrameStats();
    stats.ResetFrame();
    for (int tile = 0; tile < 4; ++tile)
        DrawGUITexture(Rectf(10, 10 + 8 * tile, 8, 8), red, Rectf(0, 0, 1, 1), 0, 0, 0, 0, tint, opaque);
    coloured->SetColor(GetPropertyID("_Color"), ColorRGBAf(0, 1, 0, 1));
    DrawGUITexture(Rectf(40, 10, 8, 8), white, Rectf(0, 0, 1, 1), 0, 0, 0, 0, tint, coloured);
    coloured->SetColor(GetPropertyID("_Color"), ColorRGBAf(0, 0, 1, 1));
    DrawGUITexture(Rectf(60, 10, 8, 8), white, Rectf(0, 0, 1, 1), 0, 0, 0, 0, tint, coloured);

    for (int tile = 0; tile < 4; ++tile)
        EXPECT_TRUE(ColorNear(At(14, 14 + 8 * tile), kRed, 1)) << "tile " << tile;
    EXPECT_TRUE(ColorNear(At(44, 14), kGreen, 1)) << "drawn while the material was green";
    EXPECT_TRUE(ColorNear(At(64, 14), kBlue, 1)) << "drawn after it turned blue";
    EXPECT_EQ(stats.drawCalls, 3) << "the four tiles in one run, each coloured draw on its own";
}

TEST_F(GUIStyleRenderTest, LinesOfTextAboveAndBelowTheClipAreNotLaidOut)
{
    // A list of a thousand 30-high rows scrolled to row 100 in a 60 x 40
    // clip: only the rows that reach into the clip lay out their texts.
    GUIClip& clip = GetGUIClip();
    clip.Push(m_Event, InputEvent::kRepaint, Rectf(40, 30, 60, 40), Vector2f(0, -3000), Vector2f(0, 0), false);
    GUIStyle label;
    label.states[GUIStyle::kNormal].textColor = ColorRGBAf(1, 1, 1, 1);
    label.alignment = 4;
    std::vector<std::u16string> texts;
    for (int row = 0; row < 1000; ++row)
        texts.push_back(u"Row " + std::u16string(1, char16_t(u'0' + row % 10)) + char16_t(u'a' + row / 10 % 26) +
                        char16_t(u'A' + row / 260));
    TextMeshGenerator2::Flush();
    for (int row = 0; row < 1000; ++row)
        label.Draw(Rectf(0, 30.0f * float(row), 60, 28), Text(texts[size_t(row)]), nullptr, false, false, false, false);
    EXPECT_EQ(2, TextMeshGenerator2::GetCacheSizeForTests()) << "rows 100 and 101";
    int lit = 0;
    for (int y = 30; y < 70; ++y)
        for (int x = 40; x < 100; ++x)
            lit += ColorNear(At(x, y), kWhite, 8);
    EXPECT_GT(lit, 0) << "row 100's text shows";

    // Wrapped text, text beside an image and several lines keep the layout
    // that tells where they fall.
    label.wordWrap = true;
    label.Draw(Rectf(0, 0, 60, 28), Text(u"wrapped"), nullptr, false, false, false, false);
    label.wordWrap = false;
    label.Draw(Rectf(0, 0, 60, 28), Text(u"two\nlines"), nullptr, false, false, false, false);
    EXPECT_EQ(4, TextMeshGenerator2::GetCacheSizeForTests());
}

TEST_F(GUIStyleRenderTest, TheCursorAtTheEndOfAFullBoxIsDrawnOnePixelInside)
{
    GUIStyle style;
    style.states[GUIStyle::kNormal].textColor = ColorRGBAf(1, 1, 1, 1);
    // "ABCD" is exactly 32 wide: the cursor after it would fall on x 42.
    style.DrawWithTextSelection(Rectf(10, 10, 32, 12), Text(u"ABCD"), nullptr, false, false, false, true, false, 4, 4,
                                ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 0, 1, 1));
    EXPECT_TRUE(ColorNear(At(41, 11), kRed, 8));
    EXPECT_TRUE(ColorNear(At(41, 21), kRed, 8)) << "one line high";
    EXPECT_TRUE(ColorNear(At(42, 11), kClear, 8));
    EXPECT_TRUE(ColorNear(At(40, 11), kClear, 8));
    EXPECT_TRUE(ColorNear(At(41, 22), kClear, 8));

    // A cursor inside the text stays where the character starts.
    ClearTo(ColorRGBAf(0, 0, 0, 1));
    style.DrawWithTextSelection(Rectf(10, 10, 32, 12), Text(u"ABCD"), nullptr, false, false, false, true, false, 1, 1,
                                ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 0, 1, 1));
    EXPECT_TRUE(ColorNear(At(18, 11), kRed, 8));
    EXPECT_TRUE(ColorNear(At(17, 11), kClear, 8));
}

TEST_F(GUIStyleRenderTest, ASelectionOverThreeLinesIsThreeRectanglesAndTwoWhenItEndsAtALineStart)
{
    GUIStyle style;
    style.states[GUIStyle::kNormal].textColor = ColorRGBAf(1, 1, 1, 1);
    const UTF16String text = Text(u"AAAA\nBBBB\nCCCC");
    const Rectf box(10, 10, 100, 40);
    // From index 2 (x 26, line 0) to 12 (x 26, line 2); lines are 12 high.
    style.DrawWithTextSelection(box, text, nullptr, false, false, false, true, false, 2, 12, ColorRGBAf(1, 0, 0, 1),
                                ColorRGBAf(0, 0, 1, 1));
    // Rows 0 and 1 of each line hold no glyph texels.
    EXPECT_TRUE(ColorNear(At(25, 11), kClear, 8)) << "line 0 before the start";
    EXPECT_TRUE(ColorNear(At(26, 11), kBlue, 8)) << "line 0 from the start";
    EXPECT_TRUE(ColorNear(At(109, 11), kBlue, 8)) << "line 0 to the box's right";
    EXPECT_TRUE(ColorNear(At(110, 11), kClear, 8));
    EXPECT_TRUE(ColorNear(At(10, 23), kBlue, 8)) << "line 1 whole";
    EXPECT_TRUE(ColorNear(At(109, 23), kBlue, 8));
    EXPECT_TRUE(ColorNear(At(9, 23), kClear, 8));
    EXPECT_TRUE(ColorNear(At(10, 35), kBlue, 8)) << "line 2 to the end";
    EXPECT_TRUE(ColorNear(At(26, 35), kBlue, 8));
    EXPECT_TRUE(ColorNear(At(27, 35), kClear, 8));
    EXPECT_TRUE(ColorNear(At(26, 46), kClear, 8)) << "below the last line";

    ClearTo(ColorRGBAf(0, 0, 0, 1));
    style.DrawWithTextSelection(box, text, nullptr, false, false, false, true, false, 2, 10, ColorRGBAf(1, 0, 0, 1),
                                ColorRGBAf(0, 0, 1, 1));
    EXPECT_TRUE(ColorNear(At(26, 11), kBlue, 8));
    EXPECT_TRUE(ColorNear(At(10, 23), kBlue, 8));
    EXPECT_TRUE(ColorNear(At(10, 35), kClear, 8)) << "nothing on the line it ends at";
}

TEST_F(GUIStyleRenderTest, TheDisabledGUIDrawsAtHalfAlphaAndNoCursor)
{
    GUIStyle style;
    style.states[GUIStyle::kNormal].background = PPtr<Texture2D>(Solid(kGreen));
    style.states[GUIStyle::kNormal].textColor = ColorRGBAf(1, 1, 1, 1);
    GetGUIDrawingState().enabled = false;
    style.DrawWithTextSelection(Rectf(10, 10, 60, 20), Text(u"AB"), nullptr, false, false, false, true, false, 2, 2,
                                ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 0, 1, 1));
    GetGUIDrawingState().enabled = true;
    EXPECT_TRUE(ColorNear(At(50, 25), ColorRGBA32(0, 128, 0, 255), 8)) << "background at half alpha";
    EXPECT_TRUE(ColorNear(At(12, 15), ColorRGBA32(128, 191, 128, 255), 8)) << "text at half alpha over it";
    EXPECT_TRUE(ColorNear(At(26, 11), ColorRGBA32(0, 128, 0, 255), 8)) << "no cursor after 'AB'";
}

TEST_F(GUIStyleRenderTest, MinAndMaxWidthOfAWrappedTextAndSizesWithPadding)
{
    GUIStyle style;
    style.wordWrap = true;
    style.padding = {3, 4, 1, 2};
    const std::u16string letters(25, u'A'); // 200 pixels
    const UTF16String text = Text(letters);
    float minWidth = 0, maxWidth = 0;
    style.CalcMinMaxWidth(text, nullptr, minWidth, maxWidth);
    EXPECT_EQ(32.0f + 7.0f, minWidth);
    EXPECT_EQ(200.0f + 7.0f, maxWidth);

    style.wordWrap = false;
    style.CalcMinMaxWidth(text, nullptr, minWidth, maxWidth);
    EXPECT_EQ(207.0f, minWidth);
    style.fixedWidth = 50;
    style.CalcMinMaxWidth(text, nullptr, minWidth, maxWidth);
    EXPECT_EQ(50.0f, minWidth);
    EXPECT_EQ(50.0f, maxWidth);

    // A fixed width alone still measures the height.
    EXPECT_EQ(Vector2f(50, 12 + 3), style.CalcSize(Text(u"AB"), nullptr));
    style.fixedWidth = 0;
    EXPECT_EQ(Vector2f(16 + 7, 12 + 3), style.CalcSize(Text(u"AB"), nullptr));
    EXPECT_EQ(Vector2f(7, 12 + 3), style.CalcSize(UTF16String(), nullptr)) << "an empty text is one line high";
    EXPECT_EQ(12.0f, style.GetLineHeight());
}

} // namespace
} // namespace Mirel
