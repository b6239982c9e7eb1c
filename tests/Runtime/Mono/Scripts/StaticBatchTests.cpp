// Static batching and mesh merging started from scripts, checked on the
// engine's own meshes, mesh filters and renderers (on the null device).

#include "ScriptTestSupport.h"

#include "Runtime/BaseClasses/AddComponent.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/MeshFilter.h"
#include "Runtime/Filters/MeshRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Mono/MonoExportUtility.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "support/ClassRegistration.h"
#include "support/FixtureCall.h"
#include "support/LogCapture.h"
#include "support/MathMatchers.h"

#include <string>
#include <vector>

namespace MirelTest
{
namespace
{

// Calls the managed batching code through the StaticBatchCalls class and checks its effect on
// native objects. The helpers build meshes, materials and renderers whose vertex positions and
// sort order are easy to predict, so the tests can state exact indices and coordinates.
class StaticBatchTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        // The initialisers depend on the registration and run only when it returns true, not
        // before every test. The message handlers are set up after them.
        if (RegisterClassesForTest<NamedObject, Mesh, MeshFilter, Renderer, MeshRenderer, Material, Shader, Texture,
                                   Texture2D>())
        {
            Renderer::InitializeClass();
            MeshRenderer::InitializeClass();
            MeshFilter::InitializeClass();
            GameObject::InitializeMessageHandlers();
        }
        ScriptTest::SetUp();
        // The device is a member of the fixture, so TearDown has to take this pointer back before
        // the fixture is destroyed.
        SetGfxDevice(&m_Device);
    }

    void TearDown() override
    {
        // Renderers and filters go before the meshes and materials they refer to. The same loop in
        // ScriptTest::TearDown then finds the list empty.
        for (GameObject* gameObject : std::vector<GameObject*>(m_GameObjects))
            DestroyGameObject(gameObject);
        // Searching by class also catches the combined meshes that the scripts made, which no test
        // keeps a list of. This happens while the null device is still set.
        for (const int classID : {Mesh::kClassID, Material::kClassID})
        {
            std::vector<Object*> objects;
            Object::FindAllDerivedObjectPointers(classID, &objects);
            for (Object* object : objects)
                DestroySingleObject(object);
        }
        SetGfxDevice(nullptr);
        ScriptTest::TearDown();
    }

    // Finds the managed method by name and number of arguments, so the vector's length must match
    // the signature. Objects are passed as they are, values such as matrices and bools by address.
    MonoObject* Call(const char* method, std::vector<void*> arguments)
    {
        return CallFixture(ScriptMethod("Behaviours", "StaticBatchCalls", method, int(arguments.size())),
                           std::string("StaticBatchCalls.") + method, arguments);
    }

    // Null stays null, so a test can pass a missing root or mesh to managed code.
    static MonoObject* W(Object* object) { return object ? GetManagedWrapper(object) : nullptr; }

    // The element class decides the managed array's type, which has to match the parameter of the
    // method called.
    MonoArray* Array(const std::vector<Object*>& objects, const char* className)
    {
        return CreateManagedArrayOfWrappers(objects, m_Manager->GetEngineClass(className, true));
    }

