// A key event and a repaint of a 5,000-character text area with a selection
// (the text editor's key handling, scroll and selection drawing from
// script code), beside a repaint of the same text drawn as a label by the
// same style, on the headless Mesa context (480x320). Both wait for the GPU.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GUI/GUIStyle.h"
#include "Runtime/GUI/TextMeshGenerator2.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "benchmarks/support/BaselineRatio.h"
#include "benchmarks/support/ScriptBenchmarkEngine.h"
#include "tests/support/DrawableTestFont.h"
#include "tests/support/GUIDrawingForTest.h"
#include "tests/support/HeadlessDrawingDevice.h"

#include <memory>

using namespace Mirel;
using namespace MirelTest;

namespace
{

// Each run goes through Frame, which moves the clock on, lets the text mesh generator collect,
// clears the target, invokes one script method and waits for the GPU. SetUpScene has to succeed
// first, because it fills the device, time manager and method pointers that Frame uses unchecked.
// The benchmark times the key-and-repaint method and hands the label method to BaselineRatio as
// the baseline, so both pay the same fixed frame cost.
constexpr int kWidth = 480;
constexpr int kHeight = 320;

HeadlessDrawingDevice gDrawing;
GfxDeviceGLES* gDevice = nullptr;
TimeManager* gTime = nullptr;
MonoMethod* gKeyAndRepaint = nullptr;
MonoMethod* gLabel = nullptr;

// The null instance and null argument list mean that the method must be static and take no
// parameters. A script exception comes back only as false, without its text.
bool Invoke(MonoMethod* method)
{
    MonoObject* exception = nullptr;
    mono_runtime_invoke(method, nullptr, nullptr, &exception);
    return exception == nullptr;
}

bool SetUpScene(const std::string& managedFolder)
{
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
    MonoImage* image = manager->FindClassInAssemblies("Bench", "TextAreaBench");
    // The search gives the image that holds the class, not the class itself, so the class is
    // looked up by name once more.
    MonoClass* bench = image ? mono_class_from_name(image, "Bench", "TextAreaBench") : nullptr;
    if (!bench)
        return false;
    gKeyAndRepaint = mono_class_get_method_from_name(bench, "KeyAndRepaint", 0);
    gLabel = mono_class_get_method_from_name(bench, "Label", 0);

    if (!gDrawing.Start(kWidth, kHeight))
        return false;
    gDevice = &gDrawing.Device();
    StartGUIDrawingForTest(kWidth, kHeight);
    gTime = static_cast<TimeManager*>(Object::Produce(TimeManager::kClassID));
    SetManagerPtrInContext(kTimeManagerSlot, gTime);
    SetGUIDefaultFont(MakeDrawableTestFont());
    // The && order keeps SetUp from running when either benchmark method is missing.
    return gKeyAndRepaint && gLabel && Invoke(mono_class_get_method_from_name(bench, "SetUp", 0));
}

void Frame(MonoMethod* method)
{
    gTime->Update();
    TextMeshGenerator2::CollectUnused();
    gDevice->Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    Invoke(method);
    // GL calls may return before their drawing is done, so without this wait the time would cover
    // little more than submission.
    gDevice->WaitForGPU();
}

void BM_TextAreaKeyAndRepaint(benchmark::State& state)
{
    // One untimed frame of each method keeps first-use work, such as Mono compiling the script
    // methods, out of the measurement.
    Frame(gKeyAndRepaint);
    Frame(gLabel);
    MirelBench::BaselineRatio ratio;
    for (auto _ : state)
        Frame(gKeyAndRepaint);
    ratio.Report(state, [] { Frame(gLabel); });
}
BENCHMARK(BM_TextAreaKeyAndRepaint)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return MirelBench::RunScriptBenchmarks(argc, argv, MIREL_BENCH_MANAGED_DIR, SetUpScene);
}
