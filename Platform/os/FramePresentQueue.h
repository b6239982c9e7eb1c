#pragma once

// Hands finished frames from the thread that draws them to a thread of its
// own that shows them, so that the next frame's work does not wait for the
// present.
//
// Three frame buffers are used in turn: the drawing thread fills one
// (BeginFrame, then SubmitFrame) while the present thread shows another,
// and the third lets a present that runs late by up to a frame (its thread
// kept off the core, the X server behind) go unnoticed by the drawing
// thread. The buffers are the caller's (the memory the window's server
// takes the frame from, written by the read-back itself): the queue says
// which of them a frame is in and when each may be written. A frame is never written while it is being shown, nor shown
// before it was submitted whole; frames are shown in the order they were
// submitted, none is dropped: when every buffer is taken the drawing thread
// waits for the oldest. Drain waits until every submitted frame has been shown,
// and the queue's end shows what was still queued, so that the last frame
// reaches the screen.
//
// The present thread runs as a batch thread: woken by a submitted frame, it
// does not take the core from the drawing thread, which goes on with the
// frame's bookkeeping and the next frame; on a machine of one core the
// frame is shown while the drawing thread waits for the display's pace.

#include "Platform/os/OSGLContext.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace Mirel
{

class FramePresentQueue
{
public:
    static constexpr int kBufferCount = 3;

    // A frame: which of the caller's buffers holds its pixels (fixed for
    // the frame's slot, from 0 to kBufferCount - 1), its size, and where it
    // goes in a drawable of the given size.
    struct Frame
    {
        int buffer = 0;
        int width = 0;
        int height = 0;
        LetterboxRect rect;
        int drawableWidth = 0;
        int drawableHeight = 0;
    };

    // `show` runs on the present thread, once for every submitted frame.
    explicit FramePresentQueue(std::function<void(const Frame&)> show);
    // Shows the frames still queued, then ends the present thread.
    ~FramePresentQueue();
    FramePresentQueue(const FramePresentQueue&) = delete;
    FramePresentQueue& operator=(const FramePresentQueue&) = delete;

    // The buffer the next frame goes into, once the present thread is done
    // with it. Only the drawing thread calls these two, in pairs.
    Frame& BeginFrame();
    void SubmitFrame();

    // Returns once every submitted frame has been shown.
    void Drain();

    // Frames shown so far.
    int GetShownCount() const;

private:
    enum class SlotState
    {
        kFree,
        kWriting,
        kQueued,
        kShowing
    };
    struct Slot
    {
        Frame frame;
        SlotState state = SlotState::kFree;
    };

    void Run();
    bool IsIdle() const;

    std::function<void(const Frame&)> m_Show;
    mutable std::mutex m_Mutex;
    std::condition_variable m_Changed;
    Slot m_Slots[kBufferCount];
    // The slot the drawing thread fills next, and the one shown next.
    int m_Write = 0;
    int m_Read = 0;
    int m_Shown = 0;
    bool m_Stopping = false;
    std::thread m_Thread;
};

} // namespace Mirel
