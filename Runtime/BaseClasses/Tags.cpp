/*
 * Keeps names and numbers for tags and layers in one set of process-wide tables, searchable in
 * both directions. Reading a TagManager passes the stored lists to ReadTagsAndLayers, which resets
 * the tables to the built-in entries and then registers the user ones through the same functions.
 * Writing takes the opposite path and copies the tables out into lists. The free lookup functions
 * go straight to the tables and need no manager, so their answers follow whichever manager was
 * read last.
 */
#include "Runtime/BaseClasses/Tags.h"

#include "Runtime/BaseClasses/CoreState.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/StringUtility.h"

#include <map>

namespace Mirel
{

namespace
{

// Process-wide; they outlive every tag manager.
struct TagTables
{
    std::map<std::string, int> stringToTag;
    std::map<int, std::string> tagToString;
    std::map<std::string, int> stringToLayer;
    std::string layers[kNumLayers];
};

TagTables& GetTables()
{
    // Allocated on first use and never deleted, so a lookup made during static destruction still
    // finds the tables.
    static TagTables* tables = new TagTables();
    return *tables;
}

// Duplicate registrations are reported with mode 4, naming the tag manager:
// the one being read, else the one in its manager slot.
void ReportDuplicate(const std::string& message, int line)
{
    // ReadTagsAndLayers sets this pointer while it registers. With no manager in either place the
    // report carries instance ID 0.
    const Object* reading = gCoreState->readingTagManager;
    const Object* manager = reading ? reading : GetManagerPtrFromContext(kTagManagerSlot);
    ReportLogMessageString(message, 0, MIREL_SOURCE_FILE, line, kLogModeInfo, manager ? manager->GetInstanceID() : 0,
                           0);
}

} // namespace

void TagManager::RegisterDefaultTagsAndLayers()
{
    TagTables& tables = GetTables();
    // All the tables must be emptied together: registration never overwrites, so a leftover entry
    // would beat the new one and be reported as a duplicate.
    tables.stringToTag.clear();
    tables.tagToString.clear();
    tables.stringToLayer.clear();
    for (std::string& layer : tables.layers)
        layer.clear();

    RegisterTag(kUntagged, "Untagged");
    RegisterTag(kRespawnTag, "Respawn");
    RegisterTag(kFinishTag, "Finish");
    RegisterTag(kEditorOnlyTag, "EditorOnly");
    RegisterTag(kMainCameraTag, "MainCamera");
    RegisterTag(kGameControllerTag, "GameController");
    RegisterTag(kPlayerTag, "Player");

    // Layers 3, 5, 6 and 7 stay unnamed here, and reading stored names does not fill them because
    // it starts at layer 8.
    RegisterLayer(0, "Default");
    RegisterLayer(1, "TransparentFX");
    RegisterLayer(2, "Ignore Raycast");
    RegisterLayer(4, "Water");
}

void TagManager::RegisterTag(int tag, const std::string& name)
{
    TagTables& tables = GetTables();
    // The two maps are filled independently, so a refused name can still label its tag. If 20000
    // and 20001 are both "Enemy", StringToTag gives 20000, while TagToString gives "Enemy" for
    // both. Repeated empty names are normal for unused entries and are not reported here.
    if (!tables.stringToTag.insert(std::make_pair(name, tag)).second && !name.empty())
        ReportDuplicate("Default GameObject Tag: " + name + " already registered", __LINE__);
    if (!tables.tagToString.insert(std::make_pair(tag, name)).second)
        ReportDuplicate("Default GameObject Tag for name: " + name + " already registered", __LINE__);
}

void TagManager::RegisterLayer(int layer, const std::string& name)
{
    if (layer < 0 || layer >= kNumLayers)
        return;
    TagTables& tables = GetTables();
    if (!tables.stringToLayer.insert(std::make_pair(name, layer)).second && !name.empty())
        ReportDuplicate("Default GameObject BitMask: " + name + " already registered", __LINE__);
    // An empty slot counts as unnamed, so registering an empty name leaves the slot open for a
    // later one. As with tags, a name already taken by another layer is still stored here.
    if (tables.layers[layer].empty())
        tables.layers[layer] = name;
    else
        ReportDuplicate("Default GameObject BitMask for name: " + name + " already registered", __LINE__);
}

void TagManager::ReadTagsAndLayers(const std::vector<std::string>& tags, const std::vector<std::string>& layerNames)
{
    // Set before the first registration and cleared after the last, so duplicate reports name this
    // manager and later ones do not.
    gCoreState->readingTagManager = this;
    RegisterDefaultTagsAndLayers();
    // The last index accepted is 10000, which becomes tag 30000; further entries are dropped
    // without a report.
    for (size_t i = 0; i < tags.size() && kFirstUserTag + i <= size_t(kLastUserTag); ++i)
        RegisterTag(kFirstUserTag + int(i), tags[i]);
    for (size_t layer = kFirstUserLayer; layer < size_t(kNumLayers) && layer < layerNames.size(); ++layer)
        RegisterLayer(int(layer), layerNames[layer]);
    gCoreState->readingTagManager = nullptr;
}

void TagManager::GetTagsAndLayersForWrite(std::vector<std::string>& tags, std::vector<std::string>& layerNames) const
{
    const TagTables& tables = GetTables();
    tags.clear();
    // The map is ordered by number, so this starts at the first user tag and skips the built-in
    // ones. Only names are stored; the numbers come back from list positions.
    for (auto it = tables.tagToString.lower_bound(kFirstUserTag);
         it != tables.tagToString.end() && it->first <= kLastUserTag; ++it)
        tags.push_back(it->second);
    // The check keeps the list from growing on each round trip: the empty entry is read back as
    // the last tag, is found here on the next write, and no second one is added.
    if (tags.empty() || !tags.back().empty())
        tags.push_back(std::string());

    layerNames.assign(tables.layers, tables.layers + kNumLayers);
}

std::string TagManager::GetLayerFieldName(int layer)
{
    return Format(layer < kFirstUserLayer ? "Builtin Layer %d" : "User Layer %d", layer);
}

int TagManager::GetLayerFieldMetaFlags(int layer)
{
    return layer < kFirstUserLayer ? 0x810 : 0x800;
}

// Reading replaces the process-wide tables with the stored tags and layers;
// writing stores the tables. The manager object itself holds nothing.
template <class TransferFunction>
void TagManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    std::vector<std::string> tags;
    // Sized up front because the loop below indexes every layer, also when reading into it.
    std::vector<std::string> layerNames(kNumLayers);
    if constexpr (TransferFunction::IsWriting())
        GetTagsAndLayersForWrite(tags, layerNames);
    transfer.Transfer(tags, "tags", 0x800);
    for (int layer = 0; layer < kNumLayers; ++layer)
        transfer.Transfer(layerNames[layer], GetLayerFieldName(layer).c_str(), GetLayerFieldMetaFlags(layer));
    if constexpr (TransferFunction::IsReading())
        ReadTagsAndLayers(tags, layerNames);
}
MIREL_IMPLEMENT_TRANSFER(TagManager)

