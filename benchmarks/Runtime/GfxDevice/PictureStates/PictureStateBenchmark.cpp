// What one full-screen picture quad costs the software rasteriser in each
// drawing state, at 320x480 and 640x960, on one core (the rasteriser
// without threads of its own, as the player's frames are measured; set
// LP_NUM_THREADS to see it with threads). Each case changes one or a few
// things from the state the GUI draws a picture in today (an RGBA8
// texture in a power-of-two allocation, sampled point by point, one texel
// a pixel; the environment's "primary * texture, doubled" with the GUI's
// half grey in a colour array; blending by source alpha; no alpha or depth
// test; an RGBA8 renderbuffer) and is timed beside that state in the same
// run, by the processor time of the drawing thread, each iteration drawing
// both. Counters: "ns/px" (the case) and "base ns/px" (today's state),
// their "ratio", "max diff": the largest colour-channel difference between
// the case's frame and today's, drawn over the same opaque background, for
// the same picture (translucent, or opaque where the case keeps no alpha;
// 0: the same pixels), and "alpha diff", the same for the frame's alpha
// (which no screen shows).

#include "Runtime/GfxDevice/opengles/GLESExtensionFunctions.h"
#include "tests/support/HeadlessGLTarget.h"

#include <EGL/egl.h>
#include <GLES/gl.h>
#include <GLES/glext.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <time.h>
#include <vector>

using namespace Mirel;

