/*
 * Sends texture pixels to GL ES, converting them on the CPU when the device cannot take their
 * format. ChooseUploadFormat combines a fixed table with the capability flags to pick the format
 * GL receives, and PrepareLevel then decodes, converts or reorders one level into a work buffer,
 * or passes the source through. Both the full upload, which walks the mip chain from largest to
 * smallest, and the rectangle update go through these two steps. Both need the texture conversions
 * installed and log an error without them. ProbeCompressedTextureUploads corrects the capability
 * flags by trying small compressed uploads against the live context.
 */
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureConversions.h"
#include "Runtime/GfxDevice/opengles/GLESDispatch.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace Mirel
{

const char* const kTexturesGLESSource = "Runtime/GfxDevice/opengles/TexturesGLES";

namespace
{

// Texture format codes this file names.
enum
{
    kFormatARGB4444 = 2,
    kFormatRGBA32 = 4,
    kFormatDXT1 = 10,
    kFormatDXT3 = 11,
    kFormatDXT5 = 12,
    kFormatLastTiled = 20,
    kFormatPVRTCFirst = 30,
    kFormatPVRTCLast = 33,
    kFormatETC = 34,
    kFormatATCFirst = 35,
    kFormatATCLast = 36,
    kFormatCount = 37,
};

constexpr int kMaxLevelAPPLE = 0x813D; // GL_TEXTURE_MAX_LEVEL_APPLE

// Each row holds internal format, format, type and fallback code. An internal format of 0 or below
// means GL cannot take the code directly; a fallback of 0 means RGBA32 is used instead. Block
// formats carry -1 for format and type because a compressed upload has no such arguments.
const TextureUploadFormatGLES kUploadFormats[kFormatCount] = {
    {0, 0, 0, 0},                                                  // 0
    {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 0},                     // 1 Alpha8
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 0},              // 2 ARGB4444
    {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, 0},                         // 3 RGB24
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 0},                       // 4 RGBA32
    {-1, -1, -1, 4},                                               // 5 ARGB32
    {0, 0, 0, 4},                                                  // 6 four floats
    {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 0},                  // 7 RGB565
    {-1, -1, -1, 3},                                               // 8 three bytes
    {-1, -1, -1, 1},                                               // 9 two bytes
    {GL_COMPRESSED_RGB_S3TC_DXT1_EXT, -1, -1, 0},                  // 10 DXT1
    {0x83F2 /* GL_COMPRESSED_RGBA_S3TC_DXT3_EXT */, -1, -1, 0},    // 11 DXT3
    {0x83F3 /* GL_COMPRESSED_RGBA_S3TC_DXT5_EXT */, -1, -1, 0},    // 12 DXT5
    {0, 0, 0, 0},                                                  // 13
    {0, 0, 0, 0},                                                  // 14
    {0, 0, 0, 0},                                                  // 15
    {0, 0, 0, 0},                                                  // 16
    {0, 0, 0, 0},                                                  // 17
    {0, 0, 0, 0},                                                  // 18
    {0, 0, 0, 0},                                                  // 19
    {0, 0, 0, 0},                                                  // 20
    {0, 0, 0, 0},                                                  // 21
    {0, 0, 0, 0},                                                  // 22
    {0, 0, 0, 0},                                                  // 23
    {0, 0, 0, 0},                                                  // 24
    {0, 0, 0, 0},                                                  // 25
    {0, 0, 0, 0},                                                  // 26
    {0, 0, 0, 0},                                                  // 27
    {0, 0, 0, 0},                                                  // 28
    {0, 0, 0, 0},                                                  // 29
    {0x8C01 /* GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG */, -1, -1, 0},  // 30
    {0x8C03 /* GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG */, -1, -1, 0}, // 31
    {0x8C00 /* GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG */, -1, -1, 0},  // 32
    {0x8C02 /* GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG */, -1, -1, 0}, // 33
    {0x8D64 /* GL_ETC1_RGB8_OES */, -1, -1, 0},                    // 34
    {-1, -1, -1, 0},                                               // 35 ATC_RGB4
    {-1, -1, -1, 0},                                               // 36 ATC_RGBA8
};

