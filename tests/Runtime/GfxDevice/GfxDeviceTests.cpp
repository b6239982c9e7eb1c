/*
 * Checks the graphics device interface in two ways. The first tests drive an OpenGL ES device from
 * the shared fixture and judge it by pixels read back, by its answers or by the GL calls a
 * recorder sees. The others use a null device, which has to accept the same requests and keep
 * simple state such as the viewport and matrices, but draw nothing. The present hook and the
 * global device are shared by the whole process, so the tests that set them clear them again
 * before they end.
 */
#include "Runtime/Geometry/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLESDispatch.h"
#include "Runtime/GfxDevice/opengles/GLESExtensionFunctions.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "tests/support/GLTestFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using namespace Mirel;

namespace
{

// Counts the channels that differ from the expected colour by more than 2 and fails once with the
// total, not once per pixel. The tolerance absorbs rounding: 0.5 * 255 is 127.5, which may be
// stored as 127 or 128. An empty vector passes, as there is nothing to compare.
void ExpectAllPixels(const std::vector<unsigned char>& pixels, const unsigned char (&rgba)[4], const char* what)
{
    int wrong = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
        for (int c = 0; c < 4; ++c)
            wrong += std::abs(int(pixels[i + c]) - int(rgba[c])) > 2 ? 1 : 0;
    EXPECT_EQ(wrong, 0) << what << ": first pixel " << int(pixels[0]) << "," << int(pixels[1]) << "," << int(pixels[2])
                        << "," << int(pixels[3]);
}

int gPresents = 0;
// Starts at -1, a count no frame can have, so a hook that never ran can't be mistaken for a frame
// without draws.
int gPresentedDrawCalls = -1;
// The platform hook is set as a plain function with no context argument, so what it saw has to go
// through the two globals above.
void CountPresent(const GfxDeviceStats& stats)
{
    ++gPresents;
    gPresentedDrawCalls = stats.drawCalls;
}

} // namespace

TEST_F(GLDeviceTest, ClearReadsBackTheColourEvenAfterSomeoneMaskedIt)
{
    GfxDevice& device = Device();
    ASSERT_EQ(device.GetRenderer(), kGfxRendererOpenGLES);
    EXPECT_TRUE(device.IsValidState());
    EXPECT_TRUE(device.UsesOpenGLTextureCoords());
    EXPECT_FALSE(device.UsesHalfTexelOffset());
    EXPECT_FALSE(device.IsProjectionFlipped());

    std::vector<unsigned char> pixels(kWidth * kHeight * 4);
    device.BeginFrame();
    device.Clear(kGfxClearAll, ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f), 1.0f, 0);
    device.EndFrame();
    ASSERT_TRUE(device.ReadPixels(0, 0, kWidth, kHeight, pixels.data()));
    ExpectAllPixels(pixels, {255, 128, 64, 255}, "cleared to orange");

    // GL state changed behind the device's back is forgotten by
    // InvalidateState, so the next clear must write every channel again.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    device.InvalidateState();
    device.Clear(kGfxClearColor, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), 1.0f, 0);
    device.WaitForGPU();
    ASSERT_TRUE(device.ReadPixels(0, 0, kWidth, kHeight, pixels.data()));
    ExpectAllPixels(pixels, {0, 255, 0, 255}, "cleared to green through a reset colour mask");

    EXPECT_FALSE(device.ReadPixels(0, 0, 0, 4, pixels.data())) << "an empty rectangle reads nothing";
    EXPECT_FALSE(device.ReadPixels(0, 0, 4, 4, nullptr)) << "no destination";
}

TEST_F(GLDeviceTest, MatricesLoadViewTimesWorld)
{
    Matrix4x4f view, world, projection;
    view.SetIdentity();
    view.SetPosition(Vector3f(1, 2, 3));
    world.SetIdentity();
    world.Get(0, 0) = 2.0f;
    projection.SetIdentity();
    projection.Get(3, 2) = -1.0f;
    GLESCallRecorder recorder(true);
    Device().SetViewMatrix(view);
    Device().SetWorldMatrix(world);
    Device().SetProjectionMatrix(projection);
    EXPECT_EQ(recorder.Count("glMatrixMode", {GL_MODELVIEW}), 2);
    EXPECT_EQ(recorder.Count("glMatrixMode", {GL_PROJECTION}), 1);
    ASSERT_EQ(recorder.Count("glLoadMatrixf"), 3);
    // Column-major order puts the x translation at index 12. View times world leaves it at 1,
    // because the world scale acts before the view moves the result; world times view would scale
    // it to 2. Index 0 holds the scale of 2 in either order, so index 12 is the one that proves
    // the order.
    const std::vector<float>& viewWorld = recorder.Calls()[2].data;
    EXPECT_EQ(viewWorld[0], 2.0f);
    EXPECT_EQ(viewWorld[12], 1.0f);
    EXPECT_EQ(Device().GetWorldMatrix().Get(0, 0), 2.0f);
    Device().SetViewMatrix(view);
    EXPECT_EQ(Device().GetWorldMatrix().Get(0, 0), 1.0f) << "a new view resets the world matrix";
    EXPECT_EQ(Device().GetProjectionMatrix().Get(3, 2), -1.0f);
    int viewport[4];
    Device().GetViewport(viewport);
    EXPECT_EQ(viewport[2], kWidth);
}

