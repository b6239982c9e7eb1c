#pragma once

// Integer player preferences, kept in the standard user defaults.

#include <cstdint>
#include <string>

namespace Mirel
{

// The stored integer; the default when the key has no value or holds
// anything but an integer (a float, a string, a list).
int32_t PlayerPrefsGetInt(const std::string& key, int32_t defaultValue);
// Always true.
bool PlayerPrefsSetInt(const std::string& key, int32_t value);
// Writes the user defaults to their file (the player calls it when it pauses or quits).
void PlayerPrefsSync();

} // namespace Mirel
