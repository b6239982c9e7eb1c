// Fixed-function lighting, material colours, fog and texture matrices: the
// recorded calls of each request, and what lit and fogged quads look like.

#include "Runtime/Geometry/ChannelAssigns.h"
#include "Runtime/GfxDevice/opengles/GLESDispatch.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "tests/support/GLTestFixture.h"
#include "tests/support/LogCapture.h"

#include <cmath>
#include <cstring>

using namespace Mirel;

namespace
{

// Adds nothing to the fixture; the separate type gives the lighting tests their own suite name.
class LightingTest : public GLDeviceTest
{
};

// The vector is the direction in which the light travels. The w of 0 marks the light as
// directional; a position would have w = 1.
GfxLight DirectionalLight(float x, float y, float z)
{
    GfxLight light;
    light.position = Vector4f(x, y, z, 0.0f);
    light.color = ColorRGBAf(1, 1, 1, 1);
    return light;
}

// Returns the values of the first call with this name and parameter. In glLightfv and glMaterialfv
// the parameter name is the second argument, after the light or face. If no call matches, the
// result is empty, so a comparison fails instead of reading a call that isn't there.
std::vector<float> DataOf(const GLESCallRecorder& recorder, const char* name, double pname)
{
    for (const GLESRecordedCall& call : recorder.Calls())
        if (call.name == name && call.args.size() >= 2 && call.args[1] == pname)
            return call.data;
    return {};
}

// Opaque unblended drawing with no depth test or culling.
void PlainStates(GfxDevice& device)
{
    device.SetBlendState(device.CreateBlendState(GfxBlendState()), 0.0f);
    GfxDepthState depth;
    depth.depthFunc = kFuncDisabled;
    depth.depthWrite = false;
    device.SetDepthState(device.CreateDepthState(depth));
    GfxRasterState raster;
    raster.cullMode = kCullOff;
    device.SetRasterState(device.CreateRasterState(raster));
}

// Must match the layout of a chunk with position and normal channels, 24 bytes per vertex in this
// order, because the array is copied into the chunk as one block.
struct PositionNormal
{
    float position[3];
    float normal[3];
};

// A full-screen quad at depth z facing the viewer, drawn from the dynamic
// buffer with positions and normals.
void DrawLitQuad(GfxDevice& device, float z)
{
    DynamicVBO& vbo = device.GetDynamicVBO();
    void* vertices = nullptr;
    // A failed assertion here returns from this helper only. The calling test goes on and then
    // fails at its pixel check.
    ASSERT_TRUE(
        vbo.GetChunk(kShaderChannelVertexMask | kShaderChannelNormalMask, 4, 0, kDrawQuads, &vertices, nullptr));
    const PositionNormal quad[4] = {
        {{-1, -1, z}, {0, 0, 1}}, {{-1, 1, z}, {0, 0, 1}}, {{1, 1, z}, {0, 0, 1}}, {{1, -1, z}, {0, 0, 1}}};
    std::memcpy(vertices, quad, sizeof(quad));
    vbo.ReleaseChunk(4, 0);
    ChannelAssigns channels;
    // Both channels have to be bound for the draw. Without the normal, lighting would not use the
    // normals written above.
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelNormal, kVertexCompNormal);
    vbo.DrawChunk(channels, 2);
}

} // namespace

TEST_F(LightingTest, SetLightSendsPositionAndColoursEveryTimeButAttenuationAndConeOnce)
{
    GfxLight light = DirectionalLight(0, -1, 0);
    light.attenuationQuad = 0.5f;
    {
        GLESCallRecorder recorder(true);
        Device().SetLight(0, light);
        EXPECT_EQ(recorder.Count("glEnable", {GL_LIGHT0}), 1);
        EXPECT_EQ(DataOf(recorder, "glLightfv", GL_POSITION), (std::vector<float>{0, 1, 0, 0}))
            << "a directional light is sent as the direction towards it";
        EXPECT_EQ(recorder.Count("glLightfv", {GL_LIGHT0, GL_SPOT_DIRECTION}), 0) << "not a spot light";
        EXPECT_EQ(DataOf(recorder, "glLightfv", GL_AMBIENT), (std::vector<float>{0, 0, 0, 0}));
        EXPECT_EQ(recorder.Count("glLightf", {GL_LIGHT0, GL_QUADRATIC_ATTENUATION, 0.5}), 1);
        EXPECT_EQ(recorder.Count("glLightf", {GL_LIGHT0, GL_SPOT_CUTOFF, 180}), 1);
    }
    // The first recorder ended with its block, so this one sees nothing but the repeated call.
    GLESCallRecorder recorder(true);
    Device().SetLight(0, light);
    // Position and colours go out even when unchanged, while the enable, attenuation and cone are
    // held back because they match what was sent before.
    EXPECT_EQ(recorder.Strings().size(), 4u) << "position, diffuse, specular, ambient";
    EXPECT_EQ(recorder.Count("glLightfv"), 4);
    EXPECT_EQ(recorder.Count("glEnable"), 0);
    EXPECT_EQ(recorder.Count("glLightf"), 0);
}