namespace
{

enum class Format
{
    kRGBA8,
    kBGRA8,
    kRGB8,
    kLuminanceAlpha,
    kRGB565,
    kRGBA4444,
    kAlpha,
    kNone, // no texture: the quad's colour alone
};

enum class Filter
{
    kNearest,
    kBilinear,
    kMipmapped, // bilinear within the nearest mipmap level
};

enum class Environment
{
    kDoubledColorArray,  // "primary * texture, doubled", half grey per vertex
    kModulateColorArray, // texture * white per vertex
    kModulateConstant,   // texture * a constant white colour, no colour array
    kModulateTinted,     // texture * a constant tint (the case's constant colour)
    kReplace,            // the texture alone
};

enum class Blend
{
    kOff,
    kSourceAlpha,   // source alpha, one minus source alpha
    kPremultiplied, // one, one minus source alpha, over premultiplied texels
    kDarken,        // zero, one minus source alpha: the frame darkened by the alpha
};

enum class Geometry
{
    kTexelForPixel, // the picture's texels land one on each pixel
    kStretched,     // a 32 x 32 picture over the whole screen (the popup's dim)
    kHalfTexelOff,  // texel for pixel, moved by half a pixel
};

enum class Target
{
    kRGBA8Renderbuffer,
    kBGRA8Texture,
    kBGRA8TextureNoDepth, // and no depth buffer attached
    kRGBA8TextureNoDepth,
};

struct QuadState
{
    const char* name;
    Format format = Format::kRGBA8;
    Filter filter = Filter::kNearest;
    Environment environment = Environment::kDoubledColorArray;
    Blend blend = Blend::kSourceAlpha;
    bool alphaTest = false;
    bool depthTest = false;
    bool depthWrite = false;
    bool fastestHint = false; // perspective correction hint: fastest
    bool ditherOff = false;
    bool repeat = false;      // texture coordinates wrap instead of clamping
    bool drawTexture = false; // drawn by the draw-texture extension, not as a quad
    Geometry geometry = Geometry::kTexelForPixel;
    Target target = Target::kRGBA8Renderbuffer;
    bool opaquePicture = false;
    // The colour array's colour with the doubled environment, and the
    // constant of the tinted one.
    uint8_t arrayColor[4] = {128, 128, 128, 128};
    uint8_t constantColor[4] = {255, 204, 153, 255};
    // The constant colour multiplied into the texels at upload instead.
    bool bakedConstant = false;
};

QuadState Today(const char* name)
{
    QuadState state;
    state.name = name;
    return state;
}

std::vector<QuadState> Cases()
{
    std::vector<QuadState> cases;
    const auto add = [&](const char* name, auto change)
    {
        QuadState state = Today(name);
        change(state);
        cases.push_back(state);
    };
    add("today", [](QuadState&) {});
    // The texture's format.
    add("format/bgra8", [](QuadState& s) { s.format = Format::kBGRA8; });
    add("format/rgb8 (opaque)", [](QuadState& s) { s.format = Format::kRGB8, s.opaquePicture = true; });
    add("format/rgba8 (opaque)", [](QuadState& s) { s.opaquePicture = true; });
    add("format/luminance-alpha", [](QuadState& s) { s.format = Format::kLuminanceAlpha; });
    add("format/565 (opaque)", [](QuadState& s) { s.format = Format::kRGB565, s.opaquePicture = true; });
    add("format/4444", [](QuadState& s) { s.format = Format::kRGBA4444; });
    add("format/untextured", [](QuadState& s) { s.format = Format::kNone; });
    // The filter.
    add("filter/bilinear", [](QuadState& s) { s.filter = Filter::kBilinear; });
    add("filter/mipmapped", [](QuadState& s) { s.filter = Filter::kMipmapped; });
    // The texture environment.
    add("env/modulate colour array", [](QuadState& s) { s.environment = Environment::kModulateColorArray; });
    add("env/modulate constant white", [](QuadState& s) { s.environment = Environment::kModulateConstant; });
    add("env/modulate constant tint", [](QuadState& s) { s.environment = Environment::kModulateTinted; });
    add("env/replace", [](QuadState& s) { s.environment = Environment::kReplace; });
    // Blending and the tests.
    add("blend/off (opaque)", [](QuadState& s) { s.blend = Blend::kOff, s.opaquePicture = true; });
    add("blend/premultiplied", [](QuadState& s) { s.blend = Blend::kPremultiplied; });
    add("alpha test", [](QuadState& s) { s.alphaTest = true; });
    add("depth test", [](QuadState& s) { s.depthTest = true; });
    add("depth test+write", [](QuadState& s) { s.depthTest = s.depthWrite = true; });
    // Hints and the rest of the fixed pipeline.
    add("hint/perspective fastest", [](QuadState& s) { s.fastestHint = true; });
    add("dither off", [](QuadState& s) { s.ditherOff = true; });
    add("wrap repeat", [](QuadState& s) { s.repeat = true; });
    add("draw texture extension", [](QuadState& s) { s.drawTexture = true; });
    add("draw texture extension+replace+blend off (opaque)",
        [](QuadState& s)
        {
            s.drawTexture = true, s.environment = Environment::kReplace, s.blend = Blend::kOff;
            s.opaquePicture = true;
        });
    // Where the texels land.
    add("geometry/stretched 32x32", [](QuadState& s) { s.geometry = Geometry::kStretched; });
    add("geometry/half texel off", [](QuadState& s) { s.geometry = Geometry::kHalfTexelOff; });
    // The colour buffer.
    add("target/bgra8", [](QuadState& s) { s.target = Target::kBGRA8Texture; });
    add("target/bgra8 no depth", [](QuadState& s) { s.target = Target::kBGRA8TextureNoDepth; });
    add("target/rgba8 no depth", [](QuadState& s) { s.target = Target::kRGBA8TextureNoDepth; });
    // Together: what a blit-like path may ask for.
    add("replace+premultiplied",
        [](QuadState& s) { s.environment = Environment::kReplace, s.blend = Blend::kPremultiplied; });
    add("replace+premultiplied+bgra8", [](QuadState& s)
        { s.environment = Environment::kReplace, s.blend = Blend::kPremultiplied, s.format = Format::kBGRA8; });
    add("replace+premultiplied+bgra8 target",
        [](QuadState& s)
        {
            s.environment = Environment::kReplace, s.blend = Blend::kPremultiplied, s.format = Format::kBGRA8;
            s.target = Target::kBGRA8Texture;
        });
    add("replace+blend off (opaque)",
        [](QuadState& s) { s.environment = Environment::kReplace, s.blend = Blend::kOff, s.opaquePicture = true; });
    add("replace+blend off+bgra8 (opaque)",
        [](QuadState& s)
        {
            s.environment = Environment::kReplace, s.blend = Blend::kOff, s.opaquePicture = true;
            s.format = Format::kBGRA8;
        });
    add("replace+blend off+bgra8 target (opaque)",
        [](QuadState& s)
        {
            s.environment = Environment::kReplace, s.blend = Blend::kOff, s.opaquePicture = true;
            s.format = Format::kBGRA8, s.target = Target::kBGRA8Texture;
        });
    add("replace+blend off+bgra8 target no depth (opaque)",
        [](QuadState& s)
        {
            s.environment = Environment::kReplace, s.blend = Blend::kOff, s.opaquePicture = true;
            s.format = Format::kBGRA8, s.target = Target::kBGRA8TextureNoDepth;
        });
    add("replace+premultiplied+bgra8 target no depth",
        [](QuadState& s)
        {
            s.environment = Environment::kReplace, s.blend = Blend::kPremultiplied, s.format = Format::kBGRA8;
            s.target = Target::kBGRA8TextureNoDepth;
        });
    add("modulate constant+premultiplied",
        [](QuadState& s) { s.environment = Environment::kModulateConstant, s.blend = Blend::kPremultiplied; });
    // The popup's dim: a 32 x 32 picture over the screen tinted clear black
    // (its colour is the tint's, its alpha the texels' by the tint's);
    // today's state with that tint beside an alpha texture that darkens what
    // is under it by a constant alpha.
    const auto dim = [](QuadState& s)
    {
        s.geometry = Geometry::kStretched;
        const uint8_t tint[4] = {0, 0, 0, 89}, doubled[4] = {0, 0, 0, 178};
        std::copy(tint, tint + 4, s.arrayColor);
        std::copy(doubled, doubled + 4, s.constantColor);
    };
    const auto dimAs = [&](Format format, Environment environment, Blend blend, bool baked)
    {
        return [=](QuadState& s)
        {
            dim(s);
            s.format = format, s.environment = environment, s.blend = blend, s.bakedConstant = baked;
        };
    };
    add("dim/today", dim);
    add("dim/alpha texture+constant+darken",
        dimAs(Format::kAlpha, Environment::kModulateTinted, Blend::kDarken, false));
    add("dim/baked alpha texture+replace+darken", dimAs(Format::kAlpha, Environment::kReplace, Blend::kDarken, true));
    add("dim/baked rgba texture+replace+premultiplied",
        dimAs(Format::kRGBA8, Environment::kReplace, Blend::kPremultiplied, true));
    add("dim/untextured constant+darken", dimAs(Format::kNone, Environment::kModulateTinted, Blend::kDarken, false));
    add("stretched+replace+premultiplied",
        [](QuadState& s)
        {
            s.geometry = Geometry::kStretched, s.environment = Environment::kReplace;
            s.blend = Blend::kPremultiplied;
        });
    return cases;
}

int NextPowerOfTwo(int v)
{
    int p = 1;
    while (p < v)
        p <<= 1;
    return p;
}

bool HasExtension(const char* name)
{
    const char* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    return all && std::strstr(all, name) != nullptr;
}

// The picture's texels, RGBA8, straight alpha: colour gradients under an
// alpha that runs from clear to opaque across, with a few opaque and clear
// bands; opaque: the same with alpha 255.
std::vector<uint8_t> PicturePixels(int width, int height, bool opaque)
{
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            uint8_t* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
            p[0] = uint8_t((x * 255) / std::max(1, width - 1));
            p[1] = uint8_t((y * 255) / std::max(1, height - 1));
            p[2] = uint8_t(((x + y) * 37) & 255);
            const int band = (y * 8) / std::max(1, height);
            p[3] = opaque || band == 0 ? 255 : band == 7 ? 0 : uint8_t((x * 255) / std::max(1, width - 1));
        }
    return pixels;
}

