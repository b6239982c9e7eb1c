#pragma once

// The names of tags and layers. A game object carries a 16-bit tag and a
// layer from 0 to 31; the tables here give them names: a few built-in ones,
// and the user tags and layers of the project's tag manager.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/TransferUtility.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Mirel
{

enum
{
    kUntagged = 0,
    kRespawnTag = 1,
    kFinishTag = 2,
    kEditorOnlyTag = 3,
    kMainCameraTag = 5,
    kPlayerTag = 6,
    kGameControllerTag = 7,
    // User tags are numbered from here in the order of the stored list.
    kFirstUserTag = 20000,
    kLastUserTag = 30000,
};

enum
{
    kDefaultLayer = 0,
    kNumLayers = 32,
    kFirstUserLayer = 8,
};

// Holds no tag data of its own: reading it fills the process-wide tables,
// writing it stores them.
class TagManager : public GlobalGameManager
{
    MIREL_DECLARE_OBJECT(TagManager, GlobalGameManager, kTagManagerClassID)
    MIREL_DECLARE_TRANSFER()

    TagManager(BaseAllocator* allocator, ObjectCreationMode mode)
        : GlobalGameManager(allocator, mode)
    {
    }

    // Empties the tables and registers the built-in tags and layers.
    static void RegisterDefaultTagsAndLayers();
    // The first registration of a name and of a tag or layer wins; refusals
    // are reported as warnings.
    static void RegisterTag(int tag, const std::string& name);
    static void RegisterLayer(int layer, const std::string& name);

    // What reading the manager does with the stored "tags" list and the 32
    // stored layer names: the tables are reset to the built-in set, the tags
    // become 20000, 20001 ... in list order, and layers 8 to 31 take their
    // stored names (the names of layers 0 to 7 are ignored).
    void ReadTagsAndLayers(const std::vector<std::string>& tags, const std::vector<std::string>& layerNames);
    // What writing the manager stores: the user tag names in tag order,
    // always ending with an empty entry, and the 32 layer names.
    void GetTagsAndLayersForWrite(std::vector<std::string>& tags, std::vector<std::string>& layerNames) const;

    // The serialized field name of a layer's name and its meta flags.
    static std::string GetLayerFieldName(int layer);
    static int GetLayerFieldMetaFlags(int layer);
};

// The tag's name; empty for an unknown tag.
std::string TagToString(int tag);
// The name's tag; -1 for an unknown name.
int StringToTag(const std::string& name);
// The layer's name; empty for an unnamed layer or one outside 0 to 31.
std::string LayerToString(int layer);
// The name's layer; -1 for an unknown name.
int StringToLayer(const std::string& name);

// The index of the highest set bit; -1 for 0.
int HighestBitIndex(uint32_t mask);

} // namespace Mirel
