/*
 * Creates, binds and destroys the surfaces behind render textures through the OES framebuffer
 * extension of GL ES 1.x. Creation allocates GL storage and reports its size in bytes, which the
 * GfxDeviceGLES methods at the end add to the memory statistic and take off again on destruction.
 * Binding attaches a colour and depth pair to one shared framebuffer object, or goes back to the
 * main framebuffer when either is null. RenderTargetStateGLES records the active pair, so a
 * repeated request is dropped early and the destruction of an active surface is noticed. The free
 * functions take device, state and statistics as arguments, and the methods pass their own
 * members.
 */
#include "Runtime/GfxDevice/opengles/RenderTextureGLES.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLESDispatch.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Utilities/LogAssert.h"

namespace Mirel
{

namespace
{

const char* const kRenderTextureGLESSource = "Runtime/GfxDevice/opengles/RenderTextureGLES";

// The first three fields go straight to glTexImage2D; bytesPerPixel serves the byte count reported
// to the caller.
struct ColorFormatGLES
{
    GLenum internalFormat;
    GLenum format;
    GLenum type;
    int bytesPerPixel;
};

// Indexed by render-texture format code; 0 marks codes without storage here.
const ColorFormatGLES kColorFormats[] = {
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 4},
    {0, 0, 0, 0},
    {0, 0, 0, 0},
    {0, 0, 0, 0},
    {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2},
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 2},
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 2},
};

bool IsPowerOfTwoSize(int width, int height)
{
    // A power of two shares no bit with the number below it: 64 & 63 is 0, while 96 & 95 is 64.
    // Zero would pass that test too, so the sizes are checked to be positive first.
    return width > 0 && height > 0 && (width & (width - 1)) == 0 && (height & (height - 1)) == 0;
}

bool CanCreateSurfaces()
{
    // Framebuffer objects are an extension in GL ES 1.x, so the entry point is checked as well as
    // the capability flag.
    return GetGraphicsCaps().hasRenderToTexture && gGL.glBindFramebufferOES != nullptr;
}

bool IsSupportedRTFormat(int format)
{
    // The range test comes first because the format indexes the capability array.
    return format >= 0 && format < kRenderTextureFormatFlagCount &&
           GetGraphicsCaps().supportsRenderTextureFormat[format];
}

// The framebuffer bound now; on a GL error the main framebuffer is assumed.
GLint CurrentFramebuffer(GLint mainFramebuffer)
{
    // Errors left by earlier calls are drained, so that the check after the query speaks for the
    // query alone. The limit of 16 ends the loop even if GL keeps reporting errors.
    for (int i = 0; i < 16 && gGL.glGetError() != GL_NO_ERROR; ++i)
    {
    }
    GLint bound = mainFramebuffer;
    gGL.glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &bound);
    if (gGL.glGetError() != GL_NO_ERROR)
        return mainFramebuffer;
    return bound;
}

} // namespace

// Gives the caller's texture name storage for rendering and wraps it in a new surface. A refused
// request returns null with bytes at 0 and leaves the texture untouched; on success the caller
// owns the surface and releases it through DestroySurfaceGLES.
RenderSurfaceGLES* CreateColorSurfaceGLES(GfxDeviceGLES& device, GLuint texture, int width, int height,
                                          bool isPowerOfTwo, bool isCubemap, bool mipMap, int format, int& bytes)
{
    bytes = 0;
    if (!CanCreateSurfaces())
        return nullptr;
    if (!IsPowerOfTwoSize(width, height) && GetGraphicsCaps().npotSupport == 0)
        return nullptr;
    if (isCubemap || !IsSupportedRTFormat(format))
        return nullptr;
    RenderSurfaceGLES* surface = new RenderSurfaceGLES();
    surface->texture = texture;
    surface->width = width;
    surface->height = height;
    surface->isPowerOfTwo = isPowerOfTwo;
    surface->isColor = true;
    surface->format = format;
    surface->isCubemap = isCubemap;
    // Kept only when the caller asks for mip maps and the device can build them;
    // SetRenderTargetGLES reads the flag again when the surface stops being the target.
    surface->generateMipMaps = mipMap && GetGraphicsCaps().hasAutoMipMapsOnRenderTextures;
    // Depth formats have no colour storage to allocate, so the surface is returned with bytes
    // still 0 and the texture is not even bound.
    if (IsDepthRTFormatGLES(format))
        return surface;

    const ColorFormatGLES& gl = kColorFormats[format];
    device.SetTexture(0, int(texture), 2);
    // The default minification filter expects mip levels, so a texture with level 0 alone would be
    // incomplete. Clamping matters for sizes that are not powers of two, which limited hardware
    // support does not allow to repeat.
    gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The null pointer reserves storage without filling it; the contents are undefined until
    // something is drawn or copied in.
    gGL.glTexImage2D(GL_TEXTURE_2D, 0, GLint(gl.internalFormat), width, height, 0, gl.format, gl.type, nullptr);
    bytes += width * height * gl.bytesPerPixel;
    if (surface->generateMipMaps)
    {
        gGL.glGenerateMipmapOES(GL_TEXTURE_2D);
        // The levels below the first add 1/4 + 1/16 + ..., about a third. A 256 x 256 surface at 4
        // bytes per pixel counts 262144 + 87381 = 349525 bytes.
        bytes += width * height * gl.bytesPerPixel / 3;
    }
    return surface;
}

