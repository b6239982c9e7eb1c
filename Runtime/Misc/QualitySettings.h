#pragma once

// Six named quality levels of rendering choices and the index of the level
// in use. The level comes from the data, then from the player preference
// "MirelGraphicsQuality" when the manager awakes.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/TransferUtility.h"

namespace Mirel
{

struct QualitySetting
{
    int pixelLightCount = 0;
    int shadows = 0;
    int shadowResolution = 0;
    int shadowProjection = 1;
    int shadowCascades = 1;
    float shadowDistance = 15.0f;
    // Bone weights per vertex for skinned meshes that do not choose their own.
    int blendWeights = 1;
    // Top mip levels skipped when textures are uploaded.
    int textureQuality = 0;
    // 0 off, 1 per texture, 2 forced on.
    int anisotropicTextures = 0;
    // Multisample count 0, 2, 4 or 8.
    int antiAliasing = 0;
    // Frames per screen refresh; 0 leaves the frame rate to the target.
    int vSyncCount = 0;
    bool softParticles = false;
    bool softVegetation = false;

    static const char* GetTypeString() { return "QualitySetting"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class QualitySettings : public GlobalGameManager
{
    MIREL_DECLARE_OBJECT(QualitySettings, GlobalGameManager, kQualitySettingsClassID)
    MIREL_DECLARE_TRANSFER()

    static constexpr int kLevelCount = 6;
    static const char* const kLevelNames[kLevelCount];

    QualitySettings(BaseAllocator* allocator, ObjectCreationMode mode);

    // The default levels; the current level is 3 ("Good").
    void Reset() override;
    // Takes the level from the preference (clamped to 0..5), then applies it.
    void AwakeObject(int mode) override;
    // Repairs out-of-range values of every level and the current index.
    void CheckConsistency() override;

    // Passes the current level's texture settings on; with expensive set and
    // an anti-aliasing or vertical-sync change from the previous level, asks
    // for the current resolution again so the display surface is re-created.
    void ApplySettings(int previousLevel, bool applyExpensiveChanges);

    int GetCurrentIndex() const { return m_EditorQuality; }
    void SetCurrentIndex(int index) { m_EditorQuality = index; }
    // An index outside 0..5 (data not yet repaired) reads the nearest level.
    const QualitySetting& GetCurrent() const
    {
        return m_Levels[m_EditorQuality < 0 ? 0 : m_EditorQuality >= kLevelCount ? kLevelCount - 1 : m_EditorQuality];
    }
    QualitySetting& GetLevel(int index) { return m_Levels[index]; }
    const QualitySetting& GetLevel(int index) const { return m_Levels[index]; }

    int m_DefaultStandaloneQuality = 3;
    int m_DefaultWebPlayerQuality = 3;
    int m_DefaultMobileQuality = 2;

private:
    int m_EditorQuality = 3;
    QualitySetting m_Levels[kLevelCount];
};

// What applying a quality level drives in the texture and screen code, which
// fill these in when they start; an empty entry is skipped.
struct QualitySettingsHooks
{
    // Anisotropic filtering mode of all textures (an unchanged mode does nothing).
    void (*setAnisotropicMode)(int mode) = nullptr;
    // Mip levels skipped on upload; reload re-uploads textures when it changed.
    void (*setUploadMipSkip)(int skip, bool reload) = nullptr;
    // Requests the screen's current width, height, full-screen flag and
    // refresh rate again, applied at the next frame.
    void (*requestCurrentResolution)() = nullptr;
};
void SetQualitySettingsHooks(const QualitySettingsHooks& hooks);

// The integer preference reader the quality level is taken from. The player
// preferences install theirs (PlayerPrefsGetInt); until then every key
// answers its default. Null restores that.
typedef int PlayerPrefsGetIntFunction(const char* key, int defaultValue);
void SetQualityPreferenceReader(PlayerPrefsGetIntFunction* reader);

QualitySettings& GetQualitySettings();
QualitySettings* GetQualitySettingsIfExists();

} // namespace Mirel
