// Meshes, renderers, materials, property blocks and textures as scripts use
// them, drawn on a headless OpenGL ES device and read back as pixels.

#include "ScriptTestSupport.h"

#include "External/shaderlab/Library/FastPropertyName.h"
#include "Runtime/BaseClasses/AddComponent.h"
#include "Runtime/ExportGenerated/MirelEngineMaterialPropertyBlock.h"
#include "Runtime/Filters/Mesh/DrawMeshSubset.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/MeshFilter.h"
#include "Runtime/Filters/MeshRenderer.h"
#include "Runtime/Geometry/ChannelAssigns.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/ImageLoading.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Mono/MonoExportUtility.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Shaders/Shader.h"
#include "support/EngineTestReset.h"
#include "support/FixtureCall.h"
#include "support/GLTestFixture.h"
#include "support/HeadlessDrawingDevice.h"
#include "support/ImageFixtures.h"
#include "support/LogCapture.h"
#include "support/TexturedQuad.h"
#include "support/TintedShader.h"

#include <sstream>

namespace MirelTest
{
namespace
{

class RenderingCallTest : public ScriptTest
{
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 32;

    void SetUp() override
    {
        ScriptTest::SetUp();
        m_WasPlaying = IsGamePlaying();
        SetIsGamePlaying(true);
        ASSERT_TRUE(m_Drawing.Start(kWidth, kHeight)) << "headless OpenGL ES context with a framebuffer";
    }

    void TearDown() override
    {
        for (GameObject* gameObject : std::vector<GameObject*>(m_GameObjects))
            DestroyGameObject(gameObject);
        // Everything the scripts or the test made goes before the device.
        DestroyObjectsOfClassesForTest({Mesh::kClassID, Material::kClassID, Texture2D::kClassID, Shader::kClassID});
        m_Drawing.Stop();
        SetIsGamePlaying(m_WasPlaying);
        ScriptTest::TearDown();
    }

    // A static method of the scripts' RenderingCalls; an exception fails the
    // test.
    MonoObject* Call(const char* method, std::vector<void*> arguments)
    {
        return CallFixture(ScriptMethod("Behaviours", "RenderingCalls", method, int(arguments.size())),
                           std::string("RenderingCalls.") + method, arguments);
    }
    std::string CallText(const char* method, std::vector<void*> arguments)
    {
        return ToStd(Call(method, std::move(arguments)));
    }
    template <typename T>
    T* CallObject(const char* method, std::vector<void*> arguments)
    {
        return static_cast<T*>(GetScriptingObjectNative(Call(method, std::move(arguments))));
    }

    Mesh* ScriptQuad(float x0, float y0, float x1, float y1, ColorRGBAf color = ColorRGBAf(1, 1, 1, 1))
    {
        float z = -3.0f;
        return CallObject<Mesh>("BuildQuad", {&x0, &y0, &x1, &y1, &z, &color});
    }

    Shader* TintedShader()
    {
        if (!m_Shader)
        {
            m_Shader = static_cast<Shader*>(Object::Produce(Shader::kClassID));
            m_Shader->AssignScriptText(kTintedShader);
            m_Shader->AwakeObject(kDidLoadFromDisk);
        }
        return m_Shader;
    }

    Material* NewMaterial(const char* name, const ColorRGBAf& color)
    {
        Material* material = Material::CreateMaterial(*TintedShader(), 0);
        material->SetName(name);
        material->SetColor(GetPropertyID("_Color"), color);
        return material;
    }

    void ClearScreen() { m_Drawing.Device().Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0); }

    // Sub-mesh 0 of the mesh with the material's first pass, in a view four
    // units across the 64 pixels and two up the 32, looking down -z.
    void Draw(Mesh& mesh, Material& material)
    {
        Matrix4x4f projection, view;
        projection.SetOrtho(-2, 2, -1, 1, 0.1f, 10);
        view.SetIdentity();
        m_Drawing.Device().SetProjectionMatrix(projection);
        m_Drawing.Device().SetViewMatrix(view);
        m_Drawing.Device().SetWorldMatrix(Matrix4x4f::identity);
        const ChannelAssigns* channels = material.SetPass(0);
        ASSERT_NE(nullptr, channels);
        DrawMeshSubset(*channels, mesh, 0);
        m_Drawing.Device().WaitForGPU();
    }

