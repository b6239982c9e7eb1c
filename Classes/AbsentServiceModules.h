#pragma once

// The device services this desktop does not have yet: contacts and mail
// (CL_). The module answers as a service that is not there: mail
// unsupported. The shell says so at launch (AbsentServiceLines). The game
// centre (GCLib_) is the local one of Classes/GameCentre and the social
// network (SL_) the module of Classes/Social, entered in their places among
// them.
//
// The debug output entry point "Log" takes a text and does nothing with it.

namespace Mirel
{

// Enters the 11 CL_, 44 GCLib_ (the local game centre's) and 48 SL_ (the
// social module's) functions and "Log".
void RegisterAbsentServiceEntryPoints();

// The launch lines, one for each module; null after the last.
extern const char* const kAbsentServiceLines[];

// Forgets the results of the contacts and mail module, as at start.
void ResetAbsentServiceModules();

} // namespace Mirel
