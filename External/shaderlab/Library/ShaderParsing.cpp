/*
 * Runs the parser over shader text and builds the run-time shader from the result. ParseShader
 * calls ParseShaderText, stops on a failed parse or recorded errors, and otherwise hands the
 * parsed form to BuildIntShader. The name of the shader last read is kept in the shared state, so
 * that state must be installed first.
 */
#include "External/shaderlab/Library/ShaderParsing.h"

#include "External/shaderlab/Library/ErrorList.h"
#include "External/shaderlab/Library/IntShader.h"
#include "External/shaderlab/Library/ParsedShader.h"
#include "External/shaderlab/Library/ShaderLabState.h"
#include "External/shaderlab/Library/ShaderParserContext.h"

#include <cstring>

namespace Mirel
{

ParsedShader* ParseShaderText(const char* text, int length, int rendererKind, ErrorList& errors)
{
    ShaderParserContext context;
    context.rendererKind = rendererKind;
    // The bottom state with the defaults; State and PushState need a stack that is not empty.
    context.states.emplace_back();
    context.errors = &errors;
    ShaderLab::gShaderLabState->currentShaderName.clear();
    std::unique_ptr<ParsedShader> shader(new ParsedShader());
    context.shader = shader.get();

    context.scanner.SetInput(text, length, &errors);
    int result = RunShaderParser(context);
    context.scanner.ReleaseInput();
    context.states.clear();
    // Copied before the result is checked, so a failed parse also leaves the name it had read.
    ShaderLab::gShaderLabState->currentShaderName = context.shaderName;

    if (result != 0)
        return nullptr;
    return shader.release();
}

// The parsed shader goes to the caller through parsedOut even when the result is null because of
// recorded errors or a lack of subshaders; it is null only when the parse itself failed.
ShaderLab::IntShader* ParseShader(const char* text, int length, ParsedShader*& parsedOut, ErrorList& errors)
{
    errors.RemoveNonPersistent();
    parsedOut = ParseShaderText(text, length, kShaderRendererKindThisDevice, errors);
    if (!parsedOut)
        return nullptr;
    // The parser can finish with success and still have recorded errors.
    if (errors.HasErrors())
        return nullptr;
    ShaderLab::IntShader* shader = ShaderLab::BuildIntShader(*parsedOut, errors);
    if (shader->GetSubShaderCount() == 0)
    {
        // A shader that turned its fallback off may end up without subshaders and no error is
        // added.
        if (!parsedOut->fallbackOff)
            errors.Add("No subshaders can run on this graphics card", -1, true, false);
        delete shader;
        return nullptr;
    }
    return shader;
}

const std::string& GetCurrentShaderName()
{
    return ShaderLab::gShaderLabState->currentShaderName;
}

void SetCurrentShaderName(const std::string& name)
{
    ShaderLab::gShaderLabState->currentShaderName = name;
}

// Skips a program when its name lacks the renderer's word, matched with case. A null name is never
// skipped, kind 5 skips every named program, and kinds not listed skip none.
bool SubProgramSkippedForRenderer(int rendererKind, const char* name)
{
    if (!name)
        return false;
    const char* text = nullptr;
    switch (rendererKind)
    {
    case 0:
        text = "opengl";
        break;
    case 1:
        text = "d3d9";
        break;
    case 2:
        text = "d3d11";
        break;
    case 3:
        text = "ps3";
        break;
    case 6:
        text = "xbox360";
        break;
    case 8:
        // The trailing space keeps "glesdesktop " from matching as "gles ".
        text = "gles ";
        break;
    case 9:
        text = "molehill";
        break;
    case 10:
        text = "glesdesktop ";
        break;
    case 5:
        return true;
    default:
        return false;
    }
    return std::strstr(name, text) == nullptr;
}

} // namespace Mirel