// Storage takes one of three forms: the given texture when its name is not 0, else a new
// renderbuffer, else nothing when depthFormat is 0. The last still returns a valid surface,
// because SetRenderTargetGLES goes off-screen only when it has both a colour and a depth surface.
RenderSurfaceGLES* CreateDepthSurfaceGLES(GfxDeviceGLES& device, GLuint texture, int width, int height, int depthFormat,
                                          bool isPowerOfTwo, int& bytes)
{
    bytes = 0;
    if (!CanCreateSurfaces())
        return nullptr;
    if (!IsPowerOfTwoSize(width, height) && GetGraphicsCaps().npotSupport == 0)
        return nullptr;
    RenderSurfaceGLES* surface = new RenderSurfaceGLES();
    surface->texture = texture;
    surface->width = width;
    surface->height = height;
    surface->isPowerOfTwo = isPowerOfTwo;
    surface->isColor = false;
    surface->format = depthFormat;
    if (texture != 0)
    {
        device.SetTexture(0, int(texture), 2);
        gGL.glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16_OES, width, height, 0, GL_DEPTH_COMPONENT16_OES,
                         GL_UNSIGNED_BYTE, nullptr);
        bytes += width * height * 2;
    }
    else if (depthFormat != 0)
    {
        // Format 1 always means 16 bits; other non-zero formats get 24 bits where the device has
        // them and fall back to 16 without a message.
        const bool depth24 = depthFormat != 1 && GetGraphicsCaps().hasDepth24;
        gGL.glGenRenderbuffersOES(1, &surface->renderbuffer);
        gGL.glBindRenderbufferOES(GL_RENDERBUFFER_OES, surface->renderbuffer);
        gGL.glRenderbufferStorageOES(GL_RENDERBUFFER_OES, depth24 ? GL_DEPTH_COMPONENT24_OES : GL_DEPTH_COMPONENT16_OES,
                                     width, height);
        // A 24-bit depth pixel is counted as 4 bytes, so 512 x 512 counts 1048576 bytes against
        // 524288 at 16 bits.
        bytes += width * height * (depth24 ? 4 : 2);
    }
    return surface;
}

void DestroySurfaceGLES(GfxDeviceGLES& device, RenderTargetStateGLES& state, GfxDeviceStats& stats,
                        RenderSurfaceGLES*& surface)
{
    if (surface == nullptr)
        return;
    if (surface->texture != 0)
        device.DeleteTexture(int(surface->texture));
    if (surface == state.activeColor || surface == state.activeDepth)
    {
        ReportLogMessage("RenderTexture warning: Destroying active render texture. Switching to main context.", 0,
                         kRenderTextureGLESSource, 413, kLogModeWarning, 0, 0);
        // State must stop pointing at the surface before it is deleted below. With null surfaces
        // the framebuffer argument is not used for binding: the main framebuffer is worked out
        // inside the call.
        SetRenderTargetGLES(device, state, stats, nullptr, nullptr, -1, GLuint(state.mainFramebuffer));
    }
    if (surface->renderbuffer != 0)
        gGL.glDeleteRenderbuffersOES(1, &surface->renderbuffer);
    delete surface;
    surface = nullptr;
}

