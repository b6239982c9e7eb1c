/*
 * Supplies accelerometer samples from memory and hands them to one delegate. LoadReplay reads a
 * file and passes its text to ParseReplay, which fills m_Replay; SetConstant empties that list, so
 * a non-empty list means the replay is the source. Poll starts counting elapsed time at its first
 * call with a delegate set, asks Reading for the sample at that time and passes it on.
 */
#include "Platform/os/OSAccelerometer.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/MonotonicClock.h"

#include <cmath>
#include <sstream>

namespace Mirel
{

OSAccelerometer::OSAccelerometer(MonotonicClock& clock)
    : m_Clock(clock)
{
}

void OSAccelerometer::SetConstant(float x, float y, float z)
{
    m_Constant[0] = x;
    m_Constant[1] = y;
    m_Constant[2] = z;
    m_Replay.clear();
}

bool OSAccelerometer::LoadReplay(const std::string& path, std::string& error)
{
    const std::string name = "Accelerometer replay file '" + path + "'";
    std::string text;
    if (!ReadNamedRegularFile(name, path, kMaxReplayFileSize, text, error))
        return false;
    if (!ParseReplay(text, error))
    {
        error = name + ": " + error;
        return false;
    }
    return true;
}

bool OSAccelerometer::ParseReplay(const std::string& text, std::string& error)
{
    std::vector<OSAccelerometerSample> samples;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line))
    {
        ++number;
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#')
            continue;
        std::istringstream fields(line);
        OSAccelerometerSample sample;
        std::string rest;
        // A fifth field also refuses the line. Equal timestamps are accepted.
        if (!(fields >> sample.timestamp >> sample.x >> sample.y >> sample.z) || (fields >> rest) ||
            !std::isfinite(sample.timestamp) || !std::isfinite(sample.x) || !std::isfinite(sample.y) ||
            !std::isfinite(sample.z) || sample.timestamp < 0.0 ||
            (!samples.empty() && sample.timestamp < samples.back().timestamp))
        {
            error = "line " + std::to_string(number) + " is not \"seconds x y z\" in time order";
            return false;
        }
        samples.push_back(sample);
    }
    if (samples.empty())
    {
        error = "no samples";
        return false;
    }
    // Swapping only after every line has parsed leaves the old source untouched on failure.
    m_Replay.swap(samples);
    return true;
}

OSAccelerometerSample OSAccelerometer::Reading(double elapsed) const
{
    OSAccelerometerSample sample{0.0, m_Constant[0], m_Constant[1], m_Constant[2]};
    // The last sample at or before elapsed wins: with times 0, 1 and 1, a reading at 1.5 gives the
    // third. Stopping early relies on the time order ParseReplay enforces.
    for (const OSAccelerometerSample& replayed : m_Replay)
    {
        if (replayed.timestamp > elapsed)
            break;
        sample = replayed;
    }
    // Before the replay's first time its first sample stands in, not the constant.
    if (!m_Replay.empty() && elapsed < m_Replay.front().timestamp)
        sample = m_Replay.front();
    return sample;
}

void OSAccelerometer::Poll()
{
    if (!m_Delegate)
        return;
    const double now = m_Clock.GetSecondsSinceStartup();
    if (!m_Started)
    {
        m_Started = true;
        m_StartTime = now;
    }
    // A hair of slack so that polls landing exactly on the interval are not
    // pushed a whole poll later by rounding.
    if (m_Delivered && now - m_LastDelivery < m_Interval - 1e-9)
        return;
    OSAccelerometerSample sample = Reading(now - m_StartTime);
    // The receiver gets clock time, not the replay's own seconds.
    sample.timestamp = now;
    m_Delivered = true;
    m_LastDelivery = now;
    m_Delegate(sample);
}

} // namespace Mirel