    // The texture over the whole viewport through the tinted shader (white
    // tint): its texels as pixels.
    void DrawTexture(Texture2D& texture)
    {
        Material* material = NewMaterial("Show", ColorRGBAf(1, 1, 1, 1));
        material->SetTexture(GetPropertyID("_MainTex"), &texture);
        texture.SetFilterMode(kTexFilterNearest);
        ClearScreen();
        material->SetPass(0);
        DrawViewportQuad(m_Drawing.Device());
        m_Drawing.Device().WaitForGPU();
    }

    ColorRGBA32 Pixel(int x, int y) const { return m_Drawing.Target().Pixel(x, y); }
    // The centre of cell (x, y) of a grid of columns x rows.
    ColorRGBA32 Cell(int x, int y, int columns, int rows) const
    {
        return m_Drawing.Target().Pixel((2 * x + 1) * kWidth / (2 * columns), (2 * y + 1) * kHeight / (2 * rows));
    }

    MonoArray* Bytes(const std::vector<uint8_t>& bytes)
    {
        return CreateManagedArrayFromMemory(bytes.data(), int(bytes.size()), mono_get_byte_class());
    }

    // A texture made by a script, 2 x 1 red and green.
    Texture2D* ScriptTexture()
    {
        const ColorRGBAf colours[2] = {ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 1, 0, 1)};
        MonoArray* array = CreateManagedArrayFromMemory(colours, 2, m_Manager->GetCommonClasses().color);
        int width = 2, height = 1;
        return CallObject<Texture2D>("FilledTexture", {&width, &height, array});
    }

    HeadlessDrawingDevice m_Drawing;
    Shader* m_Shader = nullptr;
    bool m_WasPlaying = false;
};

TEST_F(RenderingCallTest, AMeshBuiltFromArraysInAScriptDrawsWithItsMaterialAndReadsBack)
{
    Mesh* quad = ScriptQuad(-1.5f, -0.5f, -0.5f, 0.5f);
    ASSERT_NE(nullptr, quad);
    EXPECT_STREQ("Script Quad", quad->GetName());
    Material* blue = NewMaterial("Blue", ColorRGBAf(0, 0, 1, 1));

    ClearScreen();
    Draw(*quad, *blue);
    // The quad covers x 8-24 and y 8-24 of the 64 x 32 pixels.
    EXPECT_TRUE(ColorNear(Pixel(16, 16), kBlue, 2)) << "inside the quad";
    EXPECT_TRUE(ColorNear(Pixel(10, 10), kBlue, 2)) << "near its corner";
    EXPECT_TRUE(ColorNear(Pixel(30, 16), kBlack, 2)) << "right of it";
    EXPECT_TRUE(ColorNear(Pixel(16, 28), kBlack, 2)) << "above it";

    // The channels read back as the script wrote them; the normals face the
    // way the triangles wind (clockwise seen from the camera: away from it).
    EXPECT_EQ("count 4 v4 (-0.5,0.5,-3) uv4 (1,1) colors4 (1,1,1,1) normals4 (0,0,-1) uv2 0 tangents 0 weights 0 "
              "poses 0 triangles [0,1,2,0,2,3] submeshes 1 centre (-1,0)",
              CallText("Describe", {GetManagedWrapper(quad)}));
}

TEST_F(RenderingCallTest, ChannelsAndIndexListsAsScriptsSetAndReadThem)
{
    const std::string text = CallText("Channels", {});
    std::vector<std::string> parts;
    std::istringstream stream(text);
    for (std::string part; std::getline(stream, part, '|');)
        parts.push_back(part);
    EXPECT_EQ((std::vector<std::string>{
                  // Absent channels read as empty arrays, not as zeros.
                  "bare uv 0 uv2 0 colors 0 normals 0 tangents 0 weights 0 triangles 0",
                  // Tangents, bone weights and bounds cross field for field.
                  "tangent w -1 skin 0.75 0.25 3 bounds (3,3)",
                  // Null removes the normals, an empty array the tangents;
                  // colours go through 8 bits a channel.
                  "normals after null 0 uv2 8 tangents after empty 0 colour (1,0.502,0.251,0) poses 3",
                  // The strip (0 1 2 3) reads as two triangles of the same
                  // winding; a list has no strip.
                  "sub-meshes 3 all [0,1,2,0,1,2,2,1,3,3,2,1] strip as list [0,1,2,2,1,3] strip [0,1,2,3] list "
                  "strip [] last [3,2,1]",
                  // Setting the triangles leaves one sub-mesh.
                  "after set 1 [2,1,0]",
                  "65535 65535",
                  "cleared 0 1 0",
              }),
              parts);
}