// Goes off-screen only if both surfaces are given; with either one null it returns to the main
// framebuffer. The face is compared and recorded but selects no attachment, since textures are
// attached as GL_TEXTURE_2D.
bool SetRenderTargetGLES(GfxDeviceGLES& device, RenderTargetStateGLES& state, GfxDeviceStats& stats,
                         RenderSurfaceGLES* color, RenderSurfaceGLES* depth, int face, GLuint framebufferObject)
{
    if (color == state.activeColor && depth == state.activeDepth && face == state.activeFace)
        return false;
    // A negative value means not read yet. The query has to run before the off-screen framebuffer
    // is bound below, or that one would be remembered as the main one.
    if (state.mainFramebuffer < 0)
    {
        GLint bound = 0;
        gGL.glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &bound);
        state.mainFramebuffer = bound;
    }
    ++stats.renderTargetChanges;

    if (color != nullptr && depth != nullptr)
    {
        gGL.glBindFramebufferOES(GL_FRAMEBUFFER_OES, framebufferObject);
        // The texture of a depth-format surface is not attached as colour, because
        // CreateColorSurfaceGLES gave it no colour storage.
        if (color->texture != 0 && !IsDepthRTFormatGLES(color->format))
            gGL.glFramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, color->texture,
                                          0);
        else if (color->renderbuffer != 0)
            gGL.glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES,
                                             color->renderbuffer);
        // A depth surface made with format 0 has neither texture nor renderbuffer; attaching
        // renderbuffer 0 then detaches whatever depth was there.
        if (depth->texture != 0)
            gGL.glFramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_TEXTURE_2D, depth->texture,
                                          0);
        else
            gGL.glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES,
                                             depth->renderbuffer);
    }
    else
    {
        // The framebuffer the platform's surface draws into now, where it
        // records one: the surface can make it again (a multisample
        // framebuffer dropped for a screenshot frame, a surface made anew
        // for a turned view); else the one bound when the first render
        // texture took over.
        const GLint mainFramebuffer =
            GetCurrentFramebuffer() != 0 ? GLint(GetCurrentFramebuffer()) : state.mainFramebuffer;
        // GL is asked for the real binding, because the detaching calls act on whatever is bound.
        // If the main framebuffer is already bound they are skipped, so its own attachments stay
        // in place.
        if (CurrentFramebuffer(mainFramebuffer) != mainFramebuffer)
        {
            // Leave nothing of the render texture attached, so that its
            // texture can be sampled without feeding back into itself.
            GLint type = 0; // none attached
            gGL.glGetFramebufferAttachmentParameterivOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES,
                                                         GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE_OES, &type);
            if (type == GL_RENDERBUFFER_OES)
                gGL.glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, 0);
            else if (type == GL_TEXTURE)
                gGL.glFramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, 0, 0);
            // Attaching renderbuffer 0 clears the depth attachment whether it was a renderbuffer
            // or a texture, so no type query is needed here.
            gGL.glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES, 0);
            gGL.glBindFramebufferOES(GL_FRAMEBUFFER_OES, GLuint(mainFramebuffer));
        }
    }

    // Drawing fills only level 0, so the smaller levels are rebuilt once the surface stops being
    // the target. The state still names the old surface at this point, which is why it is updated
    // last.
    RenderSurfaceGLES* previous = state.activeColor;
    if (previous && previous->isPowerOfTwo && previous->generateMipMaps && previous->texture != 0)
    {
        device.SetTexture(0, int(previous->texture), 2);
        gGL.glGenerateMipmapOES(GL_TEXTURE_2D);
    }
    state.activeColor = color;
    state.activeDepth = depth;
    state.activeFace = face;
    return true;
}

void GrabIntoRenderTextureGLES(GfxDeviceGLES& device, RenderSurfaceGLES* color, int x, int y, int width, int height)
{
    if (color == nullptr || color->texture == 0 || IsDepthRTFormatGLES(color->format))
        return;
    device.SetTexture(0, int(color->texture), 2);
    gGL.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Copies from the framebuffer bound at the time, starting at (x, y), to the texture's corner
    // (0, 0). Existing storage is overwritten, not resized, so the rectangle has to fit the
    // texture.
    gGL.glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
}

