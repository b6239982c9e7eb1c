#include "Runtime/Misc/DelayedCallManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include <iterator>
#include <utility>
#include <vector>

namespace Mirel
{

namespace
{

// The clock the calls are timed on: the time manager's active time and frame
// count (0 before the time manager exists).
double CurrentTime()
{
    TimeManager* time = GetTimeManager();
    return time ? time->GetCurTime() : 0.0;
}

int CurrentFrame()
{
    TimeManager* time = GetTimeManager();
    return time ? time->GetFrameCount() : 0;
}

} // namespace

DelayedCallManager* GetDelayedCallManager()
{
    return static_cast<DelayedCallManager*>(GetManagerPtrFromContext(kDelayedCallManagerSlot));
}

void DestroyObjectDelayed(Object* object, float delay)
{
    if (!object)
        return;
    // After each fixed step as well as after Update and LateUpdate, so that a
    // destruction asked for in FixedUpdate or a collision handler takes effect
    // before the next fixed step sees the object.
    const int kDestroyMode = DelayedCallManager::kRunFixedFrameRate | DelayedCallManager::kRunDynamicFrameRate;
    CallDelayed([](Object* target, void*) { DestroyObjectHighLevel(target, false); }, PPtr<Object>(object), delay,
                nullptr, 0.0f, nullptr, kDestroyMode);
}

void CallDelayedEndOfFrame()
{
    if (DelayedCallManager* manager = GetDelayedCallManager())
        manager->Update(DelayedCallManager::kEndOfFrame);
}

DelayedCallManager::DelayedCallManager(BaseAllocator* allocator, ObjectCreationMode mode)
    : GlobalGameManager(allocator, mode)
    , m_NextIterator(m_CallObjects.end())
    , m_TimeStamp(0)
{
}

DelayedCallManager::~DelayedCallManager()
{
    // Take the calls out first: a cleanup may reach back into the manager.
    std::vector<Callback> remaining(m_CallObjects.begin(), m_CallObjects.end());
    m_CallObjects.clear();
    m_NextIterator = m_CallObjects.end();
    for (const Callback& call : remaining)
        if (call.cleanup && call.userData)
            call.cleanup(call.userData);
}

void CallDelayed(DelayedCall* callback, PPtr<Object> object, float delay, void* userData, float repeatRate,
                 CleanupUserData* cleanup, int mode)
{
    DelayedCallManager* manager = GetDelayedCallManager();
    if (!manager)
    {
        // Nothing could ever run it: end it as a cancelled call would.
        if (cleanup && userData)
            cleanup(userData);
        return;
    }

    DelayedCallManager::Callback call;
    // A delay of exactly 0 is due at once, whatever float precision makes of
    // the current time.
    double due = CurrentTime() + (delay == 0.0f ? -1.0 : double(delay));
    call.time = float(due);
    call.frame = (mode & DelayedCallManager::kWaitForNextFrame) ? CurrentFrame() + 1 : -1;
    call.repeatRate = repeatRate;
    call.repeat = repeatRate != 0.0f;
    call.userData = userData;
    call.call = callback;
    call.cleanup = cleanup;
    call.object = object;
    call.mode = mode;
    call.timeStamp = manager->m_TimeStamp;
    manager->m_CallObjects.insert(call);
}

void DelayedCallManager::Remove(Container::iterator it)
{
    if (it == m_NextIterator)
        ++m_NextIterator;
    m_CallObjects.erase(it);
}

void DelayedCallManager::RemoveAndCleanup(Container::iterator it)
{
    CleanupUserData* cleanup = it->cleanup;
    void* userData = it->userData;
    Remove(it);
    if (cleanup && userData)
        cleanup(userData);
}

template <class Predicate>
void DelayedCallManager::RemoveMatching(Predicate matches)
{
    // All matching calls leave the set before any cleanup runs, so a cleanup
    // that schedules or cancels calls finds the set consistent.
    std::vector<std::pair<CleanupUserData*, void*>> cleanups;
    for (Container::iterator it = m_CallObjects.begin(); it != m_CallObjects.end();)
    {
        Container::iterator current = it++;
        if (!matches(*current))
            continue;
        if (current->cleanup && current->userData)
            cleanups.emplace_back(current->cleanup, current->userData);
        Remove(current);
    }
    for (const auto& cleanup : cleanups)
        cleanup.first(cleanup.second);
}

void DelayedCallManager::CancelCallDelayed(PPtr<Object> object, DelayedCall* callback, ShouldCancelCall* shouldCancel,
                                           void* cancelData)
{
    RemoveMatching(
        [&](const Callback& call)
        {
            return call.object == object && call.call == callback &&
                   (!shouldCancel || shouldCancel(call.userData, cancelData));
        });
}

void DelayedCallManager::CancelAllCallDelayed(PPtr<Object> object)
{
    RemoveMatching([&](const Callback& call) { return call.object == object; });
}

void DelayedCallManager::CancelCallDelayed2(PPtr<Object> object, DelayedCall* callbackA, DelayedCall* callbackB)
{
    RemoveMatching([&](const Callback& call)
                   { return call.object == object && (call.call == callbackA || call.call == callbackB); });
}

void DelayedCallManager::Update(int modeMask)
{
    float now = float(CurrentTime());
    int frames = CurrentFrame();
    ++m_TimeStamp;

    Container::iterator it = m_CallObjects.begin();
    // The negated test also stops at a due time that does not compare.
    while (it != m_CallObjects.end() && !(it->time > now) && it->time == it->time)
    {
        m_NextIterator = std::next(it);
        const Callback& call = *it;
        // A call scheduled during this pass waits for a later one.
        if ((call.mode & modeMask) && call.timeStamp != m_TimeStamp && frames >= call.frame)
        {
            Object* object = call.object;
            if (!object)
            {
                RemoveAndCleanup(it);
            }
            else if (!call.repeat)
            {
                DelayedCall* callback = call.call;
                void* userData = call.userData;
                CleanupUserData* cleanup = call.cleanup;
                Remove(it);
                callback(object, userData);
                if (cleanup && userData)
                    cleanup(userData);
            }
            else
            {
                Callback next = call;
                next.time += call.repeatRate;
                if (next.mode & kWaitForNextFrame)
                    next.frame = frames + 1;
                m_CallObjects.insert(next);
                Remove(it);
                next.call(object, next.userData);
            }
        }
        it = m_NextIterator;
    }
    m_NextIterator = m_CallObjects.end();
}

} // namespace Mirel
