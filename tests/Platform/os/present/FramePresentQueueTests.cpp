#include "Platform/os/FramePresentQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

using namespace Mirel;

namespace
{

using Frame = FramePresentQueue::Frame;

// A frame's every byte is its number's low byte, and its size follows the
// number, so that a frame shown half written, or the wrong frame, shows.
int FrameWidth(int number)
{
    return 3 + number % 5;
}
int FrameHeight(int number)
{
    return 2 + (number / 7) % 4;
}

// The caller's memory behind the queue's buffers.
using Buffers = std::vector<unsigned char>[FramePresentQueue::kBufferCount];

void WriteFrame(Buffers& buffers, Frame& frame, int number)
{
    ASSERT_GE(frame.buffer, 0);
    ASSERT_LT(frame.buffer, FramePresentQueue::kBufferCount);
    std::vector<unsigned char>& pixels = buffers[frame.buffer];
    frame.width = FrameWidth(number);
    frame.height = FrameHeight(number);
    pixels.resize(size_t(frame.width) * size_t(frame.height) * 4);
    // Written in two halves with the core given away between them: a
    // present thread that took the frame early would find it half old.
    const size_t half = pixels.size() / 2;
    std::fill(pixels.begin(), pixels.begin() + std::ptrdiff_t(half), uint8_t(number));
    std::this_thread::yield();
    std::fill(pixels.begin() + std::ptrdiff_t(half), pixels.end(), uint8_t(number));
    frame.rect.width = frame.width;
    frame.rect.height = frame.height;
}

// What the present thread saw: each frame's number, or -1 for a torn one.
struct ShownFrames
{
    Buffers buffers;
    std::mutex mutex;
    std::vector<int> numbers;
    std::atomic<const Frame*> showing{nullptr};

    void Show(const Frame& frame)
    {
        showing = &frame;
        const std::vector<unsigned char>& pixels = buffers[frame.buffer];
        const int number = pixels.empty() ? -1 : pixels[0];
        bool whole = int(pixels.size()) == frame.width * frame.height * 4;
        for (unsigned char byte : pixels)
            whole = whole && byte == number;
        // A present that takes a while, so that the drawing thread catches
        // up and waits for the buffer.
        for (int i = 0; i < 3; ++i)
            std::this_thread::yield();
        showing = nullptr;
        std::lock_guard<std::mutex> lock(mutex);
        numbers.push_back(whole ? number : -1);
    }
};

} // namespace

TEST(FramePresentQueue, ShowsEveryFrameWholeAndInOrderWhileTheNextIsWritten)
{
    ShownFrames shown;
    const int kFrames = 300;
    int handedOutWhileShown = 0;
    {
        FramePresentQueue queue([&](const Frame& frame) { shown.Show(frame); });
        for (int number = 0; number < kFrames; ++number)
        {
            Frame& frame = queue.BeginFrame();
            if (shown.showing.load() == &frame)
                ++handedOutWhileShown;
            WriteFrame(shown.buffers, frame, number);
            queue.SubmitFrame();
        }
    }
    EXPECT_EQ(handedOutWhileShown, 0) << "a buffer was handed out while the present thread showed it";
    ASSERT_EQ(int(shown.numbers.size()), kFrames) << "every frame is shown, none dropped";
    for (int number = 0; number < kFrames; ++number)
        ASSERT_EQ(shown.numbers[size_t(number)], number % 256) << "frame " << number << " (-1: shown torn)";
}

TEST(FramePresentQueue, DrainReturnsOnceEverySubmittedFrameIsShownAndTheEndShowsTheLast)
{
    ShownFrames shown;
    {
        FramePresentQueue queue([&](const Frame& frame) { shown.Show(frame); });
        for (int number = 0; number < 5; ++number)
        {
            WriteFrame(shown.buffers, queue.BeginFrame(), number);
            queue.SubmitFrame();
        }
        queue.Drain();
        EXPECT_EQ(queue.GetShownCount(), 5);
        {
            std::lock_guard<std::mutex> lock(shown.mutex);
            EXPECT_EQ(shown.numbers.size(), 5u);
        }
        // A drain with nothing queued returns at once.
        queue.Drain();

        // The last frame, handed over just before the queue ends, is still
        // shown (the player's last frame at exit).
        WriteFrame(shown.buffers, queue.BeginFrame(), 41);
        queue.SubmitFrame();
    }
    ASSERT_EQ(shown.numbers.size(), 6u);
    EXPECT_EQ(shown.numbers.back(), 41);
}

TEST(FramePresentQueue, AQueueThatShowedNothingEndsAtOnce)
{
    int calls = 0;
    Buffers buffers;
    {
        FramePresentQueue queue([&](const Frame&) { ++calls; });
        // A frame begun but never submitted is not shown.
        WriteFrame(buffers, queue.BeginFrame(), 1);
    }
    EXPECT_EQ(calls, 0);
}
