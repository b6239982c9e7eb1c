#include "External/shaderlab/Library/FastPropertyName.h"

#include "External/shaderlab/Library/BuiltinShaderParamNames.h"
#include "External/shaderlab/Library/ShaderLabState.h"

#include <map>
#include <string>

namespace Mirel
{

namespace
{

// The next ordinary ID. The table of names is the shader language's state,
// but an ID is handed out once per process: IDs kept across the layer's
// clean-up or a test's reset (a function's cached ID, a shader still alive)
// must never come to mean another name.
int gNextOrdinary = 0;

} // namespace

void FastPropertyName::Init(const char* name)
{
    std::map<std::string, int>& registry = ShaderLab::gShaderLabState->propertyNames;
    std::map<std::string, int>::iterator found = registry.find(name);
    if (found != registry.end())
    {
        index = found->second;
        return;
    }
    // The tables are searched before the counter is touched, so built-in
    // names never take a sequence number.
    int builtin = 0;
    if (GetBuiltinVectorParamIndex(name, &builtin))
        index = static_cast<int>(builtin | kBuiltinVectorTag);
    else if (GetBuiltinMatrixParamIndex(name, &builtin))
        index = static_cast<int>(builtin | kBuiltinMatrixTag);
    else if (GetBuiltinTexParamIndex(name, &builtin))
        index = static_cast<int>(builtin | kBuiltinTexTag);
    else
        index = gNextOrdinary++;
    registry.emplace(name, index);
}

const char* FastPropertyName::GetName() const
{
    if (index == -1)
        return "<noninit>";
    // Only Init makes tagged IDs, so their index is in range; a made-up one
    // prints like an unknown number rather than reading past a table.
    unsigned tag = static_cast<unsigned>(index) & kTagMask;
    int builtin = BuiltinIndex();
    if (tag == kBuiltinTexTag)
        return builtin < kBuiltinTexCount ? GetBuiltinTexParamName(builtin) : "<noninit>";
    if (tag == kBuiltinVectorTag)
        return builtin < kBuiltinVectorCount ? GetBuiltinVectorParamName(builtin) : "<noninit>";
    if (tag == kBuiltinMatrixTag)
        return builtin < kBuiltinMatrixCount ? GetBuiltinMatrixParamName(builtin) : "<noninit>";
    for (const std::pair<const std::string, int>& entry : ShaderLab::gShaderLabState->propertyNames)
    {
        if (entry.second == index)
            return entry.first.c_str();
    }
    return "<noninit>";
}

} // namespace Mirel
