#pragma once

// The layers whose state the player makes and that code of every layer
// reaches, installed for a benchmark program in the player's order: those of
// them that the program links, found by name.

#include "Runtime/Utilities/LayerState.h"

namespace MirelBench
{

inline void InstallLinkedLayers()
{
    for (const char* layer : {"platform OS", "core", "graphics device", "player runtime", "phone platform",
                              "shader language", "shaders", "textures", "GUI", "rendering", "physics", "audio",
                              "animation", "web streams", "network", "game centre", "contacts", "scripting", "shell"})
    {
        Mirel::LayerStateOwner* owner = Mirel::LayerStateOwner::Find(layer);
        if (owner != nullptr && !owner->IsInstalled())
            owner->Install();
    }
}

} // namespace MirelBench
