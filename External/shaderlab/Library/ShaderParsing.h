#pragma once

// The entry from a shader text to its parsed form, and the services the
// parse uses.

#include <string>

namespace Mirel
{

class ErrorList;
struct ParsedShader;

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

// The name of the shader the parser read last (kept after the parse for the
// builders' messages).
const std::string& GetCurrentShaderName();
void SetCurrentShaderName(const std::string& name);

// Whether a SubProgram of that name is left out for the renderer kind.
bool SubProgramSkippedForRenderer(int rendererKind, const char* name);

} // namespace Mirel
