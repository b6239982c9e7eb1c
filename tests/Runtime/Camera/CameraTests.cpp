/*
 * Places cameras in a small scene with a 480 by 320 window and checks their viewport and clip
 * plane rules, projection, render order, culling and shader values. Most tests call RenderCameras
 * on the render manager and then read the outcome from the camera, from the clears recorded by the
 * device or from the messages logged by RenderMessageProbe. The probe's hook runs in the middle of
 * a frame, which lets a test change the camera list during the walk. Log and hook are shared, so
 * tests that compare the order of two frames empty the log in between, and a hook is removed after
 * use.
 */
#include "support/RenderSceneFixture.h"

#include "External/shaderlab/Library/FastPropertyName.h"
#include "External/shaderlab/Library/PropertySheet.h"
#include "External/shaderlab/Library/ShaderLabGlobals.h"
#include "Runtime/Math/Quaternionf.h"

#include <algorithm>

namespace MirelTest
{
namespace
{

class CameraTest : public RenderSceneTest
{
protected:
    void SetUp() override
    {
        RenderSceneTest::SetUp();
        // The pixel values expected in the tests follow from this size: 480 by 320 puts the centre
        // at (240, 160).
        m_RenderManager->SetWindowRect(Rectf(0, 0, 480, 320));
    }

