#pragma once

// The layers whose state the player makes and that code of every layer
// reaches, installed for a benchmark program in the player's order: those of
// them that the program links, found by name.

#include "tests/support/PlayerLayers.h"

namespace MirelBench
{

inline void InstallLinkedLayers()
{
    Mirel::InstallLinkedPlayerLayers();
}

} // namespace MirelBench
