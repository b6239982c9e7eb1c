#include "Runtime/Input/TimeManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/MonotonicClock.h"

#include <cmath>

namespace Mirel
{

namespace
{
constexpr float kDefaultStep = 0.02f;
// The smallest step a frame takes, so that time always moves.
constexpr double kMinimumStep = double(0.00001f);
constexpr float kMinimumFixedTimestep = 0.0001f;
constexpr float kMaximumFixedTimestep = 10.0f;
constexpr float kMaximumTimeScale = 100.0f;
} // namespace

float InverseDeltaTime(float x)
{
    if (x > 0.00001f)
        return 1.0f / x;
    return 1.0f;
}

template <class TransferFunction>
void TimeManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_FixedTime.m_DeltaTime, "Fixed Timestep", 2048);
    transfer.Transfer(m_MaximumTimestep, "Maximum Allowed Timestep", 2048);
    transfer.Transfer(m_TimeScale, "m_TimeScale", 2048);
}
MIREL_IMPLEMENT_TRANSFER(TimeManager)

TimeManager* GetTimeManager()
{
    return static_cast<TimeManager*>(GetManagerPtrFromContext(kTimeManagerSlot));
}

TimeManager::TimeManager(BaseAllocator* allocator, ObjectCreationMode mode)
    : GlobalGameManager(allocator, mode)
    , m_FirstFrame(true)
    , m_DefaultStep(true)
    , m_FirstFixedFrameAfterReset(true)
    , m_FrameCount(0)
    , m_SecondFrameCount(0)
    , m_RenderFrameCount(0)
    , m_ZeroTime(0.0)
    , m_StartupTime(0.0)
    , m_InsideFixedStep(false)
    , m_TimeScale(1.0f)
    , m_MaximumTimestep(1.0f / 3.0f)
    , m_FrameRateLimiterMark(0.0)
{
    m_FixedTime.m_DeltaTime = kDefaultStep;
    ResetTime();
}

TimeManager::~TimeManager()
{
}

void TimeManager::AwakeObject(int mode)
{
    // Settings read from a damaged file must not make a frame's fixed steps
    // endless: the settings check brings the step and the scale into range.
    CheckConsistency();
    m_FixedTime.m_InvDeltaTime = 1.0f / m_FixedTime.m_DeltaTime;
}

void TimeManager::CheckConsistency()
{
    float& fixed = m_FixedTime.m_DeltaTime;
    // The negated tests also bring a NaN setting into range.
    if (!(fixed >= kMinimumFixedTimestep))
        fixed = kMinimumFixedTimestep;
    else if (fixed > kMaximumFixedTimestep)
        fixed = kMaximumFixedTimestep;
    if (!(m_MaximumTimestep >= fixed))
        m_MaximumTimestep = fixed;
    // A scale that is not a number, or one the time scale setter refuses,
    // would ask every frame for more fixed steps than can ever run: it gives
    // way to the default.
    if (!(m_TimeScale < kMaximumTimeScale))
        m_TimeScale = 1.0f;
    else if (m_TimeScale < 0.0f)
        m_TimeScale = 0.0f;
}

void TimeManager::ResetTime()
{
    m_DynamicTime.m_CurFrameTime = 0.0;
    m_DynamicTime.m_LastFrameTime = 0.0;
    m_FixedTime.m_CurFrameTime = 0.0;
    m_FixedTime.m_LastFrameTime = 0.0;
    m_FrameCount = 0;
    m_SecondFrameCount = 0;
    m_FixedTime.m_InvDeltaTime = 1.0f / m_FixedTime.m_DeltaTime;
    if (IsGamePlaying())
    {
        m_DynamicTime.m_DeltaTime = kDefaultStep;
        m_DynamicTime.m_InvDeltaTime = 1.0f / kDefaultStep;
    }
    else
    {
        m_DynamicTime.m_DeltaTime = 0.0f;
        m_DynamicTime.m_InvDeltaTime = 0.0f;
    }
    m_ActiveTime = m_DynamicTime;
    m_FirstFrame = true;
    m_DefaultStep = true;
    m_FirstFixedFrameAfterReset = true;
    m_ZeroTime = m_StartupTime = GetSecondsSinceStartup();
}