    // A mesh of count vertices along x, with a triangle list over its first
    // vertices as its one sub-mesh (or as many empty sub-meshes as asked).
    Mesh* NewMesh(const char* name, int count, int subMeshes = 1)
    {
        Mesh* mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID));
        mesh->Reset();
        mesh->AwakeObject(0);
        mesh->SetName(name);
        std::vector<Vector3f> positions(static_cast<size_t>(count));
        // Vertex i lies at x = i, so a merged vertex shows by its x which source vertex it came
        // from.
        for (int i = 0; i < count; ++i)
            positions[size_t(i)] = Vector3f(float(i), 0.0f, 0.0f);
        mesh->SetVertices(positions.data(), count);
        mesh->SetSubMeshCount(subMeshes);
        const uint32_t triangle[3] = {0, 1, 2};
        // The sub-meshes all get the same triangle. Below three vertices they stay empty, because
        // index 2 would lie outside the mesh.
        for (int s = 0; s < subMeshes && count >= 3; ++s)
            mesh->SetTriangles(triangle, 3, s, false);
        return mesh;
    }

    Material* NewMaterial()
    {
        Material* material = static_cast<Material*>(Object::Produce(Material::kClassID));
        material->Reset();
        return material;
    }
    // Materials whose instance IDs rise with their index (objects made at
    // run time take ever lower IDs), so that batches follow their order.
    std::vector<Material*> OrderedMaterials(int count)
    {
        std::vector<Material*> materials;
        // Inserting at the front reverses the order of creation: the last material made has the
        // lowest ID and ends up at index 0.
        for (int i = 0; i < count; ++i)
            materials.insert(materials.begin(), NewMaterial());
        return materials;
    }

    // A game object with a mesh filter holding the mesh and a renderer
    // drawing it with the materials.
    GameObject* NewBatchable(const char* name, Mesh* mesh, std::vector<Material*> materials,
                             const Vector3f& position = Vector3f(0, 0, 0))
    {
        GameObject* gameObject = NewGameObject(name);
        // NewGameObject leaves the transform without a reset, so it is given its defaults before
        // the position is set.
        gameObject->QueryComponent<Transform>()->Reset();
        gameObject->QueryComponent<Transform>()->SetPosition(position);
        std::string error;
        MeshFilter* filter = static_cast<MeshFilter*>(AddComponent(*gameObject, MeshFilter::kClassID, nullptr, &error));
        MeshRenderer* renderer =
            static_cast<MeshRenderer*>(AddComponent(*gameObject, MeshRenderer::kClassID, nullptr, &error));
        EXPECT_TRUE(filter && renderer) << error;
        filter->SetSharedMesh(mesh);
        // The slots are made before they are filled. A null material is allowed and leaves its
        // slot empty; a null mesh is allowed too.
        renderer->SetMaterialCount(int(materials.size()));
        for (size_t i = 0; i < materials.size(); ++i)
            renderer->SetMaterial(materials[i], int(i));
        return gameObject;
    }

    static MeshRenderer* RendererOf(GameObject* gameObject) { return gameObject->QueryComponent<MeshRenderer>(); }
    // Reads the mesh the renderer draws, not the one set on the filter. The tests compare it with
    // the source mesh to tell whether an object was batched.
    static Mesh* MeshOf(GameObject* gameObject) { return RendererOf(gameObject)->GetCachedMesh(); }

    GfxDeviceNull m_Device;
    // The test framework makes a new fixture for each test, so message counts start from nothing
    // every time.
    LogCapture m_Log;
};

// Two children with different materials share one combined mesh with a sub-mesh each, while an
// object outside the root keeps its own mesh although its material matches.
TEST_F(StaticBatchTest, ObjectsUnderTheRootShareOneMeshInTheRootsSpace)
{
    GameObject* root = NewGameObject("Tower");
    root->QueryComponent<Transform>()->Reset();
    root->QueryComponent<Transform>()->SetPosition(Vector3f(100, 0, 0));
    const std::vector<Material*> materials = OrderedMaterials(2);
    Mesh* block = NewMesh("Block", 4);
    GameObject* a = NewBatchable("A", block, {materials[0]}, Vector3f(101, 0, 0));
    GameObject* b = NewBatchable("B", block, {materials[1]}, Vector3f(102, 5, 0));
    GameObject* outside = NewBatchable("Outside", block, {materials[0]});
    // The positions were set in world space before parenting, and the vertices expected below hold
    // only if parenting keeps them there.
    for (GameObject* child : {a, b})
        child->QueryComponent<Transform>()->SetParent(root->QueryComponent<Transform>(), 1);

    Call("Combine", {W(root)});

    Mesh* combined = MeshOf(a);
    ASSERT_NE(block, combined);
    EXPECT_EQ(combined, MeshOf(b));
    EXPECT_EQ(block, MeshOf(outside)) << "not under the root";
    EXPECT_EQ("Combined Mesh (root: Tower)", std::string(combined->GetName()));
    // Two blocks of four vertices.
    EXPECT_EQ(8, combined->GetVertexCount());
    EXPECT_TRUE(Near(Vector3f(1, 0, 0), combined->GetVertices()[0])) << "A's first vertex in the root's space";
    // B stands at (102, 5, 0), which is (2, 5, 0) from the root at (100, 0, 0). Its vertex 3 adds
    // x = 3, giving (5, 5, 0), and it follows A's four vertices, so its index is 4 + 3 = 7.
    EXPECT_TRUE(Near(Vector3f(5, 5, 0), combined->GetVertices()[7])) << "B's last vertex in the root's space";
    ASSERT_EQ(2, combined->GetSubMeshCount());
    std::vector<uint32_t> triangles;
    combined->GetTriangles(triangles, 1);
    EXPECT_EQ((std::vector<uint32_t>{4, 5, 6}), triangles)
        << "B's triangle after A's four vertices (a list: the block has no strip)";

    // The ordered materials put A in sub-mesh 0 and B in sub-mesh 1. Both renderers carry the
    // combined mesh's ID as their batch and are placed by the root, since the vertices are now in
    // its space.
    for (int i = 0; i < 2; ++i)
    {
        MeshRenderer* renderer = RendererOf(i == 0 ? a : b);
        EXPECT_EQ(std::vector<uint32_t>{uint32_t(i)}, renderer->GetSubsetIndices());
        EXPECT_EQ(combined->GetInstanceID(), renderer->GetStaticBatchIndex());
        EXPECT_EQ(root->QueryComponent<Transform>(), renderer->GetRenderingTransform());
        EXPECT_TRUE(renderer->GetEnabled());
    }

    // Batched renderers are left alone by a second run.
    Call("Combine", {W(root)});
    EXPECT_EQ(combined, MeshOf(a));
}

