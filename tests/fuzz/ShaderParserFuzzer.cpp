// Parses the input as a shader text. A parse that gives nothing must say
// why, and the same text must parse the same way twice.

#include "External/shaderlab/Library/ErrorList.h"
#include "External/shaderlab/Library/FastPropertyName.h"
#include "External/shaderlab/Library/ParsedShader.h"
#include "External/shaderlab/Library/ShaderKeywordMap.h"
#include "External/shaderlab/Library/ShaderParsing.h"
#include "External/shaderlab/Library/ShaderTags.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Mirel;
    if (size > INT_MAX)
        return 0;
    const char* text = reinterpret_cast<const char*>(data);
    const int length = static_cast<int>(size);

    ErrorList errors;
    std::unique_ptr<ParsedShader> shader(ParseShaderText(text, length, kShaderRendererKindThisDevice, errors));
    if (!shader && !errors.HasErrors())
    {
        std::fprintf(stderr, "a failed parse without an error\n");
        std::abort();
    }

    ErrorList again;
    std::unique_ptr<ParsedShader> second(ParseShaderText(text, length, kShaderRendererKindThisDevice, again));
    if (static_cast<bool>(shader) != static_cast<bool>(second) || errors.GetEntries() != again.GetEntries() ||
        (shader && (shader->subShaders.size() != second->subShaders.size() ||
                    shader->properties.size() != second->properties.size())))
    {
        std::fprintf(stderr, "the same text parsed two ways\n");
        std::abort();
    }

    // Names, tags and keywords of random texts would pile up from input to
    // input.
    FastPropertyName::Cleanup();
    ClearTagTable();
    ShaderKeywordMap::Cleanup();
    return 0;
}
