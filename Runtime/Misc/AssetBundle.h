#pragma once

// What a downloadable bundle of assets holds: the objects every asset needs
// loaded with it (the preload table), the names scripts find the assets
// under, the main asset, and the script classes the bundle was built
// against. The unused-asset collector never frees a bundle on its own.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Misc/AsyncOperation.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Mirel
{

struct AssetInfo
{
    int preloadIndex = 0;
    int preloadSize = 0;
    PPtr<Object> asset;

    static const char* GetTypeString() { return "AssetInfo"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(preloadIndex, "preloadIndex");
        transfer.Transfer(preloadSize, "preloadSize");
        transfer.Transfer(asset, "asset");
    }
};

struct AssetBundleScriptInfo
{
    std::string className;
    std::string nameSpace;
    std::string assemblyName;
    uint32_t hash = 0;

    static const char* GetTypeString() { return "AssetBundleScriptInfo"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(className, "className");
        transfer.Transfer(nameSpace, "nameSpace");
        transfer.Transfer(assemblyName, "assemblyName");
        transfer.Transfer(hash, "hash");
    }
};

class AssetBundle : public NamedObject
{
    MIREL_DECLARE_OBJECT(AssetBundle, NamedObject, kAssetBundleClassID)
    MIREL_DECLARE_TRANSFER()

    typedef std::multimap<std::string, AssetInfo> Container;

    // A new bundle is always in use for the unused-asset collector.
    AssetBundle(BaseAllocator* allocator, ObjectCreationMode mode);

    // Its references are the bundle's contents, not uses of them.
    bool SkipsReferenceCollection() const override { return true; }

    std::vector<AssetBundleScriptInfo> m_ScriptCompatibility;
    std::vector<PPtr<Object>> m_PreloadTable;
    AssetInfo m_MainAsset;
    // Byte-wise key order; equal names keep their order.
    Container m_Container;
};

// The operation that makes a bundle; once done it holds the bundle's
// instance ID (0 when no bundle was made), which scripts read through
// AssetBundleCreateRequest.assetBundle.
class AssetBundleCreateOperation : public AsyncOperation
{
public:
    explicit AssetBundleCreateOperation(int bundleInstanceID)
        : m_BundleInstanceID(bundleInstanceID)
    {
    }
    bool IsDone() override { return true; }
    float GetProgress() override { return 1.0f; }
    int GetAssetBundleInstanceID() const { return m_BundleInstanceID; }

private:
    int m_BundleInstanceID;
};

} // namespace Mirel
