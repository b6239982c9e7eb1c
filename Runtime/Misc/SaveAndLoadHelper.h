#pragma once

// Filling the manager slots: the global managers read from the main data
// file at start-up, managers made with their defaults when a file has none,
// and the slot table rebuilt from the managers alive after a level load.

#include <string>
#include <vector>

namespace Mirel
{

class Object;

// Loads slots 0, 1, 11, 6 and 13 from the file; the empty text on success,
// else "Could not preload global game manager #N".
std::string PreloadGlobalManagers(const std::string& fileName);
// Fills slots 0 to 16 from the file, making defaults where the file has no
// global manager; the empty text on success.
std::string PlayerLoadGlobalManagers(const std::string& fileName);
// A manager made without a file: reset, awoken and named after its class.
Object* CreateObjectWithDefaults(int classID);
// Fills all 21 slots from the live managers, making missing ones with their
// defaults; the listed IDs must all be managers (reported otherwise).
void ValidateLoadedManagers(const std::vector<int>& managerIDs);
// Empties every slot, then fills each slot whose class has exactly one live
// object. Missing or duplicate global managers are described in the text
// returned (empty when every global slot is filled).
std::string RebuildManagerSlotsFromLiveObjects();

} // namespace Mirel
