/*
 * Collects figures for each frame in parallel vectors and turns them into lines of text. Entry i
 * of each vector belongs to frame i, so callers add them in frame order; the vectors may differ in
 * length, and lengths are checked before an entry is read. The summaries leave out entry 0 and
 * therefore need at least two entries. Times are held in seconds and become milliseconds on the
 * way out. A separate parser finds the process's start time in its stat text.
 */
#include "Classes/FrameTimeStatistics.h"

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <sstream>

namespace Mirel
{

void FrameTimeStatistics::AddFrame(double seconds)
{
    m_Frames.push_back(seconds);
}

double FrameTimeStatistics::GetMeanMilliseconds() const
{
    if (m_Frames.size() < 2)
        return 0.0;
    // Both the sum and the divisor leave out the first frame: frames of 500, 10 and 20 ms give 30
    // / 2 = 15 ms.
    const double sum = std::accumulate(m_Frames.begin() + 1, m_Frames.end(), 0.0);
    return sum * 1000.0 / double(m_Frames.size() - 1);
}

double FrameTimeStatistics::GetMedianMilliseconds() const
{
    if (m_Frames.size() < 2)
        return 0.0;
    // Sorts a copy, because the order of m_Frames is what ties it to the other vectors.
    std::vector<double> sorted(m_Frames.begin() + 1, m_Frames.end());
    std::sort(sorted.begin(), sorted.end());
    const size_t n = sorted.size();
    // An even count takes the mean of the two middle values: 10, 20, 30 and 40 ms give 25 ms.
    const double median = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2.0;
    return median * 1000.0;
}

double FrameTimeStatistics::GetMaxMilliseconds() const
{
    if (m_Frames.size() < 2)
        return 0.0;
    return *std::max_element(m_Frames.begin() + 1, m_Frames.end()) * 1000.0;
}

std::string FrameTimeStatistics::FormatLine() const
{
    char line[256];
    const double firstDrawn = m_FirstFrameDrawn * 1000.0;
    if (m_Frames.size() < 2)
        std::snprintf(line, sizeof(line),
                      "Frame time: no frames after the first; first frame drawn %.1f ms after process start",
                      firstDrawn);
    else
        std::snprintf(line, sizeof(line),
                      "Frame time over %d frames after the first: mean %.3f ms, median %.3f ms, max %.3f ms; first "
                      "frame drawn %.1f ms after process start",
                      int(m_Frames.size() - 1), GetMeanMilliseconds(), GetMedianMilliseconds(), GetMaxMilliseconds(),
                      firstDrawn);
    return line;
}

std::string FrameTimeStatistics::FormatDrawCallLine() const
{
    if (m_DrawCalls.size() < 2)
        return std::string();
    std::vector<int> sorted(m_DrawCalls.begin() + 1, m_DrawCalls.end());
    std::sort(sorted.begin(), sorted.end());
    char line[160];
    // For an even count this median is the upper of the two middle values, not their mean: 10, 20,
    // 30 and 40 give index 2, which is 30, a count that a frame really had.
    std::snprintf(line, sizeof(line), "Draw calls over %d frames after the first: median %d, min %d, max %d a frame",
                  int(sorted.size()), sorted[sorted.size() / 2], sorted.front(), sorted.back());
    return line;
}

std::string FrameTimeStatistics::FormatFirstPictureLine() const
{
    // Looks no further than the frames that have both a time and a draw count, so the indexing
    // below stays in range.
    const size_t count = std::min(m_Frames.size(), m_DrawCalls.size());
    size_t first = 0;
    // Stops at a frame that draws and whose successor draws too. Draw calls of 0, 5, 0, 12, 14
    // pass over index 1, since index 2 draws nothing, and stop at index 3, which is printed as
    // frame 4. The last counted frame has no successor and qualifies by its own draws.
    while (first < count && (m_DrawCalls[first] <= 0 || (first + 1 < count && m_DrawCalls[first + 1] <= 0)))
        ++first;
    if (first == count)
        return std::string();
    const double drawnAt = first < m_DrawnAt.size() ? m_DrawnAt[first] : 0.0;
    char line[200];
    int length = std::snprintf(line, sizeof(line),
                               "First frame with draw calls: frame %d, drawn %.1f ms after process start, its work "
                               "%.3f ms",
                               int(first + 1), drawnAt * 1000.0, m_Frames[first] * 1000.0);
    // The found frame counts as the first of the ten: from index 3 the tenth is index 12. snprintf
    // returns the length it wanted, so the second part is added only when the first part fitted.
    const size_t tenth = first + 9;
    if (tenth < m_Frames.size() && length > 0 && size_t(length) < sizeof(line))
        std::snprintf(line + length, sizeof(line) - size_t(length), "; the tenth frame from it %.3f ms",
                      m_Frames[tenth] * 1000.0);
    return line;
}

std::string FrameTimeStatistics::FormatFrameList() const
{
    std::string list;
    char line[64];
    for (size_t i = 0; i < m_Frames.size(); ++i)
    {
        std::snprintf(line, sizeof(line), "%d %.3f %d", int(i + 1), m_Frames[i] * 1000.0,
                      i < m_DrawCalls.size() ? m_DrawCalls[i] : -1);
        list += line;
        // The columns are read by position: a frame with a compile count
        // keeps the processor time's place.
        if (i < m_ThreadTimes.size())
        {
            std::snprintf(line, sizeof(line), " %.3f", m_ThreadTimes[i] * 1000.0);
            list += line;
        }
        else if (!m_CompiledMethods.empty())
            list += " -1";
        if (!m_CompiledMethods.empty())
        {
            std::snprintf(line, sizeof(line), " %lld", i < m_CompiledMethods.size() ? m_CompiledMethods[i] : -1LL);
            list += line;
        }
        list += '\n';
    }
    return list;
}

bool ParseProcessStartTicks(const std::string& stat, unsigned long long& startTicks)
{
    // The fields after the command name start at the last ')': the state
    // is the third field, so the start time is the twentieth after it.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return false;
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    // Skips fields 3 to 21, so that the next read is field 22. Searching from the end copes with a
    // name such as "(a) b)".
    for (int i = 0; i < 19; ++i)
    {
        if (!(fields >> field))
            return false;
    }
    // A field that is not a number also gives false; startTicks is to be used only after true.
    return bool(fields >> startTicks);
}

} // namespace Mirel
