// Texture combiners: which stage descriptions the device accepts, what
// applying a set sends, and a two-stage combination read back.

#include "Runtime/GfxDevice/opengles/GLESDispatch.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "tests/support/GLTestFixture.h"

using namespace Mirel;

namespace
{

// What the shader language's texture bindings tell the device, kept simple.
struct FakeStage
{
    // Both words are packed the way MakeCombiner builds them and are handed to the device
    // untouched, so a test decides exactly which operation, sources and scale a stage asks for.
    uint32_t color;
    uint32_t alpha;
    // Either a name from SolidTexture, when texels matter, or just a distinct number, when a test
    // only looks at binds and calls.
    int texture;
    // Reported to the device when a set is created, but applyTexture below binds as 2D whatever
    // this says. Stages marked 3D or cube are therefore only created and deleted here, not
    // applied.
    int dimension;
    // Becomes the return value of getConstantColor, which fills in the colour even when this is
    // false.
    bool hasConstant;
    ColorRGBAf constant;
    // The texture is the built-in white one.
    bool white = false;
};

// The cast has to come before any indexing: callers write Stages(b)[stage], which steps by the
// size of FakeStage. Stepping through the ShaderLab pointer itself would use the wrong type.
const FakeStage* Stages(const ShaderLab::TextureBinding* bindings)
{
    return reinterpret_cast<const FakeStage*>(bindings);
}

// Pass the first element of an array, since the callbacks index from it by stage number.
// SetTextureCombiners is not given the bindings again, yet applyTexture receives them, so the
// array must stay alive as long as the set is in use.
const ShaderLab::TextureBinding* Bindings(const FakeStage* stages)
{
    return reinterpret_cast<const ShaderLab::TextureBinding*>(stages);
}

// Counts stages, not sets: applying a two-stage set adds 2. SetUp puts it back to zero, so each
// test can compare it with absolute numbers.
int gApplied = 0;

// Builds the callback table through which the device reads its bindings. The lambdas capture
// nothing; what they know comes from the binding pointer, and what they report goes into gApplied
// or their out parameters.
TextureBindingAccess FakeAccess()
{
    TextureBindingAccess access{};
    access.getCombiners = [](const ShaderLab::TextureBinding* b, int stage, uint32_t& color, uint32_t& alpha)
    {
        color = Stages(b)[stage].color;
        alpha = Stages(b)[stage].alpha;
    };
    access.getTextureDimension = [](const ShaderLab::TextureBinding* b, int stage, const ShaderLab::PropertySheet*)
    { return Stages(b)[stage].dimension; };
    access.applyTexture =
        [](GfxDevice& device, int unit, const ShaderLab::TextureBinding* b, int stage, const ShaderLab::PropertySheet*)
    {
        // Counted before the device is asked to bind, so the count also rises when the device
        // finds the texture already bound and skips the GL call.
        ++gApplied;
        device.SetTexture(unit, Stages(b)[stage].texture, kTexDim2D);
        device.SetTextureTransform(unit, kTexDim2D, kTexGenDisabled, true, Matrix4x4f());
    };
    access.getConstantColor =
        [](const ShaderLab::TextureBinding* b, int stage, const ShaderLab::PropertySheet*, ColorRGBAf& color)
    {
        color = Stages(b)[stage].constant;
        return Stages(b)[stage].hasConstant;
    };
    access.isWhiteTexture = [](const ShaderLab::TextureBinding* b, int stage, const ShaderLab::PropertySheet*)
    { return Stages(b)[stage].white; };
    return access;
}

// A replace reads only its first source. The second one is part of the word but has no effect on
// the result.
const uint32_t kReplaceTexture = MakeCombiner(kCombinerReplace, kCombinerSrcTexture, kCombinerSrcPrevious);
// In stage 0, GL takes the previous colour to be the primary colour, so there this word means
// texture times vertex colour.
const uint32_t kModulate = MakeCombiner(kCombinerModulate, kCombinerSrcTexture, kCombinerSrcPrevious);

// Swaps the shader language's binding callbacks for the fakes while a test runs. The base fixture
// is set up first and torn down last, so the table is replaced and cleared while the base fixture
// is still in place.
class TextureCombinerTest : public GLDeviceTest
{
protected:
    void SetUp() override
    {
        GLDeviceTest::SetUp();
        SetTextureBindingAccess(FakeAccess());
        gApplied = 0;
    }
    void TearDown() override
    {
        SetTextureBindingAccess(TextureBindingAccess{});
        GLDeviceTest::TearDown();
    }

