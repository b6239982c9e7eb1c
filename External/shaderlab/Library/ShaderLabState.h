#pragma once

// The shader language's process-wide state, in one record: made by
// ShaderLab::InstallShaderLab, destroyed by ShaderLab::CleanupShaderLab,
// started over by tests through ResetLayerStateForTests("shader language").
// Private to the shader language's sources.

#include "Runtime/Utilities/LayerState.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Mirel
{
namespace ShaderLab
{

class PropertySheet;
class TexEnv;

// Tag names compare without regard to ASCII letter case.
struct CaseInsensitiveLess
{
    bool operator()(const std::string& a, const std::string& b) const;
};

struct ShaderLabState
{
    enum
    {
        kDimensionCount = 6
    };

    ShaderLabState();
    ~ShaderLabState();
    ShaderLabState(const ShaderLabState&) = delete;
    ShaderLabState& operator=(const ShaderLabState&) = delete;

    // Property name text → ID, byte-wise ordered. Built-in names are entered
    // too, with their tagged IDs, once they have been looked up.
    std::map<std::string, int> propertyNames;
    // Tag text → ID, and the first spelling of each ID.
    std::map<std::string, int, CaseInsensitiveLess> tagIDs;
    std::vector<std::string> tagNames;
    // Keyword → index; the built-in keywords are entered on the first lookup.
    std::map<std::string, int> keywords;
    // The name of the shader the parser read last.
    std::string currentShaderName;
    // Values set for all shaders, and one texture environment without a
    // texture per dimension.
    std::unique_ptr<PropertySheet> globalProperties;
    std::unique_ptr<TexEnv> defaultTexEnvs[kDimensionCount];
    int globalMaximumLOD = 2147483647;
};

extern LayerState<ShaderLabState> gShaderLabState;

} // namespace ShaderLab
} // namespace Mirel