// The texels in the case's format and, for premultiplied blending, with
// colour times alpha. Returns GL's format and type.
std::vector<uint8_t> ConvertPixels(const std::vector<uint8_t>& rgba, Format format, bool premultiply, GLenum& glFormat,
                                   GLenum& glType)
{
    const size_t count = rgba.size() / 4;
    std::vector<uint8_t> source = rgba;
    if (premultiply)
        for (size_t i = 0; i < count; ++i)
            for (int c = 0; c < 3; ++c)
                source[i * 4 + c] = uint8_t((source[i * 4 + c] * source[i * 4 + 3] + 127) / 255);
    std::vector<uint8_t> out;
    glType = GL_UNSIGNED_BYTE;
    switch (format)
    {
    case Format::kRGBA8:
    case Format::kNone:
        glFormat = GL_RGBA;
        return source;
    case Format::kBGRA8:
        glFormat = GL_BGRA_EXT;
        out = source;
        for (size_t i = 0; i < count; ++i)
            std::swap(out[i * 4], out[i * 4 + 2]);
        return out;
    case Format::kRGB8:
        glFormat = GL_RGB;
        for (size_t i = 0; i < count; ++i)
            out.insert(out.end(), &source[i * 4], &source[i * 4 + 3]);
        return out;
    case Format::kAlpha:
        glFormat = GL_ALPHA;
        for (size_t i = 0; i < count; ++i)
            out.push_back(source[i * 4 + 3]);
        return out;
    case Format::kLuminanceAlpha:
        glFormat = GL_LUMINANCE_ALPHA;
        for (size_t i = 0; i < count; ++i)
        {
            out.push_back(source[i * 4 + 1]);
            out.push_back(source[i * 4 + 3]);
        }
        return out;
    case Format::kRGB565:
    case Format::kRGBA4444:
    {
        const bool is565 = format == Format::kRGB565;
        glFormat = is565 ? GL_RGB : GL_RGBA;
        glType = is565 ? GL_UNSIGNED_SHORT_5_6_5 : GL_UNSIGNED_SHORT_4_4_4_4;
        out.resize(count * 2);
        for (size_t i = 0; i < count; ++i)
        {
            const uint8_t* p = &source[i * 4];
            const uint16_t v =
                is565 ? uint16_t(((p[0] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[2] >> 3))
                      : uint16_t(((p[0] >> 4) << 12) | ((p[1] >> 4) << 8) | ((p[2] >> 4) << 4) | (p[3] >> 4));
            std::memcpy(&out[i * 2], &v, 2);
        }
        return out;
    }
    }
    return out;
}

// Everything one case draws with: its texture (and colour target, when it
// is not the context's renderbuffer) and its quad's arrays.
class CaseDraw
{
public:
    CaseDraw(const QuadState& state, int width, int height)
        : m_State(state)
        , m_Width(width)
        , m_Height(height)
    {
        const GLESExtensionFunctions& gl = GetGLESExtensionFunctions();
        if (state.target != Target::kRGBA8Renderbuffer)
        {
            const GLenum format = state.target == Target::kRGBA8TextureNoDepth ? GL_RGBA : GL_BGRA_EXT;
            glGenTextures(1, &m_TargetTexture);
            glBindTexture(GL_TEXTURE_2D, m_TargetTexture);
            glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), width, height, 0, format, GL_UNSIGNED_BYTE, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &m_ContextFramebuffer);
            if (state.target == Target::kBGRA8Texture)
                MakeDepthBuffer();
            gl.glGenFramebuffersOES(1, &m_Framebuffer);
            gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, m_Framebuffer);
            gl.glFramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, m_TargetTexture,
                                         0);
            if (m_Depth)
                gl.glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES,
                                                m_Depth);
            m_Ok = gl.glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES) == GL_FRAMEBUFFER_COMPLETE_OES;
            gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, GLuint(m_ContextFramebuffer));
        }
        if (state.format != Format::kNone)
            MakeTexture();
        MakeQuad();
    }
    ~CaseDraw()
    {
        const GLESExtensionFunctions& gl = GetGLESExtensionFunctions();
        if (m_Framebuffer)
        {
            gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, GLuint(m_ContextFramebuffer));
            gl.glDeleteFramebuffersOES(1, &m_Framebuffer);
            if (m_Depth)
                gl.glDeleteRenderbuffersOES(1, &m_Depth);
        }
        glDeleteTextures(1, &m_TargetTexture);
        glDeleteTextures(1, &m_Texture);
    }
    CaseDraw(const CaseDraw&) = delete;
    CaseDraw& operator=(const CaseDraw&) = delete;

    bool Ok() const { return m_Ok; }

    // Sets the case's whole state and draws its quad.
    void Draw() const
    {
        const GLESExtensionFunctions& gl = GetGLESExtensionFunctions();
        if (m_Framebuffer)
            gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, m_Framebuffer);
        Apply();
        if (m_State.drawTexture)
        {
            // The extension's crop rectangle is in texels, v up.
            const GLint crop[4] = {0, 0, m_PictureWidth, m_PictureHeight};
            glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_CROP_RECT_OES, crop);
            static const auto drawTexture = reinterpret_cast<PFNGLDRAWTEXIOESPROC>(eglGetProcAddress("glDrawTexiOES"));
            if (drawTexture)
                drawTexture(0, 0, 0, m_Width, m_Height);
        }
        else
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        if (m_Framebuffer)
            gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, GLuint(m_ContextFramebuffer));
    }

    // The case's frame over a grey background, RGBA rows bottom first.
    std::vector<uint8_t> Frame() const
    {
        const GLESExtensionFunctions& gl = GetGLESExtensionFunctions();
        if (m_Framebuffer)
            gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, m_Framebuffer);
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
        glClearDepthf(1.0f);
        glClear(GL_COLOR_BUFFER_BIT | (m_Framebuffer && !m_Depth ? 0 : GL_DEPTH_BUFFER_BIT));
        if (m_Framebuffer)
            gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, GLuint(m_ContextFramebuffer));
        Draw();
        if (m_Framebuffer)
            gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, m_Framebuffer);
        std::vector<uint8_t> pixels(size_t(m_Width) * size_t(m_Height) * 4);
        glReadPixels(0, 0, m_Width, m_Height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        if (m_Framebuffer)
            gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, GLuint(m_ContextFramebuffer));
        return pixels;
    }