    // A 1x1 texture of one colour.
    int SolidTexture(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
    {
        const int name = Device().CreateTextureID();
        // Nothing here binds the texture by hand: glTexImage2D below writes to whatever is bound
        // on the active unit, so it relies on this call leaving the new name bound. With one texel
        // and nearest filtering, a sample at any coordinate inside the texture gives the same
        // colour.
        Device().SetTextureParams(name, kTexDim2D, kTexFilterNearest, kTexWrapClamp, 1, false);
        const uint8_t texel[4] = {r, g, b, a};
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
        return name;
    }
};

} // namespace

// Creation answers null for a set it refuses, so each refusal is a comparison with nullptr. Each
// limit is changed just before the call that depends on it, and the otherwise plain modulate and
// replace words leave that limit as the only reason to refuse.
TEST_F(TextureCombinerTest, SetsTheDeviceCannotExpressAreRefused)
{
    const FakeStage three[3] = {{kReplaceTexture, kReplaceTexture, 1, kTexDim2D, false, {}},
                                {kModulate, kModulate, 2, kTexDim2D, false, {}},
                                {kModulate, kModulate, 3, kTexDim2D, false, {}}};
    GetGraphicsCaps().maxTexUnits = 2;
    EXPECT_EQ(Device().CreateTextureCombiners(3, Bindings(three), nullptr), nullptr) << "more stages than units";
    // Raised again so that the refusals that follow cannot be blamed on the number of units.
    GetGraphicsCaps().maxTexUnits = 8;

    // The three-argument operation is accepted as a colour word in TwoStagesCombineOnScreen; with
    // the 0x20 bit added it is refused. The same word is tried first as colour, then as alpha.
    const uint32_t multiplyAdd = MakeCombiner(kCombinerThreeArgumentLerp | 0x20, kCombinerSrcTexture, 0);
    const FakeStage colorMad[1] = {{multiplyAdd, kModulate, 1, kTexDim2D, false, {}}};
    EXPECT_EQ(Device().CreateTextureCombiners(1, Bindings(colorMad), nullptr), nullptr);
    const FakeStage alphaMad[1] = {{kModulate, multiplyAdd, 1, kTexDim2D, false, {}}};
    TextureCombinersGLES* set = Device().CreateTextureCombiners(1, Bindings(alphaMad), nullptr);
    EXPECT_NE(set, nullptr) << "the alpha word is not tested";
    // Deleting takes the pointer by reference and clears it, which the next check relies on, so
    // the argument has to be a variable.
    Device().DeleteTextureCombiners(set);
    EXPECT_EQ(set, nullptr);

    const FakeStage volume[1] = {{kModulate, kModulate, 1, kTexDim3D, false, {}}};
    const FakeStage cube[1] = {{kModulate, kModulate, 1, kTexDimCUBE, false, {}}};
    GetGraphicsCaps().has3DTextures = false;
    GetGraphicsCaps().hasCubemaps = false;
    EXPECT_EQ(Device().CreateTextureCombiners(1, Bindings(volume), nullptr), nullptr);
    EXPECT_EQ(Device().CreateTextureCombiners(1, Bindings(cube), nullptr), nullptr);
    // Only cube maps are switched on while 3D textures stay off, which shows that each dimension
    // is tested against its own capability.
    GetGraphicsCaps().hasCubemaps = true;
    set = Device().CreateTextureCombiners(1, Bindings(cube), nullptr);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->count, 1);
    Device().DeleteTextureCombiners(set);
}

