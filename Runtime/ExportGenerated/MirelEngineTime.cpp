#include "Runtime/ExportGenerated/MirelEngineTime.h"

#include "Runtime/Input/TimeManager.h"

namespace Mirel
{

// Before the time manager exists (no level data read yet) every value reads
// as 0 and a new scale is dropped.

float Time_Get_Custom_PropTime()
{
    const TimeManager* manager = GetTimeManager();
    return manager ? float(manager->GetCurTime()) : 0.0f;
}

float Time_Get_Custom_PropDeltaTime()
{
    const TimeManager* manager = GetTimeManager();
    return manager ? manager->GetDeltaTime() : 0.0f;
}

float Time_Get_Custom_PropTimeScale()
{
    const TimeManager* manager = GetTimeManager();
    return manager ? manager->GetTimeScale() : 0.0f;
}

void Time_Set_Custom_PropTimeScale(float value)
{
    if (TimeManager* manager = GetTimeManager())
        manager->SetTimeScale(value);
}

float Time_Get_Custom_PropRealtimeSinceStartup()
{
    const TimeManager* manager = GetTimeManager();
    return manager ? float(manager->GetRealtimeSinceStartup()) : 0.0f;
}

} // namespace Mirel
