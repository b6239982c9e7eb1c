/*
 * Holds a level's lightmap references together with a parallel table of device texture IDs, and
 * merges the lightmaps of an additively loaded level into the current ones. Loading, setting and
 * appending each end in RebuildTextureIDs, because lookups by index read the table and not the
 * references. In a merge the renderers' indices are shifted first, then the list grows, and the
 * loaded settings object goes last.
 */
#include "Runtime/Camera/LightmapSettings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/StringUtility.h"

#include <algorithm>

namespace Mirel
{

namespace
{

// The line a log reader knows the append report by.
constexpr int kAppendLimitLine = 88;

int TextureIDOf(const PPtr<Texture2D>& reference)
{
    // Resolving loads the texture when it is not in memory yet.
    const Texture2D* texture = reference;
    return texture ? texture->GetTextureID() : 0;
}

} // namespace

LightmapSettings* GetLightmapSettingsPtr()
{
    return static_cast<LightmapSettings*>(GetManagerPtrFromContext(kLightmapSettingsSlot));
}

bool IsLightmapIndexUsable(const LightmapSettings* settings, int lightmapIndex)
{
    if (settings == nullptr || lightmapIndex < 0)
        return false;
    // The sign was checked above, so the cast to size_t cannot wrap. The no-lightmap index 255
    // fails the size test as long as the table keeps to 254 pairs; a missing indirect texture does
    // not matter.
    const std::vector<LightmapSettings::TextureIDPair>& pairs = settings->GetTextureIDs();
    return size_t(lightmapIndex) < pairs.size() && pairs[size_t(lightmapIndex)].lightmap != 0;
}

LightmapSettings::LightmapSettings(BaseAllocator* allocator, ObjectCreationMode mode)
    : LevelGameManager(allocator, mode)
    , m_LightmapsMode(1)
    , m_UseDualLightmapsInForward(false)
{
}

template <class TransferFunction>
void LightmapSettings::Transfer(TransferFunction& transfer)
{
    // The ID table is not transferred: device IDs are rebuilt from the references on awake.
    Super::Transfer(transfer);
    transfer.Transfer(m_Lightmaps, "m_Lightmaps");
    transfer.Transfer(m_LightmapsMode, "m_LightmapsMode");
    transfer.Transfer(m_UseDualLightmapsInForward, "m_UseDualLightmapsInForward");
    transfer.Align();
}
MIREL_IMPLEMENT_TRANSFER(LightmapSettings)

void LightmapSettings::AwakeObject(int mode)
{
    Super::AwakeObject(mode);
    RebuildTextureIDs();
}

void LightmapSettings::RebuildTextureIDs()
{
    // The new table is built aside and swapped in when complete, so the old one stays whole while
    // textures load. Pair i belongs to lightmap i, with zeros for missing textures to keep the
    // positions.
    std::vector<TextureIDPair> pairs(m_Lightmaps.size());
    for (size_t i = 0; i < m_Lightmaps.size(); ++i)
    {
        pairs[i].lightmap = TextureIDOf(m_Lightmaps[i].m_Lightmap);
        pairs[i].indirect = TextureIDOf(m_Lightmaps[i].m_IndirectLightmap);
    }
    m_TextureIDs.swap(pairs);
}

void LightmapSettings::SetLightmaps(const std::vector<LightmapData>& lightmaps)
{
    m_Lightmaps = lightmaps;
    RebuildTextureIDs();
}

// The argument must not be this object's own list, since a vector cannot insert a range of itself.
// With 250 lightmaps present and 10 added, 4 are taken; with 260 present the difference is -6 and
// becomes 0.
void LightmapSettings::AppendLightmaps(const std::vector<LightmapData>& lightmaps)
{
    const int current = GetLightmapCount();
    const int added = int(lightmaps.size());
    int taken = added;
    if (current + added > kMaxLightmaps)
    {
        // A level file may hold more than the limit; then nothing fits.
        taken = std::max(0, kMaxLightmaps - current);
        ReportLogMessageString(Format("Can't append %i lightmaps, since that would exceed the %i lightmaps limit. "
                                      "Appending only %i lightmaps. Objects that use lightmaps past that limit won't "
                                      "get proper lightmaps.",
                                      added, kMaxLightmaps, taken),
                               0, MIREL_SOURCE_FILE, kAppendLimitLine, kLogModeError, 0, 0);
    }
    m_Lightmaps.insert(m_Lightmaps.end(), lightmaps.begin(), lightmaps.begin() + taken);
    RebuildTextureIDs();
}

void MergeAdditiveLevelLightmaps(const std::vector<int>& loadedIDs)
{
    LightmapSettings* added = nullptr;
    for (int id : loadedIDs)
    {
        added = ObjectCast<LightmapSettings>(Object::LookupInstanceID(id));
        if (added)
            break;
    }
    if (added == nullptr)
        return;
    LightmapSettings* current = GetLightmapSettingsPtr();
    // Keeps the settings from being appended to themselves.
    if (current == added)
        current = nullptr;
    if (current && !added->GetLightmaps().empty())
    {
        // Has to be read before the append, as it is the position where the new lightmaps will
        // start. With 3 current lightmaps, a renderer's index 1 becomes 4. If the limit cuts the
        // list, an index can end past the table: 250 + 4 = 254, which IsLightmapIndexUsable
        // refuses.
        const int shift = current->GetLightmapCount();
        for (int id : loadedIDs)
        {
            Renderer* renderer = ObjectCast<Renderer>(Object::LookupInstanceID(id));
            // An index pushed past 255 falls back to none with the renderer's
            // own report.
            if (renderer && renderer->IsLightmapped())
                renderer->SetLightmapIndexInt(renderer->GetLightmapIndexRaw() + shift);
        }
        // Terrains would hear "ShiftLightmapIndex" here; this player has none.
        current->AppendLightmaps(added->GetLightmaps());
    }
    // Comes last because the append reads the list inside this object.
    DestroySingleObject(added);
}

} // namespace Mirel
