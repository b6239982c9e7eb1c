// The device's render states on the recorded GL calls: interning, redundant
// requests skipped, and what InvalidateState and Clear make the next request
// send again.

#include "Runtime/GfxDevice/opengles/DynamicGLESVBO.h"
#include "Runtime/GfxDevice/opengles/GLESDispatch.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "tests/support/GLTestFixture.h"
#include "tests/support/LogCapture.h"

#include <functional>

using namespace Mirel;

namespace
{

// Checks which GL calls the device sends for a state request by turning both sides into text: the
// recorder gives the calls that were made, and this helper formats the expected ones through the
// same ToString. Small builders make state descriptions, the device interns them into objects, and
// setting an object is compared with a shadow of what GL was last told. That shadow and the
// current objects outlive a single request, so a test puts them into a known condition first, then
// starts recording, then acts. The last tests look at the shadow, the log and the dynamic buffer
// directly.
std::string Call(const char* name, std::initializer_list<double> args = {})
{
    GLESRecordedCall call;
    call.name = name;
    call.args = args;
    return call.ToString();
}

// The alpha factors are copies of the colour factors, which is why the expected lists hold a plain
// glBlendFunc with two factors. With the defaults, Blend(kBlendOne, kBlendZero) describes
// One/Zero/One/Zero, no alpha test and all channels written, so a test names just what it varies.
GfxBlendState Blend(int src, int dst, int alphaTest = kFuncDisabled, int mask = kColorWriteAll)
{
    GfxBlendState state;
    state.srcBlend = state.srcBlendAlpha = src;
    state.dstBlend = state.dstBlendAlpha = dst;
    state.alphaTest = alphaTest;
    state.renderTargetWriteMask = mask;
    return state;
}

// The write flag and the function are independent here: kFuncDisabled turns the test off, yet the
// write flag is still part of the description and still compared with the shadow.
GfxDepthState Depth(bool write, int func)
{
    GfxDepthState state;
    state.depthWrite = write;
    state.depthFunc = func;
    return state;
}

// The bias comes before the slope here, but glPolygonOffset takes the slope factor first:
// Raster(kCullFront, 2, 1.5f) is expected as glPolygonOffset(1.5, 2). Leaving both at zero
// describes a state without polygon offset.
GfxRasterState Raster(int cull, int bias = 0, float slope = 0.0f)
{
    GfxRasterState state;
    state.cullMode = cull;
    state.depthBias = bias;
    state.slopeScaledDepthBias = slope;
    return state;
}

// One row of the table: the setup may be null when the case needs nothing beyond the common reset,
// while the action must be callable because it is invoked without a check.
struct StateCase
{
    const char* what;
    // Run before recording starts.
    std::function<void(GfxDeviceGLES&)> before;
    // Recorded.
    std::function<void(GfxDeviceGLES&)> action;
    // The whole list is compared in order, so an extra, missing or swapped call fails the case. An
    // empty list demands that the action makes no GL call at all.
    std::vector<std::string> expected;
};

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class RenderStateTest : public GLDeviceTest
{
};

} // namespace

// Compares pointers, not contents, because the device later skips requests by identity: two
// objects for one description would defeat that check.
TEST_F(RenderStateTest, InterningGivesOneObjectPerDescription)
{
    GfxDeviceGLES& device = Device();
    // This pointer is read again after another state has been created, so an interned object must
    // stay where it is while the collection grows.
    const DeviceBlendState* a = device.CreateBlendState(Blend(kBlendSrcAlpha, kBlendOneMinusSrcAlpha));
    EXPECT_EQ(a, device.CreateBlendState(Blend(kBlendSrcAlpha, kBlendOneMinusSrcAlpha)));
    EXPECT_NE(a, device.CreateBlendState(Blend(kBlendSrcAlpha, kBlendOneMinusSrcAlpha, kFuncGreater)));
    EXPECT_EQ(a->alphaFunc, unsigned(GL_ALWAYS)) << "a disabled test maps to GL_ALWAYS";
    EXPECT_EQ(device.CreateBlendState(Blend(kBlendOne, kBlendOne, kFuncGEqual))->alphaFunc, unsigned(GL_GEQUAL));
    const DeviceDepthState* d = device.CreateDepthState(Depth(false, kFuncLEqual));
    EXPECT_EQ(d, device.CreateDepthState(Depth(false, kFuncLEqual)));
    EXPECT_NE(d, device.CreateDepthState(Depth(true, kFuncLEqual)));
    EXPECT_EQ(d->depthFunc, unsigned(GL_LEQUAL));
    const DeviceRasterState* r = device.CreateRasterState(Raster(kCullFront, 1, 0.5f));
    EXPECT_EQ(r, device.CreateRasterState(Raster(kCullFront, 1, 0.5f)));
    // The two descriptions differ in slope alone, 0.5 against 0.25, so this fails if the slope is
    // left out of the lookup key.
    EXPECT_NE(r, device.CreateRasterState(Raster(kCullFront, 1, 0.25f)));
}

