// Shader assets on the device: a pass applied with its states draws what it
// says; a shader that cannot draw falls back to the magenta default with the
// messages users see; shadow passes are found by their light mode.

#include "External/shaderlab/Library/FastPropertyName.h"
#include "External/shaderlab/Library/IntShader.h"
#include "External/shaderlab/Library/Pass.h"
#include "External/shaderlab/Library/PropertySheet.h"
#include "External/shaderlab/Library/SubShader.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Geometry/ChannelAssigns.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLESDispatch.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Utilities/LayerState.h"
#include "tests/support/ClassRegistration.h"
#include "tests/support/ConsoleCapture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ShaderDeviceTest.h"

#include <algorithm>
#include <new>

using namespace Mirel;

namespace
{

const ColorRGBA32 kMagenta(255, 0, 255, 255);

// The pass outputs the constant colour alone, so the texture bound as _Dummy does not affect the
// result. The alpha of 0.5 is what drives the blend.
const char kHalfRedOverShader[] = "Shader \"Test/HalfRed\" {\n"
                                  "  Properties { _Color (\"Colour\", Color) = (1, 0, 0, 0.5) }\n"
                                  "  SubShader { Pass {\n"
                                  "    Cull Off\n"
                                  "    Blend SrcAlpha OneMinusSrcAlpha\n"
                                  "    SetTexture [_Dummy] { constantColor [_Color] combine constant }\n"
                                  "  } }\n"
                                  "}\n";

class ShaderAssetTest : public ShaderDeviceTest
{
};

TEST_F(ShaderAssetTest, AppliedPassSetsItsStatesAndDrawsABlendedQuad)
{
    Shader* shader = MakeShader(kHalfRedOverShader);
    ASSERT_TRUE(shader->IsSupported());
    EXPECT_STREQ(shader->GetName(), "Test/HalfRed");
    EXPECT_EQ(shader->GetPassCount(), 1);

    ClearTo(ColorRGBAf(0, 0, 1, 1));
    std::unique_ptr<ShaderLab::PropertySheet> sheet(shader->MakeProperties());
    const ChannelAssigns* channels = nullptr;
    {
        // The recorder lives only in this block, so the counts cover the calls made by ApplyPass
        // and none from the clear or the draw.
        GLESCallRecorder recorder(true);
        channels = shader->ApplyPass(0, 0, sheet.get());
        EXPECT_EQ(recorder.Count("glEnable", {GL_BLEND}), 1) << "blending on";
        EXPECT_EQ(recorder.Count("glBlendFunc", {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}), 1);
        EXPECT_EQ(recorder.Count("glDisable", {GL_CULL_FACE}), 1) << "Cull Off";
    }
    // Asserted first because the next line reads through the pointer.
    ASSERT_NE(channels, nullptr);
    EXPECT_TRUE(channels->GetTargetMap() & (1u << kVertexCompVertex)) << "the position feeds the vertex input";
    DrawQuad();
    // Red is 0.5 * 255, about 128, and blue is 255 * (1 - 0.5), about 127. Alpha goes through the
    // same factors: 0.5 * 0.5 + 1 * 0.5 = 0.75, which is 191. The tolerance of 2 takes up
    // rounding.
    EXPECT_TRUE(ColorNear(Centre(), ColorRGBA32(128, 0, 127, 191), 2))
        << "half red over blue (alpha blends by the same factors)";
}

// Both _Diffuse and _FogEnd are named in brackets in the pass, so their values come from the sheet
// given to ApplyPass. The recorded GL calls must carry 0, 1, 0 and 9, the defaults from the
// Properties block.
TEST_F(ShaderAssetTest, LightingMaterialAndFogResolveThroughTheSheet)
{
    Shader* shader =
        MakeShader("Shader \"Test/LitFog\" {\n"
                   "  Properties { _Diffuse (\"Diffuse\", Color) = (0, 1, 0, 1) _FogEnd (\"End\", Float) = 9 }\n"
                   "  SubShader { Pass {\n"
                   "    Lighting On\n"
                   "    Material { Diffuse [_Diffuse] }\n"
                   "    Fog { Color (0.5, 0.5, 0.5) Range 1, [_FogEnd] Mode Linear }\n"
                   "  } }\n"
                   "}\n");
    ASSERT_TRUE(shader->IsSupported());
    std::unique_ptr<ShaderLab::PropertySheet> sheet(shader->MakeProperties());
    GLESCallRecorder recorder(true);
    shader->ApplyPass(0, 0, sheet.get());
    EXPECT_EQ(recorder.Count("glEnable", {GL_LIGHTING}), 1);
    EXPECT_EQ(recorder.Count("glEnable", {GL_FOG}), 1);
    EXPECT_EQ(recorder.Count("glFogf", {GL_FOG_END, 9}), 1) << "the fog end from the material's property";
    bool diffuseFromSheet = false;
    for (const GLESRecordedCall& call : recorder.Calls())
    {
        // The sizes are tested before the indexing, as calls with fewer arguments are recorded
        // too. Each matching call overwrites the flag, so the last diffuse colour sent decides,
        // which is also the one GL would use. Alpha is not compared.
        if (call.name == "glMaterialfv" && call.args.size() >= 2 && call.args[1] == GL_DIFFUSE && call.data.size() >= 4)
            diffuseFromSheet = call.data[0] == 0 && call.data[1] == 1 && call.data[2] == 0;
    }
    EXPECT_TRUE(diffuseFromSheet) << ::testing::PrintToString(recorder.Strings());
}

// The scene's settings are changed between draws while the two shaders stay as parsed, so the fog
// has to be taken from the settings when a pass is applied and cannot be fixed at parse time. The
// first case keeps a mode but turns fog off, and the last shows that a pass with Mode Off wins
// over the scene.
TEST_F(ShaderAssetTest, PassesWithoutAFogModeOfTheirOwnTakeTheScenesFog)
{
    RegisterClassesForTest<RenderSettings>();
    RenderSettings* settings = static_cast<RenderSettings*>(Object::Produce(RenderSettings::kClassID));
    settings->SetFogDensity(1.0f);
    Shader* plain = MakeShader("Shader \"Test/Plain\" { SubShader { Pass { } } }");
    Shader* fogOff = MakeShader("Shader \"Test/FogOff\" { SubShader { Pass { Fog { Mode Off } } } }");
    ASSERT_TRUE(plain->IsSupported());
    ASSERT_TRUE(fogOff->IsSupported());
    // The white quad at eye depth 0.5 under the settings' mid-grey fog of
    // density 1: exp(-0.5) of the white is left by Exp, exp(-0.25) by Exp2.
    const struct
    {
        bool fog;
        int mode;
        Shader* shader;
        // Exp leaves 0.607 of the white: 255 * 0.607 + 128 * 0.393 is about 205. Exp2 squares
        // density times depth, so 0.779 is left: 255 * 0.779 + 128 * 0.221 is about 227.
        ColorRGBA32 expected;
    } cases[] = {
        {false, kFogExp2, plain, ColorRGBA32(255, 255, 255, 255)},
        {true, kFogExp, plain, ColorRGBA32(205, 205, 205, 255)},
        {true, kFogExp2, plain, ColorRGBA32(227, 227, 227, 255)},
        {true, kFogExp2, fogOff, ColorRGBA32(255, 255, 255, 255)},
    };
    for (const auto& c : cases)
    {
        // Mode and switch are both set on each turn, so no case depends on the one before it.
        settings->SetFogMode(c.mode);
        settings->SetUseFog(c.fog);
        ClearTo(ColorRGBAf(0, 0, 0, 1));
        std::unique_ptr<ShaderLab::PropertySheet> sheet(c.shader->MakeProperties());
        c.shader->ApplyPass(0, 0, sheet.get());
        // The eye looks down negative z, so -0.5 places the quad at eye depth 0.5, the distance
        // the expected colours are worked out for.
        DrawQuad(-0.5f);
        EXPECT_TRUE(ColorNear(Centre(), c.expected, 3))
            << c.shader->GetName() << " with the scene's fog " << (c.fog ? "on" : "off") << ", mode " << c.mode;
    }
}

// Two capabilities are tested apart. A separate alpha blend ("One One" after the comma) needs
// hasSeparateAlphaBlend. SrcColor as the source factor or DstColor as the destination factor needs
// hasBlendColorFactors. The last row shows that position matters: SrcColor as the destination
// factor works without either.
TEST_F(ShaderAssetTest, BlendFactorsTheDeviceLacksMakeThePassUnsupported)
{
    const struct
    {
        const char* blend;
        bool colorFactors;
        bool separateAlpha;
        bool supported;
    } cases[] = {
        {"Blend SrcAlpha OneMinusSrcAlpha, One One", true, false, false},
        {"Blend SrcAlpha OneMinusSrcAlpha, One One", true, true, true},
        {"Blend SrcAlpha OneMinusSrcAlpha", false, false, true},
        {"Blend SrcColor Zero", false, true, false},
        {"Blend SrcColor Zero", true, false, true},
        {"Blend One DstColor", false, true, false},
        {"Blend One DstColor", true, true, true},
        {"Blend Zero SrcColor", false, false, true},
    };
    for (const auto& c : cases)
    {
        // Both capabilities are set before the shader is made, so they already hold when its
        // passes are checked for support.
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.hasBlendColorFactors = c.colorFactors;
        caps.hasSeparateAlphaBlend = c.separateAlpha;
        LogCapture log;
        // "Fallback Off" rules out help from another shader, so the answer depends on this one
        // pass.
        Shader* shader = MakeShader(
            (std::string("Shader \"Test/Blend\" { SubShader { Pass { ") + c.blend + " } } Fallback Off }").c_str());
        EXPECT_EQ(shader->IsSupported(), c.supported)
            << c.blend << " colour factors " << c.colorFactors << ", separate alpha " << c.separateAlpha;
    }
}

TEST_F(ShaderAssetTest, ASyntaxErrorPrintsUnsupportedAndDrawsMagenta)
{
    ConsoleCapture console(ConsoleCapture::kOpen);
    LogCapture log;
    Shader* shader = MakeShader("Shader \"Test/Broken\" {\n SubShader { Pass {\n Cull Sideways } } }");
    EXPECT_FALSE(shader->IsSupported());
    const std::vector<std::string> errors = {"Shader error in 'Test/Broken': Parse error: syntax error at line 3"};
    EXPECT_EQ(errors, log.All()) << "each error of the parse, once, with the shader's name and the line";
    for (const CapturedLogMessage& message : log.Messages())
        EXPECT_EQ(message.instanceID, shader->GetInstanceID());
    const std::string text = console.Text();
    const size_t unsupported = text.find("Unsupported: Test/Broken\n");
    EXPECT_NE(unsupported, std::string::npos) << text;
    // Were the cause missing from the console, find would give npos, which is not less than the
    // position of the "Unsupported" line, so this check also fails when the error was not printed.
    EXPECT_LT(text.find(errors.front()), unsupported) << "the cause comes first: " << text;

    ClearTo(ColorRGBAf(0, 0, 0, 1));
    std::unique_ptr<ShaderLab::PropertySheet> sheet(shader->MakeProperties());
    // Applying a pass of an unsupported shader is allowed: it holds the default shader, whose
    // sub-shader 0 and pass 0 exist.
    shader->ApplyPass(0, 0, sheet.get());
    DrawQuad();
    EXPECT_TRUE(ColorNear(Centre(), kMagenta, 1));
}

// Unlike a syntax error, this text parses. It fails later, when no sub-shader is left that the
// device can draw, and it ends on the same magenta default with another message.
TEST_F(ShaderAssetTest, NoSubShaderThatCanDrawReportsItsNameAndDrawsMagenta)
{
    LogCapture log;
    // A multiply-add combiner has no fixed-function form.
    Shader* shader = MakeShader("Shader \"Test/TooClever\" { SubShader { Pass {"
                                " SetTexture [_MainTex] { combine texture * primary + previous } } } }");
    EXPECT_FALSE(shader->IsSupported());
    EXPECT_EQ(log.Count("No valid subshaders in 'Test/TooClever'.shader"), 1) << ::testing::PrintToString(log.All());
    std::vector<CapturedLogMessage> messages = log.Messages();
    // Only the start of the message is matched, because other messages may be logged around it.
    // The position must be 0, so a message that merely quotes the words does not count.
    auto found = std::find_if(messages.begin(), messages.end(),
                              [](const CapturedLogMessage& m) { return m.message.find("No valid subshaders") == 0; });
    ASSERT_NE(found, messages.end());
    // The reported location and object are checked along with the text, so a change to any of the
    // three shows up here.
    EXPECT_EQ(found->file, "Runtime/Shaders/Shader");
    EXPECT_EQ(found->line, 371);
    EXPECT_EQ(found->instanceID, shader->GetInstanceID());

    ClearTo(ColorRGBAf(0, 0, 0, 1));
    std::unique_ptr<ShaderLab::PropertySheet> sheet(shader->MakeProperties());
    shader->ApplyPass(0, 0, sheet.get());
    DrawQuad();
    EXPECT_TRUE(ColorNear(Centre(), kMagenta, 1));
}

// The default shader lives for the whole process, its passes keeping the
// states they interned through a device. A device made where a deleted one
// lay (the allocator hands the same memory back) must not inherit the
// deleted one's states: each draws magenta with its own.
TEST_F(ShaderAssetTest, ADeviceMadeWhereADeletedOneLayInternsTheDefaultAgain)
{
    LogCapture log;
    Shader* shader = MakeShader("Shader \"Test/Broken\" { oops }");
    ASSERT_FALSE(shader->IsSupported());
    // One sheet serves both rounds, so the device is the only thing that differs between them.
    std::unique_ptr<ShaderLab::PropertySheet> sheet(shader->MakeProperties());
    // Placement new in this buffer gives both rounds the same device address. Code that told
    // devices apart by pointer alone would take the second for the first and reuse states that
    // died with it. The alignas is needed because a plain byte array has no suitable alignment for
    // the object.
    alignas(GfxDeviceGLES) unsigned char storage[sizeof(GfxDeviceGLES)];
    for (int round = 0; round < 2; ++round)
    {
        ConsoleCapture console(ConsoleCapture::kOpen);
        GfxDeviceGLES* device = new (storage) GfxDeviceGLES();
        SetGfxDevice(device);
        // A fresh device knows nothing of the fixture's setup, so the viewport and the clear are
        // done again through it.
        device->SetViewport(0, 0, kWidth, kHeight);
        device->Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        shader->ApplyPass(0, 0, sheet.get());
        DrawViewportQuad(*device);
        EXPECT_TRUE(ColorNear(Centre(), kMagenta, 1)) << "device " << round;
        // The fixture's device is made current again before the destructor runs, so the current
        // device never points at a dead object. The destructor is called by hand because the
        // buffer was not allocated with new and must not be deleted.
        SetGfxDevice(&Device());
        device->~GfxDeviceGLES();
    }
}

TEST_F(ShaderAssetTest, ReparsingAShaderOnTheDefaultKeepsTheDefault)
{
    ConsoleCapture console(ConsoleCapture::kOpen);
    Shader* broken = MakeShader("Shader \"A\" { SubShader { Pass { Cull Sideways } } }");
    Shader* other = MakeShader("Shader \"B\" { oops }");
    // Both failed shaders share one default object, so neither may free it when it gets a new
    // text.
    ASSERT_EQ(broken->GetShaderLabShader(), Shader::GetDefaultShaderLabShader());
    // A failed reparse returns false and leaves the shader on the default; the good text after it
    // returns true and gives the shader a runtime shader of its own.
    EXPECT_FALSE(broken->SetScriptTextChecked("Shader \"A\" { still broken"));
    EXPECT_TRUE(broken->SetScriptTextChecked(kHalfRedOverShader));
    // The default lives on for the other shader.
    EXPECT_EQ(other->GetShaderLabShader(), Shader::GetDefaultShaderLabShader());
    // Reads into the default after the first shader has left it. Had the reparse freed the shared
    // object, its sub-shader and pass would be gone.
    ASSERT_GT(Shader::GetDefaultShaderLabShader()->GetSubShaderCount(), 0);
    EXPECT_EQ(Shader::GetDefaultShaderLabShader()->GetSubShader(0).GetPassCount(), 1);
}

// A test that starts the layers over leaves shaders alive on the default: they
// draw with the default parsed again against the fresh property names, not
// with one whose property IDs name nothing any more.
TEST_F(ShaderAssetTest, AShaderOnTheDefaultFollowsTheDefaultMadeAfterAReset)
{
    ConsoleCapture console(ConsoleCapture::kOpen);
    Shader* broken = MakeShader("Shader \"B\" { oops }");
    // Held from before the reset so that it can be destroyed at the end, when it is a leftover of
    // the old default.
    Shader* hidden = Shader::GetDefault();
    ASSERT_NE(hidden, nullptr);
    ResetLayerStateForTests("shader language");
    ResetLayerStateForTests("shaders");
    // Names taken in another order than before: the old IDs now name others.
    GetPropertyID("_TakenFirst");
    GetPropertyID("_TakenSecond");

    // The shader was not parsed again by the test, yet asking for its runtime shader has to give
    // the new default and not the pointer it had before the reset.
    ShaderLab::IntShader* shared = broken->GetShaderLabShader();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared, Shader::GetDefaultShaderLabShader());
    EXPECT_FALSE(broken->IsSupported());
    const ShaderLab::Pass* pass = shared->GetSubShader(0).GetPass(0);
    ASSERT_EQ(pass->GetTextureBindings().size(), 1u);
    // The two names taken above shift the numbering, so a binding that kept its old ID would not
    // match the ID "_Dummy" has now.
    EXPECT_EQ(pass->GetTextureBindings()[0].texturePropertyID, GetPropertyID("_Dummy"));
    EXPECT_NE(Shader::GetDefault(), nullptr);
    EXPECT_EQ(Shader::GetDefault()->GetShaderLabShader(), shared) << "a new hidden default, on the new runtime shader";