// The first run must leave the lone object unmarked, with no subset indices. Otherwise the second
// run would skip it as already batched and the two objects would not be joined.
TEST_F(StaticBatchTest, ANullRootTakesEveryObjectAndASingleMeshIsNotBuilt)
{
    Material* wood = NewMaterial();
    Mesh* block = NewMesh("Block", 3);
    GameObject* alone = NewBatchable("Alone", block, {wood});
    Call("Combine", {nullptr});
    EXPECT_EQ(block, MeshOf(alone)) << "a batch of one keeps its own mesh";
    EXPECT_TRUE(RendererOf(alone)->GetSubsetIndices().empty());

    GameObject* other = NewBatchable("Other", block, {wood});
    Call("Combine", {nullptr});
    ASSERT_NE(block, MeshOf(alone));
    EXPECT_EQ(MeshOf(alone), MeshOf(other));
    EXPECT_EQ("Combined Mesh (root: scene)", std::string(MeshOf(alone)->GetName()));
    EXPECT_NE(alone->QueryComponent<Transform>(), RendererOf(alone)->GetRenderingTransform())
        << "no root: the renderer is placed by the default transform, not its own";
}

// Two large meshes would make 80,000 vertices, more than the 65,535 a mesh can hold, so objects 0
// and 1 each end a batch alone. Object 2 with the small mesh makes 60,000, which fits.
TEST_F(StaticBatchTest, LargeMeshesCloseBatchesAndBatchNumbersKeepTheirGaps)
{
    // Distinct materials fix the order: 40,000, 40,000, 40,000, then 20,000.
    Mesh* large = NewMesh("Large", 40000);
    Mesh* small = NewMesh("Small", 20000);
    const std::vector<Material*> materials = OrderedMaterials(4);
    std::vector<GameObject*> objects;
    // Each object gets the material of its own index, so sorting by material keeps the objects in
    // the order they were made.
    for (int i = 0; i < 4; ++i)
        objects.push_back(NewBatchable(("O" + std::to_string(i)).c_str(), i < 3 ? large : small, {materials[i]}));

    GameObject* root = NewGameObject("Root");
    for (GameObject* o : objects)
        o->QueryComponent<Transform>()->SetParent(root->QueryComponent<Transform>(), 1);
    Call("Combine", {W(root)});

    EXPECT_EQ(large, MeshOf(objects[0])) << "closed a batch of one: not built";
    EXPECT_EQ(large, MeshOf(objects[1])) << "closed a batch of one: not built";
    Mesh* combined = MeshOf(objects[2]);
    ASSERT_NE(large, combined);
    EXPECT_EQ(combined, MeshOf(objects[3]));
    // The first batch has no number in its name, as the tests above show; a later one has its
    // index plus one, here 2 + 1.
    EXPECT_EQ("Combined Mesh (root: Root) 3", std::string(combined->GetName()))
        << "batch index 2: the skipped ones counted";
    EXPECT_EQ(60000, combined->GetVertexCount());
}

