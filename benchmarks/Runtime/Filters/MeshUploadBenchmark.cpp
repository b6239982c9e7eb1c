// A mesh of 10,000 vertices (positions, normals, UV, colours) whose positions
// change every frame, brought up to date through Mesh::GetVertexBuffer on the
// headless OpenGL ES device, beside the same arrays handed straight to a
// vertex buffer: what the mesh's bookkeeping adds to an upload.

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Utilities/LayerState.h"
#include "benchmarks/support/BaselineRatio.h"
#include "tests/support/ClassRegistration.h"
#include "tests/support/HeadlessGLTarget.h"

#include <cstring>
#include <memory>
#include <vector>

using namespace Mirel;

namespace
{

const int kSide = 100; // a grid of 100 x 100 vertices

void BM_MeshUploadBesideDirectBuffer(benchmark::State& state)
{
    HeadlessGLTarget target;
    if (!target.Create(64, 64))
    {
        state.SkipWithError("no headless OpenGL ES context");
        return;
    }
    RegisterClassesForTest<Mesh>();
    std::unique_ptr<GfxDevice> device(CreateGfxDeviceGLES());
    // The device that was current is kept so that it can be put back at the end; until then the
    // mesh and its buffers work against the device created here.
    GfxDevice* previous = GetGfxDevicePtr();
    SetGfxDevice(device.get());
    {
        std::vector<Vector3f> positions, normals;
        std::vector<Vector2f> uv;
        std::vector<ColorRGBA32> colors;
        std::vector<uint16_t> indices;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
            {
                positions.push_back(Vector3f(float(x), float(y), 0));
                normals.push_back(Vector3f(0, 0, 1));
                uv.push_back(Vector2f(float(x) / kSide, float(y) / kSide));
                colors.push_back(ColorRGBA32(255, 255, 255, 255));
                // The last row and column start no quad, which leaves 99 x 99 quads. The highest
                // index is 98 * 100 + 98 + 101 = 9999, so 16-bit indices are enough.
                if (x + 1 < kSide && y + 1 < kSide)
                {
                    const uint16_t i = uint16_t(y * kSide + x);
                    // Two triangles share the edge from i + 1 to i + kSide. For i = 0 they are 0,
                    // 100, 1 and 1, 100, 101.
                    indices.insert(indices.end(), {i, uint16_t(i + kSide), uint16_t(i + 1), uint16_t(i + 1),
                                                   uint16_t(i + kSide), uint16_t(i + kSide + 1)});
                }
            }
        Mesh* mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID));
        mesh->SetVertices(positions.data(), int(positions.size()));
        mesh->SetNormals(normals.data(), int(normals.size()));
        mesh->SetUV(uv.data(), int(uv.size()));
        mesh->SetColors(colors.data(), int(colors.size()));
        mesh->SetTriangles(indices.data(), int(indices.size()), 0, false);
        const unsigned channels = mesh->GetChannelsForLoad();
        unsigned missing = 0;
        // Asking for the buffer once before timing starts keeps the first request for these
        // channels out of the measured loop.
        mesh->GetVertexBuffer(channels, missing);

        MirelBench::BaselineRatio ratio;
        for (auto _ : state)
        {
            // The values are the same on each pass. Only the positions are set again; normals, UV
            // and colours stay as they were set before the loop.
            mesh->SetVertices(positions.data(), int(positions.size()));
            benchmark::DoNotOptimize(mesh->GetVertexBuffer(channels, missing));
        }
        std::unique_ptr<VBO> direct(device->CreateVBO());
        // The baseline uploads from this second array, so that each of its passes can include a
        // copy of the positions as well as the upload.
        std::vector<Vector3f> copy(positions.size());
        VertexBufferData data;
        // The descriptor holds plain pointers into the vectors, so none of them may be resized or
        // destroyed while the baseline still runs.
        data.channel[kShaderChannelVertex] = copy.data();
        data.channel[kShaderChannelNormal] = normals.data();
        data.channel[kShaderChannelColor] = colors.data();
        data.channel[kShaderChannelTexCoord0] = uv.data();
        data.vertexCount = int(positions.size());
        ratio.Report(state,
                     [&]
                     {
                         std::memcpy(copy.data(), positions.data(), positions.size() * sizeof(Vector3f));
                         direct->UpdateVertexData(data);
                     });
        // The mesh and the direct buffer go while the device that made the buffer still exists and
        // is still the current one.
        DestroySingleObject(mesh);
        direct.reset();
    }
    // The earlier device is made current before this one is deleted, so the global pointer is not
    // left on a destroyed object.
    SetGfxDevice(previous);
    device.reset();
    ResetLayerStateForTests("graphics device");
}
BENCHMARK(BM_MeshUploadBesideDirectBuffer)->Unit(benchmark::kMicrosecond);

} // namespace