    ClearTo(ColorRGBAf(0, 0, 0, 1));
    std::unique_ptr<ShaderLab::PropertySheet> sheet(broken->MakeProperties());
    broken->ApplyPass(0, 0, sheet.get());
    DrawQuad();
    EXPECT_TRUE(ColorNear(Centre(), kMagenta, 1));
    // Freeing a shader on the old default frees nothing shared.
    DestroySingleObject(hidden);
    DestroySingleObject(broken);
    EXPECT_EQ(Shader::GetDefaultShaderLabShader(), shared);
}

// Both passes qualify, as the light mode is compared without regard to case. A comparison that
// minded case would skip "shadowcaster" and return "TWO". No pass has a collector light mode, so
// that lookup gives null.
TEST_F(ShaderAssetTest, TheFirstShadowCasterPassInSubShaderOrderIsTheShadowCaster)
{
    Shader* shader = MakeShader("Shader \"Test/Shadows\" {\n"
                                " SubShader { Pass { Name \"ONE\" Tags { \"LightMode\" = \"shadowcaster\" } } }\n"
                                " SubShader { Pass { Name \"TWO\" Tags { \"LightMode\" = \"ShadowCaster\" } } }\n"
                                "}");
    ASSERT_TRUE(shader->IsSupported());
    ASSERT_NE(shader->GetShadowCasterPass(), nullptr);
    EXPECT_EQ(shader->GetShadowCasterPass()->GetName(), "ONE");
    EXPECT_EQ(shader->GetShadowCollectorPass(), nullptr);
}

