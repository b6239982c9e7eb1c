#pragma once

// What the parser keeps during one parse: the shader being built, the error
// list, the stack of render-state copies (its bottom entry holds the
// defaults), the program slots of the pass being parsed and the scanner.

#include "External/shaderlab/Library/ParsedShader.h"
#include "External/shaderlab/Library/ParsedState.h"
#include "External/shaderlab/Library/ShaderScanner.h"

#include <memory>
#include <string>
#include <vector>

namespace Mirel
{

class ErrorList;

struct ShaderParserContext
{
    ParsedShader* shader = nullptr;
    ErrorList* errors = nullptr;
    std::vector<ParsedState> states;
    std::unique_ptr<ParsedProgram> programs[kProgramSlotCount];
    bool skipSubProgram = false;
    int rendererKind = 0;
    std::string shaderName;
    ShaderScanner scanner;

    ParsedState& State() { return states.back(); }
    void PushState() { states.push_back(states.back()); }
    void PopState()
    {
        if (states.size() > 1)
            states.pop_back();
    }
    // "Parse error: " + message at the scanner's current line.
    void Error(const char* message) { AddShaderParseError(errors, scanner.GetLine(), message); }
    void AddError(const std::string& message) { AddErrorAt(message, scanner.GetLine()); }
    void AddErrorAt(const std::string& message, int line);
};

// Runs the generated parser: 0 success, 1 abandoned after a syntax error,
// 2 out of stack memory.
int RunShaderParser(ShaderParserContext& context);

// A number of the text as an int: truncated toward zero, and held within the
// range of int (numbers have no exponent, but may have many digits).
int ShaderNumberToInt(float number);

} // namespace Mirel
