// GUI texts drawn by a camera's GUI layer on the headless Mesa context
// (480x320): 30 texts of 40 characters, 5 of them given a new text every
// frame, beside a bare OpenGL ES 1.1 program that draws the same glyph quads
// (laid out once) with one glDrawElements a text. Both clear, draw and wait
// for the GPU. A second benchmark lays out the immediate-mode GUI's labels
// through the text mesh cache, 5 of 30 changed a frame, beside laying all 30
// out afresh; its counters give the cache hits per frame.

#include "Runtime/BaseClasses/AddComponent.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Camera/RenderLayers/GUIText.h"
#include "Runtime/Filters/Misc/TextLayout.h"
#include "Runtime/GUI/TextMeshGenerator2.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/TextureUploadConversions.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Utilities/LayerState.h"
#include "benchmarks/support/BaselineRatio.h"
#include "tests/support/DrawableTestFont.h"
#include "tests/support/HeadlessGLTarget.h"
#include "tests/support/RenderLoopScene.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Mirel;
using namespace MirelTest;

namespace
{

constexpr int kTextsWidth = 480;
constexpr int kTextsHeight = 320;
constexpr int kTexts = 30;
// With 5 of 30 texts changed a frame, the rotation returns to a given text every 6 frames. kTexts
// is a multiple of kChanged, so each frame's group is a whole block of neighbours.
constexpr int kChanged = 5;
// Characters per text, the index prefix included. The vertex and index arrays below are sized from
// it.
constexpr int kLength = 40;

// The result depends on index and frame alone, so asking again with the same pair gives an
// identical string. For one index the letters repeat after 58 frames.
std::string TextFor(int index, int frame)
{
    // Each text its own: the label's number, then letters that change with
    // the frame.
    std::string text = std::to_string(index) + ":";
    for (int i = int(text.size()); i < kLength; ++i)
        text += char('A' + (frame * 3 + i) % 58);
    return text;
}

// A fraction of the screen rather than pixels. The last text, index 29, sits at 0.958 of the
// height, so all 30 fit.
Vector3f PlaceOf(int index)
{
    return Vector3f(0.02f, 0.03f + 0.032f * float(index), 0.0f);
}

// The same quads with plain GL: each text's vertices at its pixel place,
// the font texture's alpha blended in white.
class BareTexts
{
public:
    // Needs a current GL context. The font is used only during construction; Frame draws from the
    // stored arrays.
    explicit BareTexts(Font& font)
    {
        // The font texture's texels: all opaque.
        std::vector<uint8_t> texels(128 * 16, 255);
        glGenTextures(1, &m_Texture);
        glBindTexture(GL_TEXTURE_2D, m_Texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, 128, 16, 0, GL_ALPHA, GL_UNSIGNED_BYTE, texels.data());
        // Only level 0 is uploaded, and GL's default minifying filter expects mipmaps. Without
        // this line the texture would be incomplete and would not be applied.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindTexture(GL_TEXTURE_2D, 0);
        for (int t = 0; t < kTexts; ++t)
        {
            TextLayout layout;
            layout.SetFont(&font);
            layout.SetText(TextFor(t, 0));
            layout.lineSpacing = 1.0f;
            layout.pixelCorrect = true;
            // Room for one quad per character: 4 vertices and 6 indices each, 160 and 240 in all.
            std::vector<TextVertex> vertices(kLength * 4);
            std::vector<uint16_t> indices(kLength * 6);
            int vertexCount = 0, indexCount = 0;
            TextBounds bounds;
            layout.Generate(vertices.data(), indices.data(), vertexCount, indexCount, bounds);
            const Vector3f place = PlaceOf(t);
            for (TextVertex& v : vertices)
            {
                // Turns the fraction into a whole pixel: for text 1, y is 0.062 * 320 = 19.84,
                // which rounds to 20.
                v.position.x += std::floor(place.x * kTextsWidth + 0.5f);
                v.position.y += std::floor(place.y * kTextsHeight + 0.5f);
            }
            // Frame takes its draw count from this size, so unused entries must go. Surplus
            // vertices can stay, since no index refers to them.
            indices.resize(size_t(indexCount));
            m_Vertices.push_back(vertices);
            m_Indices.push_back(indices);
        }
    }

    ~BareTexts() { glDeleteTextures(1, &m_Texture); }

