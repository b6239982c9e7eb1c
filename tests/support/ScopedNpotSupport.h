#pragma once

// The device's non-power-of-two support as a test wants it (0 none, 1
// limited, 2 full), put back when the scope ends: the fallback of a phone's
// device without the support, tried on a driver that has it. Textures made
// or uploaded inside the scope take their sizes from it.

#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace Mirel
{

class ScopedNpotSupport
{
public:
    explicit ScopedNpotSupport(int support)
        : m_Saved(GetGraphicsCaps().npotSupport)
    {
        GetGraphicsCaps().npotSupport = support;
    }
    ~ScopedNpotSupport() { GetGraphicsCaps().npotSupport = m_Saved; }
    ScopedNpotSupport(const ScopedNpotSupport&) = delete;
    ScopedNpotSupport& operator=(const ScopedNpotSupport&) = delete;

private:
    int m_Saved;
};

} // namespace Mirel
