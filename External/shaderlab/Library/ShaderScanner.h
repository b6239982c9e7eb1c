#pragma once

// The shader language's scanner: turns a shader text into the parser's
// tokens. Keywords match in any letter case, and many words are keywords only
// after a particular keyword (comparison functions after ZTest, combiner
// sources inside SetTexture, fog modes inside Fog), so the scanner switches
// between modes as the keywords say. It also counts lines, skips nested block
// comments and handles the #LINE, #WARNING and #ERROR directives.
//
// Each scanner keeps its own state, so several can exist in one process;
// one scanner runs one input at a time.

#include <string>

union SHADERLAB_STYPE;

namespace Mirel
{

class ErrorList;

// What the generated scanner keeps beside its own state.
struct ShaderScannerState
{
    int line = 1;
    ErrorList* errors = nullptr;
    bool ended = false;
    // The mode a directive or a comment returns to.
    int returnMode = 0;
    int commentDepth = 0;
    bool directiveIsWarning = false;
    std::string directiveDigits;
};

// One token with its value, for tests and tools.
struct ShaderToken
{
    int kind = 0;     // the parser's token number; a character's code; 0 at the end
    std::string text; // identifiers, strings and bracket names
    float number = 0.0f;
    int value = 0; // the value of an enumerated keyword

    bool operator==(const ShaderToken& o) const
    {
        return kind == o.kind && text == o.text && number == o.number && value == o.value;
    }
};

class ShaderScanner
{
public:
    ShaderScanner();
    ~ShaderScanner();
    ShaderScanner(const ShaderScanner&) = delete;
    ShaderScanner& operator=(const ShaderScanner&) = delete;

    // Copies the text (followed by two zero bytes) and starts at line 1 in the
    // initial mode. Errors of the scanner (unterminated comments and
    // directives) and the text of #WARNING and #ERROR go to errors.
    void SetInput(const char* text, int length, ErrorList* errors);
    void ReleaseInput();

    // The next token; its value goes to *value. Strings in the value are
    // heap strings that the caller owns from then on.
    int Lex(SHADERLAB_STYPE* value);
    // The next token as a record (strings freed by it).
    ShaderToken NextToken();

    int GetLine() const { return m_State.line; }
    ErrorList* GetErrors() const { return m_State.errors; }

private:
    void* m_Scanner = nullptr;
    void* m_Buffer = nullptr;
    ShaderScannerState m_State;
};

// Adds "Parse error: " + message at line, as the parser's error routine does.
void AddShaderParseError(ErrorList* errors, int line, const std::string& message);

} // namespace Mirel