// Codes 10 to 20 and 30 to 36. Table rows 13 to 20 have no GL format, so those codes always take
// the decoding path.
bool IsBlockFormat(int format)
{
    return (format >= kFormatDXT1 && format <= kFormatLastTiled) ||
           (format >= kFormatPVRTCFirst && format <= kFormatATCLast);
}

void ReportUploadError(const char* message, int line)
{
    ReportLogMessage(message, 0, kTexturesGLESSource, line, kLogModeError, 0, 0);
}

// A level of a format that can be neither uploaded nor decoded here is
// uploaded black; said once per format for the process.
void ReportUndecodableOnce(int format)
{
    // One flag per format code lasts as long as the process; codes outside the table are dropped
    // without a message.
    static bool reported[kFormatCount] = {};
    if (format < 0 || format >= kFormatCount || reported[format])
        return;
    reported[format] = true;
    char message[160];
    std::snprintf(message, sizeof(message),
                  "Texture format %d can neither be uploaded nor decoded on this device; its textures are black",
                  format);
    ReportLogMessage(message, 0, kTexturesGLESSource, 240, kLogModeWarning, 0, 0);
}

// 16-bit ARGB (alpha in the top nibble) into GL's RGBA order, as
// little-endian words.
void ReorderARGB4444(const uint8_t* source, uint8_t* destination, int pixelCount)
{
    for (int i = 0; i < pixelCount; ++i)
    {
        const uint16_t v = uint16_t(source[2 * i] | (source[2 * i + 1] << 8));
        // Rotates the word left by one nibble: 0xF123 becomes 0x1230 | 0x000F = 0x123F, moving
        // alpha F from the top to the bottom. The cast drops the bits shifted out above 16.
        const uint16_t rgba = uint16_t((v << 4) | (v >> 12));
        destination[2 * i] = uint8_t(rgba & 0xFF);
        destination[2 * i + 1] = uint8_t(rgba >> 8);
    }
}

// Bytes of one pixel of the uncompressed formats the device takes.
int UploadBytesPerPixel(int format)
{
    switch (format)
    {
    case 1:
        return 1;
    case 2:
    case 7:
        return 2;
    case 3:
        return 3;
    case 4:
        return 4;
    default:
        return 4;
    }
}

// Makes the level's pixels ready for GL in the upload format: decoded,
// converted or reordered into the work buffer, or the source itself.
const uint8_t* PrepareLevel(const TextureConversions& conversions, const uint8_t* source, int sourceFormat,
                            int uploadFormat, bool decompress, int width, int height, std::vector<uint8_t>& buffer)
{
    // Grows the buffer but never shrinks it. Growing may move the memory, so a pointer returned
    // for one level is good only until the next level is prepared.
    auto reserve = [&](size_t bytes)
    {
        // Allocated once, at the first level that needs it (the largest),
        // and reused by the smaller ones.
        if (buffer.size() < bytes)
            buffer.resize(bytes);
    };
    // The order of the cases matters: block data must be decoded before a plain format conversion
    // is considered, and the ARGB4444 reordering applies only when source and upload format are
    // the same.
    if (decompress)
    {
        // Four bytes per pixel are enough because every block format has fallback 0 in the table,
        // so decoding always goes with an RGBA32 upload.
        reserve(size_t(width) * size_t(height) * 4);
        if (!conversions.decompress(sourceFormat, width, height, source, buffer.data()))
        {
            // Defined pixels rather than whatever the buffer held.
            std::memset(buffer.data(), 0, size_t(width) * size_t(height) * 4);
            ReportUndecodableOnce(sourceFormat);
        }
        // The decoder writes red, green, blue, alpha already: no channel
        // swap for any DXT variant.
        return buffer.data();
    }
    if (uploadFormat != sourceFormat)
    {
        // The converter may write one pixel past the last row.
        reserve(size_t(width) * size_t(height + 1) * size_t(UploadBytesPerPixel(uploadFormat)));
        // Reached by formats with a fallback, such as code 8, uploaded as code 3. At 64 x 64 the
        // buffer then holds 64 * 65 * 3 = 12480 bytes, including the spare row.
        conversions.convert(sourceFormat, source, uploadFormat, buffer.data(), width, height);
        return buffer.data();
    }
    if (sourceFormat == kFormatARGB4444)
    {
        reserve(size_t(width) * size_t(height) * 2);
        ReorderARGB4444(source, buffer.data(), width * height);
        return buffer.data();
    }
    // No copy is made here: the result points into the caller's data, which must stay valid until
    // GL has read it.
    return source;
}

} // namespace

