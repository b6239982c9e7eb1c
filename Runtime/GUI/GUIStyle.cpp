#include "Runtime/GUI/GUIStyle.h"

#include "External/shaderlab/Library/BuiltinShaderParamValues.h"
#include "External/shaderlab/Library/FastPropertyName.h"
#include "External/shaderlab/Library/PropertySheet.h"
#include "External/shaderlab/Library/ShaderLabGlobals.h"
#include "External/shaderlab/Library/TexEnv.h"
#include "Runtime/Camera/DrawGUITexture.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/GUI/GUIInstallation.h"
#include "Runtime/GUI/GUIState.h"
#include "Runtime/GUI/TextMeshGenerator2.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/PropertySheetTextures.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_set>

namespace Mirel
{

namespace
{

const float kTabSize = 16.0f;
const int kClipTextureSize = 16;

const char* const kUnclippedBlendShader = R"(Shader "Hidden/Internal-GUITextureUnclipped" {
  Properties {
    _MainTex ("Texture", 2D) = "white" {}
  }
  SubShader {
    Pass {
      ZTest Always Cull Off ZWrite Off Lighting Off Fog { Mode Off }
      Blend SrcAlpha OneMinusSrcAlpha
      BindChannels { Bind "vertex", vertex Bind "color", color Bind "texcoord", texcoord }
      SetTexture [_MainTex] { combine primary * texture }
    }
  }
}
)";

// The text's colour comes in its vertices, as the backgrounds' does: the
// colour is the vertex colour and the alpha the font's times the vertex
// alpha (what the clipping text material gives inside the clip). The alpha
// combiner is the one above, and so is the colour combiner's first
// argument: after a background only the colour operation changes.
const char* const kUnclippedTextShader = R"(Shader "Hidden/Internal-GUITextureUnclippedText" {
  Properties {
    _MainTex ("Font Texture", 2D) = "white" {}
  }
  SubShader {
    Pass {
      ZTest Always Cull Off ZWrite Off Lighting Off Fog { Mode Off }
      Blend SrcAlpha OneMinusSrcAlpha
      BindChannels { Bind "vertex", vertex Bind "color", color Bind "texcoord", texcoord }
      SetTexture [_MainTex] { combine primary, primary * texture }
    }
  }
}
)";

GUIResources& Resources()
{
    return gGUIState->resources;
}

// Managed styles free their records from the runtime's finalizer thread.
struct LiveStyleSet
{
    std::mutex mutex;
    std::unordered_set<const GUIStyle*> styles;
};

LiveStyleSet& LiveStyles()
{
    static LiveStyleSet live;
    return live;
}

float Snap(float value)
{
    return std::floor(value + 0.5f);
}

float Clamp01(float value)
{
    return std::min(std::max(value, 0.0f), 1.0f);
}

Rectf Intersect(const Rectf& a, const Rectf& b)
{
    const float x = std::max(a.x, b.x);
    const float y = std::max(a.y, b.y);
    const float right = std::min(a.x + a.width, b.x + b.width);
    const float bottom = std::min(a.y + a.height, b.y + b.height);
    return Rectf(x, y, std::max(right - x, 0.0f), std::max(bottom - y, 0.0f));
}

void ClipTexel(uint8_t* texel, int x, int y, int width, int height)
{
    const bool edge = x == 0 || y == 0 || x == width - 1 || y == height - 1;
    texel[0] = edge ? 0 : 255;
}

// A material of a built-in GUI shader whose "_GUIClipTexture" samples the
// clip texture at the eye-space position through the clip matrix.
Material* MakeClipMaterial(PPtr<Material>& slot, const char* shaderName)
{
    if (Material* material = slot)
        return material;
    Shader* shader = GetBuiltinResourceTable().GetResource<Shader>(shaderName);
    if (!shader)
        return nullptr;
    Material* material = Material::CreateMaterial(*shader, 13);
    Texture2D* clipTexture = InitializeGUIClipTexture();
    if (ShaderLab::TexEnv* environment =
            ShaderLab::SetSheetTexture(material->GetProperties(), GetPropertyID("_GUIClipTexture"), clipTexture))
    {
        environment->SetMatrixProperty(GetPropertyID("_GUIClipTextureMatrix"));
        environment->SetTexGen(ShaderLab::kTexGenEyeLinear);
    }
    slot = PPtr<Material>(material);
    return material;
}

// A material of one of the unclipped shaders above, made on first use; null
// (and the clipping material used instead) when the shader does not load.
Material* MakeUnclippedMaterial(PPtr<Material>& slot, PPtr<Shader>& shaderSlot, const char* text)
{
    if (Material* material = slot)
        return material;
    GUIResources& resources = Resources();
    if (resources.unclippedFailed)
        return nullptr;
    Shader* shader = shaderSlot;
    if (!shader)
    {
        shader = static_cast<Shader*>(Object::Produce(Shader::kClassID));
        if (!shader)
        {
            resources.unclippedFailed = true;
            return nullptr;
        }
        shader->SetObjectFlags(13);
        shader->AssignScriptText(text);
        shader->AwakeObject(kDidLoadFromDisk);
        shaderSlot = PPtr<Shader>(shader);
    }
    if (!shader->IsSupported())
    {
        resources.unclippedFailed = true;
        return nullptr;
    }
    Material* material = Material::CreateMaterial(*shader, 13);
    slot = PPtr<Material>(material);
    return material;
}

