#include "Runtime/ExportGenerated/MirelEngineTime.h"

#include "Runtime/Input/TimeManager.h"

namespace Mirel
{

// Before the time manager exists (no level data read yet) both read as 0.

float Time_Get_Custom_PropTime()
{
    const TimeManager* manager = GetTimeManager();
    return manager ? float(manager->GetCurTime()) : 0.0f;
}

float Time_Get_Custom_PropRealtimeSinceStartup()
{
    const TimeManager* manager = GetTimeManager();
    return manager ? float(manager->GetRealtimeSinceStartup()) : 0.0f;
}

} // namespace Mirel