void TimeManager::Update()
{
    ++m_FrameCount;
    ++m_SecondFrameCount;

    if (m_FirstFrame)
    {
        m_FirstFrame = false;
        return;
    }

    double current = m_DynamicTime.m_CurFrameTime;
    if (m_DefaultStep)
    {
        m_DefaultStep = false;
        SetTime(current + kDefaultStep * m_TimeScale);
        return;
    }

    double realTime = GetSecondsSinceStartup() - m_ZeroTime;
    double elapsed = realTime - current;
    if (elapsed > m_MaximumTimestep)
    {
        SetTime(current + m_MaximumTimestep * m_TimeScale);
    }
    else if (elapsed < kMinimumStep)
    {
        SetTime(current + kMinimumStep);
    }
    else if (std::fabs(m_TimeScale - 1.0f) < 0.000001f)
    {
        // Unscaled: follow real time directly, leaving the zero time alone.
        m_DynamicTime.m_LastFrameTime = current;
        m_DynamicTime.m_CurFrameTime = realTime;
        m_DynamicTime.m_DeltaTime = float(elapsed);
        m_DynamicTime.m_InvDeltaTime = InverseDeltaTime(m_DynamicTime.m_DeltaTime);
        m_ActiveTime = m_DynamicTime;
    }
    else
    {
        SetTime(current + m_TimeScale * float(elapsed));
    }
}

void TimeManager::SetTime(double time)
{
    m_DynamicTime.m_LastFrameTime = m_DynamicTime.m_CurFrameTime;
    m_DynamicTime.m_CurFrameTime = time;
    if (time == 0.0)
        m_DynamicTime.m_DeltaTime = kDefaultStep;
    else
        m_DynamicTime.m_DeltaTime = float(time - m_DynamicTime.m_LastFrameTime);
    m_DynamicTime.m_InvDeltaTime = InverseDeltaTime(m_DynamicTime.m_DeltaTime);
    m_ActiveTime = m_DynamicTime;
    // Game time has departed from real time: measure the next step from now.
    m_ZeroTime = GetSecondsSinceStartup() - time;
}

bool TimeManager::StepFixedTime()
{
    double step = m_FixedTime.m_DeltaTime;
    if (m_FixedTime.m_CurFrameTime + step > m_DynamicTime.m_CurFrameTime && !m_FirstFixedFrameAfterReset)
    {
        m_InsideFixedStep = false;
        m_ActiveTime = m_DynamicTime;
        return false;
    }

    m_FixedTime.m_LastFrameTime = m_FixedTime.m_CurFrameTime;
    // The first fixed step after a reset runs at fixed time 0.
    if (!m_FirstFixedFrameAfterReset)
        m_FixedTime.m_CurFrameTime += step;
    m_ActiveTime = m_FixedTime;
    m_FirstFixedFrameAfterReset = false;
    m_InsideFixedStep = true;
    return true;
}

void TimeManager::SetPause()
{
    m_DefaultStep = true;
}

void TimeManager::SetTimeScale(float scale)
{
    if (scale < kMaximumTimeScale)
        m_TimeScale = scale;
    else
        ErrorString("Time.timeScale is out of range. Needs to be between 0.01 and 100.");
}

double TimeManager::GetRealtimeSinceStartup() const
{
    return GetSecondsSinceStartup() - m_StartupTime;
}

void TimeManager::WaitForTargetFrameRate(int targetFrameRate)
{
    MonotonicClock& clock = GetMonotonicClock();
    double now = clock.GetSecondsSinceStartup();
    if (targetFrameRate > 0)
    {
        double interval = 1.0 / targetFrameRate - 0.0001;
        if (interval > now - m_FrameRateLimiterMark)
        {
            // Sleep through the bulk of the wait, then spin for the rest.
            clock.Sleep(interval - (now - m_FrameRateLimiterMark));
            double earlier = clock.GetSecondsSinceStartup();
            now = earlier;
            for (long readings = 1; now - m_FrameRateLimiterMark < interval; ++readings)
            {
                now = clock.GetSecondsSinceStartup();
                // A clock that stopped moving would spin forever.
                if (readings % 1000 == 0)
                {
                    if (now == earlier)
                        break;
                    earlier = now;
                }
            }
            // Frame starts stay on a regular grid.
            m_FrameRateLimiterMark += interval;
            return;
        }
    }
    // No target rate, or the frame is already late: the grid restarts here.
    m_FrameRateLimiterMark = now;
}

} // namespace Mirel