// Checks the whole call list, order included. Flags on a source end up in the operand call:
// one-minus on the texture gives 769, and alpha on the constant gives 770. The alpha combiner's
// unflagged primary colour also gives 770, because an alpha combiner reads alpha.
TEST_F(TextureCombinerTest, ACombinerWordIsSentAsItsEnvironment)
{
    const uint32_t color = MakeCombiner(kCombinerAdd, kCombinerSrcTexture | kCombinerSrcOneMinus,
                                        kCombinerSrcConstant | kCombinerSrcAlpha, 2);
    const uint32_t alpha = MakeCombiner(kCombinerReplace, kCombinerSrcPrimaryColor, kCombinerSrcPrevious, 4);
    // The shadows hold the words last sent and are updated by ApplyCombiner. The value -1 matches
    // neither word used here, so the first call has to send everything, the combine mode included.
    int colorShadow = -1, alphaShadow = -1;
    GLESCallRecorder recorder(false);
    Device().ApplyCombiner(colorShadow, alphaShadow, color, alpha);
    const std::vector<std::string> expected = {
        "glTexEnvi(8960, 8704, 34160)",                                 // mode GL_COMBINE
        "glTexEnvi(8960, 34161, 260)",                                  // GL_ADD
        "glTexEnvi(8960, 34176, 5890)", "glTexEnvi(8960, 34192, 769)",  // texture, one minus colour
        "glTexEnvi(8960, 34177, 34166)", "glTexEnvi(8960, 34193, 770)", // constant, alpha
        "glTexEnvf(8960, 34163, 2)",                                    // RGB scale
        "glTexEnvi(8960, 34162, 7681)",                                 // alpha: replace
        "glTexEnvi(8960, 34184, 34167)", "glTexEnvi(8960, 34200, 770)", // primary colour's alpha
        // (a replace reads no second argument: previous's alpha is not sent)
        "glTexEnvf(8960, 3356, 4)", // alpha scale
    };
    EXPECT_EQ(recorder.Strings(), expected);
    EXPECT_EQ(colorShadow, int(color));
    EXPECT_EQ(alphaShadow, int(alpha));
    // Without this the second call would be judged together with the first one's calls.
    recorder.Clear();
    Device().ApplyCombiner(colorShadow, alphaShadow, color, alpha);
    EXPECT_TRUE(recorder.Calls().empty()) << "unchanged words cost nothing";
}

TEST_F(TextureCombinerTest, DotProductsLeaveTheAlphaCombinerUnsentButInterpolationsDoNot)
{
    int colorShadow = -1, alphaShadow = -1;
    GLESCallRecorder recorder(false);
    // GL's RGBA dot product writes its result to alpha as well, so a separate alpha combiner would
    // have no effect on that stage.
    Device().ApplyCombiner(colorShadow, alphaShadow,
                           MakeCombiner(kCombinerDot3RGBA, kCombinerSrcTexture, kCombinerSrcPrevious), kModulate);
    EXPECT_EQ(recorder.Count("glTexEnvi", {GL_TEXTURE_ENV, GL_COMBINE_ALPHA}), 0);
    EXPECT_EQ(alphaShadow, int(kModulate)) << "remembered unsent";

    // Interpolating by the constant's alpha keeps 6 in the operation's low
    // bits, like a dot product; its alpha combiner is still needed.
    colorShadow = alphaShadow = -1;
    recorder.Clear();
    // The operation argument also carries the third source with its flags. Here that is the
    // constant's alpha, which must come out as source 2 GL_CONSTANT with operand GL_SRC_ALPHA, as
    // checked below.
    const uint32_t lerpByConstantAlpha =
        MakeCombiner(kCombinerThreeArgumentLerp | kCombinerSrcConstant | kCombinerSrcAlpha, kCombinerSrcTexture,
                     kCombinerSrcPrevious);
    Device().ApplyCombiner(colorShadow, alphaShadow, lerpByConstantAlpha, kReplaceTexture);
    EXPECT_EQ(recorder.Count("glTexEnvi", {GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_INTERPOLATE}), 1);
    EXPECT_EQ(recorder.Count("glTexEnvi", {GL_TEXTURE_ENV, GL_SRC2_RGB, GL_CONSTANT}), 1);
    EXPECT_EQ(recorder.Count("glTexEnvi", {GL_TEXTURE_ENV, GL_OPERAND2_RGB, GL_SRC_ALPHA}), 1);
    EXPECT_EQ(recorder.Count("glTexEnvi", {GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_REPLACE}), 1);
}

