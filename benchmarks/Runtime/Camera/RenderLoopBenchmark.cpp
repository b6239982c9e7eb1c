// The render loop drawing the game's 54-block tower (one material, one
// light) at 640x960 on the headless Mesa context, beside a bare OpenGL ES 1.1
// program that draws the same 54 lit boxes from one vertex buffer with one
// glDrawElements each. Both clear, draw and wait for the GPU; the counters
// give the time of each and their ratio. The argument switches dynamic
// batching off (0) or on (1).

#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Utilities/LayerState.h"
#include "benchmarks/support/BaselineRatio.h"
#include "tests/support/HeadlessGLTarget.h"
#include "tests/support/RenderLoopScene.h"

#include <memory>
#include <vector>

using namespace Mirel;
using namespace MirelTest;

namespace
{

constexpr int kTowerWidth = 640;
constexpr int kTowerHeight = 960;

// The same tower drawn with plain GL calls: one buffer of the unit cube's
// positions and normals, the camera's matrices, one directional light, the
// wood material, normals normalised for the scaled blocks.
class BareTower
{
public:
    BareTower(const TowerRenderScene& tower, const Vector3f& towardsLight)
    {
        Camera& camera = *tower.camera;
        m_Projection = camera.GetProjectionMatrix();
        m_View = camera.GetWorldToCameraMatrix();
        for (MeshRenderer* block : tower.blocks)
        {
            Matrix4x4f world = block->QueryComponent<Transform>()->GetLocalToWorldMatrix();
            m_ModelViews.push_back(m_View * world);
        }
        const Mesh& cube = *tower.cube;
        std::vector<float> interleaved;
        for (int i = 0; i < cube.GetVertexCount(); ++i)
        {
            const Vector3f& p = cube.GetVertices()[i];
            const Vector3f& n = cube.GetNormals()[i];
            interleaved.insert(interleaved.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
        }
        const uint16_t* indices = reinterpret_cast<const uint16_t*>(cube.GetIndexBuffer().data());
        m_Indices.assign(indices, indices + cube.GetIndexBuffer().size() / 2);
        glGenBuffers(1, &m_Buffer);
        glBindBuffer(GL_ARRAY_BUFFER, m_Buffer);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(interleaved.size() * sizeof(float)), interleaved.data(),
                     GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        m_TowardsLight = towardsLight;
        glGetIntegerv(GL_FRONT_FACE, &m_FrontFace);
    }
    ~BareTower() { glDeleteBuffers(1, &m_Buffer); }

    void Frame() const
    {
        glViewport(0, 0, kTowerWidth, kTowerHeight);
        glClearColor(kTowerBackground.r, kTowerBackground.g, kTowerBackground.b, kTowerBackground.a);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(m_Projection.GetPtr());
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(m_View.GetPtr());
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GLenum(m_FrontFace));
        glDisable(GL_BLEND);
        glDisable(GL_TEXTURE_2D);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glEnable(GL_NORMALIZE);
        const float position[4] = {m_TowardsLight.x, m_TowardsLight.y, m_TowardsLight.z, 0.0f};
        const float white[4] = {1, 1, 1, 1};
        const float black[4] = {0, 0, 0, 0};
        const float ambient[4] = {0.1f, 0.1f, 0.1f, 0.5f};
        glLightfv(GL_LIGHT0, GL_POSITION, position);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
        glLightfv(GL_LIGHT0, GL_SPECULAR, white);
        glLightfv(GL_LIGHT0, GL_AMBIENT, black);
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, kTowerWood.GetPtr());
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, kTowerWood.GetPtr());
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
        glBindBuffer(GL_ARRAY_BUFFER, m_Buffer);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glVertexPointer(3, GL_FLOAT, 24, nullptr);
        glNormalPointer(GL_FLOAT, 24, reinterpret_cast<const void*>(12));
        for (const Matrix4x4f& modelView : m_ModelViews)
        {
            glLoadMatrixf(modelView.GetPtr());
            glDrawElements(GL_TRIANGLES, GLsizei(m_Indices.size()), GL_UNSIGNED_SHORT, m_Indices.data());
        }
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glFinish();
    }

private:
    Matrix4x4f m_Projection, m_View;
    std::vector<Matrix4x4f> m_ModelViews;
    std::vector<uint16_t> m_Indices;
    GLuint m_Buffer = 0;
    GLint m_FrontFace = GL_CCW;
    Vector3f m_TowardsLight;
};

// frame false: DoRenderLoop on the culled list alone (after the clear);
// true: the whole camera frame through the render manager (cull, clear,
// render loop).
void RunTowerBenchmark(benchmark::State& state, bool wholeFrame)
{
    HeadlessGLTarget target;
    if (!target.Create(kTowerWidth, kTowerHeight))
    {
        state.SkipWithError("no headless OpenGL ES context");
        return;
    }
    std::unique_ptr<GfxDeviceGLES> device(static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES()));
    SetGfxDevice(device.get());
    {
        RenderLoopScene scene;
        RegisterClassesForTest<BuildSettings>();
        BuildSettings* build = RenderLoopScene::Produce<BuildSettings>();
        build->enableDynamicBatching = state.range(0) != 0;
        SetManagerPtrInContext(kBuildSettingsSlot, build);
        TowerRenderScene tower = BuildTowerRenderScene(scene, kTowerWidth, kTowerHeight);
        Camera& camera = *tower.camera;
        scene.RenderFrame(); // culls, uploads the meshes and makes the scaled copies
        device->WaitForGPU();
        BareTower bare(tower, Vector3f(0.70710678f, 0.0f, 0.70710678f));

        device->ResetFrameStats();
        MirelBench::BaselineRatio ratio;
        for (auto _ : state)
        {
            if (wholeFrame)
                scene.RenderFrame();
            else
            {
                device->Clear(kGfxClearAll, kTowerBackground, 1.0f, 0);
                DoRenderLoop(camera, camera.GetRenderLoop(), 0, camera.GetVisibleNodes());
            }
            device->WaitForGPU();
        }
        state.counters["draw calls"] =
            benchmark::Counter(double(device->GetFrameStats().drawCalls), benchmark::Counter::kAvgIterations);
        ratio.Report(state, [&] { bare.Frame(); });
        device->InvalidateState();
        SetManagerPtrInContext(kBuildSettingsSlot, nullptr);
    }
    SetGfxDevice(nullptr);
    device.reset();
    ResetLayerStateForTests("graphics device");
}

void BM_TowerRenderLoop(benchmark::State& state)
{
    RunTowerBenchmark(state, false);
}
BENCHMARK(BM_TowerRenderLoop)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_TowerCameraFrame(benchmark::State& state)
{
    RunTowerBenchmark(state, true);
}
BENCHMARK(BM_TowerCameraFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace
