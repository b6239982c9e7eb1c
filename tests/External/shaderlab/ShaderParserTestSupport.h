/*
 * Loads shader text from the fixture directory and runs it through the parser for the tests. A
 * typical test reads a file, parses it into an error list of its own, then inspects the owned
 * result and the formatted errors.
 */
#pragma once

// Reading and parsing the shader fixtures.

#include "External/shaderlab/Library/ErrorList.h"
#include "External/shaderlab/Library/ParsedShader.h"
#include "External/shaderlab/Library/ShaderParsing.h"

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace Mirel
{

inline std::string ReadShaderFixture(const std::string& name)
{
    // A file that cannot be opened yields an empty string, so callers have to check for that.
    std::ifstream file(std::string(MIREL_FIXTURES_DIR) + "/shaders/" + name, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

inline std::unique_ptr<ParsedShader> ParseText(const std::string& text, ErrorList& errors)
{
    return std::unique_ptr<ParsedShader>(
        ParseShaderText(text.data(), static_cast<int>(text.size()), kShaderRendererKindThisDevice, errors));
}

// The entries of an error list as "line: message" lines, warnings marked.
inline std::vector<std::string> DescribeErrors(const ErrorList& errors)
{
    std::vector<std::string> lines;
    for (const ShaderError& entry : errors.GetEntries())
        lines.push_back(std::to_string(entry.line) + (entry.warning ? ": warning: " : ": ") + entry.message);
    return lines;
}

// The cast is unchecked: the pass at this index must be of the normal kind.
inline const ParserPass& NormalPass(const ParsedSubShader& subShader, size_t index)
{
    return static_cast<const ParserPass&>(*subShader.passes.at(index));
}

} // namespace Mirel