private:
    void MakeDepthBuffer()
    {
        const GLESExtensionFunctions& gl = GetGLESExtensionFunctions();
        gl.glGenRenderbuffersOES(1, &m_Depth);
        gl.glBindRenderbufferOES(GL_RENDERBUFFER_OES, m_Depth);
        gl.glRenderbufferStorageOES(GL_RENDERBUFFER_OES, GL_DEPTH_COMPONENT16_OES, m_Width, m_Height);
    }

    void MakeTexture()
    {
        const bool stretched = m_State.geometry == Geometry::kStretched;
        m_PictureWidth = stretched ? 32 : m_Width;
        m_PictureHeight = stretched ? 32 : m_Height;
        m_AllocationWidth = NextPowerOfTwo(m_PictureWidth);
        m_AllocationHeight = NextPowerOfTwo(m_PictureHeight);
        std::vector<uint8_t> picture = PicturePixels(m_PictureWidth, m_PictureHeight, m_State.opaquePicture);
        if (m_State.bakedConstant)
            for (size_t i = 0; i < picture.size(); ++i)
                picture[i] = uint8_t((picture[i] * m_State.constantColor[i % 4] + 127) / 255);
        GLenum format = GL_RGBA, type = GL_UNSIGNED_BYTE;
        const std::vector<uint8_t> texels =
            ConvertPixels(picture, m_State.format, m_State.blend == Blend::kPremultiplied, format, type);
        glGenTextures(1, &m_Texture);
        glBindTexture(GL_TEXTURE_2D, m_Texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // The picture in the corner of its power-of-two allocation, as the
        // engine uploads a picture whose sides are not powers of two.
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), m_AllocationWidth, m_AllocationHeight, 0, format, type, nullptr);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, m_PictureWidth, m_PictureHeight, format, type, texels.data());
        const bool mipmapped = m_State.filter == Filter::kMipmapped;
        if (mipmapped)
            glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
        if (mipmapped)
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, m_PictureWidth, m_PictureHeight, format, type, texels.data());
        const GLint mag = m_State.filter == Filter::kNearest ? GL_NEAREST : GL_LINEAR;
        const GLint min = mipmapped ? GL_LINEAR_MIPMAP_NEAREST : mag;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
        const GLint wrap = m_State.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        glBindTexture(GL_TEXTURE_2D, 0);
    }

    void MakeQuad()
    {
        const float w = float(m_Width), h = float(m_Height);
        const float off = m_State.geometry == Geometry::kHalfTexelOff ? 0.5f : 0.0f;
        const float positions[8] = {off, off, w + off, off, off, h + off, w + off, h + off};
        std::copy(positions, positions + 8, m_Positions);
        const float u = m_AllocationWidth ? float(m_PictureWidth) / float(m_AllocationWidth) : 1.0f;
        const float v = m_AllocationHeight ? float(m_PictureHeight) / float(m_AllocationHeight) : 1.0f;
        const float uvs[8] = {0, 0, u, 0, 0, v, u, v};
        std::copy(uvs, uvs + 8, m_UVs);
        const uint8_t white[4] = {255, 255, 255, 255};
        const uint8_t* color = m_State.environment == Environment::kDoubledColorArray ? m_State.arrayColor : white;
        for (int i = 0; i < 4; ++i)
            std::copy(color, color + 4, m_Colors + i * 4);
    }

    void Apply() const
    {
        glViewport(0, 0, m_Width, m_Height);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrthof(0, float(m_Width), 0, float(m_Height), -1, 100);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_LIGHTING);
        glDisable(GL_FOG);
        glDisable(GL_CULL_FACE);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_STENCIL_TEST);
        glHint(GL_PERSPECTIVE_CORRECTION_HINT, m_State.fastestHint ? GL_FASTEST : GL_DONT_CARE);
        if (m_State.ditherOff)
            glDisable(GL_DITHER);
        else
            glEnable(GL_DITHER);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glBindBuffer(GL_ARRAY_BUFFER, 0);

        if (m_State.depthTest)
        {
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LEQUAL);
        }
        else
            glDisable(GL_DEPTH_TEST);
        glDepthMask(m_State.depthWrite ? GL_TRUE : GL_FALSE);
        if (m_State.alphaTest)
        {
            glEnable(GL_ALPHA_TEST);
            glAlphaFunc(GL_GREATER, 0.0f);
        }
        else
            glDisable(GL_ALPHA_TEST);
        switch (m_State.blend)
        {
        case Blend::kOff:
            glDisable(GL_BLEND);
            break;
        case Blend::kSourceAlpha:
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case Blend::kPremultiplied:
            glEnable(GL_BLEND);
            glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case Blend::kDarken:
            glEnable(GL_BLEND);
            glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_ALPHA);
            break;
        }

        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(2, GL_FLOAT, 0, m_Positions);
        glDisableClientState(GL_NORMAL_ARRAY);
        const bool colourArray = m_State.environment == Environment::kDoubledColorArray ||
                                 m_State.environment == Environment::kModulateColorArray;
        if (colourArray)
        {
            glEnableClientState(GL_COLOR_ARRAY);
            glColorPointer(4, GL_UNSIGNED_BYTE, 0, m_Colors);
            // The draw-texture extension reads no arrays: the current colour.
            glColor4ub(m_Colors[0], m_Colors[1], m_Colors[2], m_Colors[3]);
        }
        else
        {
            glDisableClientState(GL_COLOR_ARRAY);
            if (m_State.environment == Environment::kModulateTinted)
                glColor4ub(m_State.constantColor[0], m_State.constantColor[1], m_State.constantColor[2],
                           m_State.constantColor[3]);
            else
                glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        }

        glActiveTexture(GL_TEXTURE0);
        glClientActiveTexture(GL_TEXTURE0);
        if (m_State.format == Format::kNone)
        {
            glDisable(GL_TEXTURE_2D);
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            return;
        }
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, m_Texture);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, 0, m_UVs);
        // What the device sends for a pass's stage: the combiner always.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
        const bool replace = m_State.environment == Environment::kReplace;
        const float scale = m_State.environment == Environment::kDoubledColorArray ? 2.0f : 1.0f;
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, replace ? GL_REPLACE : GL_MODULATE);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, replace ? GL_REPLACE : GL_MODULATE);
        glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_RGB, replace ? GL_TEXTURE : GL_PRIMARY_COLOR);
        glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_ALPHA, replace ? GL_TEXTURE : GL_PRIMARY_COLOR);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
        glTexEnvi(GL_TEXTURE_ENV, GL_SRC1_RGB, GL_TEXTURE);
        glTexEnvi(GL_TEXTURE_ENV, GL_SRC1_ALPHA, GL_TEXTURE);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA, GL_SRC_ALPHA);
        glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, scale);
        glTexEnvf(GL_TEXTURE_ENV, GL_ALPHA_SCALE, scale);
    }

    QuadState m_State;
    int m_Width, m_Height;
    int m_PictureWidth = 0, m_PictureHeight = 0, m_AllocationWidth = 0, m_AllocationHeight = 0;
    GLuint m_Texture = 0, m_TargetTexture = 0, m_Framebuffer = 0, m_Depth = 0;
    GLint m_ContextFramebuffer = 0;
    bool m_Ok = true;
    float m_Positions[8] = {};
    float m_UVs[8] = {};
    uint8_t m_Colors[16] = {};
};

