#pragma once

// Which mesh channel feeds which vertex input, as a shader's BindChannels
// block or a program's Bind lines state it. Sources are the mesh channels
// (0 VERTEX, 1 NORMAL, 2 COLOR, 3 TEXCOORD, 4 TEXCOORD1, 5 TANGENT); targets
// the vertex inputs (0 none, 1 vertex, 2 colour, 3 normal, 4 the generic
// texture coordinate, 5-12 the coordinates of units 0-7, 13-28 generic
// attributes 0-15).

#include <cstdint>
#include <string>

namespace Mirel
{

class ErrorList;

enum
{
    kParsedChannelCount = 6,
    kVertexTargetCount = 29,
    kVertexTargetTexCoord = 4,
    kVertexTargetTexCoord0 = 5,
    kVertexTargetAttr0 = 13,
};

struct ParsedChannels
{
    int sources[kVertexTargetCount];
    uint32_t targetMask = 0;
    uint32_t sourceMask = 0;

    ParsedChannels();
    bool IsBound(int target) const { return (targetMask & (1u << target)) != 0; }
};

// The index of the channel name, upper-cased, among the sources; -1 when it
// is none of them.
int GetParsedChannelIndex(const std::string& name);
// The text of a source channel for messages and tests.
const char* GetShaderChannelName(int source);

// Whether source may feed target; a pair that may not adds
// "Invalid channel binding (%d to %d)" at line 0 and answers false.
bool ValidateChannelBinding(int source, int target, ErrorList& errors);

// The parser's binding: with validation a rejected pair is not stored.
void BindParsed(ParsedChannels& channels, int source, int target, bool validate, ErrorList* errors);

// Sets the bits of one binding in the two masks.
void SetChannelBindingBits(uint32_t& targetMask, uint32_t& sourceMask, int source, int target);

} // namespace Mirel