// Puts one object of each unsuitable kind beside two suitable ones and checks that only the two
// are merged.
TEST_F(StaticBatchTest, DisabledMeshlessAndBatchedRenderersAreSkipped)
{
    Material* wood = NewMaterial();
    Mesh* block = NewMesh("Block", 3);
    GameObject* disabled = NewBatchable("Disabled", block, {wood});
    RendererOf(disabled)->SetEnabled(false);
    GameObject* meshless = NewBatchable("Meshless", nullptr, {wood});
    GameObject* batched = NewBatchable("Batched", block, {wood});
    // Having a subset index is what marks a renderer as batched, so this one counts as batched
    // without any combined mesh.
    RendererOf(batched)->SetSubsetIndex(0, 0);
    // An object with neither filter nor renderer, which the search for candidates has to pass
    // over.
    NewGameObject("Bare");
    GameObject* first = NewBatchable("First", block, {wood});
    GameObject* second = NewBatchable("Second", block, {wood});

    Call("Combine", {nullptr});
    EXPECT_EQ(block, MeshOf(disabled));
    EXPECT_EQ(nullptr, MeshOf(meshless));
    EXPECT_EQ(block, MeshOf(batched));
    EXPECT_NE(block, MeshOf(first));
    // Two blocks of three vertices make 6; one more object taken in would make 9.
    EXPECT_EQ(6, MeshOf(second)->GetVertexCount()) << "only the two batchable objects";
}

// The block has one sub-mesh, so only the first of the three materials has something to draw. The
// result has two sub-meshes, one from each object; counting the surplus materials would give four.
TEST_F(StaticBatchTest, MoreMaterialsThanSubMeshesWarnsAndBatchesWhatBothHave)
{
    Mesh* block = NewMesh("Block", 3);
    GameObject* many = NewBatchable("Many", block, {NewMaterial(), NewMaterial(), NewMaterial()});
    NewBatchable("Plain", block, {NewMaterial()});
    Call("Combine", {nullptr});
    EXPECT_EQ(1, m_Log.Count("Mesh has more materials (3) than subsets (1)"));
    EXPECT_EQ(2, MeshOf(many)->GetSubMeshCount());
}

// The sign of the product of the three scales decides: (1, -1, -3) gives 3 and is not mirrored,
// (-1, -1, -1) gives -1 and is. The sizes of the factors do not matter.
TEST_F(StaticBatchTest, MirroredOnlyForAnOddNumberOfNegativeAxes)
{
    const struct
    {
        Vector3f scale;
        bool mirrored;
    } cases[] = {
        {Vector3f(1, 1, 1), false},   {Vector3f(-1, 1, 1), true},   {Vector3f(1, -2, 1), true},
        {Vector3f(-1, -1, 1), false}, {Vector3f(1, -1, -3), false}, {Vector3f(-1, -1, -1), true},
    };
    Transform* transform = NewGameObject("Scaled")->QueryComponent<Transform>();
    transform->Reset();
    for (const auto& c : cases)
    {
        transform->SetLocalScale(c.scale);
        MonoObject* result = Call("IsMirrored", {W(transform)});
        ASSERT_NE(nullptr, result);
        // The managed bool comes back boxed; unboxing gives a pointer to the value inside the
        // object.
        EXPECT_EQ(c.mirrored, *static_cast<bool*>(mono_object_unbox(result)))
            << c.scale.x << ", " << c.scale.y << ", " << c.scale.z;
    }
}

