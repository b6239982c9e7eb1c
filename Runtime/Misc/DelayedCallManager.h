#pragma once

// Calls on engine objects run later: once after a delay, or repeatedly at a
// rate. Each call names by mode bits the frame points at which it may run;
// the player loop and the level loader run the manager at those points with
// the matching mask. Main thread only.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/NodePoolAllocator.h"

#include <set>

namespace Mirel
{

typedef void DelayedCall(Object* object, void* userData);
typedef void CleanupUserData(void* userData);
// Decides for each matching call whether to cancel it (call's user data, caller's data).
typedef bool ShouldCancelCall(void* callUserData, void* cancelData);

class DelayedCallManager : public GlobalGameManager
{
    MIREL_DECLARE_OBJECT(DelayedCallManager, GlobalGameManager, kDelayedCallManagerClassID)

    // Mode bits: the frame points at which a call may run.
    enum
    {
        kRunFixedFrameRate = 1,      // the pass after each fixed step
        kRunDynamicFrameRate = 2,    // the passes after Update and after LateUpdate
        kRunStartupFrame = 4,        // the pass at the start of the frame
        kWaitForNextFrame = 8,       // not before the next frame
        kAfterLoadingCompleted = 16, // the pass after a level load completes
        kEndOfFrame = 32,            // the end-of-frame pass after rendering
    };

    DelayedCallManager(BaseAllocator* allocator, ObjectCreationMode mode);
    // Runs the cleanup of every remaining call, in time order.
    ~DelayedCallManager() override;

    // One pass over the due calls whose mode matches the mask.
    void Update(int modeMask);

    // Removes the object's calls of that callback that the predicate accepts
    // (all of them for a null predicate), running their cleanups.
    void CancelCallDelayed(PPtr<Object> object, DelayedCall* callback, ShouldCancelCall* shouldCancel,
                           void* cancelData);
    void CancelAllCallDelayed(PPtr<Object> object);
    // Removes the object's calls of either callback, running their cleanups.
    void CancelCallDelayed2(PPtr<Object> object, DelayedCall* callbackA, DelayedCall* callbackB);

    // The number of scheduled calls.
    size_t GetCallCount() const { return m_CallObjects.size(); }

private:
    struct Callback
    {
        float time;
        int frame;
        float repeatRate;
        bool repeat;
        void* userData;
        DelayedCall* call;
        CleanupUserData* cleanup;
        PPtr<Object> object;
        int mode;
        int timeStamp;
    };
    // By due time; equal times keep their scheduling order (a new call goes
    // after the existing equal ones). A time that does not compare (NaN)
    // sorts last, so it never becomes due and the order stays well defined.
    struct EarlierDueTime
    {
        bool operator()(const Callback& a, const Callback& b) const
        {
            if (b.time != b.time)
                return a.time == a.time;
            return a.time < b.time;
        }
    };
    typedef std::multiset<Callback, EarlierDueTime, NodePoolAllocator<Callback>> Container;

    friend void CallDelayed(DelayedCall* callback, PPtr<Object> object, float delay, void* userData, float repeatRate,
                            CleanupUserData* cleanup, int mode);

    // Erases an entry, first moving the running pass's next position past it.
    void Remove(Container::iterator it);
    // Erases an entry and runs its cleanup.
    void RemoveAndCleanup(Container::iterator it);
    // Erases every entry the predicate accepts, then runs their cleanups.
    template <class Predicate>
    void RemoveMatching(Predicate matches);

    Container m_CallObjects;
    Container::iterator m_NextIterator;
    int m_TimeStamp;
};

// Schedules callback(object, userData) after delay seconds of game time (a
// delay of exactly 0 is due at once), repeating every repeatRate seconds
// when that is not 0, at the frame points that mode names. cleanup(userData)
// runs when the call ends without running again.
void CallDelayed(DelayedCall* callback, PPtr<Object> object, float delay, void* userData, float repeatRate,
                 CleanupUserData* cleanup, int mode);

// Destroys the object with DestroyObjectHighLevel (object, false) once the
// delay has passed, at the start-of-frame and after-Update passes (mode 3).
// Null, and an object gone by then, do nothing.
void DestroyObjectDelayed(Object* object, float delay);

// The manager of context slot 9, or null before it exists.
DelayedCallManager* GetDelayedCallManager();
// The end-of-frame pass, after rendering.
void CallDelayedEndOfFrame();

} // namespace Mirel