// Whether the rectangle lies wholly inside the clip rectangle: every pixel
// it covers samples the clip texture's opaque middle.
bool InsideGUIClip(const Rectf& rect)
{
    const Rectf& clip = GetGUIDrawingState().clipRect;
    const float x0 = std::min(rect.x, rect.x + rect.width), x1 = std::max(rect.x, rect.x + rect.width);
    const float y0 = std::min(rect.y, rect.y + rect.height), y1 = std::max(rect.y, rect.y + rect.height);
    return x0 >= clip.x && x1 <= clip.x + clip.width && y0 >= clip.y && y1 <= clip.y + clip.height;
}

Material* GetGUIUnclippedBlendMaterial()
{
    GUIResources& resources = Resources();
    return MakeUnclippedMaterial(resources.unclippedBlend, resources.unclippedBlendShader, kUnclippedBlendShader);
}

Material* GetGUIUnclippedTextMaterial()
{
    GUIResources& resources = Resources();
    return MakeUnclippedMaterial(resources.unclippedText, resources.unclippedTextShader, kUnclippedTextShader);
}

bool IsIdentity(const Matrix4x4f& matrix)
{
    const float* m = matrix.GetPtr();
    for (int i = 0; i < 16; ++i)
        if (m[i] != (i % 5 == 0 ? 1.0f : 0.0f))
            return false;
    return true;
}

// Whether the GUI draws in its own view: a repaint between the clip's begin
// and end, with identity view and world matrices (GUI clipping sets them for
// every repaint).
bool DrawsInGUIView()
{
    const GUIState* state = gGUIState.TryGet();
    if (state == nullptr || state->clip.GetStack().empty())
        return false;
    GfxDevice* device = GetGfxDevicePtr();
    return device != nullptr && IsIdentity(device->GetViewMatrix()) && IsIdentity(device->GetWorldMatrix());
}

ColorRGBA32 ToDrawColor(ColorRGBAf color, bool halveAlpha)
{
    if (halveAlpha)
        color.a *= 0.5f;
    return color.ToColorRGBA32();
}

void DrawWhiteRect(const Rectf& rect, const ColorRGBAf& color)
{
    if (!GUIRectMayShow(rect))
        return;
    Material* material = GetGUIBlendMaterial();
    Texture2D* white = GetBuiltinWhiteTexture();
    if (!material || !white)
        return;
    DrawGUITexture(rect, white, Rectf(0, 0, 1, 1), 0, 0, 0, 0, color.ToColorRGBA32(), material);
}

// Holds the text's glyph quads for one draw with the texts in the same
// material and font before and after it, placed at the offset and scaled by
// 1 / k on the way in (what the view matrix of the mesh path does), with the
// colour in every vertex; false when they cannot be held (the caller then
// draws the mesh).
bool DrawTextQuads(TextMeshGenerator2& generator, Material& material, Texture* texture, const Rectf& covered,
                   const Vector2f& offset, float k, const ColorRGBAf& color)
{
    const int glyphs = generator.GetGlyphCount();
    const std::vector<Vector3f>& positions = generator.GetQuadPositions();
    const std::vector<Vector2f>& uvs = generator.GetQuadUVs();
    const std::vector<uint16_t>& indices = generator.GetQuadIndices();
    if (glyphs <= 0 || positions.size() < size_t(glyphs) * 4 || uvs.size() < size_t(glyphs) * 4 ||
        indices.size() < size_t(glyphs) * 6)
        return false;
    uint16_t* indexMemory = nullptr;
    uint16_t base = 0;
    GUIVertex* vertices = HoldGUIQuads(material, texture, covered, glyphs, &indexMemory, &base);
    if (!vertices)
        return false;
    const ColorRGBA32 vertexColor = color.ToColorRGBA32();
    const float scale = 1.0f / k;
    for (int v = 0; v < glyphs * 4; ++v)
    {
        const Vector3f& p = positions[size_t(v)];
        vertices[v] = {Vector3f(p.x * scale + offset.x, p.y * scale + offset.y, p.z), vertexColor, uvs[size_t(v)].x,
                       uvs[size_t(v)].y};
    }
    for (int i = 0; i < glyphs * 6; ++i)
        indexMemory[i] = uint16_t(indices[size_t(i)] + base);
    generator.MarkUsed();
    return true;
}

