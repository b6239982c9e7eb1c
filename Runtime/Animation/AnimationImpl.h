#pragma once

// What the animation component's sources share: the game time its states
// are sampled at.

#include "Runtime/Input/TimeManager.h"

namespace Mirel
{

inline double AnimationTime()
{
    const TimeManager* time = GetTimeManager();
    return time ? time->GetCurTime() : 0.0;
}

} // namespace Mirel
