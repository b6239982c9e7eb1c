// The ETC1 decoder against the driver's own: the same blocks uploaded as an
// ETC1 texture, drawn texel for pixel and read back, must give exactly the
// decoder's pixels.

#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "support/HeadlessFramebuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Mirel;

namespace
{

// Compares the ETC1 decoder with the driver over four repeatable random images. RandomBlocks makes
// the compressed data, DecompressNativeTextureFormat decodes it in memory, and DrawAndRead uploads
// the same bytes and reads back what the driver draws. Texture, framebuffer and decoded image
// share one size, so byte i means the same channel of the same texel in both results. The
// framebuffer must exist first, since the GL calls need its context.
constexpr int kSize = 16;

std::vector<uint8_t> RandomBlocks(uint32_t seed)
{
    // ETC1 stores 4 x 4 texels in 8 bytes: 16 x 16 texels take 16 blocks, 128 bytes in all.
    std::vector<uint8_t> bytes(size_t(CalculateImageSize(kSize, kSize, kTexFormatETC_RGB4)));
    for (uint8_t& byte : bytes)
    {
        // Wrapping at 32 bits is defined for unsigned values, so a failing seed named in a message
        // can be run again with the same blocks.
        seed = seed * 1664525u + 1013904223u;
        byte = uint8_t(seed >> 24);
    }
    return bytes;
}

// Draws the texture over the whole framebuffer, one texel a pixel.
std::vector<uint8_t> DrawAndRead(const std::vector<uint8_t>& blocks)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // An upload error is not looked at here; it stays recorded until the caller's glGetError after
    // the read.
    glCompressedTexImage2D(GL_TEXTURE_2D, 0, GL_ETC1_RGB8_OES, kSize, kSize, 0, GLsizei(blocks.size()), blocks.data());
    // Only level 0 exists, and the default minifying filter would need the smaller levels to draw
    // the texture at all.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    // With both matrices at identity, corners at -1 and 1 are the framebuffer's edges, so each
    // pixel centre falls on a texel centre.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const GLfloat vertices[] = {-1, -1, 1, -1, -1, 1, 1, 1};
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

} // namespace

TEST(ETC1Decoder, MatchesTheDriversDecodeOfTheSameBlocks)
{
    HeadlessFramebuffer framebuffer;
    if (!framebuffer.Create(kSize, kSize))
        GTEST_SKIP() << "no headless OpenGL ES context";
    // The extension string can be read only with a current context, so this has to follow Create.
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (extensions == nullptr || !std::strstr(extensions, "GL_OES_compressed_ETC1_RGB8_texture"))
        GTEST_SKIP() << "the driver has no ETC1 textures";

    for (uint32_t seed : {1u, 2u, 3u, 4u})
    {
        const std::vector<uint8_t> blocks = RandomBlocks(seed);
        std::vector<uint8_t> decoded(kSize * kSize * 4);
        ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatETC_RGB4, kSize, kSize, blocks.data(), kSize, kSize,
                                                  decoded.data()));
        const std::vector<uint8_t> drawn = DrawAndRead(blocks);
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        int different = 0;
        // Counts differing bytes, alpha included, out of 16 * 16 * 4 = 1024; one message per seed
        // replaces up to 1024 failures.
        for (size_t i = 0; i < drawn.size(); ++i)
            different += drawn[i] != decoded[i];
        EXPECT_EQ(different, 0) << "seed " << seed << ": first pixel drawn " << int(drawn[0]) << "," << int(drawn[1])
                                << "," << int(drawn[2]) << ", decoded " << int(decoded[0]) << "," << int(decoded[1])
                                << "," << int(decoded[2]);
    }
}