void DrawText(TextMeshGenerator2& generator, const Rectf& rect, const ColorRGBAf& color)
{
    Material* material = GetGUITextMaterial();
    Font* font = generator.GetFont();
    if (!material || !font)
        return;
    const Vector2f offset = generator.GetTextOffset(rect);
    const float k = font->GetPixelScale();
    const Rectf& bounds = generator.GetMeshBounds();
    const Rectf covered(offset.x + bounds.x / k, offset.y + bounds.y / k, bounds.width / k, bounds.height / k);
    if (!GUIRectMayShow(covered))
    {
        generator.MarkUsed();
        return;
    }
    Texture* texture = font->GetTexture();
    if (!texture)
        if (Material* fontMaterial = font->GetDefaultMaterial())
            texture = fontMaterial->GetTexture(GetPropertyID("_MainTex"));
    GfxDevice& device = GetGfxDevice();
    // Text wholly inside the clip, drawn in the GUI's own view.
    if (InsideGUIClip(covered) && DrawsInGUIView())
        if (Material* unclipped = GetGUIUnclippedTextMaterial())
            if (DrawTextQuads(generator, *unclipped, texture, covered, offset, k, color))
                return;
    FlushHeldGUIQuads();
    material->SetColor(GetPropertyID("_Color"), color);
    material->SetTexture(GetPropertyID("_MainTex"), texture);

    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    Matrix4x4f view;
    view.SetScale(Vector3f(1.0f / k, 1.0f / k, 1.0f));
    view.Get(0, 3) = offset.x;
    view.Get(1, 3) = offset.y;
    device.SetViewMatrix(view);
    for (int pass = 0; pass < material->GetPassCount(); ++pass)
        if (const ChannelAssigns* channels = material->SetPass(pass))
            generator.Render(*channels);
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

// The image and the text side by side, one above the other, or the one
// that the image position shows.
Vector2f StyleContentSize(int imagePosition, const Vector2f& imageSize, const Vector2f& textSize)
{
    switch (imagePosition)
    {
    case GUIStyle::kImageLeft:
        return Vector2f(imageSize.x + textSize.x, std::max(imageSize.y, textSize.y));
    case GUIStyle::kImageAbove:
        return Vector2f(std::max(imageSize.x, textSize.x), imageSize.y + textSize.y);
    case GUIStyle::kImageOnly:
        return imageSize;
    default:
        return textSize;
    }
}

float RoundPixel(float value)
{
    return std::floor(value + 0.5f);
}

// The rows that one line of a font's glyphs may cover, relative to the
// line's top in font units (the text mesh's own rounding): every glyph quad
// of the font, and the line's top itself, where blank characters put their
// empty quads. Only fonts whose glyphs are all known up front (static and
// grid fonts) have these; they are worked out again for every frame and
// whenever the font's glyph list moves or changes its length, so that a
// font edited or read again is never judged by its old glyphs.
bool LineGlyphRows(Font& font, float& top, float& bottom)
{
    if (font.IsDynamic())
        return false;
    if (font.IsGridFont())
    {
        // Each cell's quad runs from the pen one unit down.
        top = 0.0f;
        bottom = 1.0f;
        return true;
    }
    std::vector<GUIGlyphRows>& known = gGUIState->glyphRows;
    const std::vector<CharacterInfo>& glyphs = font.GetCharacterRects();
    const int fontID = font.GetInstanceID();
    TimeManager* time = GetTimeManager();
    const int frame = time ? time->GetFrameCount() : 0;
    auto it = std::find_if(known.begin(), known.end(), [&](const GUIGlyphRows& rows) { return rows.fontID == fontID; });
    if (it == known.end())
        it = known.insert(known.end(), GUIGlyphRows{fontID, 0, nullptr, 0, 0.0f, 0.0f});
    if (it->glyphs != glyphs.data() || it->count != glyphs.size() || it->frame != frame)
    {
        float low = 0.0f, high = 0.0f;
        for (const CharacterInfo& glyph : glyphs)
        {
            const float y0 = -RoundPixel(glyph.vert.y);
            const float y1 = y0 - RoundPixel(glyph.vert.height);
            low = std::min(low, std::min(y0, y1));
            high = std::max(high, std::max(y0, y1));
        }
        *it = GUIGlyphRows{fontID, frame, glyphs.data(), glyphs.size(), low, high};
    }
    top = it->top;
    bottom = it->bottom;
    return true;
}

// Whether the material's only property is its main texture (with that
// texture's placement vectors): what each held run sets for itself, so that
// the material draws the same pixels at the flush as at once. A material
// with anything else (a colour, a clip texture) may be changed by its owner
// between two draws and is drawn at once.
bool TakesOnlyItsTexture(Material& material)
{
    const ShaderLab::PropertySheet& sheet = material.GetProperties();
    if (!sheet.GetFloats().empty() || !sheet.GetMatrices().empty())
        return false;
    const int mainTex = GetPropertyID("_MainTex");
    const int placement[] = {GetPropertyID("_MainTex_ST"), GetPropertyID("_MainTex_TexelSize")};
    for (const auto& texture : sheet.GetTextures())
        if (texture.first != mainTex)
            return false;
    for (const auto& vector : sheet.GetVectors())
        if (vector.first != placement[0] && vector.first != placement[1])
            return false;
    return true;
}

} // namespace

LayerState<GUIState> gGUIState("GUI");

