/*
 * Holds the table of quality levels, repairs and serializes it, and passes the current level's
 * values to other subsystems through hooks. Reading sets the current level, m_EditorQuality, from
 * the mobile default; AwakeObject then lets a stored preference replace it and applies the result.
 * ApplySettings pushes texture settings each time, but asks for a new display surface only when
 * told to and when the change calls for it. The hooks and the preference reader are file-wide
 * state, so they should be set before the manager awakes.
 */
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Utilities/SeamRegistry.h"

#include <algorithm>

namespace Mirel
{

namespace
{

QualitySettingsHooks gHooks;

// Stands in when no reader is set and returns the caller's own default, which leaves the level
// unchanged.
int NoPreference(const char* key, int defaultValue)
{
    return defaultValue;
}
PlayerPrefsGetIntFunction* gPreferenceReader = &NoPreference;

constexpr int kQualityFieldFlags = 0x800;

} // namespace

// These names are also the serialized names of the entries in m_Levels, so the text and the order
// both belong to the data format.
const char* const QualitySettings::kLevelNames[kLevelCount] = {"Fastest", "Fast",      "Simple",
                                                               "Good",    "Beautiful", "Fantastic"};

void SetQualitySettingsHooks(const QualitySettingsHooks& hooks)
{
    gHooks = hooks;
    SeamRegistry::Note("SetQualitySettingsHooks", hooks);
}

// A null reader brings back NoPreference, so gPreferenceReader is never null and AwakeObject can
// call it without a test.
void SetQualityPreferenceReader(PlayerPrefsGetIntFunction* reader)
{
    gPreferenceReader = reader ? reader : &NoPreference;
    SeamRegistry::Note("SetQualityPreferenceReader", reader);
}

// The sequence of calls fixes the layout of one level. The two bools are followed by Align so that
// vSyncCount starts on an aligned position.
template <class TransferFunction>
void QualitySetting::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(pixelLightCount, "pixelLightCount", kQualityFieldFlags);
    transfer.Transfer(shadows, "shadows", kQualityFieldFlags);
    transfer.Transfer(shadowResolution, "shadowResolution", kQualityFieldFlags);
    transfer.Transfer(shadowProjection, "shadowProjection", kQualityFieldFlags);
    transfer.Transfer(shadowCascades, "shadowCascades", kQualityFieldFlags);
    transfer.Transfer(shadowDistance, "shadowDistance", kQualityFieldFlags);
    transfer.Transfer(blendWeights, "blendWeights", kQualityFieldFlags);
    transfer.Transfer(textureQuality, "textureQuality", kQualityFieldFlags);
    transfer.Transfer(anisotropicTextures, "anisotropicTextures", kQualityFieldFlags);
    transfer.Transfer(antiAliasing, "antiAliasing", kQualityFieldFlags);
    transfer.Transfer(softParticles, "softParticles", kQualityFieldFlags);
    transfer.Transfer(softVegetation, "softVegetation", kQualityFieldFlags | 0x1);
    transfer.Align();
    transfer.Transfer(vSyncCount, "vSyncCount", kQualityFieldFlags);
    transfer.Align();
}

QualitySettings::QualitySettings(BaseAllocator* allocator, ObjectCreationMode mode)
    : GlobalGameManager(allocator, mode)
{
    // The qualified name states that this class's own version runs, as virtual dispatch inside a
    // constructor would not reach a derived override anyway.
    QualitySettings::Reset();
}

// Restores the built-in levels, so the object is usable even when no data is read. The defaults
// are indices into the level table: 3 is "Good" and 2, for mobile, is "Simple".
void QualitySettings::Reset()
{
    GlobalGameManager::Reset();
    m_EditorQuality = 3;
    m_DefaultStandaloneQuality = 3;
    m_DefaultWebPlayerQuality = 3;
    m_DefaultMobileQuality = 2;

    // The rows below are filled by position, so the order of these members must match the columns.
    // Neighbouring columns share a type, and a swap would compile without complaint. Row 3, for
    // example, gives 2 pixel lights, 2 shadow cascades, a shadow distance of 40, no anti-aliasing
    // and a vSync count of 1.
    struct Row
    {
        int pixelLights, shadows, shadowResolution, shadowProjection, shadowCascades;
        float shadowDistance;
        int blendWeights, textureQuality, anisotropic, antiAliasing, vSync;
        bool softParticles, softVegetation;
    };
    static const Row kDefaults[kLevelCount] = {
        {0, 0, 0, 1, 1, 15.0f, 1, 1, 0, 0, 0, false, false}, {0, 0, 0, 1, 1, 20.0f, 2, 0, 0, 0, 0, false, false},
        {1, 1, 0, 1, 1, 20.0f, 2, 0, 1, 0, 0, false, false}, {2, 2, 1, 1, 2, 40.0f, 2, 0, 1, 0, 1, false, true},
        {3, 2, 2, 1, 2, 70.0f, 4, 0, 2, 2, 1, true, true},   {4, 2, 2, 1, 4, 150.0f, 4, 0, 2, 2, 1, true, true},
    };
    for (int i = 0; i < kLevelCount; ++i)
    {
        const Row& row = kDefaults[i];
        QualitySetting& level = m_Levels[i];
        level.pixelLightCount = row.pixelLights;
        level.shadows = row.shadows;
        level.shadowResolution = row.shadowResolution;
        level.shadowProjection = row.shadowProjection;
        level.shadowCascades = row.shadowCascades;
        level.shadowDistance = row.shadowDistance;
        level.blendWeights = row.blendWeights;
        level.textureQuality = row.textureQuality;
        level.anisotropicTextures = row.anisotropic;
        level.antiAliasing = row.antiAliasing;
        level.vSyncCount = row.vSync;
        level.softParticles = row.softParticles;
        level.softVegetation = row.softVegetation;
    }
}

