/*
 * Numbers shader keywords through the map in the shared shader state, entering the built-in names
 * before the first lookup so that they take the lowest indices.
 */
#include "External/shaderlab/Library/ShaderKeywordMap.h"

#include "External/shaderlab/Library/ShaderLabState.h"

#include <map>

namespace Mirel
{

namespace
{

// The position here becomes the index, from SPOT at 0 to SOFTPARTICLES_ON at 15, so reordering
// renumbers the keywords.
const char* const kBuiltinKeywords[] = {
    "SPOT",         "DIRECTIONAL",  "DIRECTIONAL_COOKIE",    "POINT",
    "POINT_COOKIE", "SHADOWS_OFF",  "SHADOWS_DEPTH",         "SHADOWS_SCREEN",
    "SHADOWS_CUBE", "SHADOWS_SOFT", "SHADOWS_SPLIT_SPHERES", "SHADOWS_NATIVE",
    "LIGHTMAP_OFF", "LIGHTMAP_ON",  "VERTEXLIGHT_ON",        "SOFTPARTICLES_ON",
};

} // namespace

int ShaderKeywordMap::GetOrCreate(const std::string& name)
{
    std::map<std::string, int>& keywords = ShaderLab::gShaderLabState->keywords;
    if (keywords.empty())
    {
        for (const char* keyword : kBuiltinKeywords)
            keywords.emplace(keyword, static_cast<int>(keywords.size()));
    }
    std::map<std::string, int>::iterator found = keywords.find(name);
    if (found != keywords.end())
        return found->second;
    // Indices 0 to 30 are unique, which leaves 15 after the built-in names. Names beyond that are
    // not stored and share 31, the top bit of a ShaderKeywordSet.
    if (keywords.size() >= kMaxKeywords)
        return kMaxKeywords;
    int index = static_cast<int>(keywords.size());
    keywords.emplace(name, index);
    return index;
}

} // namespace Mirel
