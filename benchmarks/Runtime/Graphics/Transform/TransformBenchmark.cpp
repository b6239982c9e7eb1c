// World values of transform hierarchies: the world matrices of many chains
// after their roots moved, cached matrices read again, and single deep
// chains (up to 20,000 levels) built and read level by level. Each times
// its subject beside a baseline that does the same arithmetic once per
// level; a ratio that stays flat as the depth grows means linear time.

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

// Chains whose caches were all invalidated: every iteration moves the roots,
// then asks only the deepest transform of each chain for its local-to-world
// matrix, so that the walk up the chain and the recomputation of every level
// run each time. The baseline multiplies the same local matrices along each
// chain.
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

// One chain of the given depth. Each level turns a little about y and every
// third one scales y unevenly: a scale along the axis of the turns keeps
// every world pose a plain rotation and scale (an uneven scale across the
// axis of a turn shears, which a level keeping its world pose under another
// cannot hold exactly).
struct Chain
{
    std::vector<GameObject*> gameObjects;
    std::vector<Transform*> levels;
    std::vector<Vector3f> positions;
    std::vector<Quaternionf> rotations;
    std::vector<Vector3f> scales;

    explicit Chain(int depth)
    {
        if (RegisterClassesForTest<GameObject, Component, Transform>())
        {
            GameObject::InitializeMessageIdentifiers();
            GameObject::InitializeMessageHandlers();
        }
        for (int i = 0; i < depth; ++i)
        {
            GameObject* gameObject = static_cast<GameObject*>(Object::Produce(GameObject::kClassID));
            gameObject->Reset();
            gameObject->Activate();
            gameObjects.push_back(gameObject);
            Transform* level =
                static_cast<Transform*>(AddComponent(*gameObject, Transform::kClassID, nullptr, nullptr));
            positions.push_back(Vector3f(0.01f, 0.02f * float(i % 5), -0.01f));
            rotations.push_back(AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), 0.001f * float(i % 17)));
            scales.push_back(i % 3 == 2 ? Vector3f(1.0f, i % 2 ? 1.001f : 0.999f, 1.0f) : Vector3f(1.0f, 1.0f, 1.0f));
            levels.push_back(level);
        }
        Restore();
    }

    // Every level's first local values again.
    void Restore()
    {
        for (size_t i = 0; i < levels.size(); ++i)
            levels[i]->SetLocalTRS(positions[i], rotations[i], scales[i]);
    }

    // Every level a child of the one before, keeping its local values.
    void Link()
    {
        for (size_t i = 1; i < levels.size(); ++i)
            levels[i]->SetParent(levels[i - 1], 0);
    }

    // Taken apart from the leaf up, each a leaf when it goes, with its first
    // local values again. (Kept as they were after a build that kept world
    // poses, each iteration's would be the ratios of the last one's, and
    // these grew without bound until the positions overflowed.)
    void Unlink()
    {
        for (size_t i = levels.size() - 1; i > 0; --i)
            levels[i]->SetParent(nullptr, 0);
        Restore();
    }

    // What the subjects work out, done once down the chain: the world matrix,
    // rotation and rotation-and-scale of every level.
    void Baseline() const
    {
        Matrix4x4f world;
        world.SetIdentity();
        Quaternionf rotation = Quaternionf::identity();
        Matrix3x3f rotationAndScale;
        rotationAndScale.SetIdentity();
        for (const Transform* level : levels)
        {
            Matrix4x4f local;
            local.SetTRS(level->GetLocalPosition(), level->GetLocalRotation(), level->GetLocalScale());
            world = world * local;
            rotation = rotation * level->GetLocalRotation();
            Matrix3x3f localRotationAndScale;
            QuaternionToMatrix(level->GetLocalRotation(), localRotationAndScale);
            Matrix3x3f scale;
            scale.SetScale(level->GetLocalScale());
            localRotationAndScale *= scale;
            rotationAndScale *= localRotationAndScale;
            benchmark::DoNotOptimize(world);
            benchmark::DoNotOptimize(rotation);
            benchmark::DoNotOptimize(rotationAndScale);
        }
    }

    ~Chain()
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

