#pragma once

// Internal calls of MirelEngine.RenderSettings: the level's ambient light.

#include "Runtime/Math/ColorRGBAf.h"

namespace Mirel
{

void RenderSettings_CUSTOM_INTERNAL_get_ambientLight(ColorRGBAf* value);
void RenderSettings_CUSTOM_INTERNAL_set_ambientLight(const ColorRGBAf* value);

} // namespace Mirel
