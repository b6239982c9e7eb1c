#pragma once

// Game time. Once per frame the real time elapsed since the previous frame
// becomes the frame's step, limited by a maximum and scaled by the time
// scale; within the frame, fixed steps of constant length run until fixed
// time has caught up. Time-dependent code reads the active values: the
// frame's during the frame, the fixed step's while a fixed step runs.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/TransferUtility.h"

namespace Mirel
{

// 1 / x for steps above 0.00001, else 1.
float InverseDeltaTime(float x);

class TimeManager : public GlobalGameManager
{
    MIREL_DECLARE_OBJECT(TimeManager, GlobalGameManager, kTimeManagerClassID)
    MIREL_DECLARE_TRANSFER()

    // The values one clock exposes.
    struct TimeHolder
    {
        double m_CurFrameTime = 0.0;
        double m_LastFrameTime = 0.0;
        float m_DeltaTime = 0.0f;
        float m_InvDeltaTime = 0.0f;
    };

    TimeManager(BaseAllocator* allocator, ObjectCreationMode mode);
    ~TimeManager() override;

    // Fixed inverse delta time from the fixed timestep.
    void AwakeObject(int mode) override;
    // Clamps the fixed timestep to [0.0001, 10] and raises the maximum
    // allowed timestep to at least the fixed timestep.
    void CheckConsistency() override;

    // The per-frame update: advances the frame clock.
    void Update();
    void SetTime(double time);
    // Runs one fixed step per true; the player loop stops at the first false.
    bool StepFixedTime();
    void ResetTime();
    // The next update advances by the default step (0.02 s x time scale)
    // instead of the real elapsed time, so a pause is not one huge step.
    void SetPause();
    // Scales of 100 or more are refused with an error; lower ones, 0 included, are stored.
    void SetTimeScale(float scale);
    float GetTimeScale() const { return m_TimeScale; }
    double GetRealtimeSinceStartup() const;
    // Paces frame starts on a grid of 1 / rate - 0.0001 s; no target for rate <= 0.
    void WaitForTargetFrameRate(int targetFrameRate);

    double GetCurTime() const { return m_ActiveTime.m_CurFrameTime; }
    float GetDeltaTime() const { return m_ActiveTime.m_DeltaTime; }
    float GetInvDeltaTime() const { return m_ActiveTime.m_InvDeltaTime; }
    int GetFrameCount() const { return m_FrameCount; }
    int GetSecondFrameCount() const { return m_SecondFrameCount; }
    int GetRenderFrameCount() const { return m_RenderFrameCount; }
    void IncreaseRenderFrameCount() { ++m_RenderFrameCount; }
    bool IsInsideFixedStep() const { return m_InsideFixedStep; }

    float GetFixedDeltaTime() const { return m_FixedTime.m_DeltaTime; }
    double GetFixedTime() const { return m_FixedTime.m_CurFrameTime; }
    // The stored settings; CheckConsistency clamps them.
    void SetFixedDeltaTime(float fixedDeltaTime) { m_FixedTime.m_DeltaTime = fixedDeltaTime; }
    float GetMaximumTimestep() const { return m_MaximumTimestep; }
    void SetMaximumTimestep(float maximumTimestep) { m_MaximumTimestep = maximumTimestep; }

    const TimeHolder& GetDynamicTime() const { return m_DynamicTime; }
    const TimeHolder& GetActiveTime() const { return m_ActiveTime; }
    double GetLimiterMark() const { return m_FrameRateLimiterMark; }

private:
    TimeHolder m_FixedTime;
    TimeHolder m_DynamicTime;
    TimeHolder m_ActiveTime;
    bool m_FirstFrame;
    bool m_DefaultStep;
    bool m_FirstFixedFrameAfterReset;
    int m_FrameCount;
    int m_SecondFrameCount;
    int m_RenderFrameCount;
    double m_ZeroTime;
    double m_StartupTime;
    bool m_InsideFixedStep;
    float m_TimeScale;
    float m_MaximumTimestep;
    double m_FrameRateLimiterMark;
};

// The manager in global manager slot 7, or null before it exists.
TimeManager* GetTimeManager();

} // namespace Mirel