// The chain built level by level with each new level keeping its world pose
// (what a script's transform.parent does: each level asks its parent's world
// position, rotation and scale), then the deepest level's world values.
void BM_ChainBuiltKeepingWorldPoses(benchmark::State& state)
{
    const int depth = int(state.range(0));
    Chain chain(depth);
    MirelBench::BaselineRatio ratio;
    for (auto _ : state)
    {
        for (size_t i = 1; i < chain.levels.size(); ++i)
            chain.levels[i]->SetParent(chain.levels[i - 1], Transform::kWorldPositionStays);
        const Transform* leaf = chain.levels.back();
        const Vector3f position = leaf->GetPosition();
        if (!IsFinite(position))
        {
            state.SkipWithError("the chain's world position is not finite");
            break;
        }
        benchmark::DoNotOptimize(position);
        benchmark::DoNotOptimize(leaf->GetRotation());
        benchmark::DoNotOptimize(leaf->GetWorldScaleLossy());
        ratio.Pause(state);
        chain.Unlink();
        ratio.Resume(state);
    }
    ratio.Report(state, [&] { chain.Baseline(); });
    state.SetItemsProcessed(state.iterations() * int64_t(depth));
}
BENCHMARK(BM_ChainBuiltKeepingWorldPoses)->Arg(1000)->Arg(4000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The root of a linked chain moves (every cache below goes stale), then
// every level is asked for its world position, rotation and lossy scale,
// the deepest first: the order in which a fill per level, each walking to
// the root, would cost the square of the depth.
void BM_EveryLevelOfAMovedChainFromTheLeaf(benchmark::State& state)
{
    const int depth = int(state.range(0));
    Chain chain(depth);
    chain.Link();
    float offset = 0.0f;
    MirelBench::BaselineRatio ratio;
    for (auto _ : state)
    {
        offset += 0.001f;
        chain.levels.front()->SetLocalPosition(Vector3f(offset, 0.0f, 0.0f));
        for (auto it = chain.levels.rbegin(); it != chain.levels.rend(); ++it)
        {
            benchmark::DoNotOptimize((*it)->GetPosition());
            benchmark::DoNotOptimize((*it)->GetRotation());
            benchmark::DoNotOptimize((*it)->GetWorldScaleLossy());
        }
    }
    ratio.Report(state, [&] { chain.Baseline(); });
    state.SetItemsProcessed(state.iterations() * int64_t(depth));
}
BENCHMARK(BM_EveryLevelOfAMovedChainFromTheLeaf)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond);

// What renderers ask of a deep chain in each frame: every level's matrix and
// uniform scale, after the root moved.
void BM_EveryLevelsRendererMatrixOfAMovedChain(benchmark::State& state)
{
    const int depth = int(state.range(0));
    Chain chain(depth);
    chain.Link();
    float offset = 0.0f;
    Matrix4x4f matrix;
    float scale = 1.0f;
    MirelBench::BaselineRatio ratio;
    for (auto _ : state)
    {
        offset += 0.001f;
        chain.levels.front()->SetLocalPosition(Vector3f(offset, 0.0f, 0.0f));
        for (auto it = chain.levels.rbegin(); it != chain.levels.rend(); ++it)
        {
            benchmark::DoNotOptimize((*it)->CalculateMatrixWithUniformScale(matrix, scale));
            benchmark::DoNotOptimize(matrix);
        }
    }
    ratio.Report(state, [&] { chain.Baseline(); });
    state.SetItemsProcessed(state.iterations() * int64_t(depth));
}
BENCHMARK(BM_EveryLevelsRendererMatrixOfAMovedChain)->Arg(100)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace
