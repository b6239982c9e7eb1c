/*
 * Records parser errors by line, dropping them when there is no error list, and converts parsed
 * numbers to int.
 */
#include "External/shaderlab/Library/ShaderParserContext.h"

#include "External/shaderlab/Library/ErrorList.h"

#include <climits>

namespace Mirel
{

void ShaderParserContext::AddErrorAt(const std::string& message, int line)
{
    if (errors)
        errors->Add(message, line, false, false);
}

int ShaderNumberToInt(float number)
{
    // Only NaN differs from itself. The limits are tested before the cast, which is undefined for
    // values outside int.
    if (!(number == number))
        return 0;
    if (number >= 2147483647.0f)
        return INT_MAX;
    if (number <= -2147483648.0f)
        return INT_MIN;
    return static_cast<int>(number);
}

} // namespace Mirel
