// World-matrix updates of 10,000 transforms: 1,000 roots, each the top of a
// chain 10 transforms deep. Every iteration moves all roots (which
// invalidates every cache below them) and asks every transform for its
// local-to-world matrix. The per-transform cost is the reported time per item.

#include "Runtime/BaseClasses/AddComponent.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform/Transform.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

using namespace Mirel;

constexpr int kRoots = 1000;
constexpr int kDepth = 10;

struct Scene
{
    std::vector<GameObject*> gameObjects;
    std::vector<Transform*> roots;
    std::vector<Transform*> all;

    Scene()
    {
        static bool registered = false;
        if (!registered)
        {
            registered = true;
            RegisterClassStartup<GameObject>();
            RegisterClassStartup<Component>();
            RegisterClassStartup<Transform>();
            Object::InitializeAllClasses();
            GameObject::InitializeMessageIdentifiers();
            GameObject::InitializeMessageHandlers();
        }
        for (int r = 0; r < kRoots; ++r)
        {
            Transform* parent = nullptr;
            for (int level = 0; level < kDepth; ++level)
            {
                GameObject* gameObject = static_cast<GameObject*>(Object::Produce(GameObject::kClassID));
                gameObject->Reset();
                gameObject->Activate();
                gameObjects.push_back(gameObject);
                Transform* transform =
                    static_cast<Transform*>(AddComponent(*gameObject, Transform::kClassID, nullptr, nullptr));
                transform->SetLocalPosition(Vector3f(0.1f * level, 0.5f, -0.25f * level));
                transform->SetLocalRotation(EulerToQuaternion(Vector3f(0.01f * level, 0.02f * r, 0.0f)));
                if (level % 3 == 2)
                    transform->SetLocalScale(Vector3f(1.1f, 1.1f, 1.1f));
                if (parent)
                    transform->SetParent(parent, 0);
                else
                    roots.push_back(transform);
                all.push_back(transform);
                parent = transform;
            }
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

void BM_UpdateWorldMatricesAfterMovingRoots(benchmark::State& state)
{
    Scene scene;
    float offset = 0.0f;
    Matrix4x4f matrix;
    for (auto _ : state)
    {
        offset += 0.001f;
        for (Transform* root : scene.roots)
            root->SetLocalPosition(Vector3f(offset, 0.0f, 0.0f));
        for (Transform* transform : scene.all)
        {
            transform->CalculateTransformMatrix(matrix);
            benchmark::DoNotOptimize(matrix);
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(scene.all.size()));
}
BENCHMARK(BM_UpdateWorldMatricesAfterMovingRoots)->Unit(benchmark::kMicrosecond);

// The same scene with every cache valid: one copy per transform.
void BM_ReadCachedWorldMatrices(benchmark::State& state)
{
    Scene scene;
    Matrix4x4f matrix;
    for (Transform* transform : scene.all)
        transform->CalculateTransformMatrix(matrix);
    for (auto _ : state)
    {
        for (Transform* transform : scene.all)
        {
            transform->CalculateTransformMatrix(matrix);
            benchmark::DoNotOptimize(matrix);
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(scene.all.size()));
}
BENCHMARK(BM_ReadCachedWorldMatrices)->Unit(benchmark::kMicrosecond);

} // namespace
