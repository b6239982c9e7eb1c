// Immediate mode: batching into the fixed quad index buffer, the calls of a
// draw, and an alpha-blended quad read back.

#include "Runtime/GfxDevice/opengles/GLESDispatch.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "tests/support/GLTestFixture.h"

using namespace Mirel;

namespace
{

// Adds nothing to the fixture; deriving from it gives these tests a suite name of their own.
class ImmediateModeTest : public GLDeviceTest
{
};

// Sends the corners in order around the edge, starting at (x0, y0), so the quad splits into two
// triangles along a diagonal. Crossing the order would fold the shape. It has to run between
// ImmediateBegin and ImmediateEnd.
void Quad(GfxDevice& device, float x0, float y0, float x1, float y1)
{
    device.ImmediateVertex(x0, y0, 0);
    device.ImmediateVertex(x0, y1, 0);
    device.ImmediateVertex(x1, y1, 0);
    device.ImmediateVertex(x1, y0, 0);
}

// The vertex counts of the draws recorded.
std::vector<int> DrawnCounts(const GLESCallRecorder& recorder)
{
    std::vector<int> counts;
    // The count sits at a different place in the two calls: glDrawArrays takes mode, first, count,
    // while glDrawElements takes mode, count, type, indices.
    for (const GLESRecordedCall& call : recorder.Calls())
    {
        if (call.name == "glDrawArrays")
            counts.push_back(int(call.args[2]));
        else if (call.name == "glDrawElements")
            counts.push_back(int(call.args[1]));
    }
    return counts;
}

} // namespace

TEST_F(ImmediateModeTest, EndWithoutVerticesMakesNoCall)
{
    GLESCallRecorder recorder(true);
    Device().ImmediateBegin(kPrimitiveTriangles);
    Device().ImmediateEnd();
    EXPECT_TRUE(recorder.Calls().empty());
}

TEST_F(ImmediateModeTest, LargeDrawsSplitAtPrimitiveBoundaries)
{
    struct SplitCase
    {
        int type;
        int vertices;
        std::vector<int> drawn; // vertices, or indices for quads
    };
    // A batch holds 252 vertices, a multiple of 2, 3 and 4, so no line, triangle or quad is cut in
    // two: 600 line vertices become 252 + 252 + 96. Quads are drawn as triangles with 6 indices
    // for 4 vertices, so 256 vertices become 378 and 6 indices. Exactly 252 vertices must not
    // leave an empty second draw.
    const SplitCase cases[] = {
        {kPrimitiveTriangles, 300, {252, 48}},  {kPrimitiveTriangles, 252, {252}},
        {kPrimitiveLines, 600, {252, 252, 96}}, {kPrimitiveQuads, 256, {252 / 2 * 3, 4 / 2 * 3}},
        {kPrimitiveTriangles, 255, {252, 3}},
    };
    for (const SplitCase& c : cases)
    {
        // The cases share one device, so without this the counts of earlier cases would add up.
        Device().ResetFrameStats();
        GLESCallRecorder recorder(false);
        Device().ImmediateBegin(c.type);
        for (int i = 0; i < c.vertices; ++i)
            Device().ImmediateVertex(float(i % 2), float(i % 3), 0);
        Device().ImmediateEnd();
        EXPECT_EQ(DrawnCounts(recorder), c.drawn) << "type " << c.type << ", " << c.vertices << " vertices";
        // The statistics count the vertices submitted, not the indices: the quad case reports 256,
        // although it draws 384 indices.
        EXPECT_EQ(Device().GetFrameStats().vertices, c.vertices);
        EXPECT_EQ(Device().GetFrameStats().drawCalls, int(c.drawn.size()));
    }
}

