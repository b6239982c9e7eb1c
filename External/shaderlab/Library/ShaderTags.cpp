/*
 * Interns tag text in the state behind gShaderLabState, which must exist before either call. A map
 * leads from text to ID and a vector from ID back to text.
 */
#include "External/shaderlab/Library/ShaderTags.h"

#include "External/shaderlab/Library/ShaderLabState.h"

#include <map>
#include <vector>

namespace Mirel
{

int GetTagID(const std::string& text)
{
    ShaderLab::ShaderLabState& state = *ShaderLab::gShaderLabState;
    std::map<std::string, int, ShaderLab::CaseInsensitiveLess>::iterator found = state.tagIDs.find(text);
    if (found != state.tagIDs.end())
        return found->second;
    // The map's size is also the next free vector index, so both containers must grow together:
    // the third tag gets ID 2.
    int id = static_cast<int>(state.tagIDs.size());
    state.tagIDs.emplace(text, id);
    state.tagNames.push_back(text);
    return id;
}

std::string GetTagName(int id)
{
    const ShaderLab::ShaderLabState& state = *ShaderLab::gShaderLabState;
    if (id < 0 || id >= static_cast<int>(state.tagNames.size()))
        return "<unknown tag>";
    return state.tagNames[id];
}

} // namespace Mirel
