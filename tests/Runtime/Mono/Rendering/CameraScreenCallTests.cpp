// Cameras, the screen, the ambient light and one-frame drawing as scripts
// reach them, checked against the engine's own objects.

#include "RenderingScriptTest.h"

#include "External/shaderlab/Library/FastPropertyName.h"
#include "External/shaderlab/Library/PropertySheet.h"
#include "External/shaderlab/Library/TexEnv.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "PlatformDependent/iPhonePlayer/UserDefaults.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/RotationConversion.h"
#include "Runtime/Mono/MonoExportUtility.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "support/LogCapture.h"
#include "support/MathMatchers.h"
#include "support/RecordingChunkDevice.h"
#include "support/ScratchFolder.h"

#include <cstring>
#include <tuple>

namespace MirelTest
{
namespace
{

// Receives the managed ray that a script call returns, so the order of the two vectors must match
// the managed struct. The round-trip test compares whole rays with memcmp, which works because six
// floats leave no padding bytes.
struct Ray
{
    Vector3f origin;
    Vector3f direction;
};

// Four 32-bit integers, 16 bytes, filled from the value a script call returns. The order of the
// fields decides which number is read as which, and the fourth is expected to come back as 0.
struct Resolution16
{
    int32_t width, height, refreshRate, reserved;
};

// The alias gives these tests a suite name of their own. They need nothing beyond the base
// fixture, and one of them depends on that fixture installing no screen manager.
typedef RenderingScriptTest CameraCallTest;

// Builds the tagged list up step by step: empty, then an untagged camera, then a disabled one
// ahead of two enabled ones. The order of creation matters, since the earlier enabled camera has
// to win.
TEST_F(CameraCallTest, MainCameraIsTheFirstEnabledCameraOfTheTaggedList)
{
    EXPECT_EQ(nullptr, Call("MainCamera", {})) << "no tagged camera";
    NewCamera("Untagged", Vector3f(0, 0, 0));
    EXPECT_EQ(nullptr, Call("MainCamera", {})) << "an untagged camera is never the main one";

    // Made before the enabled cameras on purpose: a lookup that took the first tagged camera
    // without asking whether it is enabled would return this one.
    Camera* disabled = NewCamera("Disabled", Vector3f(0, 0, 0), kMainCameraTag);
    disabled->SetEnabled(false);
    Camera* first = NewCamera("First", Vector3f(0, 0, 0), kMainCameraTag);
    NewCamera("Second", Vector3f(0, 0, 0), kMainCameraTag);
    EXPECT_EQ(W(first), Call("MainCamera", {})) << "a disabled camera is skipped; the earlier of two enabled wins";
    EXPECT_EQ(W(first), Call("MainInstance", {})) << "the second accessor gives the same camera";

    // This leaves the disabled camera and "Second" in the list, so the lookup has to pass over the
    // disabled one again to find its answer.
    Destroy(first->GetGameObjectPtr());
    Camera* main = ScriptingObjectToObject<Camera>(Call("MainCamera", {}));
    ASSERT_NE(nullptr, main);
    EXPECT_EQ(std::string("Second"), main->GetGameObject().GetName()) << "the next in the tagged list";
}

// The camera stands off the origin and is turned, so a conversion that dropped either the
// translation or the rotation would give visibly different points.
TEST_F(CameraCallTest, ScreenPointsAndWorldPointsRoundTripThroughTheMainCamera)
{
    Camera* camera = NewCamera("Eye", Vector3f(1.0f, 2.0f, -10.0f), kMainCameraTag);
    camera->GetGameObject().QueryComponent<Transform>()->SetRotation(
        AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), 0.3f));
    MonoObject* eye = W(camera);

    EXPECT_FLOAT_EQ(320.0f / 480.0f, CallValue<float>("Aspect", {eye})) << "the viewport's width over height";
    const Matrix4x4f cameraToWorld = CallValue<Matrix4x4f>("CameraToWorld", {eye});
    EXPECT_EQ(0, memcmp(camera->GetCameraToWorldMatrix().GetPtr(), cameraToWorld.GetPtr(), sizeof(Matrix4x4f)))
        << "the matrix crosses as 16 floats, column-major";