    // The probe entries of one kind, in order, without the game object names.
    static std::vector<std::string> Renders()
    {
        // Searching backwards from position 0 can match only at the start, so rfind serves as a
        // prefix test. Cutting the 12 characters of the prefix turns "OnPreRender First" into
        // "First".
        std::vector<std::string> renders;
        for (const std::string& entry : RenderMessageProbe::Received())
            if (entry.rfind("OnPreRender ", 0) == 0)
                renders.push_back(entry.substr(12));
        return renders;
    }
};

TEST_F(CameraTest, TheViewportIsClampedToTheTarget)
{
    Camera* camera = NewCamera("Camera", Vector3f(0, 0, 0));
    // The left edge is 0.5 * 480 = 240 and the width would be 0.6 * 480 = 288, ending at 528. Only
    // 240 pixels remain before the edge at 480, and the aspect is taken from this clamped size.
    camera->SetNormalizedViewportRect(Rectf(0.5f, 0, 0.6f, 1));
    const Rectf rect = camera->GetScreenViewportRect();
    EXPECT_EQ(240.0f, rect.x);
    EXPECT_EQ(240.0f, rect.width) << "clamped at the right edge";
    EXPECT_EQ(320.0f, rect.height);
    EXPECT_FLOAT_EQ(240.0f / 320.0f, camera->GetAspect());
}

TEST_F(CameraTest, DegenerateViewportsAndClipPlanesAreNotRendered)
{
    Camera* camera = NewCamera("Camera", Vector3f(0, 0, 0));
    // The two widths bracket the smallest accepted one: 0.00001 is refused and 0.00002 passes.
    camera->SetNormalizedViewportRect(Rectf(0, 0, 0.00001f, 1));
    EXPECT_FALSE(camera->IsValidToRender());
    camera->SetNormalizedViewportRect(Rectf(0, 0, 0.00002f, 1));
    EXPECT_TRUE(camera->IsValidToRender());
    camera->SetNormalizedViewportRect(Rectf(1.1f, 0, 1, 1));
    EXPECT_FALSE(camera->IsValidToRender()) << "right of the target";
    // The full viewport is restored first, so that the next refusals can come only from the clip
    // planes.
    camera->SetNormalizedViewportRect(Rectf(0, 0, 1, 1));
    camera->SetFar(0.3f);
    EXPECT_FALSE(camera->IsValidToRender()) << "far at near";
    camera->SetFar(100.0f);
    camera->SetNear(0.0f);
    EXPECT_FALSE(camera->IsValidToRender()) << "perspective needs a positive near plane";
    // A near plane of 0 is accepted once the camera is orthographic, since that projection does
    // not divide by depth. An orthographic size of 0 is refused because the view would have no
    // height.
    camera->SetOrthographic(true);
    EXPECT_TRUE(camera->IsValidToRender());
    camera->SetOrthographicSize(0.0f);
    EXPECT_FALSE(camera->IsValidToRender());
}

TEST_F(CameraTest, LegacyClearFlagsAreUpgradedOnAwake)
{
    Camera* camera = NewCamera("Camera", Vector3f(0, 0, 0));
    struct Case
    {
        // 16640 is 16384 + 256 and gives the same result as 16384 alone, so the larger bit
        // decides. The value 3 is already in the new form and must pass through unchanged.
        int stored, expected;
    } cases[] = {{16640, 2}, {16384, 2}, {256, 3}, {0, 4}, {4096, 1}, {3, 3}};
    for (const Case& c : cases)
    {
        camera->SetClearFlags(c.stored);
        // Awake is called by hand for each case because the stored value is upgraded there.
        camera->AwakeObject(0);
        EXPECT_EQ(c.expected, camera->GetClearFlags()) << c.stored;
    }
}

TEST_F(CameraTest, AWindowResizeReachesEveryScreenCamerasAspect)
{
    Camera* first = NewCamera("First", Vector3f(0, 0, 0));
    Camera* second = NewCamera("Second", Vector3f(0, 0, 0));
    // The matrix is copied before the resize, so the later comparison is against the old
    // projection and not against the camera's current one.
    const Matrix4x4f before = first->GetProjectionMatrix();
    // Swapping the sides takes the aspect from 1.5 to about 0.667 for both cameras, with no call
    // on either of them.
    m_RenderManager->SetWindowRect(Rectf(0, 0, 320, 480));
    EXPECT_FLOAT_EQ(320.0f / 480.0f, first->GetAspect());
    EXPECT_FLOAT_EQ(320.0f / 480.0f, second->GetAspect());
    EXPECT_FALSE(CompareApproximately(before, first->GetProjectionMatrix())) << "the projection follows";
}

TEST_F(CameraTest, ARayThroughTheCentreLeavesTheNearPlaneAlongTheForwardAxis)
{
    Camera* camera = NewCamera("Camera", Vector3f(1, 2, 3));
    TransformOf(&camera->GetGameObject())->SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), kPI / 2));
    Vector3f origin, direction;
    // (240, 160) is the centre of the window. The ray starts on the near plane and not at the
    // camera, so its x is 1 + 0.3 = 1.3.
    camera->ScreenPointToRay(Vector3f(240, 160, 0), origin, direction);
    EXPECT_TRUE(Near(Vector3f(1, 0, 0), direction)) << "+z turned about y by 90 degrees";
    EXPECT_TRUE(Near(Vector3f(1.3f, 2, 3), origin, 1e-3f)) << "near clip plane units in front";

    bool valid = false;
    // The point lies 10 units along the turned forward axis, from x = 1 to x = 11, and that
    // distance comes back as the screen z.
    const Vector3f screen = camera->WorldToScreenPoint(Vector3f(11, 2, 3), &valid);
    EXPECT_TRUE(valid);
    EXPECT_TRUE(Near(Vector3f(240, 160, 10), screen, 1e-3f));
    // This point differs from the camera's position only in y, so its depth is 0 and it cannot be
    // projected.
    camera->WorldToScreenPoint(Vector3f(1, 5, 3), &valid);
    EXPECT_FALSE(valid) << "a point on the camera plane";
}

