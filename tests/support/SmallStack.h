#pragma once

// Runs work on a thread of its own with a small native stack and waits for
// it: code that recurses once per level of a deep hierarchy runs out of it
// (and crashes the test) where a walk that keeps its path in memory of its
// own does not. The caller's thread only waits meanwhile, so the work may
// touch what the caller's thread owns.

#include "Runtime/Threads/Thread.h"

#include <cstddef>
#include <functional>

namespace MirelTest
{

inline void RunOnSmallStack(size_t stackBytes, const std::function<void()>& work)
{
    Mirel::Thread thread;
    thread.Run(
        [](void* userData) -> void*
        {
            (*static_cast<const std::function<void()>*>(userData))();
            return nullptr;
        },
        const_cast<std::function<void()>*>(&work), stackBytes);
    thread.WaitForExit(false);
}

} // namespace MirelTest
