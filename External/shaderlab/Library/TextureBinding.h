#pragma once

// One SetTexture stage of a pass: the texture property it samples, an
// optional matrix property, and how its colour and alpha are combined with
// the previous stage (combiner words: bits 24-31 scale, 16-23 first operand
// source, 8-15 operation, 0-7 second or third operand source).

#include "External/shaderlab/Library/VectorVal.h"

#include <cstdint>

namespace Mirel
{
namespace ShaderLab
{

enum : uint32_t
{
    kDefaultColorCombiner = 0x01010000u, // texture
    kDefaultAlphaCombiner = 0x01050004u, // texture alpha
    // Added to the alpha expression of a two-expression combine: the alpha
    // bit of both operand sources.
    kCombinerAlphaSourceBits = 0x40004u,
};

struct TextureBinding
{
    int texturePropertyID = -1;
    int matrixPropertyID = -1;
    uint32_t colorCombiner = kDefaultColorCombiner;
    uint32_t alphaCombiner = kDefaultAlphaCombiner;
    VectorVal constantColor{0.0f, 0.0f, 0.0f, 0.0f};
    uint8_t hasConstantColor = 0;
};

} // namespace ShaderLab
} // namespace Mirel
