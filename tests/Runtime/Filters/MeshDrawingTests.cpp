// A cube drawn sub-mesh by sub-mesh through its vertex buffer on the
// OpenGL ES device, checked in read-back pixels. The device state is set
// directly (no material): vertex colours, no lighting, depth test on.

#include "Runtime/Filters/Mesh/DrawMeshSubset.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Quaternionf.h"
#include "tests/support/ClassRegistration.h"
#include "tests/support/GLTestFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace MirelTest
{
namespace
{

using namespace Mirel;

const ColorRGBA32 kRed(255, 0, 0, 255);
const ColorRGBA32 kBlue(0, 0, 255, 255);
const ColorRGBA32 kGreen(0, 255, 0, 255);
const ColorRGBA32 kBlack(0, 0, 0, 255);

// A unit cube centred on the origin, four vertices per face in its colour:
// sub-mesh 0 holds the front (+z, red) and then the back (-z, blue) face,
// sub-mesh 1 the four sides (green).
void MakeCube(Mesh& mesh)
{
    struct Face
    {
        Vector3f normal, u, v;
        ColorRGBA32 color;
    };
    const Face faces[6] = {
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, kRed},    {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}, kBlue},
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}, kGreen}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}, kGreen},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}, kGreen}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}, kGreen},
    };
    std::vector<Vector3f> positions, normals;
    std::vector<ColorRGBA32> colors;
    std::vector<uint16_t> front, sides;
    for (int f = 0; f < 6; ++f)
    {
        const Face& face = faces[f];
        const uint16_t base = uint16_t(positions.size());
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corners)
        {
            positions.push_back(face.normal * 0.5f + face.u * (0.5f * c[0]) + face.v * (0.5f * c[1]));
            normals.push_back(face.normal);
            colors.push_back(face.color);
        }
        std::vector<uint16_t>& target = f < 2 ? front : sides;
        target.insert(target.end(),
                      {base, uint16_t(base + 1), uint16_t(base + 2), base, uint16_t(base + 2), uint16_t(base + 3)});
    }
    ASSERT_TRUE(mesh.SetVertices(positions.data(), int(positions.size())));
    ASSERT_TRUE(mesh.SetNormals(normals.data(), int(normals.size())));
    ASSERT_TRUE(mesh.SetColors(colors.data(), int(colors.size())));
    mesh.SetSubMeshCount(2);
    ASSERT_TRUE(mesh.SetTriangles(front.data(), int(front.size()), 0, false));
    ASSERT_TRUE(mesh.SetTriangles(sides.data(), int(sides.size()), 1, false));
}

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
    MakeCube(cube);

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
