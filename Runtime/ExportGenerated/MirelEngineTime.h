#pragma once

// Internal calls of MirelEngine.Time: the time manager's active values (the
// fixed step's while one runs, else the frame's).

namespace Mirel
{

float Time_Get_Custom_PropTime();
float Time_Get_Custom_PropDeltaTime();
float Time_Get_Custom_PropTimeScale();
void Time_Set_Custom_PropTimeScale(float value);
float Time_Get_Custom_PropRealtimeSinceStartup();

} // namespace Mirel