// The largest difference of the colour channels (what shows) or, with
// alpha, of the alpha channel alone.
int MaxDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, bool alpha)
{
    int most = 0;
    for (size_t i = alpha ? 3 : 0; i < std::min(a.size(), b.size()); ++i)
        if ((i % 4 == 3) == alpha)
            most = std::max(most, std::abs(int(a[i]) - int(b[i])));
    return most;
}

// The calling thread's processor time: with the rasteriser on this thread,
// the draw's whole cost, which other work on a shared machine does not
// inflate.
double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Each iteration draws the case's frame and today's, each finished and
// timed on its own, so that both meet the same load.
void BM_PictureQuad(benchmark::State& state, QuadState quad, int width, int height)
{
    HeadlessGLTarget target;
    if (!target.Create(width, height))
    {
        state.SkipWithError("no headless OpenGL ES context");
        return;
    }
    if ((quad.format == Format::kBGRA8 || quad.target == Target::kBGRA8Texture ||
         quad.target == Target::kBGRA8TextureNoDepth) &&
        !HasExtension("GL_EXT_texture_format_BGRA8888"))
    {
        state.SkipWithError("no BGRA8 textures");
        return;
    }
    if (quad.drawTexture && !HasExtension("GL_OES_draw_texture"))
    {
        state.SkipWithError("no draw-texture extension");
        return;
    }
    QuadState todayState = Today("today");
    todayState.opaquePicture = quad.opaquePicture;
    todayState.geometry = quad.geometry == Geometry::kStretched ? Geometry::kStretched : Geometry::kTexelForPixel;
    std::copy(quad.arrayColor, quad.arrayColor + 4, todayState.arrayColor);
    const CaseDraw today(todayState, width, height);
    const CaseDraw subject(quad, width, height);
    if (!subject.Ok())
    {
        state.SkipWithError("the case's colour target cannot be made");
        return;
    }
    const std::vector<uint8_t> expected = today.Frame(), actual = subject.Frame();
    glFinish();

    double subjectSeconds = 0.0, baseSeconds = 0.0;
    for (auto _ : state)
    {
        double start = ThreadSeconds();
        subject.Draw();
        glFinish();
        double end = ThreadSeconds();
        subjectSeconds += end - start;
        start = end;
        today.Draw();
        glFinish();
        baseSeconds += ThreadSeconds() - start;
    }
    const double pixels = double(width) * double(height);
    const double runs = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["ns/px"] = subjectSeconds * 1e9 / runs / pixels;
    state.counters["base ns/px"] = baseSeconds * 1e9 / runs / pixels;
    state.counters["ratio"] = baseSeconds > 0.0 ? subjectSeconds / baseSeconds : 0.0;
    state.counters["max diff"] = MaxDifference(expected, actual, false);
    state.counters["alpha diff"] = MaxDifference(expected, actual, true);
}

// One rasteriser thread, the player's measured case, unless the caller says.
[[maybe_unused]] const bool kOneRasteriserThread = setenv("LP_NUM_THREADS", "0", 0) == 0;

[[maybe_unused]] const bool kRegistered = []
{
    for (const QuadState& quad : Cases())
        for (const int k : {1, 2})
        {
            const int width = 320 * k, height = 480 * k;
            const std::string name =
                "PictureQuad/" + std::to_string(width) + "x" + std::to_string(height) + "/" + quad.name;
            benchmark::RegisterBenchmark(name.c_str(), BM_PictureQuad, quad, width, height)
                ->Unit(benchmark::kMicrosecond);
        }
    return true;
}();

} // namespace
