/*
 * Picks the light mode of a pass from its tags and packs it, with an option bit, into one word.
 * GetPassLightMode finds the LIGHTMODE tag by ID, uppercases its text and searches the name table.
 * REQUIREOPTIONS is read separately and affects the packed word, not the returned mode.
 */
#include "External/shaderlab/Library/PassLightMode.h"

#include "External/shaderlab/Library/ShaderTags.h"
#include "Runtime/Utilities/LogAssert.h"

#include <string>

namespace Mirel
{

namespace
{

// The position of a name is returned as the mode, so the order must match PassLightMode.
const char* const kLightModeNames[kLightModeCount] = {
    "ALWAYS",     "VERTEX",      "VERTEXLM",     "VERTEXLMRGBM", "FORWARDBASE",
    "FORWARDADD", "PREPASSBASE", "PREPASSFINAL", "SHADOWCASTER", "SHADOWCOLLECTOR",
};

std::string ToUpper(std::string text)
{
    for (char& c : text)
    {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

} // namespace

const char* GetLightModeName(int lightMode)
{
    // An index out of range gives an empty string rather than null.
    return lightMode >= 0 && lightMode < kLightModeCount ? kLightModeNames[lightMode] : "";
}

int GetPassLightMode(const ShaderTagMap& tags, bool lighting, uint32_t* word)
{
    int mode = lighting ? kLightModeVertex : kLightModeAlways;
    ShaderTagMap::const_iterator found = tags.find(GetTagID("LIGHTMODE"));
    if (found != tags.end())
    {
        std::string value = GetTagName(found->second);
        std::string upper = ToUpper(value);
        mode = -1;
        for (int i = 0; i < kLightModeCount; ++i)
        {
            if (upper == kLightModeNames[i])
            {
                mode = i;
                break;
            }
        }
        if (mode < 0)
        {
            ReportLogMessageString("Invalid lightMode: " + value, 0, "External/shaderlab/Library/pass", 446,
                                   kLogModeError, 0, 0);
            mode = kLightModeAlways;
        }
    }
    uint32_t requirements = 0;
    ShaderTagMap::const_iterator options = tags.find(GetTagID("REQUIREOPTIONS"));
    if (options != tags.end() && ToUpper(GetTagName(options->second)).find("SOFTVEGETATION") != std::string::npos)
        requirements = 1;
    // The mode is never negative by now, so the shift is well defined: shadow caster with soft
    // vegetation gives (8 << 16) | 1 = 0x80001.
    if (word)
        *word = (static_cast<uint32_t>(mode) << 16) | requirements;
    return mode;
}

} // namespace Mirel