    // The middle of the 320 x 480 screen, the one pixel whose ray must run straight along the
    // camera's axis.
    Vector3f centre(160.0f, 240.0f, 0.0f);
    const Ray ray = CallValue<Ray>("ScreenPointToRay", {eye, &centre});
    // A camera looks along its own negative z. MultiplyVector3 applies the matrix without its
    // translation, which is right for a direction.
    const Vector3f forward = cameraToWorld.MultiplyVector3(Vector3f(0.0f, 0.0f, -1.0f));
    EXPECT_TRUE(Near(forward, ray.direction, 1e-4f)) << "the centre's ray runs along the camera's forward axis";
    EXPECT_TRUE(Near(Vector3f(1.0f, 2.0f, -10.0f) + forward * camera->GetNear(), ray.origin, 1e-4f))
        << "and starts on the near plane";

    // The same pixel with z 0 and z 55. The rays are compared byte for byte, with no tolerance,
    // because an ignored z leaves both calls with the same input.
    Vector3f deeper(100.0f, 400.0f, 0.0f), shallower(100.0f, 400.0f, 55.0f);
    const Ray a = CallValue<Ray>("ScreenPointToRay", {eye, &deeper});
    const Ray b = CallValue<Ray>("ScreenPointToRay", {eye, &shallower});
    EXPECT_EQ(0, memcmp(&a, &b, sizeof(Ray))) << "the z of the screen point is ignored";

    // The centre, the corner at zero, the last pixel of a 320 x 480 screen and a fractional
    // position, at distances from 2 to 50. The way back may be off by a hundredth of a pixel.
    struct Case
    {
        Vector3f pixel;
        float distance;
    } cases[] = {{{160, 240, 0}, 5.0f}, {{0, 0, 0}, 2.0f}, {{319, 479, 0}, 50.0f}, {{37.5f, 301.25f, 0}, 12.0f}};
    for (const Case& c : cases)
    {
        // Script arguments are passed as plain void pointers, which cannot point at the const
        // case, so both values are copied into locals first.
        Vector3f pixel = c.pixel;
        float distance = c.distance;
        // No camera is passed here, unlike in the calls around it. The tagged camera is the one
        // camera this test creates.
        const Vector3f back = CallValue<Vector3f>("PixelThroughWorldAndBack", {&pixel, &distance});
        EXPECT_NEAR(c.pixel.x, back.x, 1e-2f) << "pixel " << c.pixel.x << ", " << c.pixel.y;
        EXPECT_NEAR(c.pixel.y, back.y, 1e-2f) << "pixel " << c.pixel.x << ", " << c.pixel.y;
        EXPECT_GT(back.z, camera->GetNear()) << "the point lies in front of the camera";
    }

    Vector3f world(3.0f, -1.0f, 4.0f);
    const Vector3f screen = CallValue<Vector3f>("WorldToScreenPoint", {eye, &world});
    EXPECT_EQ(camera->WorldToScreenPoint(world), screen) << "the script sees the engine's own projection";
    EXPECT_EQ("", m_Thrown);
}

// The wrapper is taken while the camera still lives and used after its game object is destroyed,
// so the script side holds an object whose native half is gone.
TEST_F(CameraCallTest, AGoneCameraRaisesNullReference)
{
    Camera* camera = NewCamera("Gone", Vector3f(0, 0, 0));
    MonoObject* gone = W(camera);
    Destroy(camera->GetGameObjectPtr());
    Vector3f point(1.0f, 2.0f, 3.0f);
    for (const char* method : {"Aspect", "CameraToWorld", "WorldToScreenPoint", "ScreenPointToRay"})
    {
        // The argument list has to fit the method: two of them take the camera alone, the other
        // two also take a point.
        std::vector<void*> arguments = {gone};
        if (std::string(method) == "WorldToScreenPoint" || std::string(method) == "ScreenPointToRay")
            arguments.push_back(&point);
        Call(method, arguments);
        // m_Thrown holds the exception's type, a bar and then its message, so a string that ends
        // at the bar means an empty message.
        EXPECT_EQ("System.NullReferenceException|", m_Thrown) << method << ": empty message";
    }
    Call("Aspect", {nullptr});
    // Position 0 means that the text starts with this type. Unlike the check in the loop, this one
    // accepts any message after the bar.
    EXPECT_EQ(0u, m_Thrown.find("System.NullReferenceException|")) << "a null camera";
}

