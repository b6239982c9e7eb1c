/*
 * Converts the text of a queue tag to a queue number. The text is uppercased and matched by prefix
 * against the name table, and what follows the name is read as a signed offset from the base. Sums
 * are held within the range of int.
 */
#include "External/shaderlab/Library/RenderQueueTag.h"

#include "Runtime/Utilities/LogAssert.h"

#include <cstdlib>

namespace Mirel
{

namespace
{

// The length must equal the name's character count, as it bounds the prefix comparison and marks
// where the offset starts.
struct QueueName
{
    const char* name;
    size_t length;
    int base;
};

const QueueName kQueueNames[] = {
    {"BACKGROUND", 10, kBackgroundQueue},   {"GEOMETRY", 8, kGeometryQueue}, {"ALPHATEST", 9, kAlphaTestQueue},
    {"TRANSPARENT", 11, kTransparentQueue}, {"OVERLAY", 7, kOverlayQueue},
};

} // namespace

int ParseRenderQueueTag(const std::string& valueText)
{
    std::string upper = valueText;
    for (char& c : upper)
    {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    for (const QueueName& queue : kQueueNames)
    {
        if (upper.compare(0, queue.length, queue.name) != 0)
            continue;
        if (upper.size() == queue.length)
            return queue.base;
        const char* rest = upper.c_str() + queue.length;
        char* end = nullptr;
        // The sign is read with the digits, so "GEOMETRY-10" gives 2000 - 10 = 1990. When no
        // number follows the name, as in "GEOMETRYX", the search goes on and ends in the error
        // below.
        long offset = std::strtol(rest, &end, 10);
        if (end != rest)
        {
            // Offsets beyond any sensible queue stop at the range of int.
            if (offset > 2147483647L)
                offset = 2147483647L;
            else if (offset < -2147483647L - 1)
                offset = -2147483647L - 1;
            // Added in 64 bits, because base plus a clamped offset can exceed int.
            long long queueValue = static_cast<long long>(queue.base) + offset;
            if (queueValue > 2147483647LL)
                queueValue = 2147483647LL;
            else if (queueValue < -2147483647LL - 1)
                queueValue = -2147483647LL - 1;
            return static_cast<int>(queueValue);
        }
    }
    ReportLogMessageString("Undefined Queue: '" + valueText + "'", 0, "External/shaderlab/Library/intshader", 183,
                           kLogModeError, 0, 0);
    return kGeometryQueue;
}

} // namespace Mirel
