#pragma once

// The process-wide numbering of shader keyword names by which program
// variants are selected: sixteen built-in keywords at fixed indices, then the
// others in first-use order. At most 31 keywords get an index of their own;
// every further name shares index 31.

#include <string>

namespace Mirel
{

class ShaderKeywordMap
{
public:
    enum
    {
        kMaxKeywords = 31
    };

    static int GetOrCreate(const std::string& name);
};

} // namespace Mirel