TEST_F(ShaderAssetTest, ADefaultShaderObjectIsHiddenAndNamedDefault)
{
    Shader* shader = Shader::GetDefault();
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(Shader::GetDefault(), shader) << "made once";
    EXPECT_EQ(shader->GetObjectFlags(), kHideAndDontSaveFlags);
    // The default counts as unsupported although it draws, which is how a shader that fell back to
    // it can be told from a working one.
    EXPECT_FALSE(shader->IsSupported());
    EXPECT_STREQ(shader->GetName(), "Default");
}

} // namespace

namespace
{

// Runs of the loop and the scene use the null device: materials apply their
// passes there as well, drawing nothing.
TEST(ShaderOnNullDevice, MaterialsApplyTheirPasses)
{
    RegisterClassesForTest<Shader, Material, ScriptMapper>(200);
    // As the player's graphics start-up: the passes keep device data, which
    // the device support frees with them.
    ShaderLab::InstallShaderDeviceSupport();
    std::unique_ptr<GfxDevice> device(CreateGfxDeviceNull());
    SetGfxDevice(device.get());
    {
        Shader* shader = static_cast<Shader*>(Object::Produce(Shader::kClassID));
        shader->AssignScriptText(kHalfRedOverShader);
        shader->AwakeObject(kDidLoadFromDisk);
        EXPECT_TRUE(shader->IsSupported());
        Material* material = Material::CreateMaterial(*shader, 0);
        // A non-null result means the pass was applied, even though this device draws nothing.
        EXPECT_NE(material->SetPass(0), nullptr);
        // This material is never given a shader, so its pass has to come from the default.
        Material* plain = static_cast<Material*>(Object::Produce(Material::kClassID));
        EXPECT_NE(plain->SetPass(0), nullptr) << "the default shader";
    }
    // Objects go while the device is still current, since their passes hold device data. The
    // device is then unset before its owning pointer frees it at the end of the test.
    DestroyAllObjectsForTest();
    SetGfxDevice(nullptr);
}

} // namespace