struct MeshErrorCase
{
    int which;
    const char* error;
    const char* after;
};

TEST_F(RenderingCallTest, EveryRefusedMeshChangeLogsItsErrorAndChangesNothing)
{
    const char* unchanged =
        "vertices 3 normals 0 tangents 0 uv 0 uv2 0 colors 0 weights 0 submeshes 1 triangles [0,1,2]";
    const MeshErrorCase cases[] = {
        {0, "Mesh.vertices is too large. A mesh may not have more than 65000 vertices.", ""},
        {1,
         "Mesh.vertices is too small. The supplied vertex array has less vertices than are referenced by the "
         "triangles array.",
         ""},
        {2, "Mesh.normals is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.",
         ""},
        {3, "Mesh.tangents is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.",
         ""},
        {4, "Mesh.uv is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.", ""},
        {5, "Mesh.uv1 is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.", ""},
        {6, "Mesh.colors is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.",
         ""},
        {7,
         "Mesh.boneWeights is out of bounds. The supplied array needs to be the same size as the Mesh.vertices "
         "array.",
         ""},
        {8, "failed setting triangles. triangles is NULL", ""},
        {9, "Failed setting triangles. Submesh index is out of bounds.", ""},
        {10, "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.", ""},
        {11, "Failed setting triangles. Some indices are referencing out of bounds vertices.", ""},
        {12, "Failed getting triangles. Submesh index is out of bounds.", " got 0"},
        {13, "Failed getting triangles. Submesh index is out of bounds.", " got 0"},
    };
    for (const MeshErrorCase& c : cases)
    {
        LogCapture log;
        int which = c.which;
        EXPECT_EQ(std::string(unchanged) + c.after, CallText("MeshError", {&which})) << "case " << c.which;
        EXPECT_EQ((std::vector<std::string>{c.error}), log.All()) << "case " << c.which;
    }
}

TEST_F(RenderingCallTest, ANullChannelArrayRaisesWhereTheMeshNeedsItAndRemovesTheChannelElsewhere)
{
    struct NullChannelCase
    {
        const char* channel;
        const char* outcome;
    };
    // Vertices and tangents must be given: null raises and changes nothing.
    // Every other channel is optional: null removes it, as an empty array does.
    const NullChannelCase cases[] = {
        {"vertices", "System.NullReferenceException||3 3 3 3 3 3 3 1"},
        {"normals", "none|3 0 3 3 3 3 3 1"},
        {"tangents", "System.NullReferenceException||3 3 3 3 3 3 3 1"},
        {"uv", "none|3 3 3 0 3 3 3 1"},
        {"uv2", "none|3 3 3 3 0 3 3 1"},
        {"colors", "none|3 3 3 3 3 0 3 1"},
        {"boneWeights", "none|3 3 3 3 3 3 0 1"},
        {"bindposes", "none|3 3 3 3 3 3 3 0"},
    };
    for (int which = 0; which < 8; ++which)
    {
        LogCapture log;
        EXPECT_EQ(cases[which].outcome, CallText("NullArray", {&which}))
            << "mesh." << cases[which].channel << " = null";
        EXPECT_TRUE(log.All().empty()) << cases[which].channel;
    }
}

