// Vertex buffers: the static buffer of a mesh and the dynamic buffer's
// chunks, on recorded calls and on read-back pixels.

#include "Runtime/Geometry/ChannelAssigns.h"
#include "Runtime/GfxDevice/opengles/DynamicGLESVBO.h"
#include "Runtime/GfxDevice/opengles/GLESDispatch.h"
#include "Runtime/GfxDevice/opengles/GLESVBO.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "tests/support/GLTestFixture.h"

#include <cstring>

using namespace Mirel;

namespace
{

// Adds nothing to the device fixture except a suite name. The channel size test below is a plain
// TEST because it needs no device.
class VertexBufferTest : public GLDeviceTest
{
};

// Binds every channel whose bit is set in the mask to its usual vertex component; channels outside
// the mask stay unbound. The targets are indexed by channel number, so their order has to match
// the channel constants.
ChannelAssigns NaturalChannels(unsigned mask)
{
    ChannelAssigns channels;
    const int targets[kShaderChannelCount] = {kVertexCompVertex,    kVertexCompNormal,    kVertexCompColor,
                                              kVertexCompTexCoord0, kVertexCompTexCoord1, kVertexCompTexCoord2};
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
        if (mask & (1u << channel))
            channels.Bind(channel, targets[channel]);
    return channels;
}

// A full-screen quad of a mesh: positions, normals, colours, one set of
// texture coordinates and tangents, and two triangles of 16-bit indices.
struct QuadMesh
{
    // The corners lie at -1 and 1, so the quad fills the framebuffer when no transform moves it.
    // The indices split it into triangles 0-1-2 and 0-2-3.
    float positions[4][3] = {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}};
    float normals[4][3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    uint8_t colors[4][4] = {{255, 128, 255, 255}, {255, 128, 255, 255}, {255, 128, 255, 255}, {255, 128, 255, 255}};
    float uvs[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    float tangents[4][4] = {};
    uint16_t indices[6] = {0, 1, 2, 0, 2, 3};

    // Describes the mesh by pointers into this object and copies no vertices, so the mesh must
    // outlive the use of the result. Passing false leaves the tangent pointer null, which marks
    // the channel as absent.
    VertexBufferData Data(bool withTangents)
    {
        VertexBufferData data;
        data.channel[kShaderChannelVertex] = positions;
        data.channel[kShaderChannelNormal] = normals;
        data.channel[kShaderChannelColor] = colors;
        data.channel[kShaderChannelTexCoord0] = uvs;
        data.channel[kShaderChannelTangent] = withTangents ? tangents : nullptr;
        data.indices = indices;
        // Size of one index in bytes, matching the uint16_t array.
        data.indexSize = 2;
        data.vertexCount = 4;
        data.indexCount = 6;
        return data;
    }
};

// A texture of two texels side by side, nearest filtered.
int MakeTwoTexelTexture(GfxDevice& device, const uint8_t (&texels)[8])
{
    // The direct glTexImage2D call fills whichever texture is bound, so it has to follow
    // SetTextureParams for the new name. The texture is left bound, and the caller can draw with
    // it at once.
    const int name = device.CreateTextureID();
    device.SetTextureParams(name, kTexDim2D, kTexFilterNearest, kTexWrapClamp, 1, false);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    return name;
}

// The block last handed to FailingRealloc; a test sets it to null first to see whether a growth
// was attempted.
void* gFailingReallocCalled = nullptr;
// Stands in for a realloc that runs out of memory. As with the real function, a null result leaves
// the old block allocated and unchanged.
void* FailingRealloc(void* memory, size_t)
{
    gFailingReallocCalled = memory;
    return nullptr;
}

} // namespace

TEST(VertexChannels, SizesAndStrides)
{
    EXPECT_EQ(GetVertexChannelSize(kShaderChannelVertex), 12);
    EXPECT_EQ(GetVertexChannelSize(kShaderChannelColor), 4);
    EXPECT_EQ(GetVertexChannelSize(kShaderChannelTangent), 16);
    // 12 bytes of position, 12 of normal, 4 of colour and 8 of texture coordinates make 36.
    EXPECT_EQ(GetVertexStride(kShaderChannelVertexMask | kShaderChannelNormalMask | kShaderChannelColorMask |
                              kShaderChannelTexCoord0Mask),
              36);
}

TEST_F(VertexBufferTest, AMeshUploadsWithoutTangentsAndKeepsItsMemoryForTheSameSize)
{
    QuadMesh mesh;
    std::unique_ptr<VBO> vbo(Device().CreateVBO());
    // The data does contain tangents here. Had they been kept, the stride would be 36 + 16 = 52
    // instead of the 36 expected below.
    vbo->UpdateVertexData(mesh.Data(true));
    EXPECT_EQ(vbo->GetStride(), 36) << "position, normal, colour, one texture coordinate; no tangent";
    EXPECT_EQ(vbo->GetVertexDataSize(), 4 * 36);
    EXPECT_FALSE(vbo->IsVertexBufferLost());
    EXPECT_EQ(Device().GetFrameStats().vertexBufferUploads, 1);
    EXPECT_EQ(Device().GetFrameStats().vertexBufferUploadBytes, 144);

    VertexStreams streams;
    vbo->MapVertexStreams(streams);
    EXPECT_TRUE(vbo->IsMapped());
    const unsigned char* first = static_cast<unsigned char*>(streams.channel[kShaderChannelVertex]);
    // Colour follows 12 bytes of position and 12 of normal within a vertex.
    EXPECT_EQ(static_cast<unsigned char*>(streams.channel[kShaderChannelColor]) - first, 24);
    EXPECT_EQ(streams.channel[kShaderChannelTangent], nullptr);
    float x;
    // Copied out with memcpy because the mapped memory is plain bytes; reading it through a float
    // pointer would lean on alignment and aliasing.
    std::memcpy(&x, first + 36, sizeof(x));
    EXPECT_EQ(x, -1.0f) << "interleaved: the second vertex one stride on";
    vbo->UnmapVertexStreams();
    EXPECT_FALSE(vbo->IsMapped());
    VertexStreams described;
    // Works on an unmapped buffer, and unlike the map calls it needs no matching unmap.
    ASSERT_TRUE(vbo->GetVertexStreams(described));
    EXPECT_EQ(described.channel[kShaderChannelVertex], streams.channel[kShaderChannelVertex])
        << "the description points at readable vertices, not at buffer offsets";
    EXPECT_EQ(described.vertexCount, 4);

    // Created after the first upload, so the counts below cover the update and the read map alone.
    // Calls still reach GL.
    GLESCallRecorder recorder(true);
    mesh.positions[0][0] = -0.5f;
    // Leaving the tangents out changes nothing in the layout, since they were dropped before too.
    // The size stays 144 bytes, which is the condition for keeping the memory.
    vbo->UpdateVertexData(mesh.Data(false));
    VertexStreams again;
    vbo->MapVertexStreamsForRead(again);
    EXPECT_EQ(again.channel[kShaderChannelVertex], streams.channel[kShaderChannelVertex]) << "same memory";
    float updated;
    std::memcpy(&updated, again.channel[kShaderChannelVertex], sizeof(updated));
    EXPECT_EQ(updated, -0.5f);
    vbo->UnmapVertexStreams();
    // Counted after the unmap, so an upload triggered by ending the read map would show up as a
    // second call.
    EXPECT_EQ(recorder.Count("glBufferData"), 1) << "re-uploaded by the update; a read map uploads nothing";
    EXPECT_EQ(recorder.Count("glGenBuffers"), 0) << "the GL buffer is kept";
}

TEST_F(VertexBufferTest, ABufferWithoutGLNameIsLostAndDrawsNothing)
{
    QuadMesh mesh;
    std::unique_ptr<VBO> vbo(Device().CreateVBO());
    // Has to be in place before the first update, because that is where the missing name must be
    // met.
    GLESCallRecorder recorder(false); // glGenBuffers answers no name
    vbo->UpdateVertexData(mesh.Data(false));
    vbo->UpdateIndexData(mesh.Data(false));
    EXPECT_TRUE(vbo->IsVertexBufferLost());
    vbo->DrawVBO(NaturalChannels(kShaderChannelVertexMask), 0, 6, false, 2, 0, 4, 0);
    EXPECT_EQ(recorder.Count("glDrawElements"), 0);
    // An update that reached no GL buffer must not count as an upload in the frame statistics.
    EXPECT_EQ(Device().GetFrameStats().vertexBufferUploads, 0);
}

TEST_F(VertexBufferTest, ASecondIdenticalDrawMakesNoEnableOrDisableCall)
{
    // Vertex-array objects would hold the enabled arrays themselves; with them off, the device has
    // to track the client state, and that tracking is what the test watches.
    GetGraphicsCaps().hasVertexArrayObject = false;
    QuadMesh mesh;
    std::unique_ptr<VBO> vbo(Device().CreateVBO());
    vbo->UpdateVertexData(mesh.Data(false));
    vbo->UpdateIndexData(mesh.Data(false));
    const ChannelAssigns channels = NaturalChannels(kShaderChannelVertexMask | kShaderChannelColorMask);
    GLESCallRecorder recorder(true);
    vbo->DrawVBO(channels, 0, 6, false, 2, 0, 4, 0);
    // One call for the position array and one for the colour array; the mesh's normals and texture
    // coordinates are not bound and stay off.
    EXPECT_EQ(recorder.Count("glEnableClientState"), 2);
    recorder.Clear();
    vbo->DrawVBO(channels, 0, 6, false, 2, 0, 4, 0);
    // The first draw left the right arrays enabled, so a repeat has nothing to switch. Clearing
    // the recorder before it keeps the first draw's calls out of the sum.
    EXPECT_EQ(recorder.Count("glEnableClientState") + recorder.Count("glDisableClientState"), 0);
    EXPECT_EQ(recorder.Count("glEnable") + recorder.Count("glDisable"), 0);
    EXPECT_EQ(recorder.Count("glDrawElements", {GL_TRIANGLES, 6, GL_UNSIGNED_SHORT}), 1);

    recorder.Clear();
    vbo->DrawVBO(NaturalChannels(kShaderChannelVertexMask), 0, 6, false, 2, 0, 4, 0);
    EXPECT_EQ(recorder.Count("glDisableClientState"), 1);
    EXPECT_EQ(recorder.Count("glDisableClientState", {GL_COLOR_ARRAY}), 1) << "only the colour array goes";
    EXPECT_EQ(recorder.Count("glEnableClientState"), 0);

    recorder.Clear();
    // The last argument is the mask of channels the mesh lacks. Colour is bound here but reported
    // missing, and the draw before turned its array off, so no enable is due.
    vbo->DrawVBO(channels, 0, 6, false, 2, 0, 4, kShaderChannelColorMask);
    EXPECT_EQ(recorder.Count("glEnableClientState"), 0) << "a missing channel's array stays off";
    // The recorder was cleared between draws but the frame statistics were not: four draws of two
    // triangles give 8.
    EXPECT_EQ(Device().GetFrameStats().drawCalls, 4);
    EXPECT_EQ(Device().GetFrameStats().triangles, 8);
}

TEST_F(VertexBufferTest, VertexArrayObjectsAreMadeOncePerSourceMask)
{
    if (!GetGraphicsCaps().hasVertexArrayObject)
        GTEST_SKIP() << "the driver has no vertex-array objects";
    QuadMesh mesh;
    std::unique_ptr<VBO> vbo(Device().CreateVBO());
    vbo->UpdateVertexData(mesh.Data(false));
    vbo->UpdateIndexData(mesh.Data(false));
    const ChannelAssigns channels = NaturalChannels(kShaderChannelVertexMask | kShaderChannelColorMask);
    // The calls must reach GL, since the second draw depends on a real vertex-array name made by
    // the first.
    GLESCallRecorder recorder(true);
    vbo->DrawVBO(channels, 0, 6, false, 2, 0, 4, 0);
    vbo->DrawVBO(channels, 0, 6, false, 2, 0, 4, 0);
    // Both draws use the same channels and therefore the same source mask, so one object serves
    // them.
    EXPECT_EQ(recorder.Count("glGenVertexArraysOES"), 1);
    EXPECT_EQ(recorder.Count("glVertexPointer"), 1) << "the second draw uses the recorded arrays";
    EXPECT_EQ(recorder.Count("glDrawElements"), 2);
    recorder.Clear();
    vbo->UpdateVertexData(mesh.Data(false));
    // A recorded array set refers to the buffer as it was laid out; after an update it must be
    // dropped and made again by the next draw.
    EXPECT_EQ(recorder.Count("glDeleteVertexArraysOES"), 1) << "new data forgets the recorded arrays";
}

TEST_F(VertexBufferTest, AMeshQuadWithColoursAndTextureCoordinatesDraws)
{
    GfxDeviceGLES& device = Device();
    device.Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    device.SetBlendState(device.CreateBlendState(GfxBlendState()), 0.0f);
    GfxRasterState noCull;
    // Without culling the winding of the two triangles cannot decide whether the quad appears.
    noCull.cullMode = kCullOff;
    device.SetRasterState(device.CreateRasterState(noCull));
    const uint8_t texels[8] = {255, 255, 255, 255, 255, 0, 0, 255}; // white | red
    // The returned name is not needed: the draw uses the texture because it is still bound.
    MakeTwoTexelTexture(device, texels);
    QuadMesh mesh;
    std::unique_ptr<VBO> vbo(device.CreateVBO());
    vbo->UpdateVertexData(mesh.Data(true));
    vbo->UpdateIndexData(mesh.Data(true));
    vbo->DrawVBO(NaturalChannels(kShaderChannelVertexMask | kShaderChannelColorMask | kShaderChannelTexCoord0Mask), 0,
                 6, false, 2, 0, 4, 0);
    // The texture modulated by the vertex colour (255, 128, 255).
    EXPECT_TRUE(ColorNear(Target().Pixel(kWidth / 4, kHeight / 2), ColorRGBA32(255, 128, 255, 255), 2)) << "white";
    // The left quarter reads the white texel, so the vertex colour shows unchanged as (255, 128,
    // 255). Here the red texel has no green or blue to modulate, so the pixel stays (255, 0, 0);
    // it proves that the coordinates reach the second texel.
    EXPECT_TRUE(ColorNear(Target().Pixel(3 * kWidth / 4, kHeight / 2), ColorRGBA32(255, 0, 0, 255), 2)) << "red";
}

TEST_F(VertexBufferTest, ChunkSizesFollowTheStrideAndRoundToEightBytes)
{
    // Stride times vertex count, rounded up to a multiple of 8: 36 * 3 = 108 becomes 112, while 12
    // * 2 = 24 already fits. A count of zero is sized as 8 vertices, 8 * 12 = 96.
    EXPECT_EQ(DynamicGLESVBO::GetChunkVertexBytes(36, 3), 112u) << "108 + 4";
    EXPECT_EQ(DynamicGLESVBO::GetChunkVertexBytes(12, 2), 24u);
    EXPECT_EQ(DynamicGLESVBO::GetChunkVertexBytes(12, 0), 96u) << "room for 8 vertices";

    // The capacities are visible on the GLES class and not through the DynamicVBO interface, hence
    // the cast.
    DynamicGLESVBO& vbo = static_cast<DynamicGLESVBO&>(Device().GetDynamicVBO());
    EXPECT_EQ(vbo.GetVertexCapacity(), 32768u);
    EXPECT_EQ(vbo.GetIndexCapacity(), 8096u);
    const unsigned stride36 =
        kShaderChannelVertexMask | kShaderChannelNormalMask | kShaderChannelColorMask | kShaderChannelTexCoord0Mask;
    void* vertices = nullptr;
    void* indices = nullptr;
    // Needs 112 bytes of vertices and 6 of indices, far below the starting capacities.
    ASSERT_TRUE(vbo.GetChunk(stride36, 3, 3, kDrawIndexedTriangles, &vertices, &indices));
    EXPECT_EQ(vbo.GetVertexCapacity(), 32768u) << "capacities never shrink";
    // 1001 * 36 = 36036 bytes round up to 36040, and 5000 indices of two bytes need 10000. Both
    // exceed the starting capacities, so both blocks grow.
    ASSERT_TRUE(vbo.GetChunk(stride36, 1001, 5000, kDrawIndexedTriangles, &vertices, &indices));
    EXPECT_EQ(vbo.GetVertexCapacity(), 36040u) << "36036 + 4";
    EXPECT_EQ(vbo.GetIndexCapacity(), 10000u) << "16-bit indices";
    // 6000 indices would need 12000 bytes, more than there is, so an unchanged capacity proves
    // that the count is ignored for quads.
    ASSERT_TRUE(vbo.GetChunk(stride36, 10, 6000, kDrawQuads, &vertices, &indices));
    EXPECT_EQ(vbo.GetIndexCapacity(), 10000u) << "quads take no index memory";
}

TEST_F(VertexBufferTest, AChunkThatCannotGrowSkipsTheDrawAndKeepsTheOldMemory)
{
    DynamicGLESVBO& vbo = static_cast<DynamicGLESVBO&>(Device().GetDynamicVBO());
    void* vertices = nullptr;
    // Quads need no index memory, so a null index pointer is accepted.
    ASSERT_TRUE(vbo.GetChunk(kShaderChannelVertexMask, 4, 0, kDrawQuads, &vertices, nullptr));
    void* const oldMemory = vertices;
    DynamicGLESVBO::SetReallocForTests(&FailingRealloc);
    gFailingReallocCalled = nullptr;
    void* grown = nullptr;
    // 100000 vertices of 12 bytes need 1200000, well over the 32768 held, which forces a growth.
    // EXPECT rather than ASSERT lets the test go on to restore the allocator even if this fails.
    EXPECT_FALSE(vbo.GetChunk(kShaderChannelVertexMask, 100000, 0, kDrawQuads, &grown, nullptr));
    // Null puts the normal allocator back. The hook is static, so leaving it set would break
    // growth in later tests too.
    DynamicGLESVBO::SetReallocForTests(nullptr);
    EXPECT_EQ(gFailingReallocCalled, oldMemory);
    EXPECT_EQ(grown, nullptr);
    EXPECT_EQ(vbo.GetVertexCapacity(), 32768u) << "the old block is still owned";
    GLESCallRecorder recorder(false);
    // Release and draw are called as a caller ignoring the failure would. The check after them
    // wants no GL call whatsoever, not just no draw call.
    vbo.ReleaseChunk(4, 0);
    vbo.DrawChunk(NaturalChannels(kShaderChannelVertexMask), 2);
    EXPECT_TRUE(recorder.Calls().empty()) << "nothing drawn";

    // A failed request must not block later ones: 48 bytes fit the block that was kept, so the
    // same address comes back.
    ASSERT_TRUE(vbo.GetChunk(kShaderChannelVertexMask, 4, 0, kDrawQuads, &vertices, nullptr));
    EXPECT_EQ(vertices, oldMemory) << "and lent again";
}

TEST_F(VertexBufferTest, ReleasedChunksDrawByRenderMode)
{
    DynamicVBO& vbo = Device().GetDynamicVBO();
    const ChannelAssigns channels = NaturalChannels(kShaderChannelVertexMask);
    struct ModeCase
    {
        int mode;
        int vertices, indices;
        std::string draw; // empty: nothing drawn
    };
    // The strings are prefixes of recorded calls: 4 is GL_TRIANGLES, 5 is GL_TRIANGLE_STRIP and
    // 5123 is GL_UNSIGNED_SHORT. Four quad vertices become two triangles, thus 6 indices. The
    // element calls stop before the index pointer, whose value is not fixed.
    const ModeCase cases[] = {
        {kDrawQuads, 4, 0, "glDrawElements(4, 6, 5123"},
        {kDrawQuads, 0, 0, ""},
        {kDrawTriangleStrip, 5, 0, "glDrawArrays(5, 0, 5)"},
        {kDrawIndexedTriangles, 4, 6, "glDrawElements(4, 6, 5123"},
        {kDrawIndexedTriangles, 4, 0, ""},
        {kDrawIndexedTriangleStrip, 4, 4, "glDrawElements(5, 4, 5123"},
    };
    for (const ModeCase& c : cases)
    {
        void* vertices = nullptr;
        void* indices = nullptr;
        // Room for 8 vertices and 8 indices is requested whatever the case releases, so the counts
        // passed to ReleaseChunk must be what decides the draw.
        ASSERT_TRUE(vbo.GetChunk(kShaderChannelVertexMask, 8, 8, c.mode, &vertices, &indices));
        std::memset(vertices, 0, 8 * 12);
        // The pointer is null for modes without index memory, such as quads.
        if (indices)
            std::memset(indices, 0, 8 * 2);
        vbo.ReleaseChunk(c.vertices, c.indices);
        GLESCallRecorder recorder(false);
        vbo.DrawChunk(channels, 2);
        std::string drawn;
        // Keeps the last call whose name starts with glDraw, or an empty string if there was none.
        for (const std::string& call : recorder.Strings())
            if (call.rfind("glDraw", 0) == 0)
                drawn = call;
        EXPECT_EQ(drawn.substr(0, c.draw.size()), c.draw) << "mode " << c.mode;
        // For an empty expectation the comparison above is trivially true, as it compares two
        // empty strings; this line is what catches an unwanted draw.
        EXPECT_EQ(drawn.empty(), c.draw.empty()) << "mode " << c.mode;
    }
}

TEST_F(VertexBufferTest, TexGenFromNormalsFeedsNormalsAsTextureCoordinates)
{
    Device().SetTexture(1, Device().CreateTextureID(), kTexDim2D);
    // Sphere mapping on unit 1 takes its coordinates from normals, which the draw must supply
    // although no texture coordinate channel is bound.
    Device().SetTextureTransform(1, kTexDim2D, kTexGenSphereMap, true, Matrix4x4f());
    DynamicVBO& vbo = Device().GetDynamicVBO();
    void* vertices = nullptr;
    ASSERT_TRUE(
        vbo.GetChunk(kShaderChannelVertexMask | kShaderChannelNormalMask, 4, 0, kDrawQuads, &vertices, nullptr));
    std::memset(vertices, 0, 4 * 24);
    vbo.ReleaseChunk(4, 0);
    GLESCallRecorder recorder(false);
    vbo.DrawChunk(NaturalChannels(kShaderChannelVertexMask | kShaderChannelNormalMask), 2);
    EXPECT_EQ(recorder.Count("glClientActiveTexture", {GL_TEXTURE1}), 1);
    // The stride is 24, 12 bytes of position and 12 of normal, and the pointer has three
    // components instead of the usual two.
    ASSERT_EQ(recorder.Count("glTexCoordPointer", {3, GL_FLOAT, 24}), 1) << "three floats of the normal";
    // The normals still go up as normals as well; feeding the texture unit does not replace that.
    EXPECT_EQ(recorder.Count("glNormalPointer"), 1);
}

TEST_F(VertexBufferTest, TextureCoordinatesOfUnitsAboveOneNeedMoreThanTwoUnits)
{
    // Kept across InvalidateState below: the buffer stays valid.
    DynamicVBO& vbo = Device().GetDynamicVBO();
    // One source channel feeds two targets, texture units 0 and 2, so the number of coordinate
    // pointers shows which units were served.
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);
    channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord2);
    for (int units : {2, 4})
    {
        // With 2 units, unit 2 does not exist and one pointer is set; with 4 it does and there are
        // two. The stride is 12 bytes of position plus 8 of coordinates.
        GetGraphicsCaps().maxTexUnits = units;
        void* vertices = nullptr;
        ASSERT_TRUE(
            vbo.GetChunk(kShaderChannelVertexMask | kShaderChannelTexCoord0Mask, 4, 0, kDrawQuads, &vertices, nullptr));
        std::memset(vertices, 0, 4 * 20);
        vbo.ReleaseChunk(4, 0);
        GLESCallRecorder recorder(false);
        vbo.DrawChunk(channels, 2);
        EXPECT_EQ(recorder.Count("glClientActiveTexture", {GL_TEXTURE2}), units > 2 ? 1 : 0) << units << " units";
        EXPECT_EQ(recorder.Count("glTexCoordPointer", {2, GL_FLOAT, 20}), units > 2 ? 2 : 1) << units << " units";
        Device().InvalidateState(); // forget the enabled arrays between the two
    }
}