TEST_F(RenderStateTest, RecordedCallsOfEachStateRequest)
{
    // Rows without a setup show the full cost of a first request; rows with one show just the
    // difference. For example, mask 9 is 1001 in binary, which leaves red and alpha on and gives
    // glColorMask(1, 0, 0, 1), with no blend or alpha call because those values already match.
    // Alpha references such as 0.5 and 0.25 are exact in binary, so the float passed in and the
    // double expected print alike.
    const StateCase cases[] = {
        {"a blend state applied twice with the same reference makes no call the second time",
         [](GfxDeviceGLES& d)
         { d.SetBlendState(d.CreateBlendState(Blend(kBlendSrcAlpha, kBlendOneMinusSrcAlpha, kFuncGreater)), 0.5f); },
         [](GfxDeviceGLES& d)
         { d.SetBlendState(d.CreateBlendState(Blend(kBlendSrcAlpha, kBlendOneMinusSrcAlpha, kFuncGreater)), 0.5f); },
         {}},
        {"another alpha reference re-sends only the alpha test",
         [](GfxDeviceGLES& d)
         { d.SetBlendState(d.CreateBlendState(Blend(kBlendSrcAlpha, kBlendOneMinusSrcAlpha, kFuncGreater)), 0.5f); },
         [](GfxDeviceGLES& d)
         { d.SetBlendState(d.CreateBlendState(Blend(kBlendSrcAlpha, kBlendOneMinusSrcAlpha, kFuncGreater)), 0.25f); },
         {Call("glAlphaFunc", {GL_GREATER, 0.25}), Call("glEnable", {GL_ALPHA_TEST})}},
        {"the first blend state sends mask, factors, blending and alpha test",
         nullptr,
         [](GfxDeviceGLES& d)
         { d.SetBlendState(d.CreateBlendState(Blend(kBlendSrcAlpha, kBlendOneMinusSrcAlpha)), 0.0f); },
         {Call("glColorMask", {1, 1, 1, 1}), Call("glBlendFunc", {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}),
          Call("glEnable", {GL_BLEND}), Call("glDisable", {GL_ALPHA_TEST})}},
        {"One/Zero/One/Zero turns blending off instead of sending glBlendFunc(GL_ONE, GL_ZERO)",
         nullptr,
         [](GfxDeviceGLES& d) { d.SetBlendState(d.CreateBlendState(Blend(kBlendOne, kBlendZero)), 0.0f); },
         {Call("glColorMask", {1, 1, 1, 1}), Call("glDisable", {GL_BLEND}), Call("glDisable", {GL_ALPHA_TEST})}},
        {"an unsupported source factor draws unblended",
         [](GfxDeviceGLES& d) { d.SetBlendState(d.CreateBlendState(Blend(kBlendOne, kBlendOne)), 0.0f); },
         [](GfxDeviceGLES& d) { d.SetBlendState(d.CreateBlendState(Blend(kBlendSrcColor, kBlendOne)), 0.0f); },
         {Call("glDisable", {GL_BLEND})}},
        {"a mask of red and alpha only",
         [](GfxDeviceGLES& d) { d.SetBlendState(d.CreateBlendState(Blend(kBlendOne, kBlendZero)), 0.0f); },
         [](GfxDeviceGLES& d)
         { d.SetBlendState(d.CreateBlendState(Blend(kBlendOne, kBlendZero, kFuncDisabled, 9)), 0.0f); },
         {Call("glColorMask", {1, 0, 0, 1})}},
        {"after a colour clear the current masked blend state re-sends its mask",
         [](GfxDeviceGLES& d)
         { d.SetBlendState(d.CreateBlendState(Blend(kBlendOne, kBlendZero, kFuncDisabled, 0)), 0.0f); },
         [](GfxDeviceGLES& d)
         {
             // glClear obeys the colour mask, and the mask in force here is 0, so the device has
             // to open it before clearing. That leaves the shadow at all channels while the
             // current blend object still asks for none; the same object must therefore not be
             // skipped, and its mask is the one value that differs.
             d.Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
             d.SetBlendState(d.CreateBlendState(Blend(kBlendOne, kBlendZero, kFuncDisabled, 0)), 0.0f);
         },
         {Call("glColorMask", {1, 1, 1, 1}), Call("glClearColor", {0, 0, 0, 1}), Call("glClear", {GL_COLOR_BUFFER_BIT}),
          Call("glColorMask", {0, 0, 0, 0})}},
        {"after InvalidateState the same blend object is sent again: the alpha reference is unknown",
         [](GfxDeviceGLES& d)
         {
             // Contrast with the depth case that follows: a blend request is matched on the object
             // and the alpha reference together, so losing the reference is enough to send the
             // state in full although the object is still the current one.
             d.SetBlendState(d.CreateBlendState(Blend(kBlendSrcAlpha, kBlendOne)), 0.0f);
             d.InvalidateState();
         },
         [](GfxDeviceGLES& d) { d.SetBlendState(d.CreateBlendState(Blend(kBlendSrcAlpha, kBlendOne)), 0.0f); },
         {Call("glColorMask", {1, 1, 1, 1}), Call("glBlendFunc", {GL_SRC_ALPHA, GL_ONE}), Call("glEnable", {GL_BLEND}),
          Call("glDisable", {GL_ALPHA_TEST})}},
        {"after InvalidateState the same depth object costs nothing (compared by identity)",
         [](GfxDeviceGLES& d)
         {
             // A depth request has no extra parameter to compare, so the interned pointer alone
             // decides. InvalidateState keeps the current object, and a caller who needs the depth
             // state sent again has to set a null state first, as the loop below does.
             d.SetDepthState(d.CreateDepthState(Depth(true, kFuncLEqual)));
             d.InvalidateState();
         },
         [](GfxDeviceGLES& d) { d.SetDepthState(d.CreateDepthState(Depth(true, kFuncLEqual))); },
         {}},
        {"after InvalidateState a different blend object sends everything",
         [](GfxDeviceGLES& d)
         {
             // The two states differ just in their source factor. The mask, the blend enable and
             // the alpha test in the expected list are therefore there because of the reset, not
             // because the requests differ.
             d.SetBlendState(d.CreateBlendState(Blend(kBlendSrcAlpha, kBlendOne)), 0.0f);
             d.SetBlendState(d.CreateBlendState(Blend(kBlendOne, kBlendOne)), 0.0f);
             d.InvalidateState();
         },
         [](GfxDeviceGLES& d) { d.SetBlendState(d.CreateBlendState(Blend(kBlendSrcAlpha, kBlendOne)), 0.0f); },
         {Call("glColorMask", {1, 1, 1, 1}), Call("glBlendFunc", {GL_SRC_ALPHA, GL_ONE}), Call("glEnable", {GL_BLEND}),
          Call("glDisable", {GL_ALPHA_TEST})}},
        {"a null blend state only forgets the current one",
         [](GfxDeviceGLES& d) { d.SetBlendState(d.CreateBlendState(Blend(kBlendDstAlpha, kBlendOne)), 0.0f); },
         [](GfxDeviceGLES& d)
         {
             // Null clears the current object but leaves the shadow alone. The next request gets
             // past the identity check, then finds each value equal to the shadow and sends
             // nothing.
             d.SetBlendState(nullptr, 0.0f);
             d.SetBlendState(d.CreateBlendState(Blend(kBlendDstAlpha, kBlendOne)), 0.0f);
         },
         {}},
        {"the first depth state sends function, test and write flag",
         nullptr,
         [](GfxDeviceGLES& d) { d.SetDepthState(d.CreateDepthState(Depth(false, kFuncLEqual))); },
         {Call("glDepthFunc", {GL_LEQUAL}), Call("glEnable", {GL_DEPTH_TEST}), Call("glDepthMask", {0})}},
        {"the same depth state again makes no call",
         [](GfxDeviceGLES& d) { d.SetDepthState(d.CreateDepthState(Depth(true, kFuncLess))); },
         [](GfxDeviceGLES& d) { d.SetDepthState(d.CreateDepthState(Depth(true, kFuncLess))); },
         {}},
        {"a disabled depth test with the same write flag only turns the test off",
         [](GfxDeviceGLES& d) { d.SetDepthState(d.CreateDepthState(Depth(true, kFuncLess))); },
         [](GfxDeviceGLES& d) { d.SetDepthState(d.CreateDepthState(Depth(true, kFuncDisabled))); },
         {Call("glDisable", {GL_DEPTH_TEST})}},
        {"a depth clear writes the mask and makes the depth state re-apply",
         [](GfxDeviceGLES& d) { d.SetDepthState(d.CreateDepthState(Depth(false, kFuncLess))); },
         [](GfxDeviceGLES& d)
         {
             // A depth clear needs depth writes on, and the current state has them off, so the
             // device sends glDepthMask(1) first. Afterwards the same depth object is applied
             // again, but the function and the test still match the shadow, which leaves
             // glDepthMask(0) as the one call.
             d.Clear(kGfxClearDepth, ColorRGBAf(), 1.0f, 0);
             d.SetDepthState(d.CreateDepthState(Depth(false, kFuncLess)));
         },
         {Call("glDepthMask", {1}), Call("glClearDepthf", {1}), Call("glClear", {GL_DEPTH_BUFFER_BIT}),
          Call("glDepthMask", {0})}},
        {"front culling with a depth bias",
         nullptr,
         [](GfxDeviceGLES& d) { d.SetRasterState(d.CreateRasterState(Raster(kCullFront, 2, 1.5f))); },
         {Call("glCullFace", {GL_FRONT}), Call("glEnable", {GL_CULL_FACE}), Call("glPolygonOffset", {1.5, 2}),
          Call("glEnable", {GL_POLYGON_OFFSET_FILL})}},
        {"culling off without bias after back culling with bias",
         [](GfxDeviceGLES& d) { d.SetRasterState(d.CreateRasterState(Raster(kCullBack, 1))); },
         [](GfxDeviceGLES& d) { d.SetRasterState(d.CreateRasterState(Raster(kCullOff))); },
         {Call("glDisable", {GL_CULL_FACE}), Call("glPolygonOffset", {0, 0}),
          Call("glDisable", {GL_POLYGON_OFFSET_FILL})}},
        {"a null raster state changes no GL state and the next state compares with the shadow",
         [](GfxDeviceGLES& d) { d.SetRasterState(d.CreateRasterState(Raster(kCullBack))); },
         [](GfxDeviceGLES& d)
         {
             // Same rule as for a null blend state: dropping the object does not undo the culling
             // GL already has, so asking for back culling again is free.
             d.SetRasterState(nullptr);
             d.SetRasterState(d.CreateRasterState(Raster(kCullBack)));
         },
         {}},
        {"normalisation modes and the winding",
         nullptr,
         [](GfxDeviceGLES& d)
         {
             // Three requests give six calls: the first sends three, the repeat none, and the
             // third flips both switches and the winding. A true second argument selects GL_CCW
             // and false selects GL_CW.
             d.SetNormalizationBackface(kNormalizationScale, true);
             d.SetNormalizationBackface(kNormalizationScale, true);
             d.SetNormalizationBackface(kNormalizationFull, false);
         },
         {Call("glDisable", {GL_NORMALIZE}), Call("glEnable", {GL_RESCALE_NORMAL}), Call("glFrontFace", {GL_CCW}),
          Call("glEnable", {GL_NORMALIZE}), Call("glDisable", {GL_RESCALE_NORMAL}), Call("glFrontFace", {GL_CW})}},
        {"the scissor is enabled once and its rectangle sent every time",
         nullptr,
         [](GfxDeviceGLES& d)
         {
             // Enabling is compared with the shadow but the rectangle is not, so the repeated
             // request sends glScissor alone and the second disable sends nothing.
             d.SetScissorRect(1, 2, 3, 4);
             d.SetScissorRect(1, 2, 3, 4);
             d.DisableScissor();
             d.DisableScissor();
         },
         {Call("glEnable", {GL_SCISSOR_TEST}), Call("glScissor", {1, 2, 3, 4}), Call("glScissor", {1, 2, 3, 4}),
          Call("glDisable", {GL_SCISSOR_TEST})}},
        {"the viewport is sent every time",
         nullptr,
         [](GfxDeviceGLES& d)
         {
             // No comparison with an earlier viewport is made, so the identical second request
             // reaches GL too.
             d.SetViewport(0, 0, 8, 8);
             d.SetViewport(0, 0, 8, 8);
         },
         {Call("glViewport", {0, 0, 8, 8}), Call("glViewport", {0, 0, 8, 8})}},
        {"a texture already bound on its unit is not bound again",
         nullptr,
         [](GfxDeviceGLES& d)
         {
             // The reset leaves the active unit unknown, so glActiveTexture comes first. The
             // repeat finds the unit, the enable and the texture unchanged.
             d.SetTexture(1, 5, kTexDim2D);
             d.SetTexture(1, 5, kTexDim2D);
         },
         {Call("glActiveTexture", {GL_TEXTURE1}), Call("glEnable", {GL_TEXTURE_2D}),
          Call("glBindTexture", {GL_TEXTURE_2D, 5})}},
        {"deleting a texture bound on units 0 and 2 makes both bind again",
         [](GfxDeviceGLES& d)
         {
             // The order matters: unit 2 is set last and stays active, so the first request after
             // the deletion needs no glActiveTexture.
             d.SetTexture(0, 7, kTexDim2D);
             d.SetTexture(2, 7, kTexDim2D);
         },
         [](GfxDeviceGLES& d)
         {
             // GL unbinds a deleted texture from the units that hold it, so the shadow must forget
             // name 7 on both. If unit 0 kept it, the last request, which asks for 7 again, would
             // be skipped and the unit would be left with nothing bound. The enables are sent
             // again because the deletion clears that flag as well.
             d.DeleteTexture(7);
             d.SetTexture(2, 8, kTexDim2D);
             d.SetTexture(0, 7, kTexDim2D);
         },
         {Call("glDeleteTextures", {1}), Call("glEnable", {GL_TEXTURE_2D}), Call("glBindTexture", {GL_TEXTURE_2D, 8}),
          Call("glActiveTexture", {GL_TEXTURE0}), Call("glEnable", {GL_TEXTURE_2D}),
          Call("glBindTexture", {GL_TEXTURE_2D, 7})}},
    };

    for (const StateCase& c : cases)
    {
        // Each case starts from a fresh shadow and no current state objects;
        // the intern maps live on.
        Device().SetBlendState(nullptr, 0.0f);
        // InvalidateState alone would not be enough, since it keeps the current depth object. The
        // disabled depth test case shows why: its setup asks for Depth(true, kFuncLess), the
        // object the case before it left current. Without the null state that setup would be
        // skipped, the shadow would stay unknown, and the action would send glDepthMask besides
        // the expected glDisable.
        Device().SetDepthState(nullptr);
        Device().SetRasterState(nullptr);
        Device().InvalidateState();
        // A null in the table becomes an empty std::function, and calling one throws
        // std::bad_function_call.
        if (c.before)
            c.before(Device());
        // Created after the reset and the setup so that their calls stay out of the comparison.
        GLESCallRecorder recorder(true);
        c.action(Device());
        // These strings run parallel to Calls(), which lets the loop below replace an entry by its
        // index. For glDeleteTextures it keeps just the first argument, the count, so deleting one
        // texture reads as {1}.
        std::vector<std::string> calls = recorder.Strings();
        // Pointer arguments (glDeleteTextures' array) vary from run to run.
        for (size_t i = 0; i < recorder.Calls().size(); ++i)
            if (recorder.Calls()[i].name == "glDeleteTextures")
                calls[i] = Call("glDeleteTextures", {recorder.Calls()[i].args[0]});
        // A failed expectation does not stop the loop, so the remaining cases still run; the
        // description says which one failed.
        EXPECT_EQ(calls, c.expected) << c.what;
    }
}

