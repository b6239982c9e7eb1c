/*
 * Runs two start-up jobs on threads of their own and joins them. Begin and Finish share one record
 * whose mutex covers both starting and joining; Finish and the exit handler end in the same Join.
 */
#include "Classes/StartupOverlap.h"
#include "Platform/audio/AudioSystem.h"
#include "Platform/os/OSGLContext.h"
#include "Platform/os/OSProcessSetup.h"
#include "Runtime/Mono/ManagedRuntime.h"

#include <cstdlib>
#include <mutex>
#include <thread>

namespace Mirel
{

namespace
{

struct OverlapThreads
{
    std::mutex lock;
    std::thread driver;
    std::thread audio;

    // A joined thread is no longer joinable, so a repeated call falls through.
    void Join()
    {
        std::lock_guard<std::mutex> guard(lock);
        if (driver.joinable())
            driver.join();
        if (audio.joinable())
            audio.join();
    }
};

OverlapThreads& GetOverlapThreads()
{
    // Never destroyed: exit handlers may still join it after static
    // destructors ran.
    static OverlapThreads* threads = new OverlapThreads;
    return *threads;
}

void JoinAtExit()
{
    StartupOverlap::Finish();
}

} // namespace

void StartupOverlap::Begin()
{
    OverlapThreads& threads = GetOverlapThreads();
    std::lock_guard<std::mutex> guard(threads.lock);
    if (threads.driver.joinable() || threads.audio.joinable())
        return;
    // The environment is final before the first thread starts.
    KeepDriverShaderCacheOffDisk();
    PrepareManagedRuntimeEnvironment();
    // Registered before a thread exists: if that fails, none is started, because nothing would
    // join it at exit.
    if (std::atexit(JoinAtExit) != 0)
        return;
    threads.driver = std::thread(LoadGLDriver);
    threads.audio = std::thread(AudioSystem::PrepareLibrary);
}

void StartupOverlap::Finish()
{
    GetOverlapThreads().Join();
}

} // namespace Mirel