TEST_F(GLDeviceTest, TheFramebufferObjectIsMadeOnceOnFirstRequest)
{
    // Set by hand, so the test does not depend on what the driver reported.
    GetGraphicsCaps().hasRenderToTexture = true;
    GLESCallRecorder recorder(true);
    const unsigned name = Device().GetFramebufferObject();
    EXPECT_NE(name, 0u);
    EXPECT_EQ(Device().GetFramebufferObject(), name);
    EXPECT_EQ(recorder.Count("glGenFramebuffersOES"), 1);
}

TEST_F(GLDeviceTest, TextureIDsCountUpFromOne)
{
    EXPECT_EQ(Device().CreateTextureID(), 1);
    const int second = Device().CreateTextureID();
    EXPECT_EQ(second, 2);
    EXPECT_FALSE(Device().TextureExists(second)) << "not uploaded";
    // Handing out an ID makes no GL object. In GL a name becomes a texture when it is first bound,
    // which happens here without any pixels being uploaded.
    Device().SetTexture(0, second, kTexDim2D);
    EXPECT_TRUE(Device().TextureExists(second)) << "bound once, GL knows the name";
}

TEST(GfxDevice, PresentFrameHandsTheStatisticsToThePlatform)
{
    GfxDeviceNull device;
    // The counter is global and keeps its value between tests, so it is cleared before the first
    // present.
    gPresents = 0;
    device.PresentFrame();
    EXPECT_EQ(gPresents, 0) << "no platform hook, nothing happens";
    SetPlatformPresentFrame(CountPresent);
    device.GetFrameStats().drawCalls = 7;
    device.PresentFrame();
    EXPECT_EQ(gPresents, 1);
    EXPECT_EQ(gPresentedDrawCalls, 7);
    device.ResetFrameStats();
    EXPECT_EQ(device.GetFrameStats().drawCalls, 0);
    // The hook outlives this device. Left in place, it would go on counting the frames that later
    // tests present.
    SetPlatformPresentFrame(nullptr);
}

