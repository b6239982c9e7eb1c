// World matrices of transform chains whose caches were all invalidated:
// every iteration moves the roots, then asks only the deepest transform of
// each chain for its local-to-world matrix, so that the walk up the chain
// and the recomputation of every level run each time. Chains up to 31 deep
// take the cached chain walk; deeper ones take the slow path. The baseline
// multiplies the same local matrices along each chain.

#include "benchmarks/support/BaselineRatio.h"

#include "Runtime/BaseClasses/AddComponent.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "tests/support/ClassRegistration.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace
{

using namespace Mirel;

constexpr int kTransforms = 12000;

struct Scene
{
    std::vector<GameObject*> gameObjects;
    std::vector<Transform*> roots;
    std::vector<Transform*> leaves;
    std::vector<Transform*> all;
    // Local matrices, chain by chain, root first.
    std::vector<Matrix4x4f> locals;
    int depth;

    explicit Scene(int chainDepth)
        : depth(chainDepth)
    {
        if (RegisterClassesForTest<GameObject, Component, Transform>())
        {
            GameObject::InitializeMessageIdentifiers();
            GameObject::InitializeMessageHandlers();
        }
        const int chains = kTransforms / depth;
        for (int r = 0; r < chains; ++r)
        {
            Transform* parent = nullptr;
            for (int level = 0; level < depth; ++level)
            {
                GameObject* gameObject = static_cast<GameObject*>(Object::Produce(GameObject::kClassID));
                gameObject->Reset();
                gameObject->Activate();
                gameObjects.push_back(gameObject);
                Transform* transform =
                    static_cast<Transform*>(AddComponent(*gameObject, Transform::kClassID, nullptr, nullptr));
                const Vector3f position(0.1f * level, 0.5f, -0.25f * level);
                const Quaternionf rotation = EulerToQuaternion(Vector3f(0.01f * level, 0.02f * r, 0.0f));
                // Every third level scales unevenly, so the combined scale
                // bits are worked out along the whole chain.
                const Vector3f scale = level % 3 == 2 ? Vector3f(1.1f, 0.9f, 1.0f) : Vector3f(1.0f, 1.0f, 1.0f);
                transform->SetLocalPosition(position);
                transform->SetLocalRotation(rotation);
                transform->SetLocalScale(scale);
                if (parent)
                    transform->SetParent(parent, 0);
                else
                    roots.push_back(transform);
                all.push_back(transform);
                Matrix4x4f local;
                local.SetTRS(position, rotation, scale);
                locals.push_back(local);
                parent = transform;
            }
            leaves.push_back(parent);
        }
    }

    ~Scene()
    {
        for (GameObject* gameObject : gameObjects)
        {
            for (int i = 0; i < gameObject->GetComponentCount(); ++i)
                DestroySingleObject(gameObject->GetComponentPtrAtIndex(i));
            gameObject->ClearFlagsAndReferences();
            DestroySingleObject(gameObject);
        }
    }
};

void BM_LeafWorldMatricesAfterMovingRoots(benchmark::State& state)
{
    Scene scene(int(state.range(0)));
    float offset = 0.0f;
    Matrix4x4f matrix;
    MirelBench::BaselineRatio ratio;
    for (auto _ : state)
    {
        offset += 0.001f;
        for (Transform* root : scene.roots)
            root->SetLocalPosition(Vector3f(offset, 0.0f, 0.0f));
        for (Transform* leaf : scene.leaves)
        {
            leaf->CalculateTransformMatrix(matrix);
            benchmark::DoNotOptimize(matrix);
        }
    }
    ratio.Report(state,
                 [&]
                 {
                     for (size_t chain = 0; chain < scene.leaves.size(); ++chain)
                     {
                         const Matrix4x4f* local = &scene.locals[chain * size_t(scene.depth)];
                         Matrix4x4f world = local[0];
                         for (int level = 1; level < scene.depth; ++level)
                             world = world * local[level];
                         benchmark::DoNotOptimize(world);
                     }
                 });
    state.SetItemsProcessed(state.iterations() * int64_t(scene.all.size()));
}
BENCHMARK(BM_LeafWorldMatricesAfterMovingRoots)->Arg(4)->Arg(10)->Arg(30)->Arg(60)->Unit(benchmark::kMicrosecond);

// Every cache valid: one copy per transform, beside copying the same number
// of matrices out of an array.
void BM_ReadCachedWorldMatrices(benchmark::State& state)
{
    Scene scene(10);
    Matrix4x4f matrix;
    for (Transform* transform : scene.all)
        transform->CalculateTransformMatrix(matrix);
    MirelBench::BaselineRatio ratio;
    for (auto _ : state)
    {
        for (Transform* transform : scene.all)
        {
            transform->CalculateTransformMatrix(matrix);
            benchmark::DoNotOptimize(matrix);
        }
    }
    ratio.Report(state,
                 [&]
                 {
                     for (const Matrix4x4f& local : scene.locals)
                     {
                         matrix = local;
                         benchmark::DoNotOptimize(matrix);
                     }
                 });
    state.SetItemsProcessed(state.iterations() * int64_t(scene.all.size()));
}
BENCHMARK(BM_ReadCachedWorldMatrices)->Unit(benchmark::kMicrosecond);

// A chain built level by level with each new level keeping its world pose
// (what a script's transform.parent does), then the deepest level's world
// rotation and lossy scale, beside multiplying the same local rotations and
// rotation-and-scale matrices down the chain once. Each level's parent has
// its world values cached by the level before, so the ratio stays flat as
// the depth grows; without the cache every level walked to the root and the
// ratio grew with the depth.
void BM_ChainBuiltKeepingWorldPoses(benchmark::State& state)
{
    const int depth = int(state.range(0));
    Scene scene(1);
    // Scene(1) makes kTransforms roots; the chain takes the first depth.
    std::vector<Transform*> levels(scene.all.begin(), scene.all.begin() + std::min<size_t>(depth, scene.all.size()));
    while (int(levels.size()) < depth)
    {
        GameObject* gameObject = static_cast<GameObject*>(Object::Produce(GameObject::kClassID));
        gameObject->Reset();
        gameObject->Activate();
        scene.gameObjects.push_back(gameObject);
        levels.push_back(static_cast<Transform*>(AddComponent(*gameObject, Transform::kClassID, nullptr, nullptr)));
    }
    for (size_t i = 0; i < levels.size(); ++i)
    {
        levels[i]->SetLocalRotation(EulerToQuaternion(Vector3f(0.001f * float(i % 17), 0.002f, 0.0f)));
        levels[i]->SetLocalScale(i % 3 == 2 ? Vector3f(1.001f, 0.999f, 1.0f) : Vector3f(1.0f, 1.0f, 1.0f));
    }
    MirelBench::BaselineRatio ratio;
    for (auto _ : state)
    {
        for (size_t i = 1; i < levels.size(); ++i)
            levels[i]->SetParent(levels[i - 1], Transform::kWorldPositionStays);
        benchmark::DoNotOptimize(levels.back()->GetRotation());
        benchmark::DoNotOptimize(levels.back()->GetWorldScaleLossy());
        ratio.Pause(state);
        // Taken apart from the leaf up, each a leaf when it goes.
        for (size_t i = levels.size() - 1; i > 0; --i)
            levels[i]->SetParent(nullptr, 0);
        ratio.Resume(state);
    }
    ratio.Report(state,
                 [&]
                 {
                     Quaternionf rotation = Quaternionf::identity();
                     Matrix3x3f rotationAndScale;
                     rotationAndScale.SetIdentity();
                     for (const Transform* level : levels)
                     {
                         rotation = rotation * level->GetLocalRotation();
                         Matrix3x3f local;
                         QuaternionToMatrix(level->GetLocalRotation(), local);
                         Matrix3x3f scale;
                         scale.SetScale(level->GetLocalScale());
                         local *= scale;
                         rotationAndScale *= local;
                     }
                     benchmark::DoNotOptimize(rotation);
                     benchmark::DoNotOptimize(rotationAndScale);
                 });
    state.SetItemsProcessed(state.iterations() * int64_t(depth));
}
BENCHMARK(BM_ChainBuiltKeepingWorldPoses)->Arg(1000)->Arg(4000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace
