/*
 * Turns channel names and source and target numbers into the bindings held by a ParsedChannels.
 * BindParsed is the way in: it can have the pair checked by ValidateChannelBinding, stores the
 * source under its target, then marks both in the masks. The masks tell which targets are bound,
 * while the array tells what feeds them.
 */
#include "External/shaderlab/Library/ParsedChannels.h"

#include "External/shaderlab/Library/ErrorList.h"

#include <cstdio>

namespace Mirel
{

namespace
{

const char* const kChannelNames[kParsedChannelCount] = {"VERTEX",   "NORMAL",    "COLOR",
                                                        "TEXCOORD", "TEXCOORD1", "TANGENT"};

} // namespace

ParsedChannels::ParsedChannels()
{
    // -1 marks a target that nothing feeds; 0 would not do, since it is the VERTEX channel.
    for (int& source : sources)
        source = -1;
}

int GetParsedChannelIndex(const std::string& name)
{
    std::string upper = name;
    for (char& c : upper)
    {
        // Only ASCII letters are folded, so the match does not depend on the locale: "texcoord1"
        // becomes "TEXCOORD1" and gives 4.
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    for (int i = 0; i < kParsedChannelCount; ++i)
    {
        if (upper == kChannelNames[i])
            return i;
    }
    return -1;
}

const char* GetShaderChannelName(int source)
{
    return source >= 0 && source < kParsedChannelCount ? kChannelNames[source] : "<none>";
}

bool ValidateChannelBinding(int source, int target, ErrorList& errors)
{
    bool valid = false;
    // Generic attributes, 13 to 28, take any source. Below them the pairs are fixed: normal (1)
    // goes to 3 but colour (2) to 2, and both coordinate sets and the tangent may feed 4 to 12.
    if (target >= kVertexTargetAttr0 && target < kVertexTargetCount)
        valid = true;
    else if (source == 0)
        valid = target == 1;
    else if (source == 1)
        valid = target == 3;
    else if (source == 2)
        valid = target == 2;
    else if (source == 3 || source == 4 || source == 5)
        valid = target >= kVertexTargetTexCoord && target <= 12;
    if (!valid)
    {
        char message[64];
        std::snprintf(message, sizeof(message), "Invalid channel binding (%d to %d)", source, target);
        errors.Add(message, 0, false, false);
    }
    return valid;
}

void SetChannelBindingBits(uint32_t& targetMask, uint32_t& sourceMask, int source, int target)
{
    if (target >= 0 && target < 32)
        targetMask |= 1u << target;
    // A source of -1 becomes 255 here and sets no bit, which also avoids a shift by a negative
    // count.
    int low = source & 0xFF;
    if (low < 32)
        sourceMask |= 1u << low;
}

void BindParsed(ParsedChannels& channels, int source, int target, bool validate, ErrorList* errors)
{
    // Validation needs an error list as well as the flag; a null list skips the check.
    if (validate && errors && !ValidateChannelBinding(source, target, *errors))
        return;
    // Targets come from the scanner's target words; anything else has no slot.
    if (target < 0 || target >= kVertexTargetCount)
        return;
    channels.sources[target] = source;
    SetChannelBindingBits(channels.targetMask, channels.sourceMask, source, target);
}

} // namespace Mirel