TEST(GfxDevice, NullDeviceAcceptsEverythingAndReadsNothing)
{
    GfxDeviceNull device;
    EXPECT_EQ(device.GetRenderer(), kGfxRendererNull);
    EXPECT_TRUE(device.IsValidState());
    device.BeginFrame();
    device.Clear(kGfxClearAll, ColorRGBAf(1, 1, 1, 1), 1.0f, 0);
    device.InvalidateState();
    device.SetViewport(1, 2, 3, 4);
    int viewport[4];
    device.GetViewport(viewport);
    EXPECT_EQ(viewport[3], 4);
    device.SetScissorRect(0, 0, 1, 1);
    device.DisableScissor();

    const DeviceBlendState* blend = device.CreateBlendState(GfxBlendState());
    // Equal descriptions have to give the same pointer, so callers can compare states by address.
    EXPECT_EQ(blend, device.CreateBlendState(GfxBlendState())) << "interned here too";
    device.SetBlendState(blend, 0.5f);
    device.SetDepthState(device.CreateDepthState(GfxDepthState()));
    device.SetRasterState(device.CreateRasterState(GfxRasterState()));
    device.SetNormalizationBackface(kNormalizationFull, true);

    Matrix4x4f m;
    m.SetIdentity();
    m.Get(0, 3) = 5.0f;
    device.SetViewMatrix(m);
    device.SetWorldMatrix(m);
    device.SetProjectionMatrix(m);
    EXPECT_EQ(device.GetWorldMatrix().Get(0, 3), 5.0f);

    device.SetLightingAndColorMaterial(true, false, kColorMatEmission);
    device.SetMaterial(ColorRGBAf(), ColorRGBAf(), ColorRGBAf(), ColorRGBAf(), 1.0f);
    device.SetColor(ColorRGBAf());
    device.SetAmbient(ColorRGBAf());
    device.SetLight(0, GfxLight());
    device.DisableLights(0);
    device.SetFog(GfxFogParams());
    device.DisableFog();

    EXPECT_EQ(device.CreateTextureID(), 1);
    device.SetTexture(0, 1, kTexDim2D);
    device.SetTextureParams(1, kTexDim2D, kTexFilterTrilinear, kTexWrapClamp, 1, true);
    device.SetTextureTransform(0, kTexDim2D, kTexGenSphereMap, true, m);
    device.SetTextureMipBias(0, 0.5f);
    device.ApplyTextureMatrices();
    EXPECT_FALSE(device.AnyTexGenFromNormals());
    device.DeleteTexture(1);
    EXPECT_FALSE(device.TextureExists(1));

    TextureCombinersGLES* combiners = device.CreateTextureCombiners(2, nullptr, nullptr);
    ASSERT_NE(combiners, nullptr) << "every pass is supported";
    device.SetTextureCombiners(combiners, nullptr);
    device.InvalidateTextureCombiners();
    // The call takes the pointer by reference and sets it to null, so the caller is not left
    // holding a deleted object.
    device.DeleteTextureCombiners(combiners);
    EXPECT_EQ(combiners, nullptr);

    VBO* vbo = device.CreateVBO();
    float positions[3][3] = {};
    VertexBufferData data;
    data.channel[kShaderChannelVertex] = positions;
    data.vertexCount = 3;
    vbo->UpdateVertexData(data);
    vbo->UpdateIndexData(data);
    // Position is the one channel supplied, so a vertex is 3 floats of 4 bytes, 12 bytes in all.
    EXPECT_EQ(vbo->GetStride(), 12);
    ChannelAssigns channels;
    vbo->DrawVBO(channels, 0, 3, false, 1, 0, 3, 0);
    device.DeleteVBO(vbo);
    device.DeleteVBO(nullptr);

    void* vertices = nullptr;
    void* indices = nullptr;
    ASSERT_TRUE(
        device.GetDynamicVBO().GetChunk(kShaderChannelVertexMask, 4, 6, kDrawIndexedTriangles, &vertices, &indices));
    // Filling the whole chunk shows that the null device hands out real memory: 4 vertices of 12
    // bytes and 6 indices of 2 bytes. A caller writes through these pointers without knowing that
    // nothing will be drawn.
    std::memset(vertices, 0, 4 * 12);
    std::memset(indices, 0, 6 * 2);
    // The chunk is filled, released with the counts really used, and only then drawn.
    device.GetDynamicVBO().ReleaseChunk(4, 6);
    device.GetDynamicVBO().DrawChunk(channels, 2);

    device.ImmediateBegin(kPrimitiveQuads);
    device.ImmediateColor(1, 1, 1, 1);
    device.ImmediateTexCoordAll(0, 0);
    device.ImmediateVertex(0, 0, 0);
    device.ImmediateEnd();
    device.WaitForGPU();
    device.EndFrame();
    // The value 9 marks the destination, so a failed read that still cleared or filled it would
    // show.
    unsigned char pixel[4] = {9, 9, 9, 9};
    EXPECT_FALSE(device.ReadPixels(0, 0, 1, 1, pixel)) << "there are no pixels";
    EXPECT_EQ(pixel[0], 9) << "the destination is left alone";
    // The vertex buffer, the dynamic chunk and the immediate quad were all submitted above, yet
    // none of them may count as a draw.
    EXPECT_EQ(device.GetFrameStats().drawCalls, 0);
}

TEST(GfxDevice, InitializeGfxDeviceKeepsWhatThePlatformMade)
{
    SetPlatformGLViewFactory(nullptr);
    EXPECT_FALSE(InitializeGfxDevice()) << "no platform: no device";
    EXPECT_EQ(GetGfxDevicePtr(), nullptr);
    // With this factory installed, initialization succeeds without a window or a GL context.
    SetPlatformGLViewFactory(CreateGfxDeviceNull);
    EXPECT_TRUE(InitializeGfxDevice());
    ASSERT_NE(GetGfxDevicePtr(), nullptr);
    EXPECT_EQ(GetGfxDevice().GetRenderer(), kGfxRendererNull);
    // The test frees the device that initialization made. The global pointer still holds its
    // address after the delete, so it is cleared at once, before other code can reach the dead
    // object.
    delete GetGfxDevicePtr();
    SetGfxDevice(nullptr);
    SetPlatformGLViewFactory(nullptr);
}