// Follows gApplied through four applications of one two-stage set: 2 after the first, still 2
// inside the loop, 4 outside it, and 6 inside the loop once the set has been invalidated.
TEST_F(TextureCombinerTest, ApplyingTheSameSetInsideTheObjectLoopCostsNothing)
{
    const FakeStage stages[2] = {{kReplaceTexture, kReplaceTexture, 11, kTexDim2D, true, ColorRGBAf(1, 0, 0, 1)},
                                 {kModulate, kModulate, 12, kTexDim2D, false, {}}};
    TextureCombinersGLES* set = Device().CreateTextureCombiners(2, Bindings(stages), nullptr);
    ASSERT_NE(set, nullptr);
    Device().SetTextureCombiners(set, nullptr);
    EXPECT_EQ(gApplied, 2);
    Device().SetInsideObjectLoop(true);
    {
        // The recorder lives only for this block, so it sees nothing but the repeated application.
        GLESCallRecorder recorder(false);
        Device().SetTextureCombiners(set, nullptr);
        EXPECT_TRUE(recorder.Calls().empty());
        EXPECT_EQ(gApplied, 2);
    }
    Device().SetInsideObjectLoop(false);
    {
        // Read before the set is applied so that the check can look at the difference; the first
        // application may already have moved the counter.
        const int skipped = Device().GetFrameStats().skippedTextureBinds;
        GLESCallRecorder recorder(false);
        Device().SetTextureCombiners(set, nullptr);
        EXPECT_EQ(gApplied, 4) << "outside the loop the textures are applied again";
        EXPECT_EQ(Device().GetFrameStats().skippedTextureBinds, skipped + 2) << "and found bound";
        EXPECT_EQ(recorder.Count("glTexEnvi"), 0) << "unchanged combiner words are not re-sent";
        EXPECT_EQ(recorder.Count("glTexEnvfv", {GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR}), 0)
            << "the same constant is not re-sent";
    }
    Device().SetInsideObjectLoop(true);
    // Needed for the full application below. The loop flag is on and the set is the one already
    // applied, so without it the call would be skipped as above and gApplied would stay at 4.
    Device().InvalidateTextureCombiners();
    Device().SetTextureCombiners(set, nullptr);
    EXPECT_EQ(gApplied, 6) << "after InvalidateTextureCombiners the set applies in full";
    Device().SetInsideObjectLoop(false);
    Device().DeleteTextureCombiners(set);
}

