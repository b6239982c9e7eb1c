#include "External/shaderlab/Library/ShaderKeywordMap.h"

#include <map>

namespace Mirel
{

namespace
{

std::map<std::string, int>* gKeywords = nullptr;

const char* const kBuiltinKeywords[] = {
    "SPOT",         "DIRECTIONAL",  "DIRECTIONAL_COOKIE",    "POINT",
    "POINT_COOKIE", "SHADOWS_OFF",  "SHADOWS_DEPTH",         "SHADOWS_SCREEN",
    "SHADOWS_CUBE", "SHADOWS_SOFT", "SHADOWS_SPLIT_SPHERES", "SHADOWS_NATIVE",
    "LIGHTMAP_OFF", "LIGHTMAP_ON",  "VERTEXLIGHT_ON",        "SOFTPARTICLES_ON",
};

} // namespace

int ShaderKeywordMap::GetOrCreate(const std::string& name)
{
    if (!gKeywords)
    {
        gKeywords = new std::map<std::string, int>();
        for (const char* keyword : kBuiltinKeywords)
            gKeywords->emplace(keyword, static_cast<int>(gKeywords->size()));
    }
    std::map<std::string, int>::iterator found = gKeywords->find(name);
    if (found != gKeywords->end())
        return found->second;
    if (gKeywords->size() >= kMaxKeywords)
        return kMaxKeywords;
    int index = static_cast<int>(gKeywords->size());
    gKeywords->emplace(name, index);
    return index;
}

void ShaderKeywordMap::Cleanup()
{
    delete gKeywords;
    gKeywords = nullptr;
}

} // namespace Mirel
