// A Repaint of the immediate-mode GUI on the headless Mesa context
// (480x320): 200 styled boxes, each a bordered background with a one-line
// label, drawn through the styles (clip stack, clipping materials, text mesh
// cache), beside a bare OpenGL ES 1.1 program that draws the same nine-cell
// quads and glyph quads (built once) with the same textures. Both clear,
// draw and wait for the GPU.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/DrawGUITexture.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GUI/GUIClip.h"
#include "Runtime/GUI/GUIStyle.h"
#include "Runtime/GUI/TextMeshGenerator2.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "benchmarks/support/BareGUIDraw.h"
#include "benchmarks/support/BaselineRatio.h"
#include "tests/support/ClassRegistration.h"
#include "tests/support/DrawableTestFont.h"
#include "tests/support/EngineTestReset.h"
#include "tests/support/GUIDrawingForTest.h"
#include "tests/support/HeadlessDrawingDevice.h"

#include <cstring>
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

Rectf BoxRect(int index)
{
    const float w = float(kWidth) / kColumns, h = float(kHeight) / kRows;
    return Rectf(float(index % kColumns) * w, float(index / kColumns) * h, w - 1.0f, h - 1.0f);
}

std::string LabelText(int index)
{
    return "B" + std::to_string(index);
}

// The same quads in plain GL: each box's nine cells with the background
// texture, then its glyphs with the font texture, in GUI pixels (y down).
class BareBoxes
{
public:
    BareBoxes()
    {
        for (int i = 0; i < kColumns * kRows; ++i)
        {
            const Rectf r = BoxRect(i);
            std::vector<GUIVertex> vertices;
            std::vector<uint16_t> indices;
            MirelBench::WriteBareNineCellBox(r, kBorder, vertices, indices);
            m_Boxes.push_back(vertices);
            m_BoxIndices.push_back(indices);
            // Glyphs as the test font places them: 1 right of the pen, rows
            // 2 to 10 of the 12-high line, advance 8; the label centred.
            const std::string text = LabelText(i);
            const float width = 8.0f * float(text.size());
            const float x0 = std::floor(r.x + (r.width - width) * 0.5f + 0.5f);
            const float y0 = std::floor(r.y + (r.height - 12.0f) * 0.5f + 0.5f);
            std::vector<GUIVertex> glyphs;
            std::vector<uint16_t> glyphIndices;
            MirelBench::AppendBareGlyphs(text, x0, y0, glyphs, glyphIndices);
            m_Glyphs.push_back(glyphs);
            m_GlyphIndices.push_back(glyphIndices);
        }
    }

    void Frame() const
    {
        MirelBench::BeginBareGUIFrame(kWidth, kHeight);
        for (size_t i = 0; i < m_Boxes.size(); ++i)
        {
            MirelBench::DrawBareGUIRun(m_Textures[0], m_Boxes[i], m_BoxIndices[i]);
            MirelBench::DrawBareGUIRun(m_Textures[1], m_Glyphs[i], m_GlyphIndices[i]);
        }
        glFinish();
    }

private:
    MirelBench::BareGUITextures m_Textures;
    std::vector<std::vector<GUIVertex>> m_Boxes, m_Glyphs;
    std::vector<std::vector<uint16_t>> m_BoxIndices, m_GlyphIndices;
};

void BM_GUIStyleRepaint(benchmark::State& state)
{
    RegisterClassesForTest<Texture2D, Shader, Material, ScriptMapper, Font, Mesh, TimeManager>(200);
    HeadlessDrawingDevice drawing;
    if (!drawing.Start(kWidth, kHeight))
    {
        state.SkipWithError("no headless OpenGL ES context");
        return;
    }
    GfxDeviceGLES* device = &drawing.Device();
    StartGUIDrawingForTest(kWidth, kHeight);
    TimeManager* time = static_cast<TimeManager*>(Object::Produce(TimeManager::kClassID));
    SetManagerPtrInContext(kTimeManagerSlot, time);
    SetGUIDefaultFont(MakeDrawableTestFont());
    {
        Texture2D* background = static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID));
        background->Reset();
        background->InitTexture(8, 8, kTexFormatRGBA32, 0, 1);
        std::memset(background->GetRawImageData(), 200, 8 * 8 * 4);
        background->UpdateImageDataDontTouchMipmap();
        background->SetFilterMode(kTexFilterNearest);
        GUIStyle style;
        style.states[GUIStyle::kNormal].background = PPtr<Texture2D>(background);
        style.states[GUIStyle::kNormal].textColor = ColorRGBAf(1, 1, 1, 1);
        style.border = {kBorder, kBorder, kBorder, kBorder};
        style.alignment = 4;
        std::vector<std::vector<uint16_t>> labels;
        for (int i = 0; i < kColumns * kRows; ++i)
        {
            const std::string text = LabelText(i);
            labels.emplace_back(text.begin(), text.end());
        }
        BareBoxes bare;
        MirelBench::BaselineRatio ratio;
        for (auto _ : state)
        {
            time->Update();
            TextMeshGenerator2::CollectUnused();
            device->Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
            InputEvent repaint;
            repaint.type = InputEvent::kRepaint;
            GetGUIClip().Begin(repaint, InputEvent::kRepaint);
            for (size_t i = 0; i < labels.size(); ++i)
                style.Draw(BoxRect(int(i)), UTF16String(labels[i].data(), int(labels[i].size())), nullptr, false, false,
                           false, false);
            GetGUIClip().End(InputEvent::kRepaint);
            device->WaitForGPU();
        }
        device->InvalidateState();
        ratio.Report(state, [&] { bare.Frame(); });
        device->InvalidateState();
    }
    StopGUIDrawingForTest();
    SetManagerPtrInContext(kTimeManagerSlot, nullptr);
    DestroyAllObjectsForTest();
    drawing.Stop();
}
BENCHMARK(BM_GUIStyleRepaint)->Unit(benchmark::kMicrosecond);

} // namespace
