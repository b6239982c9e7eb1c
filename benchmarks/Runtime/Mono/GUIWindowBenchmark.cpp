// One GUI frame of a script on the headless Mesa context (480 x 320): the
// GUI manager's repaint runs the layout event and the repaint event through
// the script's OnGUI, a window over a scroll view of 100 or 1,000 rows (a
// label, a button and a toggle each; Bench.GUIWindowBench), beside a bare
// OpenGL ES 1.1 program that draws the quads and glyphs that show (the
// eleven rows in view, the scrollbar, the window and its controls), built
// once. Both clear, draw and wait for the GPU. "ratio" is the GUI frame's
// time over the bare draw's: the same bare draw for both lists, since the
// same rows show. "first frame ns" is the process's first GUI frame, and
// "first / tenth" that frame over a tenth one.

#include "Runtime/BaseClasses/AddComponent.h"
#include "Runtime/Camera/DrawGUITexture.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/GUI/GUIStyle.h"
#include "Runtime/GUI/TextMeshGenerator2.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Input/GUIManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Mono/MonoGUIScriptBridge.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "benchmarks/support/BareGUIDraw.h"
#include "benchmarks/support/BaselineRatio.h"
#include "benchmarks/support/ScriptBenchmarkEngine.h"
#include "tests/support/DrawableTestFont.h"
#include "tests/support/GUIDrawingForTest.h"
#include "tests/support/HeadlessDrawingDevice.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Mirel;
using namespace MirelTest;

namespace
{

constexpr int kWidth = 480;
constexpr int kHeight = 320;
constexpr int kVisibleRows = 11;
constexpr float kRowHeight = 30;

HeadlessDrawingDevice gDrawing;
GfxDeviceGLES* gDevice = nullptr;
GUIManager gGUI;
TimeManager* gTime = nullptr;

MonoClass* gBenchClass = nullptr;

MonoScript* MakeScript(MonoManager& manager, const char* nameSpace, const char* className, const char* assembly)
{
    MonoScript* script = static_cast<MonoScript*>(Object::Produce(MonoScript::kClassID));
    script->SetName(className);
    script->SetClassName(className);
    script->SetNameSpace(nameSpace);
    script->SetAssemblyName(assembly);
    manager.RegisterScript(*script);
    script->AwakeObject(kDidLoadFromDisk);
    return script;
}

bool SetUpScene(const std::string& managedFolder)
{
    RegisterClassStartup<NamedObject>();
    RegisterClassStartup<Texture>();
    RegisterClassStartup<Texture2D>();
    RegisterClassStartup<Shader>();
    RegisterClassStartup<Material>();
    RegisterClassStartup<ScriptMapper>();
    RegisterClassStartup<Font>();
    RegisterClassStartup<Mesh>();
    RegisterClassStartup<TimeManager>();
    MonoManager* manager = MirelBench::StartScriptBenchmarkEngine(managedFolder, true);
    if (!manager)
        return false;
    if (!gDrawing.Start(kWidth, kHeight))
        return false;
    gDevice = &gDrawing.Device();
    StartGUIDrawingForTest(kWidth, kHeight);
    gTime = static_cast<TimeManager*>(Object::Produce(TimeManager::kClassID));
    SetManagerPtrInContext(kTimeManagerSlot, gTime);
    gTime->AwakeObject(0);
    Font* font = MakeDrawableTestFont();
    SetGUIDefaultFont(font);
    SetGUIManager(&gGUI);
    InstallGUIScriptBridge();

    MakeScript(*manager, "MirelEngine", "GUISkin", "MirelEngine.dll");
    MonoScript* bench = MakeScript(*manager, "Bench", "GUIWindowBench", "MirelBenchScripts.dll");
    // The skin the script makes draws in the test font.
    MonoClass* benchClass = bench->GetClass();
    gBenchClass = benchClass;
    MonoClassField* fontField = benchClass ? mono_class_get_field_from_name(benchClass, "font") : nullptr;
    if (!fontField)
        return false;
    mono_field_static_set_value(mono_class_vtable(mono_domain_get(), benchClass), fontField, GetManagedWrapper(font));
    GameObject* gameObject = static_cast<GameObject*>(Object::Produce(GameObject::kClassID));
    gameObject->Reset();
    gameObject->AddComponentInternal(static_cast<Component*>(Object::Produce(Transform::kClassID)));
    gameObject->Activate();
    std::string error;
    return AddComponent(*gameObject, MonoBehaviour::kClassID, bench, &error) != nullptr;
}

// The quads and glyphs that show, in plain GL: one draw per background and
// one per text, as the styles draw them.
class BareFrame
{
public:
    BareFrame()
    {
        for (int row = 0; row < kVisibleRows; ++row)
        {
            const float y = float(row) * kRowHeight;
            Text(Rectf(10, y, 140, 28), "Row " + std::to_string(row));
            Box(Rectf(160, y, 140, 28), "Go");
            Box(Rectf(310, y, 140, 28), "On");
        }
        Box(Rectf(464, 0, 16, 320), "");
        Box(Rectf(464, 0, 16, 34), "");
        Box(Rectf(120, 80, 240, 160), "Window");
        Text(Rectf(130, 110, 220, 30), "A window");
        Box(Rectf(130, 150, 220, 30), "Close");
    }