Material* GetHeldGUIDrawMaterial(const Rectf& covered, Material& material)
{
    if (!DrawsInGUIView())
        return nullptr;
    // The built-in GUI texture material clips nothing and takes nothing but
    // the texture, which each held run sets for itself; so does a material
    // of the caller's that takes nothing but its texture (an opaque
    // picture's), which clips nothing either way.
    if (&material == GetGUITextureMaterial() || TakesOnlyItsTexture(material))
        return &material;
    if (!InsideGUIClip(covered))
        return nullptr;
    Material* unclipped = GetGUIUnclippedBlendMaterial();
    if (unclipped == nullptr)
        return nullptr;
    if (&material == unclipped || &material == GetGUIBlendMaterial())
        return unclipped;
    return nullptr;
}

void InstallGUI()
{
    gGUIState.Install();
}

void CleanupGUI()
{
    gGUIState.Cleanup();
}

GUIDrawingState& GetGUIDrawingState()
{
    return gGUIState->drawing;
}

Matrix4x4f CalculateGUIClipMatrix(const Rectf& rect)
{
    Matrix4x4f matrix;
    matrix.SetIdentity();
    if (rect.width > 0.0f && rect.height > 0.0f)
    {
        const float sx = 0.875f / rect.width;
        const float sy = 0.875f / rect.height;
        matrix.Get(0, 0) = sx;
        matrix.Get(0, 3) = 0.0625f - sx * rect.x;
        matrix.Get(1, 1) = sy;
        matrix.Get(1, 3) = 0.0625f - sy * rect.y;
    }
    else
    {
        // Every point onto the transparent border, without an infinite
        // scale (which would make NaN of points on the rectangle's edge).
        matrix.Get(0, 0) = 0.0f;
        matrix.Get(0, 3) = -1.0f;
        matrix.Get(1, 1) = 0.0f;
        matrix.Get(1, 3) = -1.0f;
    }
    // z and w of the texture coordinate are 1.
    matrix.Get(2, 2) = 0.0f;
    matrix.Get(2, 3) = 1.0f;
    return matrix;
}

void SetGUIClipRect(const Rectf& rect)
{
    GetGUIDrawingState().clipRect = rect;
    SetBuiltinMatrix("_GUIClipTextureMatrix", CalculateGUIClipMatrix(rect));
}

const Rectf& GetGUIClipRect()
{
    return GetGUIDrawingState().clipRect;
}

Texture2D* InitializeGUIClipTexture()
{
    GUIResources& resources = Resources();
    if (Texture2D* texture = resources.clipTexture)
        return texture;
    Texture2D* texture =
        CreateBuiltinTexture2D(kClipTextureSize, kClipTextureSize, kTexFormatAlpha8, &ClipTexel, false);
    if (!texture)
        return nullptr;
    texture->SetFilterMode(kTexFilterNearest);
    texture->SetWrapMode(kTexWrapClamp);
    resources.clipTexture = PPtr<Texture2D>(texture);
    if (ShaderLab::PropertySheet* global = ShaderLab::GetGlobalProperties())
        ShaderLab::SetSheetTexture(*global, GetPropertyID("_GUIClipTexture"), texture);
    return texture;
}

Material* GetGUIBlendMaterial()
{
    return MakeClipMaterial(Resources().blend, "Internal-GUITextureClip.shader");
}

Material* GetGUITextMaterial()
{
    return MakeClipMaterial(Resources().text, "Internal-GUITextureClipText.shader");
}

Material* GetGUIBlitMaterial()
{
    return MakeClipMaterial(Resources().blit, "Internal-GUITextureBlit.shader");
}

void SetGUIDefaultFont(Font* font)
{
    if (!font)
        font = GetBuiltinResourceTable().GetResource<Font>("Arial.ttf");
    GetGUIDrawingState().defaultFont = PPtr<Font>(font);
}

bool GUIRectMayShow(const Rectf& rect)
{
    const Rectf& clip = GetGUIDrawingState().clipRect;
    // An empty (or NaN) clip rectangle hides everything: its matrix maps
    // every point onto the clip texture's transparent border.
    if (!(clip.width > 0.0f && clip.height > 0.0f))
        return false;
    const float x0 = std::min(rect.x, rect.x + rect.width), x1 = std::max(rect.x, rect.x + rect.width);
    const float y0 = std::min(rect.y, rect.y + rect.height), y1 = std::max(rect.y, rect.y + rect.height);
    // A pixel of slack for the snapping of edges; NaN edges count as
    // showing (the comparisons fail).
    const bool outside =
        x1 < clip.x - 1.0f || x0 > clip.x + clip.width + 1.0f || y1 < clip.y - 1.0f || y0 > clip.y + clip.height + 1.0f;
    return !outside;
}

// --- GUIStyle ---

GUIStyle::GUIStyle()
{
    LiveStyleSet& live = LiveStyles();
    std::lock_guard<std::mutex> lock(live.mutex);
    live.styles.insert(this);
}

GUIStyle::~GUIStyle()
{
    LiveStyleSet& live = LiveStyles();
    std::lock_guard<std::mutex> lock(live.mutex);
    live.styles.erase(this);
}