// Material decides before lightmap: the first material with lightmap 3 still precedes the second
// material. Within one material the lower lightmap index comes first, so -1 precedes 3, and
// precedes 1 among those without a material.
TEST_F(StaticBatchTest, TheOrderIsMaterialThenLightmapAndANullMaterialSortsAsZero)
{
    const std::vector<Material*> materials = OrderedMaterials(2);
    Material* first = materials[0];
    Material* second = materials[1];
    Mesh* block = NewMesh("Block", 3);
    GameObject* late = NewBatchable("SecondMaterial", block, {second});
    GameObject* lit = NewBatchable("FirstMaterialLightmap3", block, {first});
    RendererOf(lit)->SetLightmapIndexInt(3);
    GameObject* unlit = NewBatchable("FirstMaterialNoLightmap", block, {first});
    GameObject* none = NewBatchable("NoMaterial", block, {nullptr});
    RendererOf(none)->SetLightmapIndexInt(1);
    GameObject* bare = NewGameObject("NoRenderer");

    // The input has late before lit, lit before unlit, and none before bare, so an unsorted result
    // cannot pass.
    MonoArray* sorted =
        reinterpret_cast<MonoArray*>(Call("Sorted", {Array({late, lit, unlit, none, bare}, "GameObject")}));
    ASSERT_NE(nullptr, sorted) << "a null shared material must not throw in the sort";
    std::vector<std::string> names;
    for (uintptr_t i = 0; i < mono_array_length(sorted); ++i)
        names.push_back(ScriptingObjectToObject<GameObject>(mono_array_get(sorted, MonoObject*, i))->GetName());
    // Run-time materials have negative IDs, below the 0 of no material; no
    // renderer counts as material 0 without a lightmap (-1).
    EXPECT_EQ((std::vector<std::string>{"FirstMaterialNoLightmap", "FirstMaterialLightmap3", "SecondMaterial",
                                        "NoRenderer", "NoMaterial"}),
              names);
}

// Merges a mesh that has only positions with one that also has normals, colours and coordinates.
// Vertices 0 to 2 of the result are the plain mesh's and show the defaults; 3 and 4 are the full
// mesh's.
TEST_F(StaticBatchTest, MergedVerticesFillWhatASourceLacks)
{
    Mesh* plain = NewMesh("Plain", 3);
    Mesh* full = NewMesh("Full", 2);
    // The normals are two units long on purpose, so the check for length 1 covers the input's
    // length as well as the matrix's scale.
    const Vector3f normals[2] = {Vector3f(0, 0, 2), Vector3f(2, 0, 0)};
    const ColorRGBA32 colors[2] = {ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 255, 0, 255)};
    const Vector2f uv[2] = {Vector2f(0.25f, 0.25f), Vector2f(0.5f, 0.0f)};
    full->SetNormals(normals, 2);
    full->SetColors(colors, 2);
    full->SetUV(uv, 2);

    Matrix4x4f scaled;
    scaled.SetScale(Vector3f(2, 3, 4));
    // The first two numbers scale the coordinates and the last two shift them, so (1, 1, 0, 0)
    // changes nothing.
    Vector4f noTiling(1, 1, 0, 0), tiling(2, 2, 0.5f, 0.5f);
    Mesh* merged =
        ScriptingObjectToObject<Mesh>(Call("MergeTwo", {W(plain), &scaled, &noTiling, W(full), &scaled, &tiling}));
    ASSERT_NE(nullptr, merged);
    ASSERT_EQ(5, merged->GetVertexCount());
    // Vertex 2 lies at x = 2 and the matrix doubles x.
    EXPECT_TRUE(Near(Vector3f(4, 0, 0), merged->GetVertices()[2]));
    EXPECT_TRUE(Near(Vector3f(0, 1, 0), merged->GetNormals()[0])) << "a source without normals gets (0, 1, 0)";
    EXPECT_TRUE(Near(Vector3f(0, 0, 1), merged->GetNormals()[3])) << "a scaled matrix keeps normals of length 1";
    EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), merged->GetColors()[1]) << "a source without colours is white";
    EXPECT_EQ(ColorRGBA32(0, 255, 0, 255), merged->GetColors()[4]);
    ASSERT_EQ(5u, merged->GetUV1().size()) << "lightmap tiling asks for second coordinates";
    EXPECT_EQ(Vector2f(1.0f, 1.0f), merged->GetUV1()[3]) << "(0.25, 0.25) under tiling (2, 2, 0.5, 0.5)";
    // The second pair (0.5, 0) gives 0.5 * 2 + 0.5 = 1.5 and 0 * 2 + 0.5 = 0.5.
    EXPECT_EQ(Vector2f(1.5f, 0.5f), merged->GetUV1()[4]);
    EXPECT_EQ(Vector2f(0.0f, 0.0f), merged->GetUV1()[0]) << "the source without coordinates stays at zero";
    EXPECT_EQ(1u, m_Log.Messages().size()) << "one report for the source without coordinates";
}

