#pragma once

// What the parser makes of a shader text: the input of the runtime shader's
// build.

#include "External/shaderlab/Library/ParsedProperty.h"
#include "External/shaderlab/Library/ParserPass.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Mirel
{

struct ParsedSubShader
{
    std::vector<std::unique_ptr<ParserBasePass>> passes;
    ShaderTagMap tags;
    int lod = 0;
};

struct ParsedShader
{
    std::vector<ParsedProperty> properties;
    std::vector<std::unique_ptr<ParsedSubShader>> subShaders;
    std::string name;
    std::string fallbackName;
    std::vector<std::pair<std::string, std::string>> dependencies; // (name, shader name)
    uint8_t fallbackOff = 0;
};

} // namespace Mirel
