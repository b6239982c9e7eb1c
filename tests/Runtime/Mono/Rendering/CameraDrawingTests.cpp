// What scripts do to the picture: one-frame meshes, a renderer's own
// material, property blocks, meshes built from arrays and textures filled
// from colours, drawn by cameras through the render loop on the headless
// OpenGL ES device and checked on the read-back pixels.

#include "RenderingScriptTest.h"

#include "External/shaderlab/Library/FastPropertyName.h"
#include "Runtime/BaseClasses/AddComponent.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/Filters/MeshFilter.h"
#include "Runtime/Filters/MeshRenderer.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/RotationConversion.h"
#include "Runtime/Mono/MonoExportUtility.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Shaders/Shader.h"
#include "support/EngineTestReset.h"
#include "support/GLTestFixture.h"
#include "support/HeadlessDrawingDevice.h"
#include "support/ScriptLogCapture.h"
#include "support/TintedShader.h"

#include <cmath>

namespace MirelTest
{
namespace
{

const ColorRGBA32 kGrey(128, 128, 128, 255);

class CameraDrawingTest : public RenderingScriptTest
{
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 32;

    void SetUp() override
    {
        RenderingScriptTest::SetUp();
        m_WasPlaying = IsGamePlaying();
        SetIsGamePlaying(true);
        ASSERT_TRUE(m_Drawing.Start(kWidth, kHeight)) << "headless OpenGL ES context with a framebuffer";
        if (GetGraphicsCaps().maxLights <= 0)
            GetGraphicsCaps().maxLights = 8;
        m_RenderManager->SetWindowRect(Rectf(0.0f, 0.0f, float(kWidth), float(kHeight)));
        m_Shader = static_cast<Shader*>(Object::Produce(Shader::kClassID));
        m_Shader->AssignScriptText(kTintedShader);
        m_Shader->AwakeObject(kDidLoadFromDisk);
    }

    void TearDown() override
    {
        for (GameObject* gameObject : std::vector<GameObject*>(m_GameObjects))
            Destroy(gameObject);
        // Drop what is still queued, then everything the scripts or the test
        // made, before the device.
        m_Scene->EndFrame();
        DestroyObjectsOfClassesForTest({Mesh::kClassID, Material::kClassID, Texture2D::kClassID, Shader::kClassID});
        m_Drawing.Stop();
        SetIsGamePlaying(m_WasPlaying);
        RenderingScriptTest::TearDown();
    }

    // An orthographic camera at the origin looking along +z (its own -z),
    // clearing to black: the window's 64 x 32 pixels see x from -2 to 2 and y from -1
    // to 1, so world (x, y) lands on pixel (16 (x + 2), 16 (y + 1)).
    Camera* NewEye(const char* name, const Rectf& viewport = Rectf(0, 0, 1, 1), float depth = 0)
    {
        Camera* camera = NewCamera(name, Vector3f(0, 0, 0));
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(1.0f);
        camera->SetNear(0.1f);
        camera->SetFar(10.0f);
        camera->SetNormalizedViewportRect(viewport);
        camera->SetDepth(depth);
        camera->SetClearFlags(kClearSolidColor);
        camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
        return camera;
    }

    Material* NewMaterial(const char* name, const ColorRGBAf& color)
    {
        Material* material = Material::CreateMaterial(*m_Shader, 0);
        material->SetName(name);
        material->SetColor(GetPropertyID("_Color"), color);
        return material;
    }

    // A mesh renderer drawing the material, its filter empty.
    MeshRenderer* NewRenderer(const char* name, Material* material, Mesh* mesh = nullptr)
    {
        GameObject* gameObject = NewGameObject(name, Vector3f(0, 0, 0));
        MeshFilter* filter =
            static_cast<MeshFilter*>(AddComponent(*gameObject, MeshFilter::kClassID, nullptr, nullptr));
        if (mesh)
            filter->SetSharedMesh(mesh);
        MeshRenderer* renderer =
            static_cast<MeshRenderer*>(AddComponent(*gameObject, MeshRenderer::kClassID, nullptr, nullptr));
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(PPtr<Material>(material), 0);
        return renderer;
    }

