#pragma once

// Texture upload on the OpenGL ES device: per texture format, the GL triple
// it goes up with or the format it is converted to first; block formats the
// driver cannot take are decoded in software. The device's UploadTexture2D
// and UploadTextureSubData2D (TexturesGLES.cpp) use these.

namespace Mirel
{

struct GraphicsCaps;

// Where upload messages say they come from.
extern const char* const kTexturesGLESSource;

// One row of the upload table; an internal format of 0 or below means the
// format never goes up unchanged. A fallback of 0 means RGBA32.
struct TextureUploadFormatGLES
{
    int internalFormat;
    int format;
    int type;
    int fallback;
};
// Codes 0 to 36; any other code gets the all-zero row.
const TextureUploadFormatGLES& GetTextureUploadFormatGLES(int format);

// The format a texture of this format goes up in. uploadCompressed: that
// format is a block format the driver takes; decompress: the data must be
// decoded to RGBA32 first (a console warning says so, per family).
int ChooseUploadFormat(int format, bool& uploadCompressed, bool& decompress);

// Clears the support flags of block formats that the driver names among its
// extensions but refuses when given data (Mesa's OpenGL ES 1.1 context names
// S3TC and answers GL_INVALID_ENUM): each claimed format is tried once on a
// scratch texture. Run with the context current, while the caps are filled.
void ProbeCompressedTextureUploads(GraphicsCaps& caps);

} // namespace Mirel