// Two GUI-like sets in turn (a replace of the primary colour and a modulate
// of primary colour and texture, the alpha alike): switching sends only the
// colour operation, and a changed constant is sent while an unchanged one
// is not. After InvalidateState everything is sent again.
TEST_F(TextureCombinerTest, SwitchingCombinersSendsOnlyWhatDiffers)
{
    // Both words have the primary colour as first source, and all three sets use the modulate as
    // their alpha word. Only the colour operation and the unused second source differ between
    // background and text.
    const uint32_t modulate = MakeCombiner(kCombinerModulate, kCombinerSrcPrimaryColor, kCombinerSrcTexture);
    const uint32_t replace = MakeCombiner(kCombinerReplace, kCombinerSrcPrimaryColor, kCombinerSrcPrevious);
    const FakeStage background[1] = {{modulate, modulate, 5, kTexDim2D, true, ColorRGBAf(1, 0, 0, 1)}};
    const FakeStage text[1] = {{replace, modulate, 6, kTexDim2D, true, ColorRGBAf(1, 0, 0, 1)}};
    // Differs from text only in its constant, green instead of red.
    const FakeStage tinted[1] = {{replace, modulate, 6, kTexDim2D, true, ColorRGBAf(0, 1, 0, 1)}};
    TextureCombinersGLES* backgroundSet = Device().CreateTextureCombiners(1, Bindings(background), nullptr);
    TextureCombinersGLES* textSet = Device().CreateTextureCombiners(1, Bindings(text), nullptr);
    TextureCombinersGLES* tintedSet = Device().CreateTextureCombiners(1, Bindings(tinted), nullptr);
    ASSERT_TRUE(backgroundSet && textSet && tintedSet);
    // Applied before the recorder exists, so the first full set of calls stays out of the lists
    // compared below.
    Device().SetTextureCombiners(backgroundSet, nullptr);
    GLESCallRecorder recorder(true);
    Device().SetTextureCombiners(textSet, nullptr);
    const std::vector<std::string> toText = {"glBindTexture(3553, 6)",
                                             "glTexEnvi(8960, 34161, 7681)"}; // colour: replace
    EXPECT_EQ(recorder.Strings(), toText) << "the second argument of a replace is left as it is";
    recorder.Clear();
    Device().SetTextureCombiners(backgroundSet, nullptr);
    // No source call is expected: the replace did not send its own second source, so source 1 is
    // still the texture from the first application, which is just what the modulate needs.
    const std::vector<std::string> toBackground = {"glBindTexture(3553, 5)",
                                                   "glTexEnvi(8960, 34161, 8448)"}; // colour: modulate
    EXPECT_EQ(recorder.Strings(), toBackground);
    recorder.Clear();
    Device().SetTextureCombiners(tintedSet, nullptr);
    EXPECT_EQ(recorder.Count("glTexEnvfv", {GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR}), 1) << "a new constant is sent";
    // The tinted set is current here and its word names the previous colour as second source. GL
    // must still hold the texture, left over from the background set, or the device would wrongly
    // skip a source call on the next switch to a modulate.
    GLint modulateSource1 = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_SRC1_RGB, &modulateSource1);
    EXPECT_EQ(modulateSource1, GL_TEXTURE) << "GL holds what the device believes";
    recorder.Clear();
    Device().InvalidateState();
    Device().SetTextureCombiners(textSet, nullptr);
    EXPECT_EQ(recorder.Count("glTexEnvi", {GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE}), 1);
    EXPECT_EQ(recorder.Count("glTexEnvfv", {GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR}), 1);
    EXPECT_EQ(recorder.Count("glTexEnvi", {GL_TEXTURE_ENV, GL_SRC0_ALPHA}), 1);
    Device().DeleteTextureCombiners(backgroundSet);
    Device().DeleteTextureCombiners(textSet);
    Device().DeleteTextureCombiners(tintedSet);
}

TEST_F(TextureCombinerTest, AShorterSetDisablesTheUnitsAboveIt)
{
    const FakeStage three[3] = {{kReplaceTexture, kReplaceTexture, 1, kTexDim2D, false, {}},
                                {kModulate, kModulate, 2, kTexDim2D, false, {}},
                                {kModulate, kModulate, 3, kTexDim2D, false, {}}};
    TextureCombinersGLES* big = Device().CreateTextureCombiners(3, Bindings(three), nullptr);
    // Uses the same array with a count of 1, so only the first stage is taken and unit 0 keeps its
    // words and texture.
    TextureCombinersGLES* small = Device().CreateTextureCombiners(1, Bindings(three), nullptr);
    Device().SetTextureCombiners(big, nullptr);
    GLESCallRecorder recorder(false);
    Device().SetTextureCombiners(small, nullptr);
    // One disable for unit 1 and one for unit 2. Each needs its unit made active first, which is
    // why the last call has to select unit 0 (33984 is GL_TEXTURE0) again.
    EXPECT_EQ(recorder.Count("glDisable", {GL_TEXTURE_2D}), 2);
    EXPECT_EQ(recorder.Calls().back().ToString(), "glActiveTexture(33984)") << "unit 0 active again";
    EXPECT_FALSE(Device().GetState().textures[1].enabled);
    EXPECT_FALSE(Device().GetState().textures[2].enabled);
    EXPECT_EQ(Device().GetState().activeTextureUnit, 0);
    Device().DeleteTextureCombiners(big);
    Device().DeleteTextureCombiners(small);
}

