// Parses the input as a shader text and builds the runtime shader from it.
// A parse that gives nothing must say why, and the same text must parse the
// same way twice.

#include "External/shaderlab/Library/ErrorList.h"
#include "External/shaderlab/Library/IntShader.h"
#include "External/shaderlab/Library/ParsedShader.h"
#include "External/shaderlab/Library/PropertySheet.h"
#include "External/shaderlab/Library/ShaderLabGlobals.h"
#include "External/shaderlab/Library/ShaderParsing.h"
#include "FuzzSupport.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace ShaderParserFuzzer
{

int TestOneInput(const uint8_t* data, size_t size)
{
    using namespace Mirel;
    if (size > INT_MAX)
        return 0;
    const char* text = reinterpret_cast<const char*>(data);
    const int length = static_cast<int>(size);
    // Names, tags and keywords of random texts would pile up from input to
    // input: each input has the shader language's state of its own.
    ShaderLab::InstallShaderLab();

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

    // The build from the parsed form, and a material's copy of the defaults.
    MirelFuzz::SilenceLog();
    ErrorList buildErrors;
    ParsedShader* parsed = nullptr;
    std::unique_ptr<ShaderLab::IntShader> built(ParseShader(text, length, parsed, buildErrors));
    delete parsed;
    if (built)
    {
        built->PostLoadSetup();
        std::unique_ptr<ShaderLab::PropertySheet> sheet(built->MakePropertySheet());
    }

    ShaderLab::CleanupShaderLab();
    return 0;
}

const MirelFuzz::FuzzTarget kTarget("fuzz_ShaderParser", &TestOneInput);

} // namespace ShaderParserFuzzer
