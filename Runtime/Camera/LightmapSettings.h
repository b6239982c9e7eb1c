#pragma once

// The level's baked lightmaps: pairs of textures (the lightmap and, for dual
// lightmaps, the indirect one) that renderers refer to by index (0 to 253;
// 255 means none). One per level, in manager slot 20. The pair table holds
// the textures' device IDs, rebuilt on every awake and append, and is what
// the lightmap set-up of the render loop reads by index.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Serialize/TransferUtility.h"

#include <vector>

namespace Mirel
{

struct LightmapData
{
    PPtr<Texture2D> m_Lightmap;
    PPtr<Texture2D> m_IndirectLightmap;

    static const char* GetTypeString() { return "LightmapData"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Lightmap, "m_Lightmap");
        transfer.Transfer(m_IndirectLightmap, "m_IndirectLightmap");
    }
};

class LightmapSettings : public LevelGameManager
{
    MIREL_DECLARE_OBJECT(LightmapSettings, LevelGameManager, kLightmapSettingsClassID)
    MIREL_DECLARE_TRANSFER()

    LightmapSettings(BaseAllocator* allocator, ObjectCreationMode mode);

    // The most lightmaps a level may reference: 254 and 255 are the reserved
    // and the no-lightmap index.
    static constexpr int kMaxLightmaps = 254;

    // Device IDs of a lightmap's two textures; 0 where a texture is missing.
    struct TextureIDPair
    {
        int lightmap = 0;
        int indirect = 0;
    };

    void AwakeObject(int mode) override;

    // One pair per lightmap, from the live (or loadable) textures.
    void RebuildTextureIDs();
    // Appends the lightmaps of an additively loaded level, at most up to the
    // limit (reported when it cuts the list short).
    void AppendLightmaps(const std::vector<LightmapData>& lightmaps);

    const std::vector<LightmapData>& GetLightmaps() const { return m_Lightmaps; }
    void SetLightmaps(const std::vector<LightmapData>& lightmaps);
    int GetLightmapCount() const { return int(m_Lightmaps.size()); }
    const std::vector<TextureIDPair>& GetTextureIDs() const { return m_TextureIDs; }
    int GetLightmapsMode() const { return m_LightmapsMode; }
    bool GetUseDualLightmapsInForward() const { return m_UseDualLightmapsInForward; }

private:
    std::vector<TextureIDPair> m_TextureIDs;
    std::vector<LightmapData> m_Lightmaps;
    int m_LightmapsMode;
    bool m_UseDualLightmapsInForward;
};

// The manager of slot 20, or null when the level has none.
LightmapSettings* GetLightmapSettingsPtr();

// Whether the lightmap of this index exists and has a first texture: what
// makes a renderer lightmapped.
bool IsLightmapIndexUsable(const LightmapSettings* settings, int lightmapIndex);

// Part of an additive level load (loadedIDs: the new level's objects): the
// first loaded lightmap settings' lightmaps join the current ones. The new
// level's lightmapped renderers move their indices past the current
// lightmaps first; the loaded settings object is destroyed in any case.
void MergeAdditiveLevelLightmaps(const std::vector<int>& loadedIDs);

} // namespace Mirel