// The counts are absolute, so this relies on no texture having been bound through the device since
// the statistics were last zero.
TEST_F(RenderStateTest, DeletedTextureLeavesTheShadowAndStatisticsRight)
{
    GfxDeviceGLES& device = Device();
    device.SetTexture(0, 3, kTexDim2D);
    device.SetTexture(0, 3, kTexDim2D);
    EXPECT_EQ(device.GetFrameStats().textureBinds, 1);
    EXPECT_EQ(device.GetFrameStats().skippedTextureBinds, 1);
    device.DeleteTexture(3);
    // The slot goes to -1, which matches no texture name, so a later request for any texture on
    // this unit is sent rather than skipped.
    EXPECT_EQ(device.GetState().textures[0].texture, -1);
    EXPECT_FALSE(device.GetState().textures[0].enabled);
}

TEST_F(RenderStateTest, UnsupportedBlendFactorsReportWhichFactor)
{
    struct FactorCase
    {
        int src, dst;
        std::vector<std::string> messages;
    };
    const std::string source = "Blend mode not supported by OpenGLES! Check source factor";
    const std::string destination = "Blend mode not supported by OpenGLES! Check destination factor";
    // When both factors are unsupported, as in the SrcColor/DstColor row, just the destination is
    // reported. The last row swaps the two colour factors to the sides where OpenGL ES 1.x accepts
    // them, so it logs nothing and keeps blending on.
    const FactorCase cases[] = {
        {kBlendSrcColor, kBlendZero, {source}},          {kBlendOneMinusSrcColor, kBlendOne, {source}},
        {kBlendOne, kBlendDstColor, {destination}},      {kBlendOne, kBlendSrcAlphaSaturate, {destination}},
        {kBlendSrcColor, kBlendDstColor, {destination}}, {kBlendDstColor, kBlendSrcColor, {}},
    };
    for (const FactorCase& c : cases)
    {
        Device().InvalidateState();
        // Applies a supported state first so that blending is on. A final value of 0 then proves
        // the bad factor turned it off, and not that it was never on.
        Device().SetBlendState(Device().CreateBlendState(Blend(kBlendSrcAlpha, kBlendOne)), 0.0f);
        // Starts after the supported state has been applied, so the log holds just what the tested
        // factors cause.
        LogCapture log;
        Device().SetBlendState(Device().CreateBlendState(Blend(c.src, c.dst)), 0.0f);
        EXPECT_EQ(log.All(), c.messages) << "source " << c.src << ", destination " << c.dst;
        for (const CapturedLogMessage& message : log.Messages())
        {
            EXPECT_EQ(message.file, "Runtime/GfxDevice/opengles/GfxDeviceGLES");
            EXPECT_EQ(message.line, message.message == source ? 731 : 727);
            EXPECT_EQ(message.mode, kLogModeError);
        }
        // The shadow value has three settings, with -1 for unknown, so comparing with exactly 0 or
        // 1 also checks that the request did update it.
        EXPECT_EQ(Device().GetState().blendEnabled, c.messages.empty() ? 1 : 0);
    }
}

