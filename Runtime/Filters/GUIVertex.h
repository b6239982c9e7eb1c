#pragma once

// The vertex of GUI quads: position, colour, one texture coordinate. The
// GUI's texture draws write it and the rendering's held GUI runs keep it.

#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/Vector3f.h"

namespace Mirel
{

struct GUIVertex
{
    Vector3f position;
    ColorRGBA32 color;
    float u, v;
};

} // namespace Mirel