    // A script's square of the side, centred on its origin.
    Mesh* Square(float side)
    {
        Mesh* mesh = ScriptingObjectToObject<Mesh>(CallIn("CameraDrawing", "Square", {&side}));
        EXPECT_NE(nullptr, mesh);
        return mesh;
    }

    // One frame of the player's rendering: every camera culls and draws,
    // then the frame's one-frame renderers are dropped.
    void RenderFrame()
    {
        Renderer::UpdateAllDirtyRenderers();
        RenderManager::FrameInfo info = m_RenderManager->GetFrameInfo();
        ++info.frame;
        m_Scene->BeginFrame(info.frame);
        m_RenderManager->SetFrameInfo(info);
        m_RenderManager->RenderCameras();
        m_Scene->EndFrame();
        m_Drawing.Device().WaitForGPU();
    }

    // The pixel that world point (x, y) falls on.
    ColorRGBA32 At(float x, float y) const
    {
        return m_Drawing.Target().Pixel(int(std::floor(16.0f * (x + 2.0f))), int(std::floor(16.0f * (y + 1.0f))));
    }

    HeadlessDrawingDevice m_Drawing;
    Shader* m_Shader = nullptr;
    bool m_WasPlaying = false;
};

TEST_F(CameraDrawingTest, AScriptsMeshDrawsInTheNextRenderAtItsPlaceAndNotInTheOneAfter)
{
    NewEye("Eye");
    Mesh* square = Square(1.0f);
    Material* red = NewMaterial("Red", ColorRGBAf(1, 0, 0, 1));
    Material* green = NewMaterial("Green", ColorRGBAf(0, 1, 0, 1));

    // Left: turned 45 degrees about z, a diamond. Right: the matrix form,
    // stretched twice along x.
    Vector3f left(-1.0f, 0.0f, 3.0f);
    Quaternionf turned = AxisAngleToQuaternion(Vector3f(0, 0, 1), float(M_PI) / 4);
    CallIn("CameraDrawing", "DrawAt", {W(square), &left, &turned, W(red)});
    Matrix4x4f stretched;
    stretched.SetTRS(Vector3f(1.0f, 0.0f, 3.0f), Quaternionf::identity(), Vector3f(2.0f, 1.0f, 1.0f));
    CallIn("CameraDrawing", "DrawMatrix", {W(square), &stretched, W(green)});
    ASSERT_EQ("", m_Thrown);

    RenderFrame();
    EXPECT_TRUE(ColorNear(At(-1.0f, 0.0f), kRed, 2)) << "the diamond's centre";
    EXPECT_TRUE(ColorNear(At(-1.0f + 0.65f, 0.0f), kRed, 2)) << "its tip, beyond the unturned square";
    EXPECT_TRUE(ColorNear(At(-1.0f + 0.4f, 0.4f), kBlack, 2)) << "the unturned square's corner";
    EXPECT_TRUE(ColorNear(At(1.0f, 0.0f), kGreen, 2)) << "the stretched square's centre";
    EXPECT_TRUE(ColorNear(At(1.9f, 0.0f), kGreen, 2)) << "stretched to twice its width";
    EXPECT_TRUE(ColorNear(At(1.0f, 0.7f), kBlack, 2)) << "not stretched upwards";

    RenderFrame();
    EXPECT_TRUE(ColorNear(At(-1.0f, 0.0f), kBlack, 2)) << "one frame only";
    EXPECT_TRUE(ColorNear(At(1.0f, 0.0f), kBlack, 2)) << "one frame only";
    EXPECT_EQ(0, GetIntermediateRendererCountForTests());
}

TEST_F(CameraDrawingTest, AMeshQueuedForOneCameraIsDrawnByThatCameraAlone)
{
    // Each camera sees its half of the window, 32 x 32 pixels, x and y from
    // -1 to 1; the right one clears to grey.
    NewEye("Left", Rectf(0.0f, 0.0f, 0.5f, 1.0f), 0);
    Camera* rightEye = NewEye("Right", Rectf(0.5f, 0.0f, 0.5f, 1.0f), 1);
    rightEye->SetBackgroundColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 1));
    Mesh* square = Square(0.5f);
    Material* red = NewMaterial("Red", ColorRGBAf(1, 0, 0, 1));
    Material* blue = NewMaterial("Blue", ColorRGBAf(0, 0, 1, 1));
    Vector3f centre(0.0f, 0.0f, 3.0f), high(0.0f, 0.6f, 3.0f);
    CallIn("CameraDrawing", "DrawFor", {W(square), &centre, W(red), W(rightEye)});
    Quaternionf identity = Quaternionf::identity();
    CallIn("CameraDrawing", "DrawAt", {W(square), &high, &identity, W(blue)});
    ASSERT_EQ("", m_Thrown);

