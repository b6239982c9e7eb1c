#pragma once

// The entry from a shader text to its parsed form, and the services the
// parse uses.

#include <string>

namespace Mirel
{

class ErrorList;
struct ParsedShader;
namespace ShaderLab
{
class IntShader;
}

// The renderer kind of this device (its sub-programs are all parsed).
enum
{
    kShaderRendererKindThisDevice = 7
};

// Parses text and answers its parsed form (the caller owns it), or null when
// the parse failed; the problems found go to errors (which it does not clear).
// Problems that do not stop the parse (#WARNING and #ERROR texts, program and
// channel-binding errors) are in errors beside a non-null result.
ParsedShader* ParseShaderText(const char* text, int length, int rendererKind, ErrorList& errors);

// A shader text to its runtime form: the parse (parsedOut receives the parsed
// form whenever the parse succeeded; the caller frees it), then the build.
// Null when the text has errors, or when no sub-shader can draw (with the
// warning "No subshaders can run on this graphics card" unless the shader
// says Fallback Off). Entries of errors that are not persistent are removed
// first.
ShaderLab::IntShader* ParseShader(const char* text, int length, ParsedShader*& parsedOut, ErrorList& errors);

// The name of the shader the parser read last (kept after the parse for the
// builders' messages).
const std::string& GetCurrentShaderName();
void SetCurrentShaderName(const std::string& name);

// Whether a SubProgram of that name is left out for the renderer kind.
bool SubProgramSkippedForRenderer(int rendererKind, const char* name);

} // namespace Mirel