// Records what the screen manager is asked to apply.
class RecordingScreenManager : public ScreenManagerIPhone
{
public:
    // Notes the request before passing it on, so it is recorded whatever the base class answers.
    // The base still does the real work, which is why the sizes that scripts read change as well.
    bool SetResolutionImmediate(int width, int height, bool fullScreen, int refreshRate) override
    {
        applied.push_back(std::make_tuple(width, height, fullScreen, refreshRate));
        return ScreenManagerIPhone::SetResolutionImmediate(width, height, fullScreen, refreshRate);
    }
    // Width, height, full screen and refresh rate, in the order the requests were applied.
    std::vector<std::tuple<int, int, bool, int>> applied;
};

// Adds a recording screen manager to the base fixture. It starts at 480 x 320, which scripts read
// as 320 x 480 because the starting orientation is portrait.
class ScreenCallTest : public RenderingScriptTest
{
protected:
    void SetUp() override
    {
        RenderingScriptTest::SetUp();
        // The user defaults folder is switched before the manager is created and reset after it is
        // cleaned up, so the scratch folder is in force for the manager's whole life.
        SetUserDefaultsFolder(m_Scratch.Path());
        m_Screen = new RecordingScreenManager();
        SetScreenManager(m_Screen);
        m_Screen->SetResolutionImmediate(480, 320, true, 60);
        // The starting resolution above went through the recorder too. Without this, a test that
        // makes two requests would count three entries.
        m_Screen->applied.clear();
    }
    void TearDown() override
    {
        CleanupScreenManager();
        SetUserDefaultsFolder("");
        RenderingScriptTest::TearDown();
    }

    // A member, so it outlives TearDown and its path stays valid until the defaults folder has
    // been reset.
    ScratchFolder m_Scratch;
    // Handed to SetScreenManager and not deleted by the fixture. CleanupScreenManager ends its
    // use, so it must not be touched after that.
    RecordingScreenManager* m_Screen = nullptr;
};

TEST_F(ScreenCallTest, WidthAndHeightFollowTheOrientation)
{
    EXPECT_EQ(320, CallValue<int>("ScreenWidth", {})) << "portrait: the narrow side is the width";
    EXPECT_EQ(480, CallValue<int>("ScreenHeight", {}));
    Resolution16 current = CallValue<Resolution16>("CurrentResolution", {});
    EXPECT_EQ(320, current.width);
    EXPECT_EQ(480, current.height);
    EXPECT_EQ(60, current.refreshRate) << "the phone always reports 60 Hz";
    EXPECT_EQ(0, current.reserved);

    // The new sizes are read straight away, with no ApplyPendingRequests in between: a change of
    // orientation does not wait as SetResolution does.
    m_Screen->SetOrientation(kLandscapeLeft);
    EXPECT_EQ(480, CallValue<int>("ScreenWidth", {})) << "landscape: the wide side is the width";
    EXPECT_EQ(320, CallValue<int>("ScreenHeight", {}));
    current = CallValue<Resolution16>("CurrentResolution", {});
    EXPECT_EQ(480, current.width);
    EXPECT_EQ(320, current.height);
    // Upside down still counts as portrait, so the width returns to the narrow side, 320.
    m_Screen->SetOrientation(kPortraitUpsideDown);
    EXPECT_EQ(320, CallValue<int>("ScreenWidth", {}));
}