    RenderFrame();
    EXPECT_TRUE(ColorNear(m_Drawing.Target().Pixel(48, 16), kRed, 2)) << "the right camera's queue";
    EXPECT_TRUE(ColorNear(m_Drawing.Target().Pixel(16, 16), kBlack, 2)) << "not the left camera's";
    EXPECT_TRUE(ColorNear(m_Drawing.Target().Pixel(16, 26), kBlue, 2)) << "a mesh for every camera: left";
    EXPECT_TRUE(ColorNear(m_Drawing.Target().Pixel(48, 26), kBlue, 2)) << "and right";
    EXPECT_TRUE(ColorNear(m_Drawing.Target().Pixel(60, 4), kGrey, 2)) << "the right camera's own background";

    RenderFrame();
    EXPECT_TRUE(ColorNear(m_Drawing.Target().Pixel(48, 16), kGrey, 2)) << "drawn at that camera's next render only";
    EXPECT_TRUE(ColorNear(m_Drawing.Target().Pixel(48, 26), kGrey, 2));
    EXPECT_TRUE(ColorNear(m_Drawing.Target().Pixel(16, 26), kBlack, 2));
}

TEST_F(CameraDrawingTest, ARenderersOwnMaterialAndAPropertyBlockRecolourOnlyTheirOwnDrawing)
{
    NewEye("Eye");
    Mesh* square = Square(0.5f);
    Material* red = NewMaterial("Red", ColorRGBAf(1, 0, 0, 1));
    // Four squares side by side, all of the red material: two renderers and
    // two one-frame draws.
    Mesh* leftMesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID));
    Mesh* nextMesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID));
    for (auto& placed : {std::make_pair(leftMesh, -1.5f), std::make_pair(nextMesh, -0.5f)})
    {
        const float x = placed.second;
        const Vector3f corners[4] = {Vector3f(x - 0.25f, -0.25f, 3), Vector3f(x - 0.25f, 0.25f, 3),
                                     Vector3f(x + 0.25f, 0.25f, 3), Vector3f(x + 0.25f, -0.25f, 3)};
        placed.first->SetVertices(corners, 4);
        const uint32_t triangles[6] = {0, 1, 2, 0, 2, 3};
        placed.first->SetTriangles(triangles, 6, 0, false);
        placed.first->RecalculateBounds();
    }
    MeshRenderer* own = NewRenderer("Own", red, leftMesh);
    NewRenderer("Shared", red, nextMesh);

    ColorRGBAf green(0, 1, 0, 1), blue(0, 0, 1, 1);
    CallIn("CameraDrawing", "Recolour", {W(own), &green});
    Vector3f tinted(0.5f, 0.0f, 3.0f), plain(1.5f, 0.0f, 3.0f);
    CallIn("CameraDrawing", "DrawTinted", {W(square), &tinted, W(red), &blue});
    Quaternionf identity = Quaternionf::identity();
    CallIn("CameraDrawing", "DrawAt", {W(square), &plain, &identity, W(red)});
    ASSERT_EQ("", m_Thrown);

    RenderFrame();
    EXPECT_TRUE(ColorNear(At(-1.5f, 0.0f), kGreen, 2)) << "the renderer with its own coloured copy";
    EXPECT_TRUE(ColorNear(At(-0.5f, 0.0f), kRed, 2)) << "the renderer sharing the material";
    EXPECT_TRUE(ColorNear(At(0.5f, 0.0f), kBlue, 2)) << "the draw with a property block";
    EXPECT_TRUE(ColorNear(At(1.5f, 0.0f), kRed, 2)) << "the same material drawn without one";
    EXPECT_EQ(ColorRGBAf(1, 0, 0, 1), red->GetColor(GetPropertyID("_Color"))) << "the shared material is untouched";

    // The block lasted one draw; the renderers draw on.
    RenderFrame();
    EXPECT_TRUE(ColorNear(At(0.5f, 0.0f), kBlack, 2));
    EXPECT_TRUE(ColorNear(At(-1.5f, 0.0f), kGreen, 2)) << "the renderer with its own copy, next frame";
    EXPECT_TRUE(ColorNear(At(-0.5f, 0.0f), kRed, 2)) << "the renderer sharing the material, next frame";
    EXPECT_EQ(ColorRGBAf(1, 0, 0, 1), red->GetColor(GetPropertyID("_Color")));
}