TEST_F(StaticBatchTest, ASourceWithoutLightmapCoordinatesLeavesTheNextInPlace)
{
    // The first source has neither coordinate set: its block stays zero and
    // the second source's coordinates still land on its own vertices.
    Mesh* bare = NewMesh("Bare", 3);
    Mesh* mapped = NewMesh("Mapped", 2);
    const Vector2f uv[2] = {Vector2f(0.1f, 0.2f), Vector2f(0.3f, 0.4f)};
    mapped->SetUV(uv, 2);
    Matrix4x4f identity = Matrix4x4f::identity;
    // Here the mesh without coordinates is the one with a real tiling, which is enough to make the
    // merge produce lightmap coordinates. The mapped mesh has the neutral tiling, so its values
    // must arrive unchanged.
    Vector4f tiling(1, 1, 0.5f, 0), noTiling(1, 1, 0, 0);
    Mesh* merged =
        ScriptingObjectToObject<Mesh>(Call("MergeTwo", {W(bare), &identity, &tiling, W(mapped), &identity, &noTiling}));
    ASSERT_NE(nullptr, merged);
    // Three zero entries for the bare mesh, then two for the mapped one, so the mapped coordinates
    // start at index 3.
    ASSERT_EQ(5u, merged->GetUV1().size());
    EXPECT_EQ(Vector2f(0.1f, 0.2f), merged->GetUV1()[3]);
    EXPECT_EQ(Vector2f(0.3f, 0.4f), merged->GetUV1()[4]);
    const std::vector<CapturedLogMessage> messages = m_Log.Messages();
    // Exactly one message: the mapped mesh has coordinates and is not reported.
    ASSERT_EQ(1u, messages.size());
    EXPECT_EQ("Mesh \"Bare\" has no texture coordinates for its lightmap; its lightmap coordinates in \"Merged\" "
              "are zero.",
              messages[0].message);
}

// Merges index lists and strips with an offset per source. Mirroring reverses the side a triangle
// faces, so the merge has to turn the index order round to compensate.
TEST_F(StaticBatchTest, MirroredSourcesTurnTheirWindingOver)
{
    Mesh* list = NewMesh("List", 4);
    Mesh* strip = NewMesh("Strip", 4);
    const uint32_t stripIndices[4] = {0, 1, 2, 3};
    // Replaces the triangle list from NewMesh with a strip, so this is the one source here that
    // has strip indices.
    strip->SetTriangles(stripIndices, 4, 0, true);
    Mesh* twoTriangles = NewMesh("TwoTriangles", 6);
    const uint32_t apart[6] = {0, 1, 2, 3, 4, 5};
    twoTriangles->SetTriangles(apart, 6, 0, false);
    // Twenty vertices leave room for the highest index used below, 10 + 3 = 13. The same mesh
    // takes the result of every merge, so each one must replace the sub-meshes of the one before.
    Mesh* combined = NewMesh("Combined", 20);

    MonoClass* meshClass = m_Manager->GetEngineClass("Mesh", true);
    // Source i becomes sub-mesh i, with offsets[i] added to its indices. The flags are bytes
    // because a vector of bool has no contiguous data to copy, and a managed bool array holds one
    // byte per element.
    auto merge = [&](std::vector<Object*> sources, std::vector<int> offsets, std::vector<uint8_t> mirrored, bool strips)
    {
        MonoArray* meshes = CreateManagedArrayOfWrappers(sources, meshClass);
        MonoArray* offsetArray =
            CreateManagedArrayFromMemory(offsets.data(), int(offsets.size()), mono_get_int32_class());
        MonoArray* mirroredArray =
            CreateManagedArrayFromMemory(mirrored.data(), int(mirrored.size()), mono_get_boolean_class());
        Call("MergeIndices", {meshes, offsetArray, mirroredArray, &strips, W(combined)});
    };
    std::vector<uint32_t> out;

    // Indices 0, 1, 2 plus 10 are 10, 11, 12; reading them backwards turns the triangle over.
    merge({list}, {10}, {1}, false);
    combined->GetTriangles(out, 0);
    EXPECT_EQ((std::vector<uint32_t>{12, 11, 10}), out) << "a mirrored list is reversed";

    merge({strip, list}, {10, 0}, {1, 0}, false);
    combined->GetTriangles(out, 0);
    EXPECT_EQ(2, combined->GetSubMeshCount());
    std::vector<uint32_t> stripOut;
    combined->GetTriangleStrip(stripOut, 0);
    EXPECT_TRUE(stripOut.empty()) << "strips not asked for: lists";

    // The repeated index moves every following triangle one place along the strip. A strip
    // alternates its winding from place to place, so this turns them all over, and the added
    // triangle 10, 10, 11 has no area.
    merge({strip}, {10}, {1}, true);
    combined->GetTriangleStrip(out, 0);
    EXPECT_EQ((std::vector<uint32_t>{10, 10, 11, 12, 13}), out) << "a mirrored strip repeats its first vertex";

    merge({strip}, {3}, {0}, true);
    combined->GetTriangleStrip(out, 0);
    EXPECT_EQ((std::vector<uint32_t>{3, 4, 5, 6}), out);

    // The second source has only a list, so even the strip source must come out as a list although
    // strips were asked for. The second sub-mesh is 0 to 5 shifted by 4.
    merge({strip, twoTriangles}, {0, 4}, {0, 0}, true);
    combined->GetTriangleStrip(out, 0);
    EXPECT_TRUE(out.empty()) << "one source without a strip makes every sub-mesh a list";
    combined->GetTriangles(out, 1);
    EXPECT_EQ((std::vector<uint32_t>{4, 5, 6, 7, 8, 9}), out);
}