TEST_F(RenderStateTest, PowerVRTurnsANearZeroGreaterAlphaTestOff)
{
    // The capabilities are shared and changed in place, so the flag has to be put back below. The
    // checks in between are EXPECTs, which do not leave the test early and skip that line.
    GetGraphicsCaps().isPowerVR = true;
    const DeviceBlendState* cutout = Device().CreateBlendState(Blend(kBlendOne, kBlendZero, kFuncGreater));
    {
        GLESCallRecorder recorder(true);
        // At a reference of 0.01 the device turns the test off instead of sending glAlphaFunc; at
        // 0.02, with the same state object, it keeps the test. The limit lies between the two.
        Device().SetBlendState(cutout, 0.01f);
        EXPECT_EQ(recorder.Count("glDisable", {GL_ALPHA_TEST}), 1);
        EXPECT_EQ(recorder.Count("glAlphaFunc"), 0);
    }
    {
        GLESCallRecorder recorder(true);
        Device().SetBlendState(cutout, 0.02f);
        EXPECT_EQ(recorder.Count("glEnable", {GL_ALPHA_TEST}), 1);
        // Just the function is given, and the count matches on the leading arguments. Leaving out
        // the reference avoids comparing the float 0.02f with a double.
        EXPECT_EQ(recorder.Count("glAlphaFunc", {GL_GREATER}), 1);
    }
    GetGraphicsCaps().isPowerVR = false;
    // The capability changed behind the device's back. The reset makes the next request send its
    // alpha test regardless of what was sent under the old setting.
    Device().InvalidateState();
    GLESCallRecorder recorder(true);
    Device().SetBlendState(cutout, 0.01f);
    EXPECT_EQ(recorder.Count("glAlphaFunc", {GL_GREATER}), 1) << "other renderers keep the test";
}

