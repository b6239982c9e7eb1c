#pragma once

// The device service this desktop does not have yet: the social network
// (SL_). It answers as a service that is not there: logged out with nothing
// to show and a rating-prompt count of 0. The shell says so at launch
// (kAbsentServiceLines). The contacts and mail module (CL_, with "Log") of
// Classes/Contacts and the game centre (GCLib_) of Classes/GameCentre are
// entered in their places before it.

namespace Mirel
{

// Enters the 11 CL_ functions and "Log" (the contacts and mail module's),
// the 44 GCLib_ (the local game centre's) and the 48 SL_ functions.
void RegisterAbsentServiceEntryPoints();

// The launch lines, one for each module; null after the last.
extern const char* const kAbsentServiceLines[];

// Forgets the contacts and mail module's files and results, as at start.
void ResetAbsentServiceModules();

} // namespace Mirel
