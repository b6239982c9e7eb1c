// A cube drawn sub-mesh by sub-mesh through its vertex buffer on the
// OpenGL ES device, checked in read-back pixels. The device state is set
// directly (no material): vertex colours, no lighting, depth test on.

#include "Runtime/Filters/Mesh/DrawMeshSubset.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Geometry/ChannelAssigns.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Quaternionf.h"
#include "tests/support/ClassRegistration.h"
#include "tests/support/CubeMesh.h"
#include "tests/support/GLTestFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace MirelTest
{
namespace
{

using namespace Mirel;

const ColorRGBA32 kRed(255, 0, 0, 255);
const ColorRGBA32 kGreen(0, 255, 0, 255);
const ColorRGBA32 kBlack(0, 0, 0, 255);

class MeshDrawingTest : public GLDeviceTest
{
protected:
    void SetUp() override
    {
        GLDeviceTest::SetUp();
        RegisterClassesForTest<Mesh>(256);
        m_Previous = GetGfxDevicePtr();
        SetGfxDevice(&Device());
    }
    void TearDown() override
    {
        // Meshes give their buffers back to the device before it goes.
        for (Mesh* mesh : m_Meshes)
            DestroySingleObject(mesh);
        SetGfxDevice(m_Previous);
        GLDeviceTest::TearDown();
    }
    Mesh& NewMesh()
    {
        m_Meshes.push_back(static_cast<Mesh*>(Object::Produce(Mesh::kClassID)));
        return *m_Meshes.back();
    }

    GfxDevice* m_Previous = nullptr;
    std::vector<Mesh*> m_Meshes;
};

TEST_F(MeshDrawingTest, ACubeDrawnBySubMeshShowsTheRightFaces)
{
    Mesh& cube = NewMesh();
    ASSERT_TRUE(MakeColouredCube(cube));

    GfxDeviceGLES& device = Device();
    device.Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    device.SetBlendState(device.CreateBlendState(GfxBlendState()), 0.0f);
    device.SetDepthState(device.CreateDepthState(GfxDepthState()));
    GfxRasterState noCull;
    noCull.cullMode = kCullOff;
    device.SetRasterState(device.CreateRasterState(noCull));
    device.SetLightingAndColorMaterial(false, false, 0);
    // Four units across the 64 pixels, two up the 32; the camera looks
    // down -z.
    Matrix4x4f projection, view;
    projection.SetOrtho(-2, 2, -1, 1, 0.1f, 10);
    view.SetIdentity();
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);

    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelColor, kVertexCompColor);

    // Left: the front and back faces; the front is nearer, so it is red
    // whichever comes last.
    Matrix4x4f world;
    world.SetTranslate(Vector3f(-1, 0, -3));
    device.SetWorldMatrix(world);
    DrawMeshSubset(channels, cube, 0);
    // Right: the sides, turned a quarter about y so that the -x side faces
    // the camera.
    world.SetTR(Vector3f(1, 0, -3), AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.5707964f));
    device.SetWorldMatrix(world);
    DrawMeshSubset(channels, cube, 1);
    device.WaitForGPU();

    EXPECT_TRUE(ColorNear(Target().Pixel(16, 16), kRed, 2)) << "the front face of the first sub-mesh";
    EXPECT_TRUE(ColorNear(Target().Pixel(10, 10), kRed, 2)) << "all of it";
    EXPECT_TRUE(ColorNear(Target().Pixel(48, 16), kGreen, 2)) << "a side of the second sub-mesh";
    EXPECT_TRUE(ColorNear(Target().Pixel(32, 16), kBlack, 2)) << "nothing between the two";
    EXPECT_TRUE(ColorNear(Target().Pixel(16, 28), kBlack, 2)) << "nothing above the first";
    EXPECT_EQ(cube.GetUploadedChannels(), unsigned(kVertexChannelVertex | kVertexChannelColor));
}

} // namespace
} // namespace MirelTest
