#pragma once

// Texture combiners: how each texture stage of a fixed-function pass is
// combined with the previous one. The pass's bindings belong to the shader
// language layer; the device reads them through TextureBindingAccess, which
// that layer installs.

#include <cstdint>

namespace Mirel
{

namespace ShaderLab
{
struct TextureBinding;
class PropertySheet;
} // namespace ShaderLab

class GfxDevice;
struct ColorRGBAf;

// Combiner word: bits 0-7 second argument, 8-15 operation, 16-23 first
// argument, 24-31 scale (1, 2 or 4). An argument holds its source in bits
// 0-1 and the modifiers +4 (alpha of the source), +8 (one minus the source).
enum CombinerSource
{
    kCombinerSrcPrevious = 0,
    kCombinerSrcTexture = 1,
    kCombinerSrcConstant = 2,
    kCombinerSrcPrimaryColor = 3,
    kCombinerSrcAlpha = 4,
    kCombinerSrcOneMinus = 8,
};

enum CombinerOperation
{
    kCombinerReplace = 0,
    kCombinerModulate = 1,
    kCombinerAdd = 2,
    kCombinerAddSigned = 3,
    kCombinerSubtract = 4,
    kCombinerLerp = 5,
    kCombinerDot3 = 6,
    kCombinerDot3RGBA = 7,
    // With this bit the operation interpolates between the two arguments by
    // a third one held in the low four bits; with bit 5 or 6 beside it, it is
    // a multiply-add form that a fixed-function device cannot express.
    kCombinerThreeArgumentLerp = 0x80,
};

constexpr uint32_t MakeCombiner(int operation, int firstArgument, int secondArgument, int scale = 1)
{
    return uint32_t(secondArgument & 0xFF) | (uint32_t(operation & 0xFF) << 8) |
           (uint32_t(firstArgument & 0xFF) << 16) | (uint32_t(scale & 0xFF) << 24);
}

// A pass's combiner set: the number of stages and the pass's bindings (not
// copied; the pass outlives the set).
struct TextureCombinersGLES
{
    int count = 0;
    const ShaderLab::TextureBinding* bindings = nullptr;
};

// How the device reads a pass's texture bindings.
struct TextureBindingAccess
{
    // The colour and alpha combiner words of stage `stage`.
    void (*getCombiners)(const ShaderLab::TextureBinding* bindings, int stage, uint32_t& color, uint32_t& alpha);
    // The dimension of the stage's texture resolved through the sheet.
    int (*getTextureDimension)(const ShaderLab::TextureBinding* bindings, int stage,
                               const ShaderLab::PropertySheet* sheet);
    // Resolves the stage's texture environment and applies it to the unit:
    // makes the unit active and sets its texture, transform and mip bias on
    // the device.
    void (*applyTexture)(GfxDevice& device, int unit, const ShaderLab::TextureBinding* bindings, int stage,
                         const ShaderLab::PropertySheet* sheet);
    // The stage's constant colour; false when it has none.
    bool (*getConstantColor)(const ShaderLab::TextureBinding* bindings, int stage,
                             const ShaderLab::PropertySheet* sheet, ColorRGBAf& color);
    // Whether the stage's texture resolves to the built-in white texture,
    // every texel (1, 1, 1, 1). Null: never.
    bool (*isWhiteTexture)(const ShaderLab::TextureBinding* bindings, int stage, const ShaderLab::PropertySheet* sheet);
};

// Installed by the shader language layer; null entries make stages without
// textures, with combiner words 0 (replace by the previous stage).
void SetTextureBindingAccess(const TextureBindingAccess& access);
const TextureBindingAccess& GetTextureBindingAccess();

// Texture dimensions.
enum TextureDimension
{
    kTexDimNone = 0,
    kTexDim1D = 1,
    kTexDim2D = 2,
    kTexDim3D = 3,
    kTexDimCUBE = 4,
    kTexDimAny = 5,
};

} // namespace Mirel
