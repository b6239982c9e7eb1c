#pragma once

// The device services' entry points in the order of the entry-point table:
// the contacts and mail module (CL_, with "Log") of Classes/Contacts, the
// local game centre (GCLib_) of Classes/GameCentre and the social module
// (SL_) of Classes/Social. Every service the scripts call is now a module of
// its own; the list of launch lines for services this system does not have
// stays, empty, for the next one that is absent.

namespace Mirel
{

// Enters the 11 CL_ functions and "Log", the 44 GCLib_ and the 48 SL_
// functions.
void RegisterAbsentServiceEntryPoints();

// The launch lines, one for each absent service; null after the last.
extern const char* const kAbsentServiceLines[];

// Forgets the contacts and mail module's files and results, as at start.
void ResetAbsentServiceModules();

} // namespace Mirel
