#pragma once

// The level's baked lightmaps: pairs of textures that renderers refer to by
// index. Only what the render loop reads is declared so far.

namespace Mirel
{

class LightmapSettings;

// The manager of slot 20, or null when the level has none.
LightmapSettings* GetLightmapSettingsPtr();

// Whether the lightmap of this index exists and has a first texture: what
// makes a renderer lightmapped.
bool IsLightmapIndexUsable(const LightmapSettings* settings, int lightmapIndex);

} // namespace Mirel