TEST_F(CameraTest, RenderingPublishesTheCameraValuesAndClears)
{
    // The values are written through a pointer to this local, so the pointer is reset to null
    // before the test returns.
    BuiltinShaderParamValues values;
    SetBuiltinShaderParamValues(&values);
    Camera* camera = NewCamera("Camera", Vector3f(0, 0, 0));
    camera->SetFar(1000.0f);
    camera->SetClearFlags(kClearSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(1, 0, 0, 1));
    m_RenderManager->RenderCameras();
    int index = -1;
    ASSERT_TRUE(GetBuiltinVectorParamIndex("_ZBufferParams", &index));
    // With near 0.3 and far 1000, x is 1 - 1000 / 0.3, about -3332.33, and y is 1000 / 0.3, about
    // 3333.33.
    EXPECT_NEAR(1.0f - 1000.0f / 0.3f, values.vectors[index].x, 1e-2f);
    EXPECT_NEAR(1000.0f / 0.3f, values.vectors[index].y, 1e-2f);
    ASSERT_EQ(1u, m_Device.clears.size());
    EXPECT_EQ(kGfxClearAll, m_Device.clears[0].first);
    EXPECT_EQ(1.0f, m_Device.clears[0].second.r);

    camera->SetClearFlags(kClearDepthOnly);
    m_RenderManager->RenderCameras();
    // The device keeps adding to its list, so index 1 is the clear of the second frame. The third
    // frame adds none and the size stays 2.
    EXPECT_EQ(kGfxClearDepth | kGfxClearStencil, m_Device.clears[1].first);
    camera->SetClearFlags(kClearNothing);
    m_RenderManager->RenderCameras();
    EXPECT_EQ(2u, m_Device.clears.size()) << "don't clear";
    SetBuiltinShaderParamValues(nullptr);
}

TEST_F(CameraTest, CamerasRenderByDepthThenByTheOrderTheyWereEnabled)
{
    // A and C share depth 0, so their order can come only from A having been enabled first. B at
    // -1 goes ahead of them and D at 2 goes last.
    NewCamera("A", Vector3f(0, 0, 0), 0.0f);
    NewCamera("B", Vector3f(0, 0, 0), -1.0f);
    NewCamera("C", Vector3f(0, 0, 0), 0.0f);
    Camera* d = NewCamera("D", Vector3f(0, 0, 0), 2.0f);
    m_RenderManager->RenderCameras();
    EXPECT_EQ((std::vector<std::string>{"B", "A", "C", "D"}), Renders());
    RenderMessageProbe::Received().clear();
    d->SetDepth(-5.0f);
    m_RenderManager->RenderCameras();
    EXPECT_EQ((std::vector<std::string>{"D", "B", "A", "C"}), Renders()) << "a new depth re-sorts";
}

TEST_F(CameraTest, ACameraDisabledByItsOwnPreCullIsCulledButNotRendered)
{
    Camera* camera = NewCamera("Camera", Vector3f(0, 0, 0));
    // The hook runs inside RenderCameras, at the moment the message is logged. It captures locals
    // by reference and so has to be removed before they go out of scope.
    RenderMessageProbe::Hook() = [&](const std::string& entry)
    {
        if (entry == "OnPreCull Camera")
            camera->SetEnabled(false);
    };
    m_RenderManager->RenderCameras();
    RenderMessageProbe::Hook() = nullptr;
    EXPECT_EQ(1, RenderMessageProbe::Count("OnPreCull Camera"));
    // The camera was culled but sent no render message, so its enabled state is looked at again
    // between the two steps.
    EXPECT_EQ(0, RenderMessageProbe::Count("OnPreRender Camera"));
    EXPECT_TRUE(m_RenderManager->GetCameras().empty()) << "it leaves the list when the walk ends";
}