TEST_F(LightingTest, SpotLightConeAndPointPosition)
{
    GfxLight spot;
    spot.position = Vector4f(1, 2, 3, 1);
    spot.spotDirection = Vector4f(0, 0, -1, 0);
    spot.spotAngle = 30.0f;
    GLESCallRecorder recorder(true);
    Device().SetLight(3, spot);
    // With w = 1 the position is sent as it is; the sign is turned round for directional lights,
    // as the test above shows.
    EXPECT_EQ(DataOf(recorder, "glLightfv", GL_POSITION), (std::vector<float>{1, 2, 3, 1}));
    EXPECT_EQ(DataOf(recorder, "glLightfv", GL_SPOT_DIRECTION), (std::vector<float>{0, 0, -1, 0}));
    // The light stores the full angle of the cone, but GL's cutoff is measured from the axis to
    // the edge, so 30 degrees is sent as 15.
    EXPECT_EQ(recorder.Count("glLightf", {GL_LIGHT3, GL_SPOT_CUTOFF, 15}), 1);
    EXPECT_EQ(recorder.Count("glLightf", {GL_LIGHT3, GL_SPOT_EXPONENT, 15}), 1);
}

TEST_F(LightingTest, DisableLightsTurnsOffEveryLightNotKnownOff)
{
    const int limit = std::min(GetGraphicsCaps().maxLights, 8);
    // With a limit of 2 or less there would be no light to turn off, and the counts below would
    // prove nothing.
    ASSERT_GT(limit, 2);
    {
        GLESCallRecorder recorder(true);
        Device().DisableLights(2);
        EXPECT_EQ(recorder.Count("glDisable"), limit - 2) << "the shadows of lights 2 and up are unknown";
        EXPECT_EQ(recorder.Count("glDisable", {GL_LIGHT1}), 0);
        // Each light turned off also gets one glLightfv call, so a limit of 8 gives 6 disables and
        // 6 of these.
        EXPECT_EQ(recorder.Count("glLightfv"), limit - 2);
    }
    GLESCallRecorder recorder(true);
    Device().DisableLights(2);
    EXPECT_TRUE(recorder.Calls().empty()) << "already off";
}

TEST_F(LightingTest, MaterialColoursAndShininess)
{
    const ColorRGBAf black(0, 0, 0, 1);
    {
        GLESCallRecorder recorder(true);
        Device().SetMaterial(black, black, ColorRGBAf(1, 1, 1, 0.3f), black, 2.0f);
        EXPECT_EQ(DataOf(recorder, "glMaterialfv", GL_SPECULAR), (std::vector<float>{1, 1, 1, 1}))
            << "specular alpha is sent as 1";
        EXPECT_EQ(recorder.Count("glMaterialf", {GL_FRONT_AND_BACK, GL_SHININESS, 128}), 1)
            << "shininess clamped to 1, times 128";
    }
    // The rounds below pass alpha 0.3 again and expect no specular call, so the comparison has to
    // use the alpha after it was replaced by 1.
    EXPECT_EQ(Device().GetState().matSpecular[3], 1.0f) << "and stored as 1";

    // Colour material off: GL's colour material may have overwritten ambient
    // and diffuse, so they are always sent again.
    Device().SetLightingAndColorMaterial(true, false, kColorMatDisabled);
    // The second round shows that ambient and diffuse are resent on each call, not just once after
    // the mode changed.
    for (int round = 0; round < 2; ++round)
    {
        GLESCallRecorder recorder(true);
        Device().SetMaterial(black, black, ColorRGBAf(1, 1, 1, 0.3f), black, 2.0f);
        EXPECT_EQ(recorder.Count("glMaterialfv", {GL_FRONT_AND_BACK, GL_AMBIENT}), 1) << "round " << round;
        EXPECT_EQ(recorder.Count("glMaterialfv", {GL_FRONT_AND_BACK, GL_DIFFUSE}), 1) << "round " << round;
        EXPECT_EQ(recorder.Count("glMaterialfv", {GL_FRONT_AND_BACK, GL_SPECULAR}), 0) << "round " << round;
        EXPECT_EQ(recorder.Count("glMaterialf"), 0) << "round " << round;
    }

    LogCapture log;
    Device().SetLightingAndColorMaterial(true, false, kColorMatEmission);
    EXPECT_EQ(log.All(), std::vector<std::string>{
                             "Unsupported color material mode (only AmbientAndDiffuse is supported by OpenGLES)!"});
    ASSERT_EQ(log.Messages().size(), 1u);
    // The line reported with the message is part of the expected output, so a change to it in the
    // device has to be made here too.
    EXPECT_EQ(log.Messages()[0].line, 1098);
    // This call is not recorded. It brings the stored material up to date, so the rounds below
    // show only what is resent without a change.
    Device().SetMaterial(black, black, ColorRGBAf(1, 1, 1, 0.3f), black, 2.0f);
    for (int round = 0; round < 2; ++round)
    {
        GLESCallRecorder recorder(true);
        Device().SetMaterial(black, black, ColorRGBAf(1, 1, 1, 0.3f), black, 2.0f);
        // Now emission is the colour that must be resent every time, while unchanged ambient is
        // held back: the mode decides which colours the cache can't vouch for.
        EXPECT_EQ(recorder.Count("glMaterialfv", {GL_FRONT_AND_BACK, GL_EMISSION}), 1) << "round " << round;
        EXPECT_EQ(recorder.Count("glMaterialfv", {GL_FRONT_AND_BACK, GL_AMBIENT}), 0) << "round " << round;
    }
    EXPECT_EQ(Device().GetState().colorMaterial, kColorMatEmission) << "applied as on";
}