bool GUIStyle::IsLive(const GUIStyle* style)
{
    if (!style)
        return false;
    LiveStyleSet& live = LiveStyles();
    std::lock_guard<std::mutex> lock(live.mutex);
    return live.styles.count(style) != 0;
}

Font* GUIStyle::GetCurrentFont() const
{
    if (Font* own = font)
        return own;
    if (Font* fallback = GetGUIDrawingState().defaultFont)
        return fallback;
    PPtr<Font>& builtin = Resources().builtinFont;
    if (Font* cached = builtin)
        return cached;
    Font* found = GetBuiltinResourceTable().GetResource<Font>("Arial.ttf");
    if (!found)
    {
        ErrorString("Couldn't load default font or font material!");
        return nullptr;
    }
    builtin = PPtr<Font>(found);
    return found;
}

bool GUIStyle::StateCounts(int state) const
{
    return static_cast<Texture2D*>(states[state].background) != nullptr;
}

const GUIStyleState& GUIStyle::ChooseState(bool isHover, bool isActive, bool on, bool hasKeyboardFocus) const
{
    const bool enabled = GetGUIDrawingState().enabled;
    const int base = on ? kOnNormal : kNormal;
    const int hover = base + kHover, active = base + kActive, focused = base + kFocused;
    int chosen = -1;
    if (isHover && StateCounts(hover))
        chosen = hover;
    if (hasKeyboardFocus)
    {
        if (StateCounts(focused))
            chosen = focused;
        else if (StateCounts(hover))
            chosen = hover;
    }
    if (isActive && isHover && StateCounts(active))
        chosen = active;
    if (!enabled)
        chosen = kNormal;
    if (on && !(chosen >= 0 && StateCounts(chosen) && enabled))
        chosen = StateCounts(kOnNormal) ? kOnNormal : kNormal;
    if (chosen < 0 || !StateCounts(chosen))
        chosen = kNormal;
    return states[chosen];
}

TextMeshGenerator2* GUIStyle::GetGenerator(const Rectf& position, const UTF16String& text, Texture* image)
{
    Font* current = GetCurrentFont();
    if (!current)
        return nullptr;
    if (!wordWrap)
        return &TextMeshGenerator2::Get(text, current, alignment, 0.0f, kTabSize, fontSize, fontStyle);
    if (imagePosition == kImageOnly)
        return nullptr;
    const Rectf content = padding.Remove(position);
    float wrapWidth = content.width;
    if (imagePosition == kImageLeft && image)
    {
        const float iw = float(image->GetDataWidth());
        const float ih = float(image->GetDataHeight());
        if (iw > 0.0f && ih > 0.0f)
        {
            const float s = Clamp01(std::min(content.width / iw, content.height / ih));
            wrapWidth -= std::floor(0.5f + s * iw);
        }
    }
    // Nothing fits a box without width: lay the text out unwrapped rather
    // than breaking before every character.
    if (wrapWidth <= 0.0f)
        wrapWidth = 0.0f;
    const bool ownFont = static_cast<Font*>(font) != nullptr;
    return &TextMeshGenerator2::Get(text, current, alignment, wrapWidth, kTabSize, ownFont ? fontSize : 0,
                                    ownFont ? fontStyle : 0);
}

Rectf GUIStyle::BackgroundCover(const Rectf& position) const
{
    const Rectf box = overflow.Add(position);
    // The nine cells stay within the box grown by the borders (borders
    // wider than the box make its middle cells cross over).
    const float grow = float(std::max(std::max(std::abs(border.left), std::abs(border.right)),
                                      std::max(std::abs(border.top), std::abs(border.bottom))));
    return Rectf(box.x - grow, box.y - grow, box.width + 2.0f * grow, box.height + 2.0f * grow);
}

void GUIStyle::DrawBackground(Texture2D* background, const Rectf& position) const
{
    const Rectf box = overflow.Add(position);
    const Rectf covered = BackgroundCover(position);
    if (!GUIRectMayShow(covered))
        return;
    Material* material = GetGUIBlendMaterial();
    if (!material)
        return;
    if (InsideGUIClip(covered))
        if (Material* unclipped = GetGUIUnclippedBlendMaterial())
            material = unclipped;
    const GUIDrawingState& drawing = GetGUIDrawingState();
    DrawGUITexture(box, background, Rectf(0, 0, 1, 1), border.left, border.right, border.top, border.bottom,
                   ToDrawColor(drawing.tint * drawing.backgroundTint, !drawing.enabled), material);
}

void GUIStyle::Draw(Rectf position, const UTF16String& text, Texture* image, bool isHover, bool isActive, bool on,
                    bool hasKeyboardFocus)
{
    if (fixedWidth != 0.0f)
        position.width = fixedWidth;
    if (fixedHeight != 0.0f)
        position.height = fixedHeight;
    const float x = Snap(position.x), y = Snap(position.y);
    position = Rectf(x, y, Snap(position.x + position.width) - x, Snap(position.y + position.height) - y);

    const GUIStyleState& state = ChooseState(isHover, isActive, on, hasKeyboardFocus);
    // The background texture is looked up only where it may show.
    if (GUIRectMayShow(BackgroundCover(position)))
        if (Texture2D* background = state.background)
            DrawBackground(background, position);
    DrawContent(position, text, image, state);
}

