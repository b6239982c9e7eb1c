#pragma once

// The layers that the player installs before anything else and that the
// layers above reach from anywhere (the graphics device's capabilities, the shader language's property names,
// tags and keywords, the shaders' default shader, the textures' settings and queue, the GUI's drawing state, the
// rendering's state), installed for a benchmark program as the player installs them: those of them that the program
// links, found by name.

#include "Runtime/Utilities/LayerState.h"

namespace MirelBench
{

inline void InstallLinkedLayers()
{
    for (const char* layer : {"graphics device", "shader language", "shaders", "textures", "GUI", "rendering"})
    {
        Mirel::LayerStateOwner* owner = Mirel::LayerStateOwner::Find(layer);
        if (owner != nullptr && !owner->IsInstalled())
            owner->Install();
    }
}

} // namespace MirelBench