TEST_F(LightingTest, LightingColourMaterialAmbientAndColourAreSentOnChangeOnly)
{
    GLESCallRecorder recorder(true);
    Device().SetLightingAndColorMaterial(true, false, kColorMatAmbientAndDiffuse);
    // Only the second argument differs from the call before, and no GL call is expected for it.
    Device().SetLightingAndColorMaterial(true, true, kColorMatAmbientAndDiffuse);
    Device().SetAmbient(ColorRGBAf(0.1f, 0.2f, 0.3f, 1));
    Device().SetAmbient(ColorRGBAf(0.1f, 0.2f, 0.3f, 1));
    Device().SetColor(ColorRGBAf(1, 0, 0, 1));
    Device().SetColor(ColorRGBAf(1, 0, 0, 1));
    Device().SetLightingAndColorMaterial(false, false, kColorMatDisabled);
    // Seven requests leave six GL calls. 2896 is GL_LIGHTING and 2903 is GL_COLOR_MATERIAL. The
    // third entry is taken from the recorder itself, so this comparison fixes only its place; its
    // name and values are checked below.
    EXPECT_EQ(recorder.Strings(),
              (std::vector<std::string>{"glEnable(2896)", "glEnable(2903)", recorder.Calls()[2].ToString(),
                                        "glColor4f(1, 0, 0, 1)", "glDisable(2896)", "glDisable(2903)"}));
    EXPECT_EQ(recorder.Calls()[2].name, "glLightModelfv");
    EXPECT_EQ(recorder.Calls()[2].data, (std::vector<float>{0.1f, 0.2f, 0.3f, 1}));
}

TEST_F(LightingTest, FogIsSentOnChangeAndDisabledOnce)
{
    GfxFogParams fog;
    fog.fogMode = kFogLinear;
    fog.color = ColorRGBAf(0.5f, 0.5f, 0.5f, 1);
    fog.start = 1;
    fog.end = 10;
    fog.density = 0.5f;
    {
        GLESCallRecorder recorder(true);
        Device().SetFog(fog);
        EXPECT_EQ(recorder.Count("glFogx", {GL_FOG_MODE, GL_LINEAR}), 1);
        EXPECT_EQ(recorder.Count("glEnable", {GL_FOG}), 1);
        // These are the start, the end and the density; the density is sent although linear fog
        // does not use it.
        EXPECT_EQ(recorder.Count("glFogf"), 3);
        EXPECT_EQ(recorder.Count("glFogfv", {GL_FOG_COLOR}), 1);
    }
    {
        GLESCallRecorder recorder(true);
        Device().SetFog(fog);
        EXPECT_TRUE(recorder.Calls().empty()) << "the cached values";
        fog.fogMode = kFogExp2;
        Device().SetFog(fog);
        // 2917 is GL_FOG_MODE, 2049 is GL_EXP2 and 2912 is GL_FOG. A change of mode sends the
        // enable again even though fog is already on, while the unchanged colour, range and
        // density stay unsent.
        EXPECT_EQ(recorder.Strings(), (std::vector<std::string>{"glFogx(2917, 2049)", "glEnable(2912)"}));
    }
    GLESCallRecorder recorder(true);
    Device().DisableFog();
    Device().DisableFog();
    // Disabling also sets the density, 2914, to 0 before it turns fog off. The second DisableFog
    // adds no call.
    EXPECT_EQ(recorder.Strings(), (std::vector<std::string>{"glFogf(2914, 0)", "glDisable(2912)"}));

    recorder.Clear();
    fog.fogMode = kFogDisabled;
    Device().SetFog(fog);
    EXPECT_EQ(recorder.Count("glEnable", {GL_FOG}), 0) << "mode 0 is no fog, never GL's default fog";
}

