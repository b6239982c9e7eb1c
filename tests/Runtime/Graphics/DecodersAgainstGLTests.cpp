// The ETC1 and DXT decoders against the driver's own: the same blocks
// uploaded as a compressed texture, drawn texel for pixel and read back, must
// give exactly the decoder's pixels.

#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "tests/support/GLTestFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Mirel;

namespace
{

// Checks the decoders of compressed textures by taking the driver's decoding as the truth.
// RandomBlocks makes repeatable block data, the decoder under test turns it into RGBA bytes, and
// DrawAndRead has the driver decode the same data by drawing it; ExpectSameAsDriver compares the
// two byte by byte. One size serves for texture, framebuffer and output, which keeps texels and
// pixels in step. A context has to be current before the extension check or any drawing.
constexpr int kSize = 16;

std::vector<uint8_t> RandomBlocks(uint32_t seed, int format)
{
    // Both formats used here store a 4 x 4 block in 8 bytes, so 16 x 16 texels are 16 blocks, or
    // 128 bytes.
    std::vector<uint8_t> bytes(size_t(CalculateImageSize(kSize, kSize, format)));
    for (uint8_t& byte : bytes)
    {
        // The unsigned product wraps at 32 bits, so a seed gives the same bytes on each run: seed
        // 1 becomes 1015568748, whose top byte is 60.
        seed = seed * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat after short
        // periods.
        byte = uint8_t(seed >> 24);
    }
    return bytes;
}

// Draws the texture over the whole framebuffer, one texel a pixel; nothing
// when the driver refuses the upload.
std::vector<uint8_t> DrawAndRead(const std::vector<uint8_t>& blocks, GLenum internalFormat)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glCompressedTexImage2D(GL_TEXTURE_2D, 0, internalFormat, kSize, kSize, 0, GLsizei(blocks.size()), blocks.data());
    // glGetError also reports errors left by earlier calls, so none may be pending on entry, or a
    // good upload counts as refused.
    if (glGetError() != GL_NO_ERROR)
    {
        glDeleteTextures(1, &texture);
        return {};
    }
    // The default minifying filter wants mip levels, and with level 0 alone the texture would be
    // incomplete and not drawn. Nearest sampling also keeps neighbouring texels from mixing.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Replacing takes the texel's colour as it is, without multiplying it by the current colour.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const GLfloat vertices[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    // Coordinate (0, 0) sits at the lower left corner, where glReadPixels starts, so the first
    // texel row comes back first, in the decoder's order.
    const GLfloat coordinates[] = {0, 0, 1, 0, 0, 1, 1, 1};
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, vertices);
    glTexCoordPointer(2, GL_FLOAT, 0, coordinates);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    std::vector<uint8_t> pixels(kSize * kSize * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glDeleteTextures(1, &texture);
    return pixels;
}

bool HasExtension(const char* name)
{
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // glGetString gives null when no context is current, which counts here as lacking the
    // extension.
    return extensions != nullptr && std::strstr(extensions, name) != nullptr;
}

// Counts the bytes where the driver and the decoder differ over four random
// images.
template <class Decode>
void ExpectSameAsDriver(int format, GLenum internalFormat, Decode decode)
{
    // ASSERT_TRUE and GTEST_SKIP return from the function they stand in, so this helper has to be
    // void, and a refusal at the first seed ends the loop.
    for (uint32_t seed : {1u, 2u, 3u, 4u})
    {
        const std::vector<uint8_t> blocks = RandomBlocks(seed, format);
        std::vector<uint8_t> decoded(kSize * kSize * 4);
        ASSERT_TRUE(decode(blocks.data(), decoded.data()));
        const std::vector<uint8_t> drawn = DrawAndRead(blocks, internalFormat);
        // Mesa's OpenGL ES 1.1 context names the S3TC extensions and still
        // refuses their formats.
        if (drawn.empty())
            GTEST_SKIP() << "the driver refuses format " << std::hex << internalFormat;
        // An error in drawing or reading would leave the zeros of the pixel buffer to be compared.
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        int different = 0;
        for (size_t i = 0; i < drawn.size(); ++i)
            different += drawn[i] != decoded[i];
        EXPECT_EQ(different, 0) << "format " << format << ", seed " << seed << ": first pixel drawn " << int(drawn[0])
                                << "," << int(drawn[1]) << "," << int(drawn[2]) << ", decoded " << int(decoded[0])
                                << "," << int(decoded[1]) << "," << int(decoded[2]);
    }
}

} // namespace

TEST(ETC1Decoder, MatchesTheDriversDecodeOfTheSameBlocks)
{
    HeadlessGLTarget target;
    if (!target.Create(kSize, kSize))
        GTEST_SKIP() << "no headless OpenGL ES context";
    if (!HasExtension("GL_OES_compressed_ETC1_RGB8_texture"))
        GTEST_SKIP() << "the driver has no ETC1 textures";
    ExpectSameAsDriver(
        kTexFormatETC_RGB4, GL_ETC1_RGB8_OES,
        [](const uint8_t* blocks, uint8_t* pixels)
        { return DecompressNativeTextureFormat(kTexFormatETC_RGB4, kSize, kSize, blocks, kSize, kSize, pixels); });
}

TEST(DXTDecoder, DXT1MatchesTheDriversDecodeOfTheSameBlocks)
{
    // The target stays alive until the test ends, so its context outlasts the GL calls made in the
    // helper.
    HeadlessGLTarget target;
    if (!target.Create(kSize, kSize))
        GTEST_SKIP() << "no headless OpenGL ES context";
    if (!HasExtension("GL_EXT_texture_compression_dxt1"))
        GTEST_SKIP() << "the driver has no DXT1 textures";
    // The RGB variant of DXT1 has no transparency: the fourth index of a three-colour block is
    // opaque black. As alpha bytes are compared too, the decoder must give 255 there.
    ExpectSameAsDriver(kTexFormatDXT1, GL_COMPRESSED_RGB_S3TC_DXT1_EXT,
                       [](const uint8_t* blocks, uint8_t* pixels)
                       { return DecompressDXTImage(kTexFormatDXT1, kSize, kSize, blocks, kSize, kSize, pixels); });
}
