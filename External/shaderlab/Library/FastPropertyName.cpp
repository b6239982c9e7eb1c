#include "External/shaderlab/Library/FastPropertyName.h"

#include "External/shaderlab/Library/BuiltinShaderParamNames.h"

#include <map>
#include <string>

namespace Mirel
{

namespace
{

// Name text → ID, byte-wise ordered; created by the first Init. Built-in
// names are entered too, with their tagged IDs, once they have been looked up.
std::map<std::string, int>* gRegistry = nullptr;
int gNextOrdinary = 0;

} // namespace

void FastPropertyName::Init(const char* name)
{
    if (!gRegistry)
        gRegistry = new std::map<std::string, int>();
    std::map<std::string, int>::iterator found = gRegistry->find(name);
    if (found != gRegistry->end())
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
    gRegistry->emplace(name, index);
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
    if (gRegistry)
    {
        for (const std::pair<const std::string, int>& entry : *gRegistry)
        {
            if (entry.second == index)
                return entry.first.c_str();
        }
    }
    return "<noninit>";
}

void FastPropertyName::Cleanup()
{
    delete gRegistry;
    gRegistry = nullptr;
}

void FastPropertyName::ResetForTests()
{
    Cleanup();
    gNextOrdinary = 0;
}

} // namespace Mirel