    void Frame() const
    {
        MirelBench::BeginBareGUIFrame(kWidth, kHeight);
        for (const Run& run : m_Runs)
        {
            glBindTexture(GL_TEXTURE_2D, m_Textures[run.texture]);
            glVertexPointer(3, GL_FLOAT, sizeof(GUIVertex), &run.vertices[0].position);
            glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(GUIVertex), &run.vertices[0].color);
            glTexCoordPointer(2, GL_FLOAT, sizeof(GUIVertex), &run.vertices[0].u);
            glDrawElements(GL_TRIANGLES, GLsizei(run.indices.size()), GL_UNSIGNED_SHORT, run.indices.data());
        }
        glFinish();
    }

private:
    struct Run
    {
        int texture;
        std::vector<GUIVertex> vertices;
        std::vector<uint16_t> indices;
    };

    static void Quad(Run& run, float x0, float y0, float x1, float y1, float u0, float u1)
    {
        const uint16_t b = uint16_t(run.vertices.size());
        const ColorRGBA32 white(255, 255, 255, 255);
        run.vertices.push_back({Vector3f(x0, y0, 0), white, u0, 1});
        run.vertices.push_back({Vector3f(x1, y0, 0), white, u1, 1});
        run.vertices.push_back({Vector3f(x1, y1, 0), white, u1, 0});
        run.vertices.push_back({Vector3f(x0, y1, 0), white, u0, 0});
        for (uint16_t k : {1, 2, 0, 2, 3, 0})
            run.indices.push_back(uint16_t(b + k));
    }

    void Box(const Rectf& r, const std::string& text)
    {
        Run run{0, {}, {}};
        Quad(run, r.x, r.y, r.x + r.width, r.y + r.height, 0, 1);
        m_Runs.push_back(run);
        if (!text.empty())
            Text(r, text);
    }

    // Glyphs as the test font places them: advance 8, 6 wide, rows 2 to 10
    // of the 12-high line, centred.
    void Text(const Rectf& r, const std::string& text)
    {
        Run run{1, {}, {}};
        const float x0 = std::floor(r.x + (r.width - 8.0f * float(text.size())) * 0.5f + 0.5f);
        const float y0 = std::floor(r.y + (r.height - 12.0f) * 0.5f + 0.5f);
        for (size_t c = 0; c < text.size(); ++c)
        {
            const float x = x0 + 8.0f * float(c) + 1.0f;
            const float u = float(unsigned(text[c]) - 32) / 128.0f;
            Quad(run, x, y0 + 2, x + 6, y0 + 10, u, u + 1.0f / 128.0f);
        }
        m_Runs.push_back(run);
    }

    MirelBench::BareGUITextures m_Textures;
    std::vector<Run> m_Runs;
};

// The share of the frame's pixels that are not the clear colour.
double LitShare()
{
    std::vector<unsigned char> pixels(size_t(kWidth) * kHeight * 4);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    size_t lit = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
        lit += (pixels[i] | pixels[i + 1] | pixels[i + 2]) != 0;
    return double(lit) / double(size_t(kWidth) * kHeight);
}

void SetRows(int rows)
{
    MonoClassField* field = mono_class_get_field_from_name(gBenchClass, "rows");
    mono_field_static_set_value(mono_class_vtable(mono_domain_get(), gBenchClass), field, &rows);
}

void BM_GUIWindowOverScrollViewFrame(benchmark::State& state)
{
    SetRows(int(state.range(0)));
    BareFrame bare;
    // The first frame makes the styles, textures and text meshes, and the
    // driver compiles its programs for the GUI's states: the process's first
    // frame is kept, timed, to set beside the frames after it.
    static double firstFrameSeconds = -1;
    const auto firstStart = std::chrono::steady_clock::now();
    gDevice->Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    gGUI.Repaint();
    gDevice->WaitForGPU();
    if (firstFrameSeconds < 0)
        firstFrameSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - firstStart).count();
    MirelBench::BaselineRatio ratio;
    int64_t frame = 0;
    double tenthFrameSeconds = 0;
    GfxDeviceStats& stats = gDevice->GetFrameStats();
    for (auto _ : state)
    {
        const auto frameStart = std::chrono::steady_clock::now();
        gTime->Update();
        TextMeshGenerator2::CollectUnused();
        gDevice->Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        stats.ResetFrame();
        gGUI.Repaint();
        gDevice->WaitForGPU();
        // The ninth frame timed is the tenth since this run's first.
        if (++frame == 9)
            tenthFrameSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - frameStart).count();
    }
    const int drawCalls = stats.drawCalls;
    const int triangles = stats.triangles;
    const double guiLit = LitShare();
    gDevice->InvalidateState();
    ratio.Report(state, [&] { bare.Frame(); });
    // A baseline that puts nothing on the screen (GL state the device left
    // behind, say) would make any frame look slow: both frames' shares of
    // lit pixels are reported side by side.
    state.counters["GUI lit %"] = benchmark::Counter(guiLit * 100);
    state.counters["bare lit %"] = benchmark::Counter(LitShare() * 100);
    state.counters["draw calls"] = benchmark::Counter(drawCalls);
    state.counters["triangles"] = benchmark::Counter(triangles);
    // Text layouts kept after the run: the rows that show, not the list.
    state.counters["text layouts"] = benchmark::Counter(TextMeshGenerator2::GetCacheSizeForTests());
    state.counters["first frame ns"] = benchmark::Counter(firstFrameSeconds * 1e9);
    if (tenthFrameSeconds > 0)
        state.counters["first / tenth"] = benchmark::Counter(firstFrameSeconds / tenthFrameSeconds);
    gDevice->InvalidateState();
}
BENCHMARK(BM_GUIWindowOverScrollViewFrame)->Arg(100)->Arg(1000)->ArgName("rows")->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return MirelBench::RunScriptBenchmarks(argc, argv, MIREL_BENCH_MANAGED_DIR, SetUpScene);
}