TEST_F(ScreenCallTest, SetResolutionWaitsForTheEndOfTheFrameAndThreeArgumentsMeanRefreshRateZero)
{
    int width = 640, height = 960, refresh = 0;
    // A managed bool argument is passed by the address of a MonoBoolean, mono's own one-byte type,
    // not of a C++ bool.
    MonoBoolean fullScreen = 0;
    Call("SetResolution", {&width, &height, &fullScreen});
    EXPECT_TRUE(m_Screen->applied.empty()) << "only recorded";
    EXPECT_EQ(320, CallValue<int>("ScreenWidth", {}));
    // Plays the part of the end of the frame. Each form is applied on its own, so the recorder
    // holds one entry for each and the two can be compared.
    m_Screen->ApplyPendingRequests();
    Call("SetResolutionAt", {&width, &height, &fullScreen, &refresh});
    m_Screen->ApplyPendingRequests();
    ASSERT_EQ(2u, m_Screen->applied.size());
    EXPECT_EQ(std::make_tuple(640, 960, false, 0), m_Screen->applied[0]);
    EXPECT_EQ(m_Screen->applied[0], m_Screen->applied[1]) << "the same request either way";
    // The screen is still portrait and 640 is the narrow side, so the size is read back as given,
    // while the starting 480 x 320 came back swapped.
    EXPECT_EQ(640, CallValue<int>("ScreenWidth", {}));
    EXPECT_EQ(960, CallValue<int>("ScreenHeight", {}));
    EXPECT_FALSE(CallValue<MonoBoolean>("FullScreen", {})) << "the phone's screen manager keeps its flag";
}

TEST_F(CameraCallTest, WithoutAScreenManagerTheScreenIsEmpty)
{
    // A precondition, not a result: a manager left over from elsewhere would make the zeros below
    // meaningless, so the test stops here if there is one.
    ASSERT_EQ(nullptr, GetScreenManagerPtr());
    EXPECT_EQ(0, CallValue<int>("ScreenWidth", {}));
    Resolution16 current = CallValue<Resolution16>("CurrentResolution", {});
    EXPECT_EQ(0, current.width);
    int width = 1, height = 1;
    MonoBoolean fullScreen = 1;
    Call("SetResolution", {&width, &height, &fullScreen});
    EXPECT_EQ("", m_Thrown);
}

// Checks the two directions apart, script to engine and engine to script, so that matching
// mistakes in the setter and the getter cannot cancel out.
TEST_F(CameraCallTest, AmbientLightRoundTripsThroughTheLevelsRenderSettings)
{
    ColorRGBAf colour(0.25f, 0.5f, 0.75f, 1.0f);
    Call("SetAmbientLight", {&colour});
    EXPECT_EQ(colour, m_Settings->GetAmbientLight());
    m_Settings->SetAmbientLight(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f), CallValue<ColorRGBAf>("GetAmbientLight", {}));

    // Only the slot is emptied, to stand for having no level. The settings object itself lives on
    // through m_Settings.
    SetManagerPtrInContext(kRenderSettingsSlot, nullptr);
    EXPECT_EQ(ColorRGBAf(0, 0, 0, 0), CallValue<ColorRGBAf>("GetAmbientLight", {})) << "no level: black";
    Call("SetAmbientLight", {&colour});
    EXPECT_EQ("", m_Thrown);
    // Puts back the state the fixture set up. The checks since the slot was emptied are EXPECTs,
    // which carry on after a failure, so this line is still reached.
    SetManagerPtrInContext(kRenderSettingsSlot, m_Settings);
}

TEST_F(CameraCallTest, LookRotationOfAZeroForwardLogsAndGivesTheIdentity)
{
    LogCapture log;
    Vector3f zero(0.0f, 0.0f, 0.0f);
    EXPECT_EQ(Quaternionf::identity(), CallValue<Quaternionf>("LookRotation", {&zero}));
    ASSERT_EQ(1u, log.Messages().size());
    EXPECT_EQ("Look rotation viewing vector is zero", log.Messages()[0].message);
    EXPECT_EQ(kLogModeInfo, log.Messages()[0].mode) << "a plain log line";

    // Five units long on purpose: the forward vector need not be normalized, and the turned z axis
    // must still come out with length 1.
    Vector3f right(5.0f, 0.0f, 0.0f);
    const Quaternionf q = CallValue<Quaternionf>("LookRotation", {&right});
    // Checks what the rotation does and not its four components, because a quaternion and its
    // negative describe the same rotation.
    EXPECT_TRUE(Near(Vector3f(1.0f, 0.0f, 0.0f), RotateVectorByQuat(q, Vector3f(0.0f, 0.0f, 1.0f)), 1e-6f))
        << "z turned onto the forward direction";
    EXPECT_EQ(1u, log.Messages().size()) << "a usable forward logs nothing";
}