TEST_F(CameraDrawingTest, AMeshBuiltByAScriptOnAMeshFilterIsDrawnAndFollowsItsNewVertices)
{
    NewEye("Eye");
    MeshRenderer* renderer = NewRenderer("Built", NewMaterial("Blue", ColorRGBAf(0, 0, 1, 1)));
    MeshFilter* filter = renderer->GetGameObject().QueryComponent<MeshFilter>();
    float x0 = -1.5f, y0 = -0.5f, x1 = -0.5f, y1 = 0.5f, z = 3.0f;
    Mesh* mesh = ScriptingObjectToObject<Mesh>(CallIn("CameraDrawing", "BuildOn", {W(filter), &x0, &y0, &x1, &y1, &z}));
    ASSERT_NE(nullptr, mesh);

    RenderFrame();
    EXPECT_TRUE(ColorNear(At(-1.0f, 0.0f), kBlue, 2)) << "the script's mesh, handed to the renderer";
    EXPECT_TRUE(ColorNear(At(1.0f, 0.0f), kBlack, 2));

    // Out of view and back in: the renderer's bounds follow the mesh, or it
    // would stay culled.
    float away = 20.0f;
    CallIn("CameraDrawing", "Move", {W(filter), &away});
    RenderFrame();
    EXPECT_TRUE(ColorNear(At(-1.0f, 0.0f), kBlack, 2)) << "moved out of view";
    float back = -18.0f;
    CallIn("CameraDrawing", "Move", {W(filter), &back});
    ASSERT_EQ("", m_Thrown);
    RenderFrame();
    EXPECT_TRUE(ColorNear(At(1.0f, 0.0f), kBlue, 2)) << "moved into view on the right";
    EXPECT_TRUE(ColorNear(At(-1.0f, 0.0f), kBlack, 2));
}