TEST_F(ImmediateModeTest, ADrawPointsAtTheVertexLayoutAndResetsTheArrays)
{
    GLESCallRecorder recorder(false);
    Device().ImmediateBegin(kPrimitiveQuads);
    Quad(Device(), 0, 0, 1, 1);
    Device().ImmediateEnd();
    const std::vector<GLESRecordedCall>& calls = recorder.Calls();
    ASSERT_GE(calls.size(), 8u);
    // 34962 is GL_ARRAY_BUFFER. Buffer 0 has to be bound first, because GL would otherwise take
    // the pointers that follow as offsets into a buffer object.
    EXPECT_EQ(calls[0].ToString(), "glBindBuffer(34962, 0)");
    EXPECT_EQ(calls[1].ToString(), "glEnableClientState(32884)");
    ASSERT_EQ(calls[2].name, "glVertexPointer");
    // The 92 bytes are 12 for position, 12 for normal, 4 for colour and 8 texture coordinate pairs
    // of 8 bytes.
    EXPECT_EQ(calls[2].args[2], 92) << "stride";
    // The vertices lie in client memory at an address that varies from run to run, so the other
    // pointers are checked as distances from this one.
    const double base = calls[2].args[3];
    EXPECT_EQ(calls[4].name, "glNormalPointer");
    EXPECT_EQ(calls[4].args[2] - base, 12);
    EXPECT_EQ(calls[6].name, "glColorPointer");
    EXPECT_EQ(calls[6].args[3] - base, 24);
    int unit = 0;
    for (const GLESRecordedCall& call : calls)
    {
        if (call.name == "glTexCoordPointer")
        {
            EXPECT_EQ(call.args[3] - base, 28 + 8 * unit);
            ++unit;
        }
    }
    EXPECT_EQ(unit, Device().GetTextureUnitCount());
    EXPECT_EQ(recorder.Count("glDrawElements", {GL_TRIANGLES, 6, GL_UNSIGNED_SHORT}), 1);
    EXPECT_EQ(calls.back().ToString(), "glDisableClientState(32888)") << "the arrays are disabled again";
    EXPECT_EQ(Device().GetFrameStats().triangles, 2);
}

TEST_F(ImmediateModeTest, AnUnknownTypeDrawsNothingButResetsTheArrays)
{
    GLESCallRecorder recorder(false);
    Device().ImmediateBegin(7);
    Quad(Device(), 0, 0, 1, 1);
    Device().ImmediateEnd();
    EXPECT_EQ(recorder.Count("glDrawArrays") + recorder.Count("glDrawElements"), 0);
    // The unknown type must not skip the cleanup, or the vertex array would stay enabled for the
    // next draw.
    EXPECT_EQ(recorder.Count("glDisableClientState", {GL_VERTEX_ARRAY}), 1);
    EXPECT_EQ(Device().GetFrameStats().drawCalls, 0);
}

TEST_F(ImmediateModeTest, ColoursAreClampedAndSetColorFeedsImmediateMode)
{
    Device().Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    Device().SetBlendState(Device().CreateBlendState(GfxBlendState()), 0.0f);
    Device().SetColor(ColorRGBAf(2.0f, -1.0f, 0.5f, 1.0f));
    Device().ImmediateBegin(kPrimitiveQuads);
    // No ImmediateColor comes before these vertices, so they take the colour from SetColor: 2 is
    // clamped to 1, -1 to 0, and 0.5 gives about 127.
    Quad(Device(), -1, -1, 1, 1);
    Device().ImmediateEnd();
    EXPECT_TRUE(ColorNear(Target().Pixel(3, 3), ColorRGBA32(255, 0, 127, 255), 1));
}

TEST_F(ImmediateModeTest, AnAlphaBlendedQuadMixesWithWhatIsThere)
{
    GfxDeviceGLES& device = Device();
    device.Clear(kGfxClearAll, ColorRGBAf(0, 0, 1, 1), 1.0f, 0);
    GfxBlendState alphaBlend;
    alphaBlend.srcBlend = alphaBlend.srcBlendAlpha = kBlendSrcAlpha;
    alphaBlend.dstBlend = alphaBlend.dstBlendAlpha = kBlendOneMinusSrcAlpha;
    device.SetBlendState(device.CreateBlendState(alphaBlend), 0.0f);
    GfxDepthState noDepth;
    noDepth.depthFunc = kFuncDisabled;
    device.SetDepthState(device.CreateDepthState(noDepth));

    // Red at half alpha over the left half of the blue screen.
    device.ImmediateBegin(kPrimitiveQuads);
    device.ImmediateColor(1, 0, 0, 0.5f);
    Quad(device, -1, -1, 0, 1);
    device.ImmediateEnd();

    // Each channel is source * 0.5 + destination * 0.5. Red and blue both end near 127.5, and
    // alpha is 0.5 * 0.5 + 1 * 0.5 = 0.75, which is 191.
    EXPECT_TRUE(ColorNear(Target().Pixel(kWidth / 4, kHeight / 2), ColorRGBA32(127, 0, 128, 191), 2)) << "blended";
    EXPECT_TRUE(ColorNear(Target().Pixel(3 * kWidth / 4, kHeight / 2), ColorRGBA32(0, 0, 255, 255), 0)) << "untouched";
}