    // Sets the state it relies on at each call, because the engine's device has been drawing in
    // the same context before it.
    void Frame() const
    {
        glViewport(0, 0, kTextsWidth, kTextsHeight);
        glClearColor(0, 0, 0.5f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // One unit is one pixel with the origin at the bottom left, matching the vertex places
        // computed in the constructor.
        glOrthof(0, kTextsWidth, 0, kTextsHeight, -1, 100);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, m_Texture);
        // An alpha-only texture under modulate leaves the white colour as it is and multiplies
        // only the alpha.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glColor4f(1, 1, 1, 1);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        for (size_t t = 0; t < m_Vertices.size(); ++t)
        {
            glVertexPointer(3, GL_FLOAT, sizeof(TextVertex), &m_Vertices[t][0].position);
            glTexCoordPointer(2, GL_FLOAT, sizeof(TextVertex), &m_Vertices[t][0].u);
            glDrawElements(GL_TRIANGLES, GLsizei(m_Indices[t].size()), GL_UNSIGNED_SHORT, m_Indices[t].data());
        }
        glFinish();
    }

private:
    GLuint m_Texture = 0;
    std::vector<std::vector<TextVertex>> m_Vertices;
    std::vector<std::vector<uint16_t>> m_Indices;
};

void BM_GUITexts(benchmark::State& state)
{
    HeadlessGLTarget target;
    if (!target.Create(kTextsWidth, kTextsHeight))
    {
        state.SkipWithError("no headless OpenGL ES context");
        return;
    }
    std::unique_ptr<GfxDeviceGLES> device(static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES()));
    SetGfxDevice(device.get());
    InstallTextureConversions();
    {
        // The inner scope makes the scene and the bare texts go away while the device and the GL
        // context still exist.
        RenderLoopScene scene;
        RegisterClassesForTest<GUIElement, GUILayer, GUIText, Font, Texture2D>(200);
        ResetLayerStateForTests("rendering");
        Font* font = MakeDrawableTestFont();
        Camera* camera = scene.NewCamera(Vector3f(0, 0, -5), Quaternionf::identity(), kTextsWidth, kTextsHeight);
        camera->SetClearFlags(2);
        camera->SetBackgroundColor(ColorRGBAf(0, 0, 0.5f, 1));
        AddComponent(camera->GetGameObject(), GUILayer::kClassID, nullptr, nullptr);
        std::vector<GUIText*> texts;
        for (int t = 0; t < kTexts; ++t)
        {
            GameObject* gameObject = scene.NewObject("Text", PlaceOf(t));
            GUIText* text = static_cast<GUIText*>(AddComponent(*gameObject, GUIText::kClassID, nullptr, nullptr));
            text->SetFont(font->GetInstanceID());
            text->SetText(TextFor(t, 0));
            texts.push_back(text);
        }
        // One frame is drawn before timing starts, so first-use work stays out of the measurement.
        scene.RenderFrame();
        device->WaitForGPU();
        BareTexts bare(*font);

        int frame = 0;
        MirelBench::BaselineRatio ratio;
        for (auto _ : state)
        {
            // Counted up before use: the texts already hold frame 0, so the first measured frame
            // must ask for a different one.
            ++frame;
            for (int c = 0; c < kChanged; ++c)
            {
                // Frame 1 changes texts 5 to 9, and frame 6 wraps round to 0 to 4.
                const int t = (frame * kChanged + c) % kTexts;
                texts[size_t(t)]->SetText(TextFor(t, frame));
            }
            scene.RenderFrame();
            device->WaitForGPU();
        }
        ratio.Report(state, [&] { bare.Frame(); });
        // The baseline changed GL state with direct calls, so whatever the device remembers of
        // that state no longer holds.
        device->InvalidateState();
        ResetLayerStateForTests("rendering");
    }
    // The global pointer is cleared before the device it points to is destroyed.
    SetGfxDevice(nullptr);
    device.reset();
    ResetLayerStateForTests("graphics device");
}
BENCHMARK(BM_GUITexts)->Unit(benchmark::kMicrosecond);

// Widens each byte to one 16-bit unit, which is correct only for ASCII text. The units live in the
// caller's storage, and the next call with that storage overwrites them.
UTF16String Label(std::vector<uint16_t>& storage, int index, int frame)
{
    const std::string text = TextFor(index, frame);
    storage.assign(text.begin(), text.end());
    return UTF16String(storage.data(), int(storage.size()));
}

void BM_TextMeshCache(benchmark::State& state)
{
    RegisterClassesForTest<Font, Mesh, TimeManager>(200);
    TimeManager* time = static_cast<TimeManager*>(Object::Produce(TimeManager::kClassID));
    SetManagerPtrInContext(kTimeManagerSlot, time);
    Font* font = MakeTestFont();
    // The frame at which each label last changed. A label left alone keeps its number and so
    // produces the same string again.
    std::vector<int> labelFrame(kTexts, 0);
    std::vector<uint16_t> storage;
    int frame = 0;
    int64_t generated = 0, requested = 0;
    MirelBench::BaselineRatio ratio;
    for (auto _ : state)
    {
        ++frame;
        time->Update();
        TextMeshGenerator2::CollectUnused();
        for (int c = 0; c < kChanged; ++c)
            labelFrame[size_t((frame * kChanged + c) % kTexts)] = frame;
        for (int t = 0; t < kTexts; ++t)
        {
            const int before = TextMeshGenerator2::GetCacheSizeForTests();
            TextMeshGenerator2& g =
                TextMeshGenerator2::Get(Label(storage, t, labelFrame[size_t(t)]), font, 0, 0.0f, 16.0f, 0, 0);
            benchmark::DoNotOptimize(&g);
            // A lookup counts as generated when the cache grew during the call; otherwise it
            // counts as a hit.
            generated += TextMeshGenerator2::GetCacheSizeForTests() > before ? 1 : 0;
            ++requested;
        }
    }
    ratio.Report(state,
                 [&]
                 {
                     // Emptying the cache first forces all 30 labels to be laid out on every
                     // baseline run, even though frame no longer advances here.
                     TextMeshGenerator2::Flush();
                     for (int t = 0; t < kTexts; ++t)
                         benchmark::DoNotOptimize(
                             &TextMeshGenerator2::Get(Label(storage, t, frame + t), font, 0, 0.0f, 16.0f, 0, 0));
                 });
    state.counters["cache hits per frame"] =
        benchmark::Counter(double(requested - generated) / double(std::max<int64_t>(frame, 1)));
    TextMeshGenerator2::Flush();
    // The slot is cleared before the time manager is destroyed with the other objects, so it is
    // not left dangling.
    SetManagerPtrInContext(kTimeManagerSlot, nullptr);
    DestroyAllObjectsForTest();
}
BENCHMARK(BM_TextMeshCache)->Unit(benchmark::kMicrosecond);

} // namespace
