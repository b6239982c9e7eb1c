#pragma once

// The device services this desktop does not have yet: contacts and mail
// (CL_), the game centre (GCLib_) and the social network (SL_). Each module
// answers as a service that is not there: mail unsupported, the game centre
// unavailable (every operation fails at once), the social network logged out
// with nothing to show and a rating-prompt count of 0. The game centre still
// keeps the definitions the game gives it. The shell says so at launch, one
// line for each (AbsentServiceLines).
//
// The debug output entry point "Log" takes a text and does nothing with it.

namespace Mirel
{

// Enters the 11 CL_, 44 GCLib_ and 48 SL_ functions and "Log".
void RegisterAbsentServiceEntryPoints();

// The launch lines, one for each module; null after the last.
extern const char* const kAbsentServiceLines[];

// Forgets the game centre's definitions and the results of the three
// modules, as at start.
void ResetAbsentServiceModules();

} // namespace Mirel