TEST_F(RenderingCallTest, NullAndDeadObjectsAndLockedTexturesRaiseIntoTheScript)
{
    Mesh* doomedMesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID));
    MonoObject* deadMesh = GetManagedWrapper(doomedMesh);
    DestroySingleObject(doomedMesh);
    GameObject* box = NewGameObject("Doomed");
    MonoObject* deadRenderer = GetManagedWrapper(AddComponent(*box, MeshRenderer::kClassID, nullptr, nullptr));
    DestroyGameObject(box);
    Material* doomedMaterial = NewMaterial("Doomed", ColorRGBAf(1, 1, 1, 1));
    MonoObject* deadMaterial = GetManagedWrapper(doomedMaterial);
    DestroySingleObject(doomedMaterial);

    std::vector<Object*> texturesBefore;
    Object::FindAllDerivedObjectPointers(Texture2D::kClassID, &texturesBefore);
    LogCapture log;
    const std::string notReadable = "MirelEngine.MirelException|Texture 'Locked' is not readable, the texture memory "
                                    "can not be accessed from scripts. You can make the texture readable in the "
                                    "Texture Import Settings.";
    const std::string refused = "MirelEngine.MirelException|Failed to create texture because of invalid parameters.";
    const std::string null = "System.NullReferenceException|";
    std::vector<std::string> outcomes;
    std::istringstream stream(CallText("Exceptions", {deadMesh, deadRenderer, deadMaterial}));
    for (std::string line; std::getline(stream, line);)
        outcomes.push_back(line);
    EXPECT_EQ((std::vector<std::string>{
                  null,        // vertices = null
                  null,        // tangents = null
                  "none",      // normals = null removes them
                  null,        // a dead mesh
                  null,        //   and its triangles
                  null,        // a dead renderer
                  null,        //   and its material
                  null,        // a dead material
                  notReadable, // SetPixels on a texture made unreadable
                  notReadable, //   and Apply
                  refused,     // a negative width
                  refused,     // an unknown format
                  "none",      // its size is still readable
                  "none",      // a property block
              }),
              outcomes);

    // The refused textures are gone; the locked one gave up its pixels after
    // its upload.
    std::vector<Object*> textures;
    Object::FindAllDerivedObjectPointers(Texture2D::kClassID, &textures);
    ASSERT_EQ(texturesBefore.size() + 1, textures.size()) << "refused textures are destroyed at once";
    Texture2D* locked = nullptr;
    for (Object* texture : textures)
        if (std::string(static_cast<Texture2D*>(texture)->GetName()) == "Locked")
            locked = static_cast<Texture2D*>(texture);
    ASSERT_NE(nullptr, locked);
    EXPECT_FALSE(locked->HasPixelMemory());
    EXPECT_EQ((std::vector<std::string>{"Texture has out of range widht / height", "TextureFormat is invalid!"}),
              log.All())
        << "the texture reports why it refused";
}

TEST_F(RenderingCallTest, CombiningMeshesMergesOrKeepsSubMeshesAndAppliesTheMatrices)
{
    Mesh* target = ScriptQuad(0, 0, 1, 1);
    Mesh* a = ScriptQuad(0, 0, 1, 1);
    Mesh* b = ScriptQuad(2, 0, 3, 1);
    EXPECT_EQ("8 1 x 12|8 2 x 2 [4,5,6,4,6,7]",
              CallText("Combine", {GetManagedWrapper(target), GetManagedWrapper(a), GetManagedWrapper(b)}));
}

TEST_F(RenderingCallTest, ARenderersMaterialIsItsOwnNamedCopyAndDrawsApartFromTheShared)
{
    GameObject* box = NewGameObject("Box");
    MeshFilter* filter = static_cast<MeshFilter*>(AddComponent(*box, MeshFilter::kClassID, nullptr, nullptr));
    MeshRenderer* renderer = static_cast<MeshRenderer*>(AddComponent(*box, MeshRenderer::kClassID, nullptr, nullptr));
    ASSERT_TRUE(filter && renderer);
    Material* wood = NewMaterial("Wood", ColorRGBAf(1, 0, 0, 1));
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(PPtr<Material>(wood), 0);

    ColorRGBAf green(0, 1, 0, 1);
    EXPECT_EQ(
        "shared Wood 1|own Wood (Instance) same True shared now True first True original True|lightmap -1 "
        "(1,0) batch 0|enabled False True materials 3|negative slot System.IndexOutOfRangeException|Material index -1 "
        "is out of range.",
        CallText("Instancing", {GetManagedWrapper(renderer), &green}));

    Material* own = static_cast<Material*>(renderer->GetMaterial(0));
    ASSERT_NE(nullptr, own);
    ASSERT_NE(wood, own);
    EXPECT_EQ(renderer->GetInstanceID(), own->GetOwner());
    EXPECT_EQ(3, renderer->GetMaterialCount()) << "the subset index raised the material count";
    EXPECT_EQ(1, renderer->GetSubsetIndex(2));
    EXPECT_EQ(1, renderer->GetSubsetIndex(1)) << "the list was first filled with the identity";

    // The copy draws green, the shared material is still red.
    Mesh* left = ScriptQuad(-1.5f, -0.5f, -0.5f, 0.5f);
    Mesh* right = ScriptQuad(0.5f, -0.5f, 1.5f, 0.5f);
    ClearScreen();
    Draw(*left, *own);
    Draw(*right, *wood);
    EXPECT_TRUE(ColorNear(Pixel(16, 16), kGreen, 2)) << "the renderer's own copy";
    EXPECT_TRUE(ColorNear(Pixel(48, 16), kRed, 2)) << "the shared material";

    // Setting null empties the first slot; the filter hands a script's mesh
    // to the renderer.
    Call("SetMaterial", {GetManagedWrapper(renderer), nullptr});
    EXPECT_EQ(0, renderer->GetMaterial(0).GetInstanceID());
    Call("SetSharedMesh", {GetManagedWrapper(filter), GetManagedWrapper(left)});
    EXPECT_EQ(left->GetInstanceID(), filter->GetSharedMeshReference().GetInstanceID());
    EXPECT_EQ(GetManagedWrapper(left), Call("SharedMesh", {GetManagedWrapper(filter)}));
    Call("SetSharedMesh", {GetManagedWrapper(filter), nullptr});
    EXPECT_EQ(nullptr, Call("SharedMesh", {GetManagedWrapper(filter)}));
}

