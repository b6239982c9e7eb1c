#pragma once

// The built game: its levels in build order, the file of each level, a few
// build switches and the engine version the data was built with.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/TransferUtility.h"

#include <string>
#include <vector>

namespace Mirel
{

// Packs an engine version string ("3.4.0f5") into an integer of decimal
// nibbles whose numeric order is version order: major (two digits), minor,
// fix, release type (d 2, a 4, b 6, f or r 8) and its number (three digits).
int VersionStringToNumber(const std::string& version);

class BuildSettings : public GlobalGameManager
{
    MIREL_DECLARE_OBJECT(BuildSettings, GlobalGameManager, kBuildSettingsClassID)
    MIREL_DECLARE_TRANSFER()

    BuildSettings(BaseAllocator* allocator, ObjectCreationMode mode);

    // Derives the level file names ("mainData", then "level0", "level1" ...)
    // and the version number.
    void AwakeObject(int mode) override;

    int GetLevelCount() const { return int(levels.size()); }
    // Empty for an index outside the levels.
    std::string GetLevelFileName(int index) const;
    // The scene name: the last path component without its extension.
    std::string GetLevelName(int index) const;
    // The first level whose scene name matches ignoring ASCII case; -1 when none.
    int GetLevelIndexByName(const std::string& name) const;
    int GetVersionNumber() const { return m_VersionNumber; }

    // Scene paths in build order; the index is the level index.
    std::vector<std::string> levels;
    bool enableDynamicBatching = true;
    bool isDebugBuild = true;
    std::string m_Version = "1.6.0";

private:
    std::vector<std::string> m_LevelFileNames;
    int m_VersionNumber;
};

BuildSettings& GetBuildSettings();
BuildSettings* GetBuildSettingsIfExists();

} // namespace Mirel