// Codes outside the table get row 0, which has no GL format, so the reference is valid for any
// input and callers can test internalFormat.
const TextureUploadFormatGLES& GetTextureUploadFormatGLES(int format)
{
    return kUploadFormats[(format >= 0 && format < kFormatCount) ? format : 0];
}

// Returns the format to send and sets both flags on every path. Unsupported DXT5 (12) gives RGBA32
// with decompress set; code 8 gives its fallback 3 with both flags false, leaving the work to the
// converter; unsupported RGB565 (7) has no fallback and gives RGBA32.
int ChooseUploadFormat(int format, bool& uploadCompressed, bool& decompress)
{
    uploadCompressed = IsBlockFormat(format);
    decompress = false;
    const TextureUploadFormatGLES& row = GetTextureUploadFormatGLES(format);
    const GraphicsCaps& caps = GetGraphicsCaps();
    // The table must name a GL format and the device must report support. The range is checked
    // before the code indexes the capability array.
    if (row.internalFormat > 0 && format >= 0 && format < kTextureFormatFlagCount && caps.supportsTextureFormat[format])
        return format;
    if (IsBlockFormat(format))
    {
        // The data leaves as plain pixels after decoding, so the caller has to use glTexImage2D
        // rather than the compressed call.
        uploadCompressed = false;
        decompress = true;
        if (format >= kFormatPVRTCFirst && format <= kFormatPVRTCLast)
            PrintConsoleLevel5("WARNING: PVRTC texture format is not supported, decompressing texture\n");
        else if (format >= kFormatDXT1 && format <= kFormatDXT5)
            PrintConsoleLevel5("WARNING: DXT texture format is not supported, decompressing texture\n");
        else if (format == kFormatETC)
            PrintConsoleLevel5("WARNING: ETC texture format is not supported, decompressing texture\n");
        else if (format >= kFormatATCFirst && format <= kFormatATCLast)
            PrintConsoleLevel5("WARNING: ATC texture format is not supported, decompressing texture\n");
    }
    return row.fallback > 0 ? row.fallback : int(kFormatRGBA32);
}

