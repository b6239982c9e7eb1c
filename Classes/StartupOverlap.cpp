#include "Classes/StartupOverlap.h"
#include "Platform/audio/AudioSystem.h"

#include <mutex>
#include <thread>

namespace Mirel
{

namespace
{

struct OverlapThreads
{
    std::mutex lock;
    std::thread audio;

    void Join()
    {
        std::lock_guard<std::mutex> guard(lock);
        if (audio.joinable())
            audio.join();
    }
    // Last resort for a way out that did not call Finish.
    ~OverlapThreads() { Join(); }
};

OverlapThreads& GetOverlapThreads()
{
    static OverlapThreads threads;
    return threads;
}

} // namespace

void StartupOverlap::Begin()
{
    OverlapThreads& threads = GetOverlapThreads();
    std::lock_guard<std::mutex> guard(threads.lock);
    if (!threads.audio.joinable())
        threads.audio = std::thread(AudioSystem::PrepareLibrary);
}

void StartupOverlap::Finish()
{
    GetOverlapThreads().Join();
}

} // namespace Mirel