TEST_F(RenderStateTest, TextureParamsFollowTheFilterTable)
{
    struct ParamCase
    {
        int filter;
        int wrap;
        bool mips;
        GLenum mag, min, wrapGL;
    };
    // Without mipmaps the minification filter must not name a mipmap mode, so trilinear falls back
    // to GL_LINEAR. With them, bilinear filters inside the nearest level and trilinear also blends
    // between two levels.
    const ParamCase cases[] = {
        {kTexFilterTrilinear, kTexWrapRepeat, false, GL_LINEAR, GL_LINEAR, GL_REPEAT},
        {kTexFilterTrilinear, kTexWrapClamp, true, GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, GL_CLAMP_TO_EDGE},
        {kTexFilterNearest, kTexWrapRepeat, false, GL_NEAREST, GL_NEAREST, GL_REPEAT},
        {kTexFilterNearest, kTexWrapRepeat, true, GL_NEAREST, GL_NEAREST_MIPMAP_NEAREST, GL_REPEAT},
        {kTexFilterBilinear, kTexWrapRepeat, true, GL_LINEAR, GL_LINEAR_MIPMAP_NEAREST, GL_REPEAT},
        {kTexFilterBilinear, kTexWrapClamp, false, GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE},
    };
    GetGraphicsCaps().hasAnisoFilter = false;
    for (const ParamCase& c : cases)
    {
        GLESCallRecorder recorder(true);
        // A new texture for each row keeps parameters set by an earlier row from influencing this
        // one.
        Device().SetTextureParams(Device().CreateTextureID(), kTexDim2D, c.filter, c.wrap, 1, c.mips);
        // The cast is required: the argument list holds doubles, and braces reject an implicit
        // conversion from an integer that is not a constant. The GL constants beside it need none.
        EXPECT_EQ(recorder.Count("glTexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, double(c.mag)}), 1)
            << "filter " << c.filter << " mips " << c.mips;
        EXPECT_EQ(recorder.Count("glTexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, double(c.min)}), 1)
            << "filter " << c.filter << " mips " << c.mips;
        EXPECT_EQ(recorder.Count("glTexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, double(c.wrapGL)}), 1);
        EXPECT_EQ(recorder.Count("glTexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, double(c.wrapGL)}), 1);
    }
    GetGraphicsCaps().hasAnisoFilter = true;
    GetGraphicsCaps().maxAnisoLevel = 4;
    GLESCallRecorder recorder(true);
    // The request is for 9 and the limit is 4, so the smaller value, 4, is expected.
    Device().SetTextureParams(Device().CreateTextureID(), kTexDim2D, kTexFilterBilinear, kTexWrapRepeat, 9, true);
    EXPECT_EQ(recorder.Count("glTexParameteri", {GL_TEXTURE_2D, 0x84FE, 4}), 1) << "anisotropy capped by the caps";
}

// Spells out the full call sequence of a reset, in order. A call added to, removed from or moved
// within InvalidateState has to be matched here.
TEST_F(RenderStateTest, InvalidateStatePutsGLIntoTheStartState)
{
    const int units = Device().GetTextureUnitCount();
    ASSERT_GE(units, 2);
    std::vector<std::string> expected;
    for (int i = 0; i < units; ++i)
    {
        expected.push_back(Call("glActiveTexture", {double(GL_TEXTURE0 + i)}));
        expected.push_back(Call("glDisable", {GL_TEXTURE_2D}));
    }
    // The loop leaves the last unit active, so GL is brought back to unit 0.
    expected.push_back(Call("glActiveTexture", {GL_TEXTURE0}));
    for (int i = 0; i < 8; ++i)
        expected.push_back(Call("glDisable", {double(GL_LIGHT0 + i)}));
    expected.push_back(Call("glDisable", {GL_LIGHTING}));
    expected.push_back(Call("glHint", {GL_FOG_HINT, GL_NICEST}));
    expected.push_back(Call("glLightModelf", {GL_LIGHT_MODEL_TWO_SIDE, 0}));
    expected.push_back(Call("glFrontFace", {GL_CW}));
    // The default vertex array object has to be bound before the client arrays are disabled,
    // because those switches belong to whichever object is bound. The call is expected just where
    // the capability exists.
    if (GetGraphicsCaps().hasVertexArrayObject)
        expected.push_back(Call("glBindVertexArrayOES", {0}));
    expected.push_back(Call("glDisableClientState", {GL_VERTEX_ARRAY}));
    expected.push_back(Call("glDisableClientState", {GL_COLOR_ARRAY}));
    expected.push_back(Call("glDisableClientState", {GL_NORMAL_ARRAY}));
    // Texture coordinate arrays are switched per client unit, which GL keeps separately from the
    // active texture unit, hence a second pass over the units. Nothing returns the client unit to
    // 0 afterwards.
    for (int i = 0; i < units; ++i)
    {
        expected.push_back(Call("glClientActiveTexture", {double(GL_TEXTURE0 + i)}));
        expected.push_back(Call("glDisableClientState", {GL_TEXTURE_COORD_ARRAY}));
    }
    expected.push_back(Call("glFogf", {GL_FOG_DENSITY, 0}));
    expected.push_back(Call("glDisable", {GL_FOG}));

    // The cast is unchecked and relies on the GL ES device handing out this type of buffer.
    DynamicGLESVBO& dynamicVBO = static_cast<DynamicGLESVBO&>(Device().GetDynamicVBO());
    void* vertices = nullptr;
    // Asks for enough vertices to push the capacity past 32768. Without that growth, finding 32768
    // after the reset would prove nothing.
    ASSERT_TRUE(dynamicVBO.GetChunk(kShaderChannelVertexMask, 10000, 0, kDrawQuads, &vertices, nullptr));
    ASSERT_GT(dynamicVBO.GetVertexCapacity(), 32768u);
    GLESCallRecorder recorder(false);
    Device().InvalidateState();
    EXPECT_EQ(recorder.Strings(), expected);
    EXPECT_EQ(dynamicVBO.GetVertexCapacity(), 32768u) << "the dynamic buffer starts afresh, at the same address";
    // The buffer is reset in place, so a reference taken before InvalidateState still refers to
    // the device's buffer.
    EXPECT_EQ(&Device().GetDynamicVBO(), &dynamicVBO);

    const GfxDeviceState& s = Device().GetState();
    // The unknown values are chosen so that a real request differs from them. With -1 here, even a
    // state without blending sends its glDisable(GL_BLEND) after a reset, as the One/Zero case
    // shows.
    EXPECT_EQ(s.blendEnabled, -1);
    EXPECT_EQ(s.colorWriteMask, -1);
    EXPECT_EQ(s.offsetFactor, -1000.0f);
    EXPECT_EQ(s.textures[0].mipBias, 1000000.0f);
    EXPECT_EQ(s.lights[0].spotAngle, -1000.0f);
    // Stays unknown although GL was just put on unit 0, so the next texture request names its unit
    // again.
    EXPECT_EQ(s.activeTextureUnit, -1);
    EXPECT_EQ(Device().GetFogCache().mode, 0);
    EXPECT_EQ(Device().GetFogCache().start, -1.0f);
}
