#pragma once

// The stand-in accelerometer: a desktop has none, so samples come from a
// constant reading (a setting; by default the device held upright in
// portrait) or from a replay file, at the update interval the receiver asks
// for, delivered on the main thread when it polls.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace Mirel
{

class MonotonicClock;

struct OSAccelerometerSample
{
    double timestamp; // seconds on the clock
    float x, y, z;    // in g
};

class OSAccelerometer
{
public:
    typedef std::function<void(const OSAccelerometerSample&)> Delegate;

    explicit OSAccelerometer(MonotonicClock& clock);

    void SetConstant(float x, float y, float z);
    // A replay file holds one sample a line: "seconds x y z", the seconds
    // counted from the first poll and not decreasing; blank lines and lines
    // starting with '#' are skipped. On failure (error names the file and
    // line) the previous source stays. After its last sample the replay
    // holds that reading. Only a regular file of at most kMaxReplayFileSize
    // bytes is read (hours of samples).
    bool LoadReplay(const std::string& path, std::string& error);
    static constexpr size_t kMaxReplayFileSize = 64 * 1024 * 1024;
    bool ParseReplay(const std::string& text, std::string& error);

    void SetDelegate(Delegate delegate) { m_Delegate = std::move(delegate); }
    bool HasDelegate() const { return static_cast<bool>(m_Delegate); }
    void SetUpdateInterval(double seconds) { m_Interval = seconds > 0.0 ? seconds : 0.0; }

    // Delivers at most one sample when the update interval has passed.
    void Poll();

private:
    OSAccelerometerSample Reading(double elapsed) const;

    MonotonicClock& m_Clock;
    Delegate m_Delegate;
    double m_Interval = 0.1;
    bool m_Started = false;
    double m_StartTime = 0.0;
    double m_LastDelivery = 0.0;
    bool m_Delivered = false;
    float m_Constant[3] = {0.0f, -1.0f, 0.0f};
    std::vector<OSAccelerometerSample> m_Replay;
};

} // namespace Mirel