// Checks what the script calls put into the queues and what culling finds there, not pixels. The
// mesh therefore needs sub-meshes and bounds but no vertices.
class DrawMeshCallTest : public RenderingScriptTest
{
protected:
    void SetUp() override
    {
        RenderingScriptTest::SetUp();
        m_Mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID));
        // Two sub-meshes make index 1 valid and index 5 out of range, which the full forms are
        // tested with.
        m_Mesh->SetSubMeshCount(2);
        // Culling goes by the bounds, and this mesh has no vertices to work them out from, so they
        // are set by hand.
        m_Mesh->SetBounds(AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)));
        m_Material = static_cast<Material*>(Object::Produce(Material::kClassID));
    }
    // A test that destroys the mesh itself must set m_Mesh to null, or it would be destroyed a
    // second time here.
    void TearDown() override
    {
        DestroySingleObject(m_Material);
        if (m_Mesh)
            DestroySingleObject(m_Mesh);
        RenderingScriptTest::TearDown();
    }

    // Looks into the camera's own queue, which leaves out meshes queued for every camera. An index
    // past the end gives null, so check the queue's size before using the result.
    static IntermediateRenderer* Queued(Camera* camera, size_t index)
    {
        IntermediateRenderers& queue = camera->GetIntermediateRenderers();
        return index < queue.size() ? static_cast<IntermediateRenderer*>(queue[index]) : nullptr;
    }

    // The one-frame renderers the camera would draw: its culling result.
    static std::vector<IntermediateRenderer*> Culled(Camera* camera)
    {
        // Has to come first, since it fills the node list read below. The result takes in the
        // scene's queue as well as the camera's own.
        camera->Cull(1);
        std::vector<IntermediateRenderer*> found;
        for (VisibleNode* node : camera->GetVisibleNodes())
            if (node->node->renderer->GetRendererType() == kRendererIntermediate)
                found.push_back(static_cast<IntermediateRenderer*>(node->node->renderer));
        return found;
    }

    // A managed MaterialPropertyBlock over the test's native block, as its
    // constructor leaves one over its own. Let go with ReleaseManagedBlock
    // before the block goes: the managed finalizer frees what it still holds.
    MonoObject* ManagedBlock(MaterialPropertyBlock* block)
    {
        MonoClass* klass = mono_class_from_name(m_Manager->GetAssemblyImage(MonoManager::kEngineAssembly),
                                                "MirelEngine", "MaterialPropertyBlock");
        EXPECT_NE(nullptr, klass);
        // mono_object_new allocates without running the constructor, so no native block is made
        // that the next line would overwrite. That line relies on the pointer being the class's
        // first field.
        MonoObject* object = mono_object_new(mono_domain_get(), klass);
        WriteFirstField<MaterialPropertyBlock*>(object, klass, block);
        return object;
    }
    static void ReleaseManagedBlock(MonoObject* object)
    {
        // With a null pointer in the field the finalizer has nothing to free. The test's block is
        // a local variable, so it must not be freed from the managed side.
        WriteFirstField<MaterialPropertyBlock*>(object, mono_object_get_class(object), nullptr);
    }

    Mesh* m_Mesh = nullptr;
    Material* m_Material = nullptr;
};

