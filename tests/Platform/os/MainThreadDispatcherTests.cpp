/*
 * Hands work from a second thread to the thread that calls RunPending, and checks that
 * PerformAndWait blocks until the work has run or the dispatcher is stopped.
 */
#include "Platform/os/MainThreadDispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Mirel;

TEST(MainThreadDispatcher, WorkRunsOnTheMainThreadAndTheCallerWaitsForIt)
{
    MainThreadDispatcher dispatcher;
    const std::thread::id mainThread = std::this_thread::get_id();
    std::atomic<int> ran{0};
    std::atomic<bool> allOnMain{true};
    std::atomic<int> returnedAfterRun{0};
    std::thread caller(
        [&]
        {
            for (int i = 0; i < 20; ++i)
            {
                // No other thread queues work here, so ran must be exactly one higher once
                // PerformAndWait returns.
                const int before = ran;
                ASSERT_TRUE(dispatcher.PerformAndWait(
                    [&]
                    {
                        allOnMain = allOnMain && std::this_thread::get_id() == mainThread;
                        ++ran;
                    }));
                returnedAfterRun += ran == before + 1 ? 1 : 0;
            }
        });
    // The main thread has to pump before it joins: the caller blocks on its first item until
    // RunPending runs it, so joining first would deadlock.
    while (ran < 20)
        dispatcher.RunPending(0.01);
    caller.join();
    EXPECT_TRUE(allOnMain);
    EXPECT_EQ(returnedAfterRun, 20) << "each call returns only once its work has run";
}

TEST(MainThreadDispatcher, StopReleasesAWaitingCallerAndRefusesMore)
{
    MainThreadDispatcher dispatcher;
    std::atomic<bool> result{true};
    std::thread caller([&] { result = dispatcher.PerformAndWait([] {}); });
    // Stop may come before or after the caller queues its work; the result must be false either
    // way.
    dispatcher.Stop();
    caller.join();
    EXPECT_FALSE(result) << "a stopped main thread runs nothing";
    EXPECT_FALSE(dispatcher.PerformAndWait([] {}));
    EXPECT_FALSE(dispatcher.RunPending(0.0));
}