TEST_F(CameraDrawingTest, ATextureFilledByAScriptDrawsItsTexelsThroughTheCamera)
{
    NewEye("Eye");
    // 2 x 2, bottom row first: red green over blue white.
    const ColorRGBAf colours[4] = {ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 1, 0, 1), ColorRGBAf(0, 0, 1, 1),
                                   ColorRGBAf(1, 1, 1, 1)};
    MonoArray* array = CreateManagedArrayFromMemory(colours, 4, m_Manager->GetCommonClasses().color);
    int width = 2, height = 2;
    Texture2D* texture =
        ScriptingObjectToObject<Texture2D>(CallIn("CameraDrawing", "Painted", {&width, &height, array}));
    ASSERT_NE(nullptr, texture);
    texture->SetFilterMode(kTexFilterNearest);
    Material* shown = NewMaterial("Shown", ColorRGBAf(1, 1, 1, 1));
    shown->SetTexture(GetPropertyID("_MainTex"), texture);
    // A square of side 2 at the middle: each texel a square of 1.
    Mesh* square = Square(2.0f);
    Vector3f middle(0.0f, 0.0f, 3.0f);
    Quaternionf identity = Quaternionf::identity();
    CallIn("CameraDrawing", "DrawAt", {W(square), &middle, &identity, W(shown)});
    RenderFrame();
    EXPECT_TRUE(ColorNear(At(-0.5f, -0.5f), kRed, 1)) << "bottom left texel";
    EXPECT_TRUE(ColorNear(At(0.5f, -0.5f), kGreen, 1)) << "bottom right";
    EXPECT_TRUE(ColorNear(At(-0.5f, 0.5f), kBlue, 1)) << "top left";
    EXPECT_TRUE(ColorNear(At(0.5f, 0.5f), ColorRGBA32(255, 255, 255, 255), 1)) << "top right";
    EXPECT_TRUE(ColorNear(At(-1.5f, 0.0f), kBlack, 1)) << "outside the square";

    // A texel written again and uploaded shows in the next frame.
    int x = 1, y = 1;
    ColorRGBAf black(0, 0, 0, 1);
    CallIn("CameraDrawing", "Repaint", {W(texture), &x, &y, &black});
    CallIn("CameraDrawing", "DrawAt", {W(square), &middle, &identity, W(shown)});
    ASSERT_EQ("", m_Thrown);
    RenderFrame();
    EXPECT_TRUE(ColorNear(At(0.5f, 0.5f), kBlack, 1)) << "the repainted texel";
    EXPECT_TRUE(ColorNear(At(0.5f, -0.5f), kGreen, 1)) << "the others as they were";
}

// Script components with OnRenderImage on a camera's game object filter
// its picture: once a frame each, after their Start, in component order,
// the camera's texture at its pixel size first and the screen (null) last;
// one that throws is reported and the chain goes on.
TEST_F(CameraDrawingTest, ScriptImageFiltersRunOnceAFrameInComponentOrder)
{
    Camera* eye = NewEye("Eye");
    GameObject* gameObject = eye->GetGameObjectPtr();
    for (const char* label : {"first", "throws", "last"})
    {
        MonoString* text = mono_string_new(mono_domain_get(), label);
        CallIn("ImageFilterCalls", "AddProbe", {W(gameObject), text});
        ASSERT_EQ("", m_Thrown);
    }
    ASSERT_EQ(3u, eye->GetImageFilters().GetFilters().size());
    ScriptLogCapture log;
    RenderFrame();
    EXPECT_EQ("first:Start|first:64x32>texture|throws:Start|throws:64x32>texture|last:Start|last:64x32>screen",
              ToStd(CallIn("ImageFilterCalls", "Drain", {})));
    EXPECT_TRUE(log.Contains("the filter failed")) << "the exception is reported";
    RenderFrame();
    EXPECT_EQ("first:64x32>texture|throws:64x32>texture|last:64x32>screen",
              ToStd(CallIn("ImageFilterCalls", "Drain", {})));
    EXPECT_TRUE(GetRenderBufferManager().GetTakenTextures().empty()) << "the chain gave its textures back";

    // A disabled filter leaves the chain.
    static_cast<Behaviour*>(gameObject->GetComponentPtrAtIndex(3))->SetEnabled(false); // "throws"
    EXPECT_EQ(2u, eye->GetImageFilters().GetFilters().size());
    RenderFrame();
    EXPECT_EQ("first:64x32>texture|last:64x32>screen", ToStd(CallIn("ImageFilterCalls", "Drain", {})));
    GetRenderBufferManager().Cleanup();
}

} // namespace
} // namespace MirelTest