TEST_F(CameraTest, CameraListChangesDuringAWalkWaitForItsEnd)
{
    Camera* first = NewCamera("First", Vector3f(0, 0, 0));
    Camera* second = NewCamera("Second", Vector3f(0, 0, 0), 1.0f);
    Camera* late = NewCamera("Late", Vector3f(0, 0, 0), 2.0f);
    // Late starts out disabled, so enabling it from the hook is an addition to the list during the
    // walk.
    late->SetEnabled(false);
    RenderMessageProbe::Hook() = [&](const std::string& entry)
    {
        if (entry == "OnPostRender First")
        {
            // First has just finished and Second, at depth 1, is still to come. One change thus
            // affects a camera that the walk has yet to reach, and the other adds a new one.
            second->SetEnabled(false);
            late->SetEnabled(true);
        }
    };
    m_RenderManager->RenderCameras();
    RenderMessageProbe::Hook() = nullptr;
    EXPECT_EQ((std::vector<std::string>{"First"}), Renders())
        << "the disabled camera is skipped; the enabled one waits for the next frame";
    // Both changes have been applied once the walk is over: Second is gone and Late has its place
    // by depth.
    EXPECT_EQ((std::vector<int>{first->GetInstanceID(), late->GetInstanceID()}), m_RenderManager->GetCameras());

    RenderMessageProbe::Received().clear();
    m_RenderManager->RenderCameras();
    EXPECT_EQ((std::vector<std::string>{"First", "Late"}), Renders());
    EXPECT_EQ(late, m_RenderManager->GetCurrentCamera()) << "the last camera rendered stays current";
}

TEST_F(CameraTest, RemovingTheCurrentCameraMakesTheFirstScreenCameraCurrent)
{
    Camera* first = NewCamera("First", Vector3f(0, 0, 0));
    Camera* second = NewCamera("Second", Vector3f(0, 0, 0), 1.0f);
    m_RenderManager->RenderCameras();
    // Second has the greater depth, so it renders last and stays current. The removals below then
    // have a current camera to replace.
    ASSERT_EQ(second, m_RenderManager->GetCurrentCamera());
    second->SetEnabled(false);
    EXPECT_EQ(first, m_RenderManager->GetCurrentCamera());
    first->SetEnabled(false);
    // With no screen camera left, the current camera becomes null and does not keep pointing at a
    // disabled one.
    EXPECT_EQ(nullptr, m_RenderManager->GetCurrentCamera());
}

TEST_F(CameraTest, ACameraCullsWhatItSeesBeforeItRenders)
{
    // A camera looks along its transform's +z.
    NewBox("Ahead", Vector3f(0, 0, 5));
    NewBox("Behind", Vector3f(0, 0, -5));
    Camera* camera = NewCamera("Camera", Vector3f(0, 0, 0));
    m_RenderManager->RenderCameras();
    ASSERT_EQ(1u, camera->GetVisibleNodes().size());
    EXPECT_EQ(1, RenderMessageProbe::Count("OnBecameVisible Ahead"));
    EXPECT_EQ(0, RenderMessageProbe::Count("OnBecameVisible Behind"));
    // An empty mask selects no layer, so even the box ahead is left out. The node list is rebuilt
    // in each frame and keeps nothing from the one before.
    camera->SetCullingMask(0);
    m_RenderManager->RenderCameras();
    EXPECT_TRUE(camera->GetVisibleNodes().empty());
}

TEST_F(CameraTest, ReflectionIsTheCamerasRotationMirroredInY)
{
    Camera* camera = NewCamera("Eye", Vector3f(4, 5, 6));
    TransformOf(camera->GetGameObjectPtr())->SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), float(M_PI) / 2));
    m_RenderManager->RenderCameras();
    const Matrix4x4f* reflection = ShaderLab::GetGlobalProperties()->FindMatrix(GetPropertyID("_Reflection"));
    ASSERT_NE(nullptr, reflection);
    // A turn of 90 degrees about y has the rows (0, 0, 1), (0, 1, 0) and (-1, 0, 0), and the
    // mirroring negates the middle one. The camera's position (4, 5, 6) must not appear in the
    // last column.
    const float expected[4][4] = {{0, 0, 1, 0}, {0, -1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 0, 1}};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_NEAR(expected[row][column], reflection->Get(row, column), 1e-6f) << row << ", " << column;
}

} // namespace
} // namespace MirelTest