void QualitySettings::AwakeObject(int mode)
{
    // The current level serves as the fallback when there is no preference. The clamp is needed
    // because the reader may return any integer: with six levels, 9 becomes 5 and -2 becomes 0.
    m_EditorQuality = std::clamp(gPreferenceReader("MirelGraphicsQuality", m_EditorQuality), 0, kLevelCount - 1);
    // There is no previous level at this point, and the false keeps start-up from requesting the
    // display surface again.
    ApplySettings(-1, false);
}

// Repairs values instead of rejecting them, so that each level can be applied as it stands. Plain
// ranges are clamped, while settings that allow only certain numbers are moved to one of those.
void QualitySettings::CheckConsistency()
{
    for (QualitySetting& level : m_Levels)
    {
        level.pixelLightCount = std::max(level.pixelLightCount, 0);
        level.shadows = std::clamp(level.shadows, 0, 2);
        level.shadowResolution = std::clamp(level.shadowResolution, 0, 3);
        level.shadowProjection = std::clamp(level.shadowProjection, 0, 1);

        // The allowed cascade counts are 1, 2 and 4: 0 becomes 1, 3 becomes 2 and 9 becomes 4.
        if (level.shadowCascades <= 0)
            level.shadowCascades = 1;
        else if (level.shadowCascades > 4)
            level.shadowCascades = 4;
        else if (level.shadowCascades == 3)
            level.shadowCascades = 2;

        // Rounds down to 0, 2, 4 or 8 samples: 1 becomes 0, 3 becomes 2, 7 becomes 4 and 16
        // becomes 8.
        if (level.antiAliasing <= 1)
            level.antiAliasing = 0;
        else if (level.antiAliasing <= 3)
            level.antiAliasing = 2;
        else if (level.antiAliasing <= 7)
            level.antiAliasing = 4;
        else
            level.antiAliasing = 8;

        level.shadowDistance = std::max(level.shadowDistance, 0.0f);

        // The allowed bone counts are 1, 2 and 4, so 3 drops to 2 and 5 drops to 4.
        if (level.blendWeights <= 0)
            level.blendWeights = 1;
        else if (level.blendWeights >= 5)
            level.blendWeights = 4;
        else if (level.blendWeights == 3)
            level.blendWeights = 2;

        level.textureQuality = std::clamp(level.textureQuality, 0, 3);
        level.anisotropicTextures = std::clamp(level.anisotropicTextures, 0, 3);
        level.vSyncCount = std::clamp(level.vSyncCount, 0, 2);
    }
    // Keeps the current level a valid index into m_Levels.
    m_EditorQuality = std::clamp(m_EditorQuality, 0, kLevelCount - 1);
}

// The new level must already be current when this is called, with previousLevel naming the one it
// replaces. The cheap settings are passed on each time; a hook that is not set is skipped.
void QualitySettings::ApplySettings(int previousLevel, bool applyExpensiveChanges)
{
    const QualitySetting& current = GetCurrent();
    if (gHooks.setAnisotropicMode)
        gHooks.setAnisotropicMode(current.anisotropicTextures);
    if (gHooks.setUploadMipSkip)
        gHooks.setUploadMipSkip(current.textureQuality, true);
    if (!applyExpensiveChanges)
        return;
    // Without a valid previous level there is nothing to compare with; the
    // display surface is then asked for again.
    if (previousLevel >= 0 && previousLevel < kLevelCount)
    {
        const QualitySetting& previous = m_Levels[previousLevel];
        // Only these two settings make a new display surface necessary. With the built-in table,
        // going from level 4 to 5 returns here, as both have 2 samples and a vSync count of 1,
        // while going from 3 to 4 changes the samples from 0 to 2 and requests the surface.
        if (previous.antiAliasing == current.antiAliasing && previous.vSyncCount == current.vSyncCount)
            return;
    }
    if (gHooks.requestCurrentResolution)
        gHooks.requestCurrentResolution();
}

// The stored m_EditorQuality is still transferred, although reading replaces it at the end,
// because the fields after it depend on the position in the data. Writing leaves the member as it
// is. The mobile default is taken over unchecked here and is clamped in AwakeObject.
template <class TransferFunction>
void QualitySettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_DefaultStandaloneQuality, "m_DefaultStandaloneQuality", kQualityFieldFlags);
    transfer.Transfer(m_DefaultWebPlayerQuality, "m_DefaultWebPlayerQuality", kQualityFieldFlags);
    transfer.Transfer(m_DefaultMobileQuality, "m_DefaultMobileQuality", kQualityFieldFlags);
    transfer.Transfer(m_EditorQuality, "m_EditorQuality", kQualityFieldFlags);
    for (int i = 0; i < kLevelCount; ++i)
        transfer.Transfer(m_Levels[i], kLevelNames[i], kQualityFieldFlags);
    // The phone player starts from its own default level; the preference
    // may override it when the manager awakes.
    if constexpr (TransferFunction::IsReading())
        m_EditorQuality = m_DefaultMobileQuality;
}
MIREL_IMPLEMENT_TRANSFER(QualitySettings)

QualitySettings& GetQualitySettings()
{
    // The pointer is not tested, so callers need the manager to be in its slot already; code that
    // may run earlier uses GetQualitySettingsIfExists.
    return *GetQualitySettingsIfExists();
}

QualitySettings* GetQualitySettingsIfExists()
{
    return static_cast<QualitySettings*>(GetManagerPtrFromContext(kQualitySettingsSlot));
}

} // namespace Mirel
