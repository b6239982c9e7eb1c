#include "Runtime/Misc/AssetBundle.h"

#include "Runtime/Serialize/CacheWrap.h"
#include "Runtime/Serialize/TransferMultimap.h"
#include "Runtime/Serialize/TransferUtility.h"

#include <utility>

namespace Mirel
{

namespace
{

// A preload range must lie within the table: reported (naming the field)
// and the read failed when it does not.
template <class TransferFunction>
bool CheckPreloadRange(TransferFunction& transfer, const AssetInfo& info, size_t tableSize, const char* field)
{
    const int64_t end = int64_t(info.preloadIndex) + int64_t(info.preloadSize);
    if (info.preloadIndex >= 0 && info.preloadSize >= 0 && end <= int64_t(tableSize))
        return true;
    transfer.GetCacheReader().ReportCorrupted(
        (std::string("[AssetBundle ") + field + ": preload range runs past m_PreloadTable]").c_str());
    return false;
}

// Before an array is read: its count must fit in the bytes left at the
// smallest size of an element, or the read fails naming the field.
template <class TransferFunction>
void CheckCount(TransferFunction& transfer, size_t minimumElementSize, const char* field)
{
    CacheReader& reader = transfer.GetCacheReader();
    if (reader.HasError() || reader.GetRemaining() < 4)
        return;
    const size_t position = reader.GetPosition();
    int32_t count = 0;
    reader.ReadValue(count);
    reader.SeekToPosition(position);
    if (count > 0 && size_t(count) > (reader.GetRemaining() - 4) / minimumElementSize)
        reader.ReportCorrupted((std::string("[AssetBundle ") + field + ": count exceeds the bytes left]").c_str());
}

// Smallest stored sizes: a reference (file and path identifiers), an empty
// string, an asset info, a script entry.
constexpr size_t kReferenceBytes = 8;
constexpr size_t kAssetInfoBytes = 8 + kReferenceBytes;
constexpr size_t kContainerElementBytes = 4 + kAssetInfoBytes;
constexpr size_t kScriptInfoBytes = 3 * 4 + 4;

} // namespace

AssetBundle::AssetBundle(BaseAllocator* allocator, ObjectCreationMode mode)
    : NamedObject(allocator, mode)
{
    SetObjectFlagsBits(kDontUnloadUnusedAssetFlag);
}

template <class TransferFunction>
void AssetBundle::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    if constexpr (TransferFunction::IsReading())
        CheckCount(transfer, kReferenceBytes, "m_PreloadTable");
    transfer.Transfer(m_PreloadTable, "m_PreloadTable");
    // Captured implicitly: only the readers' body uses the transfer.
    TransferMultimapAsMap(transfer, m_Container, "m_Container",
                          [&]
                          {
                              if constexpr (TransferFunction::IsReading())
                                  CheckCount(transfer, kContainerElementBytes, "m_Container");
                          });
    transfer.Transfer(m_MainAsset, "m_MainAsset");
    if constexpr (TransferFunction::IsReading())
        CheckCount(transfer, kScriptInfoBytes, "m_ScriptCompatibility");
    transfer.Transfer(m_ScriptCompatibility, "m_ScriptCompatibility");

    if constexpr (TransferFunction::IsReading())
    {
        if (transfer.HasError())
            return;
        for (const auto& element : m_Container)
            if (!CheckPreloadRange(transfer, element.second, m_PreloadTable.size(), "m_Container"))
                return;
        CheckPreloadRange(transfer, m_MainAsset, m_PreloadTable.size(), "m_MainAsset");
    }
}
MIREL_IMPLEMENT_TRANSFER(AssetBundle)

} // namespace Mirel
