// Opens the input as a serialized file held in memory with the asset-bundle
// class registered and reads every object in it: a bundle's preload table,
// container, main asset and script entries come from the bytes. Any crash,
// sanitizer report or leak is a fault of the reader.
// With MIREL_FUZZ_WRITE_SEEDS=folder the target first writes a file holding
// a bundle into that folder (tools/fuzz.sh seeds with it).

#include "FuzzSupport.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "tests/support/ClassRegistration.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace AssetBundleFuzzer
{

namespace
{

void WriteBundleSeed(const std::string& folder)
{
    using namespace Mirel;
    AssetBundle* bundle = static_cast<AssetBundle*>(Object::Produce(AssetBundle::kClassID));
    bundle->SetName("seed");
    bundle->m_PreloadTable = {PPtr<Object>(0), PPtr<Object>(0), PPtr<Object>(0)};
    AssetInfo info;
    info.preloadIndex = 1;
    info.preloadSize = 2;
    bundle->m_Container.emplace("a", info);
    bundle->m_Container.emplace("a", info);
    bundle->m_Container.emplace("b", info);
    bundle->m_MainAsset = info;
    AssetBundleScriptInfo script;
    script.className = "Dragger";
    script.nameSpace = "Game";
    script.assemblyName = "Assembly-CSharp.dll";
    script.hash = 7;
    bundle->m_ScriptCompatibility = {script};
    SerializedFileWriter writer;
    writer.AddObject(1, *bundle);
    writer.WriteToFile(folder + "/bundle.assets");
    DestroySingleObject(bundle);
}

} // namespace

int Initialize(int*, char***)
{
    using namespace Mirel;
    RegisterClassesForTest<AssetBundle>(200);
    MirelFuzz::SilenceLog();
    if (const char* folder = std::getenv("MIREL_FUZZ_WRITE_SEEDS"))
        WriteBundleSeed(folder);
    return 0;
}

int TestOneInput(const uint8_t* data, size_t size)
{
    MirelFuzz::InstallLayersOnce();
    using namespace Mirel;
    MirelFuzz::ReadSerializedFileInMemory(data, size);
    return 0;
}

const MirelFuzz::FuzzTarget kTarget("fuzz_AssetBundle", &TestOneInput, &Initialize);

} // namespace AssetBundleFuzzer
