// Static batching of the game's 54-block tower from a script
// (MirelEngine.StaticBatching.Combine over the tower's root: gathering the
// renderers, sorting them, merging vertices and indices, handing each
// renderer its sub-mesh), beside the native combine of the same 54 meshes
// under the same matrices into one new mesh of 54 sub-meshes. The tower is
// built again, untimed, before each run of the subject. "ratio" is the
// script's time over the native one's.

#include "Runtime/Filters/Mesh/MeshCombiner.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "benchmarks/support/BaselineRatio.h"
#include "benchmarks/support/ScriptBenchmarkEngine.h"
#include "tests/support/RenderLoopScene.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace Mirel;
using namespace MirelTest;

namespace
{

GfxDeviceNull gDevice;
MonoManager* gManager = nullptr;
MonoMethod* gCombine = nullptr;

// The classes of the render-loop scene, with their class set-up, before the
// runtime maps engine classes to managed ones.
void RegisterRenderingClasses()
{
    RegisterClassStartup<NamedObject>();
    RegisterClassStartup<Mesh>();
    RegisterClassStartup<MeshFilter>(MeshFilter::InitializeClass);
    RegisterClassStartup<Renderer>(Renderer::InitializeClass);
    RegisterClassStartup<MeshRenderer>(MeshRenderer::InitializeClass);
    RegisterClassStartup<Light>(Light::InitializeClass);
    RegisterClassStartup<Camera>(Camera::InitializeClass);
    RegisterClassStartup<Scene>();
    RegisterClassStartup<RenderSettings>();
    RegisterClassStartup<RenderManager>();
    RegisterClassStartup<Shader>();
    RegisterClassStartup<Material>();
}

bool SetUpEngine(const std::string& managedFolder)
{
    SetGfxDevice(&gDevice);
    RegisterRenderingClasses();
    gManager = MirelBench::StartScriptBenchmarkEngine(managedFolder, true);
    if (!gManager)
        return false;
    TagManager::RegisterDefaultTagsAndLayers();
    MonoClass* batching = gManager->GetEngineClass("StaticBatching", true);
    gCombine = batching ? mono_class_get_method_from_name(batching, "Combine", 1) : nullptr;
    return gCombine != nullptr;
}

// The tower of the render tests, its blocks under a root that keeps them in
// place.
struct BatchTower
{
    std::unique_ptr<RenderLoopScene> scene;
    TowerRenderScene tower;
    GameObject* root = nullptr;
};

void BuildTower(BatchTower& out)
{
    out.scene.reset(new RenderLoopScene(RenderLoopSceneCleanup::kWhatItOutlived));
    out.tower = BuildTowerRenderScene(*out.scene, 320, 480);
    out.root = out.scene->NewObject("Tower", Vector3f(0.5f, 0.0f, -0.25f));
    for (MeshRenderer* block : out.tower.blocks)
        block->GetGameObject().QueryComponent<Transform>()->SetParent(out.root->QueryComponent<Transform>(), true);
}

bool CombineFromScript(GameObject* root)
{
    void* arguments[1] = {GetManagedWrapper(root)};
    MonoObject* exception = nullptr;
    mono_runtime_invoke(gCombine, nullptr, arguments, &exception);
    return exception == nullptr;
}

void BM_StaticBatchTowerFromScript(benchmark::State& state)
{
    BatchTower tower;
    BuildTower(tower);
    // The native combine's inputs: the blocks' meshes in the root's space.
    std::vector<CombineInstance> instances;
    const Matrix4x4f toRoot = tower.root->QueryComponent<Transform>()->GetWorldToLocalMatrix();
    for (MeshRenderer* block : tower.tower.blocks)
    {
        CombineInstance instance;
        instance.mesh = tower.tower.cube;
        instance.transform = toRoot * block->QueryComponent<Transform>()->GetLocalToWorldMatrix();
        instances.push_back(instance);
    }

    MirelBench::BaselineRatio ratio;
    for (auto _ : state)
    {
        if (!CombineFromScript(tower.root))
        {
            state.SkipWithError("StaticBatching.Combine threw");
            break;
        }
        ratio.Pause(state);
        if (tower.tower.blocks.front()->GetCachedMesh() == tower.tower.cube)
        {
            state.SkipWithError("the tower was not batched");
            ratio.Resume(state);
            break;
        }
        // Back to 54 unbatched blocks (the combined mesh goes with the scene).
        tower.scene.reset();
        BuildTower(tower);
        for (CombineInstance& instance : instances)
            instance.mesh = tower.tower.cube;
        ratio.Resume(state);
    }
    ratio.Report(state,
                 [&]
                 {
                     Mesh* combined = static_cast<Mesh*>(Object::Produce(Mesh::kClassID));
                     combined->Reset();
                     combined->AwakeObject(0);
                     CombineMeshes(instances, *combined, false, true);
                     benchmark::DoNotOptimize(combined->GetVertexCount());
                     DestroySingleObject(combined);
                 });
    state.SetItemsProcessed(state.iterations() * int64_t(kTowerBlocks));
}
BENCHMARK(BM_StaticBatchTowerFromScript)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    MirelBench::InstallLinkedLayers();
    if (!SetUpEngine(MIREL_BENCH_MANAGED_DIR))
    {
        std::fprintf(stderr, "the benchmark engine could not be set up\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    ShutdownManagedRuntime();
    return 0;
}