int GetCurrentColorFormatGLES(const RenderTargetStateGLES& state)
{
    if (state.activeColor)
        return state.activeColor->format;
    GLint internalFormat = 0;
    if (gGL.glGetRenderbufferParameterivOES)
        gGL.glGetRenderbufferParameterivOES(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_INTERNAL_FORMAT_OES, &internalFormat);
    // The results are row numbers of kColorFormats: GL_RGB565_OES gives 4, the 5_6_5 row. Any
    // other answer, including the 0 left when the query function is absent, gives code 0.
    switch (internalFormat)
    {
    case GL_RGBA4_OES:
        return 5;
    case GL_RGB5_A1_OES:
        return 6;
    case GL_RGB565_OES:
        return 4;
    default:
        return 0;
    }
}

bool ActiveTargetHasColorGLES(const RenderTargetStateGLES& state)
{
    // No active colour surface means the main framebuffer, which is taken to have colour.
    return state.activeColor == nullptr || !IsDepthRTFormatGLES(state.activeColor->format);
}

// The device's render-texture operations: the surfaces above plus the memory
// statistic and the framebuffer object.

RenderSurfaceGLES* GfxDeviceGLES::CreateRenderColorSurface(int textureID, int width, int height, int format,
                                                           bool isPowerOfTwo, bool isCubemap, bool mipMap, int& bytes)
{
    // A framebuffer object of 0 means none could be had; no surface is made then, as it could not
    // be attached.
    const GLuint framebuffer = GetFramebufferObject();
    bytes = 0;
    if (framebuffer == 0)
        return nullptr;
    RenderSurfaceGLES* surface =
        CreateColorSurfaceGLES(*this, GLuint(textureID), width, height, isPowerOfTwo, isCubemap, mipMap, format, bytes);
    if (surface)
        m_Stats.renderTextureBytes += bytes;
    return surface;
}

RenderSurfaceGLES* GfxDeviceGLES::CreateRenderDepthSurface(int textureID, int width, int height, int depthFormat,
                                                           bool isPowerOfTwo, int& bytes)
{
    const GLuint framebuffer = GetFramebufferObject();
    bytes = 0;
    if (framebuffer == 0)
        return nullptr;
    RenderSurfaceGLES* surface =
        CreateDepthSurfaceGLES(*this, GLuint(textureID), width, height, depthFormat, isPowerOfTwo, bytes);
    if (surface)
        m_Stats.renderTextureBytes += bytes;
    return surface;
}

// The bytes must be the amount reported when this surface was created, or the memory statistic
// drifts. A null surface changes nothing, so a second call after the pointer was nulled does not
// subtract twice.
void GfxDeviceGLES::DestroyRenderSurface(RenderSurfaceGLES*& surface, int bytes)
{
    if (surface == nullptr)
        return;
    DestroySurfaceGLES(*this, m_RenderTargets, m_Stats, surface);
    m_Stats.renderTextureBytes -= bytes;
    InvalidateState();
    ApplyScreenDrawsSkipped();
}

bool GfxDeviceGLES::SetRenderTargets(RenderSurfaceGLES* color, RenderSurfaceGLES* depth, int face)
{
    const bool changed =
        SetRenderTargetGLES(*this, m_RenderTargets, m_Stats, color, depth, face, GetFramebufferObject());
    if (changed)
        m_CurrBlendState = nullptr;
    ApplyScreenDrawsSkipped();
    return changed;
}

// Only colour is copied; the depth surface is ignored.
void GfxDeviceGLES::GrabIntoRenderTexture(RenderSurfaceGLES* color, RenderSurfaceGLES* /*depth*/, int x, int y,
                                          int width, int height)
{
    GrabIntoRenderTextureGLES(*this, color, x, y, width, height);
}

int GfxDeviceGLES::GetDefaultRTFormat()
{
    const int format = GetCurrentColorFormatGLES(m_RenderTargets);
    // The main framebuffer may use a format that cannot be rendered to as a texture. If it is 565,
    // for example, but code 4 is unsupported, the result is 0.
    return IsSupportedRTFormat(format) ? format : 0;
}

} // namespace Mirel