std::string TagToString(int tag)
{
    const TagTables& tables = GetTables();
    auto found = tables.tagToString.find(tag);
    return found == tables.tagToString.end() ? std::string() : found->second;
}

int StringToTag(const std::string& name)
{
    const TagTables& tables = GetTables();
    auto found = tables.stringToTag.find(name);
    return found == tables.stringToTag.end() ? -1 : found->second;
}

std::string LayerToString(int layer)
{
    if (layer < 0 || layer >= kNumLayers)
        return std::string();
    return GetTables().layers[layer];
}

int StringToLayer(const std::string& name)
{
    const TagTables& tables = GetTables();
    auto found = tables.stringToLayer.find(name);
    return found == tables.stringToLayer.end() ? -1 : found->second;
}

// Narrows the search by halves and finishes with a table for the last four bits. For 0x1200 the
// upper 16 bits are empty, the 0xFF00 test adds 8 and leaves 0x12, the 0xF0 test adds 4 and leaves
// 1, and the table gives 0, so the result is 12.
int HighestBitIndex(uint32_t mask)
{
    // Entry 0 is reached only when the whole mask is zero, since a shift is made only when the
    // part it keeps has a set bit.
    static const int kLastNibble[16] = {-1, 0, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3};
    int base = 0;
    if (mask & 0xFFFF0000u)
    {
        base += 16;
        mask >>= 16;
    }
    if (mask & 0xFF00u)
    {
        base += 8;
        mask >>= 8;
    }
    if (mask & 0xF0u)
    {
        base += 4;
        mask >>= 4;
    }
    const int last = kLastNibble[mask & 0xF];
    return last < 0 ? -1 : base + last;
}

} // namespace Mirel
