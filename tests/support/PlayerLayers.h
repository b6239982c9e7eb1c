#pragma once

// The layers whose records the player makes, in the order it installs them
// (Classes/main.cpp), for the programs that run engine code without the
// player's start-up: test executables, benchmarks and fuzz targets.

#include "Runtime/Utilities/LayerState.h"

#include <vector>

namespace Mirel
{

inline const char* const kPlayerLayerOrder[] = {"platform OS",    "core",           "graphics device",
                                                "player runtime", "phone platform", "shader language",
                                                "shaders",        "textures",       "GUI",
                                                "rendering",      "physics",        "audio",
                                                "animation",      "web streams",    "network",
                                                "game centre",    "contacts",       "scripting",
                                                "shell"};

// Installs those of the player's layers that the program links and that are
// not installed yet, in the player's order; returns the ones it installed.
inline std::vector<LayerStateOwner*> InstallLinkedPlayerLayers()
{
    std::vector<LayerStateOwner*> made;
    for (const char* layer : kPlayerLayerOrder)
    {
        LayerStateOwner* owner = LayerStateOwner::Find(layer);
        if (owner != nullptr && !owner->IsInstalled())
        {
            owner->Install();
            made.push_back(owner);
        }
    }
    return made;
}

} // namespace Mirel