TEST_F(DrawMeshCallTest, PositionAndRotationQueueForEveryCameraWithShadowsOn)
{
    Camera* camera = NewCamera("Eye", Vector3f(0, 0, 0));
    Vector3f position(0.0f, 1.0f, 6.0f);
    Quaternionf rotation = AxisAngleToQuaternion(Vector3f(0.0f, 0.0f, 1.0f), 0.5f);
    int layer = 3;
    Call("DrawMesh", {W(m_Mesh), &position, &rotation, W(m_Material), &layer});
    EXPECT_EQ("", m_Thrown);
    EXPECT_TRUE(camera->GetIntermediateRenderers().empty()) << "no camera given: the scene's queue";

    const std::vector<IntermediateRenderer*> culled = Culled(camera);
    ASSERT_EQ(1u, culled.size()) << "the camera sees the queued mesh in its next render";
    IntermediateRenderer* renderer = culled[0];
    Matrix4x4f expected;
    // The expected matrix is built by the engine's own SetTR from the same inputs, so it can be
    // compared bit for bit.
    expected.SetTR(position, rotation);
    EXPECT_EQ(0, memcmp(expected.GetPtr(), renderer->GetMatrix().GetPtr(), sizeof(Matrix4x4f)))
        << "translation times rotation";
    EXPECT_EQ(m_Mesh, renderer->GetMesh());
    EXPECT_EQ(m_Material->GetInstanceID(), renderer->GetMaterial(0).GetInstanceID());
    EXPECT_EQ(3, renderer->GetLayer());
    EXPECT_EQ(0, renderer->GetSubMeshIndex());
    EXPECT_TRUE(renderer->GetCastShadows());
    EXPECT_TRUE(renderer->GetReceiveShadows());
    EXPECT_FALSE(renderer->HasPropertyBlock());

    // Ending the frame empties the scene's queue, so culling the same camera again must find
    // nothing.
    m_Scene->EndFrame();
    EXPECT_TRUE(Culled(camera).empty()) << "drawn in one frame only";
}

// Four calls fill three queues: two meshes go to "Eye", one to "Other" and one to the scene for
// every camera. Between them they cover a layer and a sub-mesh out of range, a null material and a
// null mesh.
TEST_F(DrawMeshCallTest, TheFullFormsReachTheirCameraSubMeshAndPropertyBlock)
{
    Camera* eye = NewCamera("Eye", Vector3f(0, 0, 0));
    Camera* other = NewCamera("Other", Vector3f(0, 0, 0));
    MaterialPropertyBlock block;
    block.AddFloat(11, 0.25f);
    MonoObject* properties = ManagedBlock(&block);

    Vector3f position(0.0f, 0.0f, 5.0f);
    Quaternionf rotation = Quaternionf::identity();
    int layer = 40, subMesh = 1;
    Call("DrawMeshFull", {W(m_Mesh), &position, &rotation, W(m_Material), &layer, W(eye), &subMesh, properties});
    // Detached as soon as the call is over and before the block leaves scope. The checks below
    // read the renderer's own copy.
    ReleaseManagedBlock(properties);
    Matrix4x4f matrix;
    matrix.SetTranslate(Vector3f(2.0f, 0.0f, 5.0f));
    int layer2 = 7, subMesh2 = 5;
    Call("DrawMeshMatrixFull", {W(m_Mesh), &matrix, nullptr, &layer2, W(eye), &subMesh2, nullptr});
    int layer3 = 0;
    Call("DrawMeshMatrixFor", {nullptr, &matrix, W(m_Material), &layer3, W(other)});
    // No camera is given, so this one goes to the scene's queue. It is the third mesh that culling
    // "Eye" finds beside its own two.
    Call("DrawMeshMatrix", {W(m_Mesh), &matrix, W(m_Material), &layer3});
    EXPECT_EQ("", m_Thrown);

    ASSERT_EQ(2u, eye->GetIntermediateRenderers().size()) << "queued for that camera alone";
    IntermediateRenderer* first = Queued(eye, 0);
    EXPECT_EQ(0, first->GetLayer()) << "layer 40 becomes 0";
    EXPECT_EQ(1, first->GetSubMeshIndex());
    ASSERT_TRUE(first->HasPropertyBlock());
    EXPECT_EQ(block.GetBytesUsed(), first->GetPropertyBlock().GetBytesUsed());
    EXPECT_EQ(0, memcmp(block.GetBytes(), first->GetPropertyBlock().GetBytes(), size_t(block.GetBytesUsed())))
        << "the script's block is copied";

    IntermediateRenderer* second = Queued(eye, 1);
    EXPECT_EQ(0, memcmp(matrix.GetPtr(), second->GetMatrix().GetPtr(), sizeof(Matrix4x4f))) << "the matrix as given";
    EXPECT_EQ(7, second->GetLayer());
    EXPECT_EQ(0, second->GetSubMeshIndex()) << "sub-mesh 5 of a mesh of 2 becomes 0";
    EXPECT_EQ(0, second->GetMaterial(0).GetInstanceID()) << "no material";
    EXPECT_FALSE(second->HasPropertyBlock());

    ASSERT_EQ(1u, other->GetIntermediateRenderers().size());
    EXPECT_EQ(nullptr, Queued(other, 0)->GetMesh()) << "a null mesh is allowed";

    EXPECT_EQ(3u, Culled(eye).size()) << "its own two and the one for every camera";
    eye->GetGameObject().Deactivate(kNormalDeactivate);
    Destroy(eye->GetGameObjectPtr());
}

