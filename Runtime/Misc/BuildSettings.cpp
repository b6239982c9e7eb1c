/*
 * Packs version strings into integers that compare in version order, and derives each level's file
 * name and scene name from the stored scene paths. Transfer moves only the stored fields, so
 * AwakeObject must run after a read to rebuild the file names and the version number. A later
 * change to levels or m_Version likewise reaches GetLevelFileName and GetVersionNumber only
 * through another AwakeObject.
 */
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/StringUtility.h"

#include <cstdint>

namespace Mirel
{

int VersionStringToNumber(const std::string& version)
{
    // Release letters: d, a and b in lower case; f and r in either case.
    if (version.empty())
        return 0;
    const size_t length = version.size();
    // Past the end this gives a null character, which is neither a digit nor a dot, so a short
    // string simply leaves its remaining parts at 0.
    auto at = [&](size_t i) { return i < length ? version[i] : '\0'; };
    auto digit = [](char c) { return c >= '0' && c <= '9' ? unsigned(c - '0') : 0u; };

    size_t pos = 0;
    unsigned major = digit(at(pos++));
    if (at(pos) >= '0' && at(pos) <= '8')
        major = major * 10 + digit(at(pos++));
    unsigned minor = 0;
    unsigned fix = 0;
    if (at(pos) == '.')
    {
        minor = digit(at(pos + 1));
        pos += 2;
        if (at(pos) == '.')
        {
            fix = digit(at(pos + 1));
            pos += 2;
        }
    }

    unsigned type = 0x8; // a string that ends before its type counts as a release
    unsigned typeNumber = 0;
    if (pos < length)
    {
        switch (at(pos))
        {
        case 'd':
            type = 0x2;
            break;
        case 'a':
            type = 0x4;
            break;
        case 'b':
            type = 0x6;
            break;
        case 'f':
        case 'F':
        case 'r':
        case 'R':
            type = 0x8;
            break;
        default:
            type = 0;
            break;
        }
        ++pos;
        // Stops after three digits, as many as the packed number has room for.
        for (int i = 0; i < 3 && at(pos) >= '0' && at(pos) <= '9'; ++i)
            typeNumber = typeNumber * 10 + digit(at(pos++));
    }

    // Each part is cut to one decimal digit and so cannot spill into the next nibble. "3.4.0f5"
    // gives 0, 3, 4, 0, 8, 0, 0, 5, that is 0x03408005.
    uint32_t packed = ((major / 10) % 10) << 28 | (major % 10) << 24 | (minor % 10) << 20 | (fix % 10) << 16 |
                      type << 12 | ((typeNumber / 100) % 10) << 8 | ((typeNumber / 10) % 10) << 4 | (typeNumber % 10);
    return int(packed);
}

// Packs the same "1.6.0" that m_Version starts with, so the two agree before AwakeObject runs.
BuildSettings::BuildSettings(BaseAllocator* allocator, ObjectCreationMode mode)
    : GlobalGameManager(allocator, mode)
    , m_VersionNumber(VersionStringToNumber("1.6.0"))
{
}

void BuildSettings::AwakeObject(int mode)
{
    m_LevelFileNames = levels;
    if (m_LevelFileNames.empty())
    {
        // A build without levels has one, held in the main data file.
        m_LevelFileNames.push_back("mainData");
        // Keeps levels as long as the file name list, so GetLevelCount gives 1 and index 0 is
        // valid in both.
        levels.push_back(std::string());
    }
    else
    {
        m_LevelFileNames[0] = "mainData";
        // Level 0 lives in "mainData", so the numbers lag the index by one: index 1 is "level0",
        // index 2 is "level1".
        for (size_t i = 1; i < m_LevelFileNames.size(); ++i)
            m_LevelFileNames[i] = Format("level%d", int(i) - 1);
    }
    m_VersionNumber = VersionStringToNumber(m_Version);
}

std::string BuildSettings::GetLevelFileName(int index) const
{
    if (index < 0 || size_t(index) >= m_LevelFileNames.size())
        return std::string();
    return m_LevelFileNames[index];
}

std::string BuildSettings::GetLevelName(int index) const
{
    if (index < 0 || index >= GetLevelCount())
        return std::string();
    return DeletePathNameExtension(GetLastPathNameComponent(levels[index]));
}

int BuildSettings::GetLevelIndexByName(const std::string& name) const
{
    for (int i = 0; i < GetLevelCount(); ++i)
        if (StrICmp(GetLevelName(i), name) == 0)
            return i;
    return -1;
}

template <class TransferFunction>
void BuildSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(levels, "levels");
    transfer.Transfer(enableDynamicBatching, "enableDynamicBatching");
    transfer.Transfer(isDebugBuild, "isDebugBuild");
    transfer.Align();
    transfer.Transfer(m_Version, "m_Version");
    transfer.Align();
}
MIREL_IMPLEMENT_TRANSFER(BuildSettings)

BuildSettings& GetBuildSettings()
{
    // Dereferenced without a check: callers must know that the manager exists, or use
    // GetBuildSettingsIfExists.
    return *GetBuildSettingsIfExists();
}

BuildSettings* GetBuildSettingsIfExists()
{
    return static_cast<BuildSettings*>(GetManagerPtrFromContext(kBuildSettingsSlot));
}

} // namespace Mirel