// Expects the mip levels packed one after another in data, largest first, in the source format.
// Data that is rejected by the checks at the top leaves the texture binding as it was.
void GfxDeviceGLES::UploadTexture2D(int textureName, int dimension, const uint8_t* data, int width, int height,
                                    int format, int mipCount, bool /*recreate: every level is specified anew*/,
                                    int baseLevel, int /*lightmapFormat: nothing on this device*/)
{
    if (dimension != 2)
    {
        char message[96];
        std::snprintf(message, sizeof(message), "Incorrect texture dimension! (dimension = %d)", dimension);
        ReportUploadError(message, 182);
        return;
    }
    const TextureConversions* conversions = GetTextureConversions();
    if (conversions == nullptr)
    {
        ReportUploadError("Texture upload without the texture format conversions installed", 186);
        return;
    }
    // A texture without pixels (zero width or height) has no level to send.
    if (data == nullptr || width <= 0 || height <= 0 || mipCount <= 0)
        return;

    bool uploadCompressed = false, decompress = false;
    const int uploadFormat = ChooseUploadFormat(format, uploadCompressed, decompress);
    const TextureUploadFormatGLES& gl = GetTextureUploadFormatGLES(uploadFormat);
    SetTexture(0, textureName, dimension);
    // Rows are packed without padding. An RGB24 row 5 pixels wide takes 15 bytes, and GL's default
    // alignment of 4 would step 16.
    gGL.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    const GraphicsCaps& caps = GetGraphicsCaps();
    // Levels larger than the device takes are skipped like the base levels:
    // the first level that fits becomes GL level 0, so the texture stays
    // complete and samples.
    int oversized = 0;
    // Counts how many leading levels exceed the limit: 4096 x 1024 with a limit of 2048 gives 1.
    // It stops at the last level, so there is always one left to try.
    for (int w = width, h = height; oversized < mipCount - 1 && (w > caps.maxTextureSize || h > caps.maxTextureSize);
         ++oversized)
    {
        w = std::max(w / 2, 1);
        h = std::max(h / 2, 1);
    }
    // The larger of the two reasons to skip wins, kept within the chain. With 11 levels, baseLevel
    // 2 and one oversized level, skip is 2; source level 2 becomes GL level 0 and the highest GL
    // level is 11 - 1 - 2 = 8.
    const int skip = std::max(0, std::min(mipCount - 1, std::max(baseLevel, oversized)));
    // The highest level GL holds is the last one sent, counted from the
    // first level sent: levels beyond it would leave a mip-mapped texture
    // incomplete, and an incomplete texture does not sample at all.
    if (caps.hasMipMaxLevel)
        gGL.glTexParameteri(GL_TEXTURE_2D, GLenum(kMaxLevelAPPLE), mipCount - 1 - skip);
    // The base-2 logarithm of the largest size gives the highest level number a full mip chain can
    // have; levels beyond it are not sent.
    const int top = int(std::log(float(caps.maxTextureSize)) / std::log(2.0f));

    std::vector<uint8_t> buffer;
    const uint8_t* source = data;
    int w = width, h = height;
    for (int level = 0; level < mipCount; ++level)
    {
        const int glLevel = level - skip;
        // The size is tested again because skip cannot pass the last level: if even that one is
        // too large, nothing is sent.
        if (level >= skip && w <= caps.maxTextureSize && h <= caps.maxTextureSize)
        {
            const uint8_t* pixels = PrepareLevel(*conversions, source, format, uploadFormat, decompress, w, h, buffer);
            if (glLevel <= top)
            {
                if (uploadCompressed)
                {
                    if (gl.internalFormat <= 0)
                    {
                        char message[64];
                        std::snprintf(message, sizeof(message), "Format not supported: %d!", uploadFormat);
                        ReportUploadError(message, 301);
                        return;
                    }
                    // GL checks the byte count against the size and format, so it is computed for
                    // the upload format, which equals the source format on this path.
                    gGL.glCompressedTexImage2D(GL_TEXTURE_2D, glLevel, GLenum(gl.internalFormat), w, h, 0,
                                               conversions->calculateImageSize(w, h, uploadFormat), pixels);
                }
                else
                {
                    if (gl.internalFormat <= 0)
                    {
                        char message[64];
                        std::snprintf(message, sizeof(message), "Format not supported: %d!", uploadFormat);
                        ReportUploadError(message, 315);
                        return;
                    }
                    gGL.glTexImage2D(GL_TEXTURE_2D, glLevel, gl.internalFormat, w, h, 0, GLenum(gl.format),
                                     GLenum(gl.type), pixels);
                }
            }
        }
        // Runs for skipped levels too, or the following ones would read from the wrong place. The
        // step uses the source format, not the upload format: an 8 x 8 DXT1 level advances 32
        // bytes although its decoded pixels fill 256.
        source += conversions->calculateImageSize(w, h, format);
        // Each side stops at 1 on its own, so 8 x 2 goes to 4 x 1, 2 x 1 and 1 x 1.
        w = std::max(w / 2, 1);
        h = std::max(h / 2, 1);
    }
}

