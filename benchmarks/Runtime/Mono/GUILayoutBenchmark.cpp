// A frame of a script's OnGUI under automatic layout on the headless Mesa
// context (480x320): 200 laid-out labels, buttons and toggles (20 rows of
// 10, each 47 x 15 with a bordered background and a centred label), run by
// the GUI manager as a layout event and a repaint, beside a bare OpenGL ES
// 1.1 program that draws the same nine-cell quads and glyph quads (built
// once, their textures sampled bilinear as the engine's are). "ratio"
// compares wall times, "cpu ratio" the processor time of all threads. A
// second benchmark runs the layout event with an event no control answers
// in place of the repaint: its time over the first frame's bounds the
// share of layout.

#include "Runtime/BaseClasses/AddComponent.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/DrawGUITexture.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GUI/GUIClip.h"
#include "Runtime/GUI/GUIStyle.h"
#include "Runtime/GUI/TextMeshGenerator2.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Input/GUIManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Mono/MonoGUIScriptBridge.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "benchmarks/support/BareGUIDraw.h"
#include "benchmarks/support/BaselineRatio.h"
#include "benchmarks/support/ScriptBenchmarkEngine.h"
#include "tests/support/ClassRegistration.h"
#include "tests/support/DrawableTestFont.h"
#include "tests/support/GUIDrawingForTest.h"
#include "tests/support/HeadlessDrawingDevice.h"

#include <cmath>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

using namespace Mirel;
using namespace MirelTest;

namespace
{

constexpr int kWidth = 480;
constexpr int kHeight = 320;
constexpr int kColumns = 10;
constexpr int kRows = 20;
constexpr int kBorder = 2;

Rectf ControlRect(int index)
{
    return Rectf(float(index % kColumns) * 47.0f, float(index / kColumns) * 15.0f, 47.0f, 15.0f);
}

// The same quads in plain GL: each control's nine cells with the background
// texture, then its glyphs with the font texture, in GUI pixels (y down).
class BareControls
{
public:
    BareControls()
    {
        for (int i = 0; i < kColumns * kRows; ++i)
        {
            const Rectf r = ControlRect(i);
            std::vector<GUIVertex> vertices;
            std::vector<uint16_t> indices;
            MirelBench::WriteBareNineCellBox(r, kBorder, vertices, indices);
            m_Quads.push_back(vertices);
            m_QuadIndices.push_back(indices);
            const std::string text = "B" + std::to_string(i);
            const float width = 8.0f * float(text.size());
            const float x0 = std::floor(r.x + (r.width - width) * 0.5f + 0.5f);
            const float y0 = std::floor(r.y + (r.height - 12.0f) * 0.5f + 0.5f);
            std::vector<GUIVertex> glyphQuads;
            std::vector<uint16_t> glyphIndices;
            MirelBench::AppendBareGlyphs(text, x0, y0, glyphQuads, glyphIndices);
            m_Glyphs.push_back(glyphQuads);
            m_GlyphIndices.push_back(glyphIndices);
        }
    }

    void Frame() const
    {
        MirelBench::BeginBareGUIFrame(kWidth, kHeight);
        for (size_t i = 0; i < m_Quads.size(); ++i)
        {
            MirelBench::DrawBareGUIRun(m_Textures[0], m_Quads[i], m_QuadIndices[i]);
            MirelBench::DrawBareGUIRun(m_Textures[1], m_Glyphs[i], m_GlyphIndices[i]);
        }
        glFinish();
    }

private:
    // The script's background and the test font's texture sample bilinear
    // (a texture's default): so do the bare draw's.
    MirelBench::BareGUITextures m_Textures{GL_LINEAR};
    std::vector<std::vector<GUIVertex>> m_Quads, m_Glyphs;
    std::vector<std::vector<uint16_t>> m_QuadIndices, m_GlyphIndices;
};

HeadlessDrawingDevice gDrawing;
GfxDeviceGLES* gDevice = nullptr;
TimeManager* gTime = nullptr;
GUIManager* gGUI = nullptr;

bool SetUpScene(const std::string& managedFolder)
{
    MonoManager* manager = MirelBench::StartScriptBenchmarkEngine(managedFolder, true);
    if (!manager)
        return false;
    RegisterClassesForTest<Texture2D, Shader, Material, ScriptMapper, Font, Mesh, TimeManager>(200);
    if (!gDrawing.Start(kWidth, kHeight))
        return false;
    gDevice = &gDrawing.Device();
    StartGUIDrawingForTest(kWidth, kHeight);
    gTime = static_cast<TimeManager*>(Object::Produce(TimeManager::kClassID));
    SetManagerPtrInContext(kTimeManagerSlot, gTime);
    SetGUIDefaultFont(MakeDrawableTestFont());
    gGUI = new GUIManager();
    SetGUIManager(gGUI);
    InstallGUIScriptBridge();

    MonoScript* script = static_cast<MonoScript*>(Object::Produce(MonoScript::kClassID));
    script->SetClassName("GUILayoutFrame");
    script->SetNameSpace("Bench");
    script->SetAssemblyName("MirelBenchScripts.dll");
    manager->RegisterScript(*script);
    script->AwakeObject(kDidLoadFromDisk);
    GameObject* gameObject = static_cast<GameObject*>(Object::Produce(GameObject::kClassID));
    gameObject->Reset();
    gameObject->AddComponentInternal(static_cast<Component*>(Object::Produce(Transform::kClassID)));
    gameObject->Activate();
    std::string error;
    if (!AddComponent(*gameObject, MonoBehaviour::kClassID, script, &error))
        return false;
    // The first frame makes the style and its texture.
    gGUI->Repaint();
    return true;
}

// The processor time of every thread of the process (the rasteriser's
// threads too), in seconds: "cpu ratio" compares the work of the two sides,
// which other processes on a busy machine change less than their wall time.
double ProcessCPUSeconds()
{
    timespec now = {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

template <class Pass>
void RunFrames(benchmark::State& state, Pass pass)
{
    BareControls bare;
    MirelBench::BaselineRatio ratio;
    const double subjectStart = ProcessCPUSeconds();
    for (auto _ : state)
    {
        gTime->Update();
        TextMeshGenerator2::CollectUnused();
        gDevice->Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        pass();
        gDevice->WaitForGPU();
    }
    const double baselineStart = ProcessCPUSeconds();
    gDevice->InvalidateState();
    ratio.Report(state, [&] { bare.Frame(); });
    gDevice->InvalidateState();
    const double end = ProcessCPUSeconds();
    if (end > baselineStart)
        state.counters["cpu ratio"] = benchmark::Counter((baselineStart - subjectStart) / (end - baselineStart));
}

void BM_GUILayoutFrame(benchmark::State& state)
{
    RunFrames(state, [] { gGUI->Repaint(); });
}
BENCHMARK(BM_GUILayoutFrame)->Unit(benchmark::kMicrosecond);

// The layout event, then an event that no control answers (a mouse move):
// the layout pass and the controls' hand-out of their rectangles.
void BM_GUILayoutPassOnly(benchmark::State& state)
{
    RunFrames(state,
              []
              {
                  InputEvent move;
                  move.type = InputEvent::kMouseMove;
                  gGUI->DoGUIEvent(move, true);
              });
}
BENCHMARK(BM_GUILayoutPassOnly)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return MirelBench::RunScriptBenchmarks(argc, argv, MIREL_BENCH_MANAGED_DIR, SetUpScene);
}