// Both wrappers are taken before their objects are destroyed, so the call receives managed objects
// with nothing native behind them.
TEST_F(DrawMeshCallTest, ADeadCameraMeansEveryCameraAndADeadMeshDrawsNothing)
{
    Camera* eye = NewCamera("Eye", Vector3f(0, 0, 0));
    Camera* gone = NewCamera("Gone", Vector3f(0, 0, 0));
    MonoObject* goneWrapper = W(gone);
    Destroy(gone->GetGameObjectPtr());
    MonoObject* meshWrapper = W(m_Mesh);
    DestroySingleObject(m_Mesh);
    m_Mesh = nullptr;

    Vector3f position(0.0f, 0.0f, 5.0f);
    Quaternionf rotation = Quaternionf::identity();
    int layer = 0, subMesh = 0;
    Call("DrawMeshFull", {meshWrapper, &position, &rotation, W(m_Material), &layer, goneWrapper, &subMesh, nullptr});
    EXPECT_EQ("", m_Thrown) << "a gone camera and a gone mesh are no error";
    EXPECT_TRUE(eye->GetIntermediateRenderers().empty());
    // Drops whatever the call left in the scene's queue before TearDown destroys the material it
    // was given.
    m_Scene->EndFrame();
}

// Puts a recording device in place of a real one, so the tests read the vertices a draw produced
// and need no graphics context.
class DrawTextureCallTest : public RenderingScriptTest
{
protected:
    void SetUp() override
    {
        RenderingScriptTest::SetUp();
        // Set before the texture is created and cleared after it is destroyed, so the texture has
        // a device throughout. Clearing it also keeps the global pointer from outliving m_Device,
        // a member of this fixture.
        SetGfxDevice(&m_Device);
        m_Texture = static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID));
        m_Texture->Reset();
        ASSERT_TRUE(m_Texture->InitTexture(64, 32, kTexFormatRGBA32, 0, 1));
        m_Material = static_cast<Material*>(Object::Produce(Material::kClassID));
    }
    void TearDown() override
    {
        DestroySingleObject(m_Material);
        DestroySingleObject(m_Texture);
        SetGfxDevice(nullptr);
        RenderingScriptTest::TearDown();
    }

    // Holds the vertices of the latest draw: after two bordered draws in one test there are 16 of
    // them, not 32.
    const std::vector<RecordedGUIVertex>& Vertices() const { return m_Device.buffer.vertices; }

    RecordingChunkDevice m_Device;
    Texture2D* m_Texture = nullptr;
    Material* m_Material = nullptr;
};

TEST_F(DrawTextureCallTest, TheShortFormDrawsTheWholeTextureUnborderedInNeutralGrey)
{
    Rectf screen(10.0f, 20.0f, 64.0f, 32.0f);
    Call("DrawTexture", {&screen, W(m_Texture)});
    EXPECT_EQ("", m_Thrown);
    ASSERT_EQ(4u, Vertices().size()) << "no borders: one quad";
    // Vertex 0 is the bottom left and vertex 3 the top right. Screen y grows downwards, so the
    // bottom edge is 20 + 32 = 52 and the right edge 10 + 64 = 74, while v is 0 at the bottom.
    EXPECT_EQ(10.0f, Vertices()[0].x);
    EXPECT_EQ(52.0f, Vertices()[0].y);
    EXPECT_EQ(74.0f, Vertices()[3].x);
    EXPECT_EQ(20.0f, Vertices()[3].y);
    EXPECT_EQ(0.0f, Vertices()[0].u) << "source (0, 0, 1, 1)";
    EXPECT_EQ(0.0f, Vertices()[0].v);
    EXPECT_EQ(1.0f, Vertices()[3].u);
    EXPECT_EQ(1.0f, Vertices()[3].v);
    for (const RecordedGUIVertex& vertex : Vertices())
        EXPECT_EQ(ColorRGBA32(128, 128, 128, 128), vertex.color);
    EXPECT_TRUE(m_Device.buffer.drawnTriangles.empty()) << "no material and no built-in GUI shader: nothing drawn";
}