void GUIStyle::DrawWithTextSelection(Rectf position, const UTF16String& text, Texture* image, bool isHover,
                                     bool isActive, bool on, bool hasKeyboardFocus, bool drawSelectionAsComposition,
                                     int firstSelected, int lastSelected, const ColorRGBAf& cursorColor,
                                     const ColorRGBAf& selectionColor)
{
    if (fixedWidth != 0.0f)
        position.width = fixedWidth;
    if (fixedHeight != 0.0f)
        position.height = fixedHeight;
    position = Rectf(Snap(position.x), Snap(position.y), Snap(position.width), Snap(position.height));

    const GUIStyleState& state = ChooseState(isHover, isActive, on, hasKeyboardFocus);
    const GUIDrawingState& drawing = GetGUIDrawingState();
    if (Texture2D* background = state.background)
        DrawBackground(background, position);
    if (hasKeyboardFocus)
    {
        if (drawSelectionAsComposition)
        {
            DrawComposition(position, text, image, firstSelected, lastSelected,
                            state.textColor * drawing.tint * drawing.contentTint);
            DrawSelection(position, text, image, lastSelected, lastSelected, cursorColor * drawing.tint);
        }
        else
        {
            const ColorRGBAf& color = firstSelected == lastSelected ? cursorColor : selectionColor;
            DrawSelection(position, text, image, firstSelected, lastSelected, color * drawing.tint);
        }
    }
    DrawContent(position, text, image, state);
}

void GUIStyle::DrawContent(const Rectf& rect, const UTF16String& text, Texture* image, const GUIStyleState& state)
{
    const GUIDrawingState& drawing = GetGUIDrawingState();
    const Rectf content = padding.Remove(rect);
    if (LineOfTextHidden(content, text, image))
        return;

    TextMeshGenerator2* generator = nullptr;
    Vector2f textSize(0.0f, 0.0f);
    if (imagePosition != kImageOnly && text.length > 0)
    {
        generator = GetGenerator(rect, text, image);
        if (generator)
            textSize = Vector2f(generator->GetTextRect().width, generator->GetTextRect().height);
    }

    Vector2f imageSize(0.0f, 0.0f);
    if (image && imagePosition != kTextOnly)
    {
        const float w = float(image->GetDataWidth());
        const float h = float(image->GetDataHeight());
        imageSize = Vector2f(w, h);
        if (w > 0.0f && imagePosition <= kImageOnly)
        {
            float s;
            if (imagePosition == kImageLeft)
                s = Clamp01(std::min((content.width - textSize.x) / w, content.height / h));
            else if (imagePosition == kImageAbove)
                s = Clamp01(std::min(content.width / w, (content.height - textSize.y) / h));
            else
                s = std::min(std::min(content.width / w, content.height / h), 1.0f);
            imageSize = Vector2f(Snap(s * w), Snap(s * h));
        }
    }

    Vector2f total = StyleContentSize(imagePosition, imageSize, textSize);

    static const float kFactors[9][2] = {{0, 0},    {0.5f, 0}, {1, 0},    {0, 0.5f}, {0.5f, 0.5f},
                                         {1, 0.5f}, {0, 1.0f}, {0.5f, 1}, {1, 1}};
    const float h = alignment >= 0 && alignment < 9 ? kFactors[alignment][0] : 0.0f;
    const float v = alignment >= 0 && alignment < 9 ? kFactors[alignment][1] : 0.0f;
    const float x = std::floor(content.x + (content.width - total.x) * h + contentOffset.x + 0.5f);
    const float y = std::floor(content.y + (content.height - total.y) * v + contentOffset.y + 0.5f);

    ColorRGBAf textColor = state.textColor * drawing.tint * drawing.contentTint;
    ColorRGBAf imageColor = drawing.tint * drawing.contentTint;
    if (!drawing.enabled)
    {
        textColor.a *= 0.5f;
        imageColor.a *= 0.5f;
    }

    Rectf textRect(0, 0, 0, 0), imageRect(0, 0, 0, 0);
    switch (imagePosition)
    {
    case kImageLeft:
        imageRect = Rectf(x, y + (total.y - imageSize.y) * 0.5f, imageSize.x, imageSize.y);
        textRect = Rectf(imageSize.x > 0.0f ? x + imageSize.x + 1.0f : x, y + (total.y - textSize.y) * 0.5f, textSize.x,
                         textSize.y);
        break;
    case kImageAbove:
        imageRect = Rectf(std::floor(x + (total.x - imageSize.x) * 0.5f + 0.5f), y, imageSize.x, imageSize.y);
        textRect = Rectf(std::floor(x + (total.x - textSize.x) * 0.5f + 0.5f), y + imageSize.y, textSize.x, textSize.y);
        break;
    case kImageOnly:
        imageRect = Rectf(std::floor(x + (total.x - imageSize.x) * 0.5f + 0.5f), y, imageSize.x, imageSize.y);
        break;
    default:
        textRect = Rectf(x, y, textSize.x, textSize.y);
        break;
    }

    const bool clip = clipping != 0 && (total.x > content.width || total.y > content.height);
    const Rectf savedClip = GetGUIClipRect();
    if (clip)
        SetGUIClipRect(
            Intersect(savedClip, Rectf(content.x + contentOffset.x + clipOffset.x,
                                       content.y + contentOffset.y + clipOffset.y, content.width, content.height)));
    if (generator && textRect.width > 0.0f)
        DrawText(*generator, textRect, textColor);
    if (image && imageRect.width > 0.0f && GUIRectMayShow(imageRect))
        if (Material* material = GetGUIBlendMaterial())
            DrawGUITexture(imageRect, image, Rectf(0, 0, 1, 1), 0, 0, 0, 0, imageColor.ToColorRGBA32(), material);
    if (clip)
        SetGUIClipRect(savedClip);
}