TEST_F(LightingTest, TextureMatricesReachGLAtTheDraw)
{
    GfxDeviceGLES& device = Device();
    device.SetTexture(0, device.CreateTextureID(), kTexDim2D);
    // The flag before the matrix says whether to treat it as the identity. With true,
    // glLoadIdentity is expected; the scale below passes false, so its values are loaded.
    device.SetTextureTransform(0, kTexDim2D, kTexGenDisabled, true, Matrix4x4f());
    {
        GLESCallRecorder recorder(true);
        device.ApplyTextureMatrices();
        EXPECT_EQ(recorder.Count("glLoadIdentity"), 1) << "the identity is loaded once";
        recorder.Clear();
        device.ApplyTextureMatrices();
        EXPECT_TRUE(recorder.Calls().empty()) << "and not again";
    }

    Matrix4x4f scale;
    scale.SetIdentity();
    scale.Get(0, 0) = 2.0f;
    device.SetTextureTransform(0, kTexDim2D, kTexGenObject, false, scale);
    EXPECT_TRUE(device.AnyTexGenFromPositions());
    EXPECT_TRUE(device.IsTexGenFromPositions(0));
    EXPECT_FALSE(device.IsTexGenFromPositions(1)) << "unit 1 is not enabled";
    {
        GLESCallRecorder recorder(true);
        device.ApplyTextureMatrices();
        ASSERT_EQ(recorder.Count("glLoadMatrixf"), 1);
        EXPECT_EQ(recorder.Calls()[1].data[0], 2.0f);
    }

    // Sphere map: eye-space normals scaled into [0, 1].
    device.SetTextureTransform(0, kTexDim2D, kTexGenSphereMap, true, Matrix4x4f());
    EXPECT_TRUE(device.AnyTexGenFromNormals());
    EXPECT_FALSE(device.AnyTexGenFromPositions());
    {
        GLESCallRecorder recorder(true);
        device.ApplyTextureMatrices();
        device.ApplyTextureMatrices();
        // The matrix for generated coordinates depends on more than the texture transform, so it
        // is not held back as the plain identity was.
        EXPECT_EQ(recorder.Count("glLoadMatrixf"), 2) << "generated coordinates are sent at every draw";
        const std::vector<float>& m = recorder.Calls()[1].data;
        ASSERT_EQ(m.size(), 16u);
        // Each normal component n becomes n * 0.5 + 0.5, so -1 gives 0, 0 gives 0.5 and 1 gives 1.
        // Indices 0 and 5 are the scale, 12 and 13 the offset, and the 0 at index 10 drops z,
        // which a 2D lookup does not need.
        EXPECT_FLOAT_EQ(m[0], 0.5f);
        EXPECT_FLOAT_EQ(m[5], 0.5f);
        EXPECT_FLOAT_EQ(m[10], 0.0f);
        EXPECT_FLOAT_EQ(m[12], 0.5f);
        EXPECT_FLOAT_EQ(m[13], 0.5f);
        // 5888 is GL_MODELVIEW. Leaving the texture mode selected would send a later model-view
        // load to the texture matrix.
        EXPECT_EQ(recorder.Calls().back().ToString(), "glMatrixMode(5888)");
    }

    device.SetTextureTransform(0, kTexDim2D, kTexGenCubeReflect, true, Matrix4x4f());
    LogCapture log;
    device.ApplyTextureMatrices();
    device.ApplyTextureMatrices();
    EXPECT_EQ(log.Count("TexGen cube modes are not supported by OpenGLES!"), 2) << "at every draw";
    ASSERT_FALSE(log.Messages().empty());
    EXPECT_EQ(log.Messages()[0].line, 2076);
}