TEST_F(DrawTextureCallTest, TheFullFormPassesSourceBordersColourAndMaterial)
{
    Rectf screen(0.0f, 0.0f, 100.0f, 50.0f), source(0.5f, 0.0f, 0.5f, 1.0f);
    // Four different widths, so that two borders passed in the wrong order would show up in the
    // positions.
    int left = 1, right = 8, top = 4, bottom = 2;
    ColorRGBAf colour(1.0f, 0.5f, 0.0f, 0.25f);
    Call("DrawTextureColoured", {&screen, W(m_Texture), &source, &left, &right, &top, &bottom, &colour, W(m_Material)});
    EXPECT_EQ("", m_Thrown);
    // Nine cells need a grid of 4 x 4 vertices, stored row by row from the bottom, so indices 4
    // and 8 begin the second and third rows. The inner lines lie at x = 1 and 100 - 8 = 92, and at
    // y = 50 - 2 = 48 and 4.
    ASSERT_EQ(16u, Vertices().size()) << "borders: nine cells";
    EXPECT_EQ(1.0f, Vertices()[1].x) << "left border";
    EXPECT_EQ(92.0f, Vertices()[2].x) << "right border";
    EXPECT_EQ(48.0f, Vertices()[4].y) << "bottom border";
    EXPECT_EQ(4.0f, Vertices()[8].y) << "top border";
    EXPECT_FLOAT_EQ(0.5f, Vertices()[0].u) << "the source rectangle";
    EXPECT_FLOAT_EQ(1.0f, Vertices()[3].u);
    // 0.5 x 255 = 127.5 becomes 127 and 0.25 x 255 = 63.75 becomes 63; rounding would give 128 and
    // 64.
    EXPECT_EQ(ColorRGBA32(255, 127, 0, 63), Vertices()[0].color) << "the colour as Color32 converts it (truncated)";
    // The draw assigns its texture to the material's _MainTex, so finding the texture's ID there
    // proves that this material was used.
    ShaderLab::TexEnv* environment = m_Material->GetProperties().FindTexEnv(GetPropertyID("_MainTex"));
    ASSERT_NE(nullptr, environment) << "the material reached the drawing";
    EXPECT_EQ(m_Texture->GetUnscaledTextureID(), environment->GetAssignedTextureID());

    // The same borders without source, colour or material: u starts at 0 again instead of 0.5, and
    // the colour falls back to the neutral grey of the short form.
    Call("DrawTextureBordered", {&screen, W(m_Texture), &left, &right, &top, &bottom, nullptr});
    ASSERT_EQ(16u, Vertices().size());
    EXPECT_EQ(0.0f, Vertices()[0].u) << "the bordered form draws the whole texture";
    EXPECT_EQ(ColorRGBA32(128, 128, 128, 128), Vertices()[0].color);
}

// The device is new for this test, so an empty vertex list means that the call stopped before it
// wrote any geometry.
TEST_F(DrawTextureCallTest, ANullTextureIsReported)
{
    LogCapture log;
    Rectf screen(0.0f, 0.0f, 10.0f, 10.0f);
    Call("DrawTexture", {&screen, nullptr});
    EXPECT_EQ("", m_Thrown) << "reported, not raised";
    EXPECT_EQ(1, log.Count("DrawGUITexture: texture is null"));
    EXPECT_TRUE(Vertices().empty());
}

} // namespace
} // namespace MirelTest