bool GUIStyle::LineOfTextHidden(const Rectf& content, const UTF16String& text, Texture* image) const
{
    // A line without an image, laid out unwrapped in a static font at its
    // own size: its height is the font's line spacing, so where its glyphs
    // may fall is known without laying it out.
    if (text.length <= 0 || imagePosition == kImageOnly || (image && imagePosition != kTextOnly) || wordWrap ||
        fontSize != 0 || fontStyle != 0)
        return false;
    const Rectf& clip = GetGUIDrawingState().clipRect;
    if (!(clip.width > 0.0f && clip.height > 0.0f))
        return false;
    if (std::find(text.text, text.text + text.length, uint16_t(10)) != text.text + text.length)
        return false;
    Font* current = GetCurrentFont();
    float top, bottom;
    if (!current || !LineGlyphRows(*current, top, bottom))
        return false;
    const float lineHeight = RoundPixel(current->GetLineSpacing(0));
    const float v = alignment >= 0 && alignment < 9 ? 0.5f * float(alignment / 3) : 0.0f;
    // The line's top as the content step places it; the text offset of an
    // unwrapped line keeps it for every alignment.
    const float y = std::floor(content.y + (content.height - lineHeight) * v + contentOffset.y + 0.5f);
    const float k = current->GetPixelScale();
    // The same pixel of slack as the drawing's own test; NaN shows.
    return y + bottom / k < clip.y - 1.0f || y + top / k > clip.y + clip.height + 1.0f;
}

// The content rectangle a selection or an underline is laid over; a clipping
// style clips to it (the caller puts `savedClip` back).
Rectf GUIStyle::BeginContentClip(const Rectf& position, const Rectf& savedClip) const
{
    Rectf content = padding.Remove(position);
    if (clipping == 0)
        return content;
    content = Intersect(Rectf(content.x + contentOffset.x + clipOffset.x, content.y + contentOffset.y + clipOffset.y,
                              content.width, content.height),
                        savedClip);
    SetGUIClipRect(content);
    return content;
}

void GUIStyle::DrawSelection(const Rectf& position, const UTF16String& text, Texture* image, int first, int last,
                             const ColorRGBAf& color)
{
    if (!GetGUIDrawingState().enabled)
        return;
    const float lineHeight = GetLineHeight();
    const Rectf savedClip = GetGUIClipRect();
    const Rectf content = BeginContentClip(position, savedClip);
    auto pixel = [&](int index)
    {
        const Vector2f p = GetCursorPixelPosition(position, text, image, index);
        return Vector2f(p.x - clipOffset.x, p.y - clipOffset.y);
    };
    if (first == last)
    {
        Vector2f p = pixel(first);
        if (first == text.length && p.x >= position.x + position.width)
            p.x -= 1.0f;
        DrawWhiteRect(Rectf(p.x, p.y, 1.0f, lineHeight), color);
    }
    else
    {
        const Vector2f p = pixel(std::min(first, last));
        const Vector2f q = pixel(std::max(first, last));
        if (p.y == q.y)
        {
            DrawWhiteRect(Rectf(p.x, p.y, q.x - p.x + 1.0f, lineHeight), color);
        }
        else
        {
            DrawWhiteRect(Rectf(p.x, p.y, content.x + content.width - p.x, lineHeight), color);
            DrawWhiteRect(Rectf(content.x, p.y + lineHeight, content.width, q.y - p.y - lineHeight), color);
            if (q.x != content.x)
                DrawWhiteRect(Rectf(content.x, q.y, q.x - content.x + 1.0f, lineHeight), color);
        }
    }
    if (clipping != 0)
        SetGUIClipRect(savedClip);
}