TEST_F(TextureCombinerTest, TwoStagesCombineOnScreen)
{
    GfxDeviceGLES& device = Device();
    device.Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    // The pixel check below expects the combiner's colour and alpha unmixed with the cleared
    // background, so the default blend state is set explicitly.
    device.SetBlendState(device.CreateBlendState(GfxBlendState()), 0.0f);
    const int red = SolidTexture(255, 0, 0, 255);
    // The alpha of 128 differs from the constant's 0.25 on purpose: mixing by the texture's alpha
    // would give about half blue instead of a quarter.
    const int blue = SolidTexture(0, 0, 255, 128);
    // Stage 0 takes the red texture; stage 1 mixes in a quarter of the blue
    // one by the constant's alpha, and takes its alpha from the constant.
    const uint32_t lerp = MakeCombiner(kCombinerThreeArgumentLerp | kCombinerSrcConstant | kCombinerSrcAlpha,
                                       kCombinerSrcTexture, kCombinerSrcPrevious);
    const uint32_t constantAlpha = MakeCombiner(kCombinerReplace, kCombinerSrcConstant, kCombinerSrcPrevious);
    // Worked through: red is 255 × 0.75 = 191, blue is 255 × 0.25 = 64, and alpha is the
    // constant's 0.25, again 64. The constant's own colour is black and is not used by either
    // word.
    const FakeStage stages[2] = {{kReplaceTexture, kReplaceTexture, red, kTexDim2D, false, {}},
                                 {lerp, constantAlpha, blue, kTexDim2D, true, ColorRGBAf(0, 0, 0, 0.25f)}};
    TextureCombinersGLES* set = device.CreateTextureCombiners(2, Bindings(stages), nullptr);
    ASSERT_NE(set, nullptr);
    device.SetTextureCombiners(set, nullptr);
    device.ImmediateBegin(kPrimitiveQuads);
    device.ImmediateColor(1, 1, 1, 1);
    // One coordinate serves both units, and with textures of a single texel its exact value does
    // not matter.
    device.ImmediateTexCoordAll(0.5f, 0.5f);
    device.ImmediateVertex(-1, -1, 0);
    device.ImmediateVertex(-1, 1, 0);
    device.ImmediateVertex(1, 1, 0);
    device.ImmediateVertex(1, -1, 0);
    device.ImmediateEnd();
    EXPECT_TRUE(ColorNear(Target().Pixel(kWidth / 2, kHeight / 2), ColorRGBA32(191, 0, 64, 64), 2));
    device.DeleteTextureCombiners(set);
}

