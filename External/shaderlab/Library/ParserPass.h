#pragma once

// The passes of a parsed sub-shader: a normal pass with its state, programs
// and texture stages; a UsePass naming a pass of another shader; a GrabPass.

#include "External/shaderlab/Library/ParsedState.h"
#include "External/shaderlab/Library/ParsedSubProgram.h"
#include "External/shaderlab/Library/TextureBinding.h"

#include <memory>
#include <string>
#include <vector>

namespace Mirel
{

enum ParserPassKind
{
    kParserPassNormal = 0,
    kParserPassUse = 1,
    kParserPassGrab = 2,
};

enum
{
    kProgramSlotCount = 3, // slot 0 never filled, 1 vertex, 2 fragment
    kProgramSlotVertex = 1,
    kProgramSlotFragment = 2,
};

class ParserBasePass
{
public:
    explicit ParserBasePass(ParserPassKind kind)
        : m_Kind(kind)
    {
    }
    virtual ~ParserBasePass() = default;
    ParserPassKind GetKind() const { return m_Kind; }

private:
    ParserPassKind m_Kind;
};

class ParserPass : public ParserBasePass
{
public:
    ParserPass()
        : ParserBasePass(kParserPassNormal)
    {
    }
    ParsedState state;
    std::unique_ptr<ParsedProgram> programs[kProgramSlotCount];
    std::vector<ShaderLab::TextureBinding> textures;
};

class ParserUsePass : public ParserBasePass
{
public:
    ParserUsePass()
        : ParserBasePass(kParserPassUse)
    {
    }
    std::string text; // as written: shader name, "/", pass name
};

class ParserGrabPass : public ParserBasePass
{
public:
    ParserGrabPass()
        : ParserBasePass(kParserPassGrab)
    {
    }
    std::string name; // upper case
    std::string textureName;
    ShaderTagMap tags;
};

} // namespace Mirel