void GUIStyle::DrawComposition(const Rectf& position, const UTF16String& text, Texture* image, int first, int last,
                               const ColorRGBAf& color)
{
    if (!GetGUIDrawingState().enabled)
        return;
    const float lineHeight = GetLineHeight();
    const Rectf savedClip = GetGUIClipRect();
    const Rectf content = BeginContentClip(position, savedClip);
    const float thickness = std::max(1.0f, 0.03f * lineHeight);
    const float below = 0.95f * lineHeight - thickness;
    Vector2f p = GetCursorPixelPosition(position, text, image, std::min(first, last));
    Vector2f q = GetCursorPixelPosition(position, text, image, std::max(first, last));
    p = Vector2f(p.x - clipOffset.x, p.y - clipOffset.y);
    q = Vector2f(q.x - clipOffset.x, q.y - clipOffset.y);
    float x = p.x, top = p.y;
    // Bounded by the lines between p and q, also for odd line heights.
    for (int guard = 0; top < q.y - 0.01f && lineHeight > 0.0f && guard < 100000; ++guard)
    {
        DrawWhiteRect(Rectf(x, top + below, content.x + content.width - x + 1.0f, thickness), color);
        top += std::ceil(lineHeight);
        x = content.x;
    }
    DrawWhiteRect(Rectf(x, top + below, q.x - x + 1.0f, thickness), color);
    if (clipping != 0)
        SetGUIClipRect(savedClip);
}

void GUIStyle::DrawCursor(const Rectf& position, const UTF16String& text, Texture* image, int index,
                          const ColorRGBAf& cursorColor)
{
    if (!GetGUIDrawingState().enabled)
        return;
    const float lineHeight = GetLineHeight();
    const Vector2f p = GetCursorPixelPosition(position, text, image, index);
    DrawWhiteRect(Rectf(p.x - clipOffset.x, p.y - clipOffset.y, 1.0f, lineHeight),
                  cursorColor * GetGUIDrawingState().tint);
}

Vector2f GUIStyle::GetCursorPixelPosition(const Rectf& position, const UTF16String& text, Texture* image, int index)
{
    TextMeshGenerator2* generator = GetGenerator(position, text, image);
    if (!generator)
        return Vector2f(0.0f, 0.0f);
    const Vector2f p = generator->GetCursorPosition(padding.Remove(position), index);
    return Vector2f(p.x + contentOffset.x + clipOffset.x, p.y + contentOffset.y + clipOffset.y);
}

int GUIStyle::GetCursorStringIndex(const Rectf& position, const UTF16String& text, Texture* image,
                                   const Vector2f& point)
{
    TextMeshGenerator2* generator = GetGenerator(position, text, image);
    if (!generator)
        return 0;
    const Vector2f local(point.x - contentOffset.x - clipOffset.x, point.y - contentOffset.y - clipOffset.y);
    return generator->GetCursorIndex(padding.Remove(position), local);
}

Vector2f GUIStyle::CalcSize(const UTF16String& text, Texture* image)
{
    if (fixedWidth != 0.0f && fixedHeight != 0.0f)
        return Vector2f(fixedWidth, fixedHeight);
    Vector2f textSize(0.0f, 0.0f);
    if (imagePosition != kImageOnly && text.length > 0)
        if (TextMeshGenerator2* generator = GetGenerator(Rectf(0, 0, 0, 0), text, image))
            textSize = Vector2f(generator->GetTextRect().width, generator->GetTextRect().height);
    Vector2f imageSize(0.0f, 0.0f);
    if (image)
        imageSize = Vector2f(float(image->GetDataWidth()), float(image->GetDataHeight()));
    Vector2f total = StyleContentSize(imagePosition, imageSize, textSize);
    if (!image && text.length == 0 && imagePosition != kImageOnly)
        total.y = GetLineHeight();
    return Vector2f(fixedWidth != 0.0f ? fixedWidth : total.x + float(padding.left + padding.right),
                    fixedHeight != 0.0f ? fixedHeight : total.y + float(padding.top + padding.bottom));
}

void GUIStyle::CalcMinMaxWidth(const UTF16String& text, Texture* image, float& minWidth, float& maxWidth)
{
    if (fixedWidth != 0.0f)
    {
        minWidth = maxWidth = fixedWidth;
        return;
    }
    float width = 0.0f;
    if (text.length > 0)
        if (Font* current = GetCurrentFont())
        {
            const bool ownFont = static_cast<Font*>(font) != nullptr;
            width = TextMeshGenerator2::Get(text, current, alignment, 0.0f, kTabSize, ownFont ? fontSize : 0,
                                            ownFont ? fontStyle : 0)
                        .GetTextRect()
                        .width;
        }
    maxWidth = width;
    minWidth = wordWrap ? std::min(width, 32.0f) : width;
    if (image)
    {
        const float imageWidth = float(image->GetDataWidth());
        if (imagePosition == kImageAbove)
        {
            minWidth = std::max(minWidth, imageWidth);
            maxWidth = std::max(maxWidth, imageWidth);
        }
        else if (imagePosition == kImageOnly)
        {
            minWidth = maxWidth = imageWidth;
        }
        else if (imagePosition == kImageLeft)
        {
            minWidth += imageWidth;
            maxWidth += imageWidth;
        }
    }
    minWidth += float(padding.left + padding.right);
    maxWidth += float(padding.left + padding.right);
}

float GUIStyle::GetLineHeight()
{
    Font* current = GetCurrentFont();
    return current ? current->GetLineSpacing(fontSize) : 0.0f;
}

} // namespace Mirel