TEST_F(RenderingCallTest, MaterialColoursAndPropertyIDsFromScripts)
{
    Material* material = NewMaterial("Paint", ColorRGBAf(1, 1, 1, 1));
    Texture2D* grain = ScriptTexture();
    grain->SetName("Grain");
    material->SetTexture(GetPropertyID("_MainTex"), grain);
    ColorRGBAf colour(0, 0.5f, 1, 1);
    EXPECT_EQ("(0,0.5,1,1) tint (0.25,0.5,0.75) main Grain 2x1",
              CallText("Colours", {GetManagedWrapper(material), &colour}));
    const ColorRGBAf stored = material->GetColor(GetPropertyID("_Color"));
    EXPECT_FLOAT_EQ(0.5f, stored.g);

    // Names reach the same IDs as the engine's own: short ASCII, non-ASCII
    // and long names alike.
    const std::string longName(300, 'p');
    for (const std::string& name : {std::string("_Color"), std::string("_Gl\xC3\xA4nze"), longName})
    {
        MonoObject* id = Call("PropertyID", {CreateManagedString(name)});
        ASSERT_NE(nullptr, id);
        EXPECT_EQ(GetPropertyID(name.c_str()), *static_cast<int*>(mono_object_unbox(id))) << name;
    }
}

TEST_F(RenderingCallTest, APropertyBlockFromAScriptHoldsEightColoursAndOverridesTheMaterialWhenApplied)
{
    Material* material = NewMaterial("Plain", ColorRGBAf(1, 0, 0, 1));
    Mesh* quad = ScriptQuad(-1.5f, -0.5f, -0.5f, 0.5f);
    MonoString* name = CreateManagedString("_Color");
    ColorRGBAf blue(0, 0, 1, 1);
    int nine = 9;
    MonoObject* managed = Call("Block", {name, &blue, &nine});
    MaterialPropertyBlock* block = GetNativePropertyBlock(managed);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(192, block->GetBytesUsed()) << "eight colours fill the block; the ninth is dropped";

    // By name and by ID the entries are the same override.
    block->Apply(*material);
    ClearScreen();
    Draw(*quad, *material);
    EXPECT_TRUE(ColorNear(Pixel(16, 16), kBlue, 2)) << "the block's colour over the material's";

    Call("ClearBlock", {managed});
    EXPECT_EQ(0, block->GetBytesUsed());

    // Releasing the managed block leaves a block that a renderer still holds.
    block->Retain();
    MaterialPropertyBlock_CUSTOM_DestroyBlock(managed);
    EXPECT_EQ(nullptr, GetNativePropertyBlock(managed));
    EXPECT_EQ(1, block->GetRefCount());
    ASSERT_TRUE(block->Release());
    delete block;
}