// Covers both limits: too many vertices in a vertex merge, and an index past the end in an index
// merge. In both cases the error must come before anything is made or changed.
TEST_F(StaticBatchTest, MergesBeyondSixteenBitIndicesAreErrorsThatChangeNothing)
{
    Mesh* large = NewMesh("Large", 40000);
    Matrix4x4f identity = Matrix4x4f::identity;
    Vector4f noTiling(1, 1, 0, 0);
    // Counts the meshes before and after the refused merge, which would show one that was made and
    // then dropped. Two times 40,000 is 80,000, over the limit of 65,535.
    std::vector<Object*> meshes;
    Object::FindAllDerivedObjectPointers(Mesh::kClassID, &meshes);
    EXPECT_EQ(nullptr, Call("MergeTwo", {W(large), &identity, &noTiling, W(large), &identity, &noTiling}));
    std::vector<Object*> after;
    Object::FindAllDerivedObjectPointers(Mesh::kClassID, &after);
    EXPECT_EQ(meshes.size(), after.size()) << "no mesh was made";
    EXPECT_EQ(1, m_Log.Count("Cannot combine 80000 vertices into \"Merged\": a mesh holds at most 65535 vertices."));

    // Indices past the combined mesh's vertices leave it as it was.
    Mesh* combined = NewMesh("Combined", 8);
    Mesh* source = NewMesh("Source", 4);
    std::vector<Object*> sources = {source};
    // With offset 6 the source's triangle becomes 6, 7, 8. The first two are valid in a mesh of 8
    // vertices and the last is not, so the merge must check all the indices before it writes.
    int offset = 6;
    uint8_t mirrored = 0;
    bool strips = false;
    Call("MergeIndices", {CreateManagedArrayOfWrappers(sources, m_Manager->GetEngineClass("Mesh", true)),
                          CreateManagedArrayFromMemory(&offset, 1, mono_get_int32_class()),
                          CreateManagedArrayFromMemory(&mirrored, 1, mono_get_boolean_class()), &strips, W(combined)});
    std::vector<uint32_t> out;
    combined->GetTriangles(out, 0);
    // This is the triangle NewMesh gave the combined mesh, so the check also fails if the refused
    // merge had cleared the sub-meshes first.
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2}), out) << "the combined mesh is untouched";
    EXPECT_EQ(1, m_Log.Count("Cannot combine the sub-meshes into \"Combined\": index 8 lies outside its 8 vertices."));
}

} // namespace
} // namespace MirelTest
