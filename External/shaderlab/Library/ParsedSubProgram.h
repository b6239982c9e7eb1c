#pragma once

// One SubProgram of a Program block: the program text and what it binds.

#include "External/shaderlab/Library/ParsedChannels.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Mirel
{

struct ParsedVectorParam
{
    std::string name;
    int index = 0;
    int components = 0; // 1 for Float, 4 for Vector
};

struct ParsedMatrixParam
{
    std::string name;
    int index = 0;
    int rows = 4;
};

struct ParsedTextureParam
{
    std::string name;
    int unit = 0;
    int dimension = 0;
};

struct ParsedConstantBuffer
{
    std::string name;
    std::vector<ParsedVectorParam> vectorParams;
    std::vector<ParsedMatrixParam> matrixParams;
    int size = 0;
};

struct ParsedConstantBufferBinding
{
    std::string name;
    int index = 0;
};

struct ParsedSubProgram
{
    std::string text;
    ParsedChannels channels;
    uint32_t keywordMask = 0; // bit n = shader keyword index n
    std::vector<ParsedVectorParam> vectorParams;
    std::vector<ParsedMatrixParam> matrixParams;
    std::vector<ParsedTextureParam> textureParams;
    std::vector<ParsedConstantBuffer> constantBuffers;
    std::vector<ParsedConstantBufferBinding> constantBufferBindings;
};

// The sub-programs of one Program block.
typedef std::vector<ParsedSubProgram> ParsedProgram;

} // namespace Mirel