TEST_F(RenderingCallTest, ATextureFilledByAScriptDrawsItsPixels)
{
    Texture2D* texture = ScriptTexture();
    ASSERT_NE(nullptr, texture);
    EXPECT_STREQ("Filled", texture->GetName());
    DrawTexture(*texture);
    EXPECT_TRUE(ColorNear(Cell(0, 0, 2, 1), kRed, 1)) << "left texel";
    EXPECT_TRUE(ColorNear(Cell(1, 0, 2, 1), kGreen, 1)) << "right texel";

    // Whole mip levels: 16 x 4 at level 3 is a 2 x 1 block, at level 4 a
    // 1 x 1 block; a compressed texture uploads without rebuilding its mip
    // levels.
    LogCapture log;
    Texture2D* mipped = CallObject<Texture2D>("MipLevels", {});
    ASSERT_NE(nullptr, mipped);
    // ARGB32 levels of 256, 64, 16, 8 and 4 bytes, one after the other.
    ASSERT_EQ(348, mipped->GetCompleteImageSize());
    const uint8_t* level3 = mipped->GetRawImageData() + 336;
    EXPECT_EQ((std::vector<uint8_t>{255, 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255}),
              std::vector<uint8_t>(level3, level3 + 12))
        << "red and green at level 3, blue at level 4";
    Texture2D* compressed = CallObject<Texture2D>("CompressedTexture", {});
    ASSERT_NE(nullptr, compressed);
    EXPECT_TRUE(compressed->IsUploaded());
    EXPECT_EQ((std::vector<std::string>{}), log.All());
}

TEST_F(RenderingCallTest, PNGAndJPEGBytesLoadedByAScriptDrawTheirPixelsAndCorruptBytesGiveThePlaceholder)
{
    // 4 x 2, top row first: red red green green over blue blue blue blue.
    std::vector<uint8_t> rgb;
    for (const ColorRGBA32& c : {kRed, kRed, kGreen, kGreen, kBlue, kBlue, kBlue, kBlue})
        rgb.insert(rgb.end(), {c.r, c.g, c.b});
    const std::vector<uint8_t> png = MakePNGFixture(4, 2, PNG_FORMAT_RGB, rgb);
    ASSERT_FALSE(png.empty());

    Texture2D* texture = ScriptTexture();
    EXPECT_EQ("True 4x2", CallText("Load", {GetManagedWrapper(texture), Bytes(png)}));
    DrawTexture(*texture);
    EXPECT_TRUE(ColorNear(Cell(0, 1, 4, 2), kRed, 1)) << "top left";
    EXPECT_TRUE(ColorNear(Cell(3, 1, 4, 2), kGreen, 1)) << "top right";
    EXPECT_TRUE(ColorNear(Cell(1, 0, 4, 2), kBlue, 1)) << "bottom";

    // A JPEG of 16 x 8: left half red, right half green (lossy: a tolerance).
    std::vector<uint8_t> halves;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            halves.insert(halves.end(), {uint8_t(x < 8 ? 255 : 0), uint8_t(x < 8 ? 0 : 255), 0});
    const std::vector<uint8_t> jpeg = MakeJPEGFixture(16, 8, 3, JCS_RGB, halves);
    EXPECT_EQ("True 16x8", CallText("Load", {GetManagedWrapper(texture), Bytes(jpeg)}));
    DrawTexture(*texture);
    EXPECT_TRUE(ColorNear(Cell(0, 0, 4, 1), kRed, 12)) << "left half";
    EXPECT_TRUE(ColorNear(Cell(3, 0, 4, 1), kGreen, 12)) << "right half";

    // Damaged bytes: false, and the 8 x 8 placeholder in the texture.
    const std::vector<uint8_t> cutPNG(png.begin(), png.begin() + 40);
    const std::vector<uint8_t> noise = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    for (const std::vector<uint8_t>& corrupt : {cutPNG, noise, std::vector<uint8_t>()})
    {
        EXPECT_EQ("False 8x8", CallText("Load", {GetManagedWrapper(texture), Bytes(corrupt)}));
        ASSERT_EQ(kTexFormatRGB24, texture->GetTextureFormat());
        EXPECT_EQ(0, std::memcmp(GetPlaceholderImageRGB24(), texture->GetRawImageData(), 192))
            << "the placeholder's pixels";
    }
    EXPECT_EQ("False 8x8", CallText("Load", {GetManagedWrapper(texture), nullptr})) << "a null array";
}

} // namespace
} // namespace MirelTest