// Replaces a rectangle, in pixels of the given level, inside storage that an earlier upload has to
// have created. The same format choice is made as in UploadTexture2D, so passing the same source
// format keeps the pixels matched to that storage.
void GfxDeviceGLES::UploadTextureSubData2D(int textureName, const uint8_t* data, int mipLevel, int x, int y, int width,
                                           int height, int format)
{
    const TextureConversions* conversions = GetTextureConversions();
    if (conversions == nullptr)
    {
        ReportUploadError("Texture upload without the texture format conversions installed", 186);
        return;
    }
    if (data == nullptr || width <= 0 || height <= 0)
        return;
    bool uploadCompressed = false, decompress = false;
    const int uploadFormat = ChooseUploadFormat(format, uploadCompressed, decompress);
    const TextureUploadFormatGLES& gl = GetTextureUploadFormatGLES(uploadFormat);
    // Only block formats the device takes natively are refused here. One it does not support comes
    // back with uploadCompressed false and is decoded like any other source.
    if (uploadCompressed || gl.internalFormat <= 0)
    {
        // Block formats have no rectangle updates here.
        char message[64];
        std::snprintf(message, sizeof(message), "Format not supported: %d!", format);
        ReportUploadError(message, 330);
        return;
    }
    SetTexture(0, textureName, 2);
    gGL.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    std::vector<uint8_t> buffer;
    const uint8_t* pixels = PrepareLevel(*conversions, data, format, uploadFormat, decompress, width, height, buffer);
    gGL.glTexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, GLenum(gl.format), GLenum(gl.type), pixels);
}

// Logs an error and sends nothing; the arguments are ignored.
void GfxDeviceGLES::UploadTextureCube(int, const uint8_t*, int, int, int, int, bool)
{
    ReportLogMessage("Cube textures are not supported by OpenGLES!", 0, kGfxDeviceGLESSource, 1702, kLogModeError, 0,
                     0);
}

void GfxDeviceGLES::UploadTexture3D(int, const uint8_t*, int, int, int, int, int)
{
    ReportLogMessage("3D textures are not supported by OpenGLES!", 0, kGfxDeviceGLESSource, 1707, kLogModeError, 0, 0);
}

// Needs a current GL context. Flags are only ever cleared, never set, so formats the device does
// not claim are not tried. If caps is the device's own set of capabilities, ChooseUploadFormat
// then decodes the cleared formats instead of sending them.
void ProbeCompressedTextureUploads(GraphicsCaps& caps)
{
    // 8 x 8 pixels of every block format fit in 64 bytes.
    static const uint8_t kZeroBlocks[64] = {};
    struct Probe
    {
        int format;
        int bytes;
    };
    // An 8 x 8 image is four 4 x 4 blocks: 8 bytes each make 32, 16 bytes each make 64. The 2-bit
    // PVRTC formats 30 and 31 also need 32, because their data size is computed for at least 16 x
    // 8 pixels.
    const Probe probes[] = {{10, 32}, {11, 64}, {12, 64}, {30, 32}, {31, 32},
                            {32, 32}, {33, 32}, {34, 32}, {35, 32}, {36, 64}};
    GLuint texture = 0;
    for (const Probe& probe : probes)
    {
        const int internalFormat = GetTextureUploadFormatGLES(probe.format).internalFormat;
        if (!caps.supportsTextureFormat[probe.format])
            continue;
        // Formats 35 and 36 have no GL format in the table, so their flags are cleared without a
        // GL call.
        if (internalFormat <= 0)
        {
            caps.supportsTextureFormat[probe.format] = false;
            continue;
        }
        // Created at the first format that is really tried and reused by the rest, so a device
        // that claims none creates no texture.
        if (texture == 0)
            glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        // Old errors are cleared first, or one would be blamed on this format and turn it off. The
        // count keeps the loop finite if errors never stop.
        for (int pending = 0; pending < 16 && glGetError() != GL_NO_ERROR; ++pending)
        {
        }
        glCompressedTexImage2D(GL_TEXTURE_2D, 0, GLenum(internalFormat), 8, 8, 0, probe.bytes, kZeroBlocks);
        if (glGetError() != GL_NO_ERROR)
            caps.supportsTextureFormat[probe.format] = false;
    }
    if (texture != 0)
    {
        glBindTexture(GL_TEXTURE_2D, 0);
        glDeleteTextures(1, &texture);
    }
}

} // namespace Mirel
