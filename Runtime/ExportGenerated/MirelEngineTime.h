#pragma once

// Internal calls of MirelEngine.Time that narrow the time manager's
// double-precision clocks to floats (the active time: the fixed step's while
// one runs, else the frame's).

namespace Mirel
{

float Time_Get_Custom_PropTime();
float Time_Get_Custom_PropRealtimeSinceStartup();

} // namespace Mirel