// A stage that multiplies what it is given by the white texture changes
// nothing: its unit is left off (no texture is sampled) and the quad shows
// the colour it is given. Any other word, scale or texture keeps the unit.
TEST_F(TextureCombinerTest, AStageMultiplyingItsInputByTheWhiteTextureLeavesItsUnitOff)
{
    GfxDeviceGLES& device = Device();
    device.SetBlendState(device.CreateBlendState(GfxBlendState()), 0.0f);
    // White texels alone do not mark a texture as the built-in one. The device learns that from
    // the white flag in FakeStage, which the cases set next to this name.
    const int white = SolidTexture(255, 255, 255, 255);
    const int grey = SolidTexture(128, 128, 128, 255);
    const int red = SolidTexture(255, 0, 0, 255);
    const uint32_t byPrimary = MakeCombiner(kCombinerModulate, kCombinerSrcPrimaryColor, kCombinerSrcTexture);
    // Spells out the alpha flag on both sources. For an alpha combiner this reads the same values
    // as the plain sources, so the shortcut has to recognise this form too.
    const uint32_t byPrimaryAlpha = MakeCombiner(kCombinerModulate, kCombinerSrcPrimaryColor | kCombinerSrcAlpha,
                                                 kCombinerSrcTexture | kCombinerSrcAlpha);
    const uint32_t doubled = MakeCombiner(kCombinerModulate, kCombinerSrcTexture, kCombinerSrcPrevious, 2);
    const FakeStage first = {kReplaceTexture, kReplaceTexture, red, kTexDim2D, false, {}};
    // When count is 1, the second stage is left zeroed and is not part of the set. unitOff marks
    // stages whose unit should stay disabled although the set includes them.
    struct Case
    {
        const char* name;
        FakeStage stages[2];
        int count;
        bool unitOff[2];
        ColorRGBA32 pixel;
    };
    // The quad's colour (0.2, 0.6, 0.4) is 51, 153, 102 in bytes. Grey at 128/255 brings that to
    // 26, 77, 51; doubling gives 102, 306 and 204, with 306 clamped to 255. In the last case the
    // primary colour is not the stage's input, which is red from stage 0, so leaving the unit off
    // would wrongly show red.
    const Case cases[] = {
        {"texture times previous",
         {{kModulate, kModulate, white, kTexDim2D, false, {}, true}},
         1,
         {true, false},
         ColorRGBA32(51, 153, 102, 255)},
        {"primary times texture",
         {{byPrimary, byPrimaryAlpha, white, kTexDim2D, false, {}, true}},
         1,
         {true, false},
         ColorRGBA32(51, 153, 102, 255)},
        {"a grey texture",
         {{kModulate, kModulate, grey, kTexDim2D, false, {}, false}},
         1,
         {false, false},
         ColorRGBA32(26, 77, 51, 255)},
        {"the white texture replacing",
         {{kReplaceTexture, kReplaceTexture, white, kTexDim2D, false, {}, true}},
         1,
         {false, false},
         ColorRGBA32(255, 255, 255, 255)},
        {"doubled",
         {{doubled, kModulate, white, kTexDim2D, false, {}, true}},
         1,
         {false, false},
         ColorRGBA32(102, 255, 204, 255)},
        {"a second stage times previous",
         {first, {kModulate, kModulate, white, kTexDim2D, false, {}, true}},
         2,
         {false, true},
         ColorRGBA32(255, 0, 0, 255)},
        {"a second stage times primary",
         {first, {byPrimary, byPrimaryAlpha, white, kTexDim2D, false, {}, true}},
         2,
         {false, false},
         ColorRGBA32(51, 153, 102, 255)},
    };
    for (const Case& c : cases)
    {
        TextureCombinersGLES* set = device.CreateTextureCombiners(c.count, Bindings(c.stages), nullptr);
        ASSERT_NE(set, nullptr) << c.name;
        // Clearing for each case keeps an earlier quad from passing for the current one.
        device.Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        device.SetTextureCombiners(set, nullptr);
        // Both units are checked for every case, so a one-stage set must also leave unit 1
        // disabled.
        for (int unit = 0; unit < 2; ++unit)
            EXPECT_EQ(device.GetState().textures[unit].enabled, unit < c.count && !c.unitOff[unit])
                << c.name << ", unit " << unit;
        device.ImmediateBegin(kPrimitiveQuads);
        device.ImmediateColor(0.2f, 0.6f, 0.4f, 1.0f);
        device.ImmediateTexCoordAll(0.5f, 0.5f);
        device.ImmediateVertex(-1, -1, 0);
        device.ImmediateVertex(-1, 1, 0);
        device.ImmediateVertex(1, 1, 0);
        device.ImmediateVertex(1, -1, 0);
        device.ImmediateEnd();
        // The tolerance of 1 allows for rounding, as in the grey case, where 51 × 128 / 255 is
        // 25.6. The unit check above and this one belong together: the unit may be off only if the
        // picture stays right.
        EXPECT_TRUE(ColorNear(Target().Pixel(kWidth / 2, kHeight / 2), c.pixel, 1)) << c.name;
        device.DeleteTextureCombiners(set);
    }
}