TEST_F(LightingTest, MipBiasIsSentOnChangeWhenTheExtensionExists)
{
    GetGraphicsCaps().hasMipLevelBias = true;
    GLESCallRecorder recorder(true);
    Device().SetTextureMipBias(0, -0.5f);
    Device().SetTextureMipBias(0, -0.5f);
    // 34048 is GL_TEXTURE_FILTER_CONTROL and 34049 is GL_TEXTURE_LOD_BIAS. The second request has
    // the same value and adds no call.
    EXPECT_EQ(recorder.Strings(), std::vector<std::string>{"glTexEnvf(34048, 34049, -0.5)"});
    GetGraphicsCaps().hasMipLevelBias = false;
    Device().SetTextureMipBias(0, 1.0f);
    EXPECT_EQ(recorder.Calls().size(), 1u);
    EXPECT_EQ(Device().GetState().textures[0].mipBias, 1.0f) << "stored either way";
}

TEST_F(LightingTest, ADirectionalLightLightsAQuadByNDotL)
{
    GfxDeviceGLES& device = Device();
    device.Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    PlainStates(device);
    device.SetLightingAndColorMaterial(true, false, kColorMatDisabled);
    device.SetAmbient(ColorRGBAf(0, 0, 0, 0));
    const ColorRGBAf black(0, 0, 0, 1);
    // Only diffuse is white. With ambient, specular and emission black, the pixel shows the
    // diffuse term alone.
    device.SetMaterial(black, ColorRGBAf(1, 1, 1, 1), black, black, 0.0f);
    // The light travels away from the viewer and downwards: N.L = 0.8.
    device.SetLight(0, DirectionalLight(0.0f, -0.6f, -0.8f));
    // Lights 1 and up are turned off so that light 0 is the only one adding to the result.
    device.DisableLights(1);
    DrawLitQuad(device, 0.0f);
    // 0.8 * 255 is 204. The direction towards the light is (0, 0.6, 0.8), and its dot product with
    // the normal (0, 0, 1) is 0.8.
    const int expected = int(std::lround(0.8 * 255));
    EXPECT_TRUE(ColorNear(Target().Pixel(kWidth / 2, kHeight / 2), ColorRGBA32(expected, expected, expected, 255), 2));
    EXPECT_EQ(device.GetFrameStats().drawCalls, 1);
}

TEST_F(LightingTest, LinearAndExponentialFogBlendTowardsTheFogColour)
{
    struct FogCase
    {
        int mode;
        float start, end, density;
        double fogFactor; // of the colour kept, at eye depth 0.5
    };
    // Linear fog keeps (end - depth) / (end - start): (1 - 0.5) / 1 = 0.5, and (1.25 - 0.5) / 1 =
    // 0.75. The exponential modes use density * depth = 2 * 0.5 = 1, and since 1 squared is still
    // 1, both keep exp(-1), about 0.37.
    const FogCase cases[] = {
        {kFogLinear, 0.0f, 1.0f, 0.0f, 0.5},
        {kFogLinear, 0.25f, 1.25f, 0.0f, 0.75},
        {kFogExp, 0.0f, 0.0f, 2.0f, std::exp(-1.0)},
        {kFogExp2, 0.0f, 0.0f, 2.0f, std::exp(-1.0)},
    };
    for (const FogCase& c : cases)
    {
        GfxDeviceGLES& device = Device();
        device.Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        PlainStates(device);
        // Lighting is off, so the quad's plain white is what the fog mixes with.
        device.SetLightingAndColorMaterial(false, false, kColorMatDisabled);
        device.SetColor(ColorRGBAf(1, 1, 1, 1));
        GfxFogParams fog;
        fog.fogMode = c.mode;
        fog.color = ColorRGBAf(0, 0, 1, 1);
        fog.start = c.start;
        fog.end = c.end;
        fog.density = c.density;
        device.SetFog(fog);
        // The quad at eye depth 0.5 (identity projection keeps it visible).
        device.ImmediateBegin(kPrimitiveQuads);
        device.ImmediateColor(1, 1, 1, 1);
        device.ImmediateVertex(-1, -1, -0.5f);
        device.ImmediateVertex(-1, 1, -0.5f);
        device.ImmediateVertex(1, 1, -0.5f);
        device.ImmediateVertex(1, -1, -0.5f);
        device.ImmediateEnd();
        // White is mixed with blue fog, so red and green fall to the factor while blue stays at
        // 255 for any factor. A factor of 0.75 gives (191, 191, 255).
        const int kept = int(std::lround(c.fogFactor * 255));
        EXPECT_TRUE(ColorNear(Target().Pixel(kWidth / 2, kHeight / 2), ColorRGBA32(kept, kept, 255, 255), 3))
            << "fog mode " << c.mode << " start " << c.start;
        // The cases share one device, so fog is turned off before the next one sets up its own.
        device.DisableFog();
    }
}
