#pragma once

// The player's frame times for the line it prints at the end of a counted
// run (--quit-after): the time each frame's work took, and how long after
// the process started the first frame was drawn. The first frame is kept
// out of the frame times: it carries the first uploads and first-use set-up.

#include <string>
#include <vector>

namespace Mirel
{

class FrameTimeStatistics
{
public:
    // A frame's work in seconds; the first call is the first frame.
    void AddFrame(double seconds);
    // The graphics device's draw calls of a frame, in the same order as the
    // frames (the first is left out of the line as well).
    void AddDrawCalls(int drawCalls) { m_DrawCalls.push_back(drawCalls); }
    // The processor time the main thread spent on a frame, in seconds, in
    // the same order: what the frame cost with the waits for other work on
    // its core left out (a figure that holds on a loaded machine).
    void AddThreadTime(double seconds) { m_ThreadTimes.push_back(seconds); }
    // The methods the managed runtime compiled during a frame, in the same
    // order; -1 where they were not counted.
    void AddCompiledMethods(long long methods) { m_CompiledMethods.push_back(methods); }
    // When the first frame had been drawn, in seconds since the process
    // started.
    void SetFirstFrameDrawn(double secondsSinceProcessStart) { m_FirstFrameDrawn = secondsSinceProcessStart; }
    // When a frame had been drawn, in seconds since the process started, in
    // the same order as the frames.
    void AddFrameDrawnAt(double secondsSinceProcessStart) { m_DrawnAt.push_back(secondsSinceProcessStart); }

    int GetFrameCount() const { return int(m_Frames.size()); }
    // Of the frames after the first, in milliseconds (0 without any).
    double GetMeanMilliseconds() const;
    double GetMedianMilliseconds() const;
    double GetMaxMilliseconds() const;

    // "Frame time over N frames after the first: mean M ms, median D ms,
    // max X ms; first frame drawn F ms after process start", or without
    // frames after the first "Frame time: no frames after the first; ...".
    std::string FormatLine() const;
    // "Draw calls over N frames after the first: median D, min A, max B a
    // frame"; empty without frames after the first.
    std::string FormatDrawCallLine() const;
    // "First frame with draw calls: frame N, drawn D ms after process
    // start, its work W ms; the tenth frame from it T ms", where the first
    // screen a run shows pays for its first uploads and the driver's first
    // compiles, and its tenth frame no longer does (the part after ';' only
    // when the run went that far); empty when no frame drew anything. Needs
    // the draw calls of every frame. A screen draws frame after frame: a
    // frame that draws between frames that draw nothing (a start-up frame
    // that readies the driver with draws beside the screen) shows none and
    // is passed over.
    std::string FormatFirstPictureLine() const;
    // Every frame, the first too, a line each: "N W D" (the frame's number
    // from 1, its work in milliseconds to three places, its draw calls, -1
    // where they were not counted), for a tool that finds when a screen
    // opened and what its first frames cost; then, where it was counted,
    // the main thread's processor time of the frame in milliseconds; then,
    // where the compiled methods were added, their number (-1 where they
    // were not counted), after a processor time of -1 where that was not.
    std::string FormatFrameList() const;

private:
    std::vector<double> m_Frames;
    std::vector<int> m_DrawCalls;
    std::vector<double> m_ThreadTimes;
    std::vector<long long> m_CompiledMethods;
    std::vector<double> m_DrawnAt;
    double m_FirstFrameDrawn = 0.0;
};

// The process's start time in clock ticks since boot, read from the text of
// /proc/<pid>/stat (its 22nd field; the command name in parentheses may
// hold spaces and parentheses); false when the text does not have it.
bool ParseProcessStartTicks(const std::string& stat, unsigned long long& startTicks);

} // namespace Mirel
