/*
 * Fills a GraphicsCaps with the abilities of the current OpenGL ES context, so a context must be
 * current before InitGLES runs. InitGLES reads the driver's strings and limits over preset
 * fallbacks, turns extension names into flags and fixes the remaining abilities to constants.
 * Where an extension name is not proof enough, helpers try the feature itself on small temporary
 * objects and delete them again. Other code of the device then reads the result, such as the light
 * limit and the PowerVR flag.
 */
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLESDispatch.h"
#include "Runtime/GfxDevice/opengles/GLESExtensionFunctions.h"
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>

namespace Mirel
{

namespace
{

// A driver may list the extension and still hand out no objects (Mesa's
// OpenGL ES 1.1 gives name 0, the default state that every draw changes):
// the device then draws without them.
bool VertexArrayObjectsWork()
{
    // Each entry point is checked before the first call, because a null one would crash the probe.
    const GLESDispatch& gl = GetRealGLESDispatch();
    if (!gl.glGenVertexArraysOES || !gl.glDeleteVertexArraysOES || !gl.glBindVertexArrayOES)
        return false;
    // Starting from 0 means that a driver which writes nothing also counts as a failure.
    GLuint name = 0;
    gl.glGenVertexArraysOES(1, &name);
    if (name == 0)
        return false;
    gl.glDeleteVertexArraysOES(1, &name);
    return true;
}

// Returns null when glGetString fails, so the caller has to test the result before building a
// string from it.
const char* GLString(GLenum name)
{
    return reinterpret_cast<const char*>(glGetString(name));
}

// Whether an 8x8 texture of this type can be rendered into with a 16-bit depth
// buffer. Leaves the framebuffer and renderbuffer bindings as it found them.
void ProbeRenderTextureFormats(GraphicsCaps& caps)
{
    // Without framebuffer objects the entries for formats 4 to 6 keep the values they already had.
    if (!HasGLESFramebufferObjects())
        return;
    const GLESExtensionFunctions& gl = GetGLESExtensionFunctions();
    GLint savedFramebuffer = 0, savedRenderbuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &savedFramebuffer);
    glGetIntegerv(GL_RENDERBUFFER_BINDING_OES, &savedRenderbuffer);

    GLuint framebuffer = 0, depth = 0, texture = 0;
    gl.glGenFramebuffersOES(1, &framebuffer);
    gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, framebuffer);
    gl.glGenRenderbuffersOES(1, &depth);
    gl.glBindRenderbufferOES(GL_RENDERBUFFER_OES, depth);
    // The depth buffer is 8x8 like the texture below, since OES framebuffer objects are complete
    // only when all attachments have the same size.
    gl.glRenderbufferStorageOES(GL_RENDERBUFFER_OES, GL_DEPTH_COMPONENT16_OES, 8, 8);
    glGenTextures(1, &texture);

    struct Candidate
    {
        // The index into supportsRenderTextureFormat that receives the result.
        int format;
        // Passed as both internal format and pixel format, which OpenGL ES 1.1 requires to be
        // equal.
        GLenum glFormat;
        GLenum type;
    };
    const Candidate candidates[] = {{4, GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
                                    {5, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4},
                                    {6, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1}};
    for (const Candidate& c : candidates)
    {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, texture);
        // The default minifying filter needs mip levels. Only level 0 is given here, so without
        // this the texture would be incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // The same texture is given new storage for each candidate. The null pointer allocates it
        // without uploading pixels.
        glTexImage2D(GL_TEXTURE_2D, 0, c.glFormat, 8, 8, 0, c.glFormat, c.type, nullptr);
        gl.glFramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, texture, 0);
        gl.glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES, depth);
        caps.supportsRenderTextureFormat[c.format] =
            gl.glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES) == GL_FRAMEBUFFER_COMPLETE_OES;
        glBindTexture(GL_TEXTURE_2D, 0);
    }

    // These calls act on the bound framebuffer, so the attachments have to come off before the
    // saved framebuffer is bound again.
    gl.glFramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, 0, 0);
    gl.glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES, 0);
    gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, GLuint(savedFramebuffer));
    gl.glDeleteFramebuffersOES(1, &framebuffer);
    gl.glBindRenderbufferOES(GL_RENDERBUFFER_OES, GLuint(savedRenderbuffer));
    gl.glDeleteRenderbuffersOES(1, &depth);
    glDeleteTextures(1, &texture);
    // Texture state is not put back as the two bindings are: the active unit ends with no texture
    // bound and 2D texturing off.
    glDisable(GL_TEXTURE_2D);
}

} // namespace

void GraphicsCaps::InitGLES()
{
    const char* renderer = GLString(GL_RENDERER);
    const char* vendor = GLString(GL_VENDOR);
    const char* version = GLString(GL_VERSION);
    const char* extensions = GLString(GL_EXTENSIONS);

    // A std::string must not be built from null, hence a literal stands in for each string the
    // driver fails to return.
    rendererString = renderer ? renderer : "OpenGLES";
    vendorString = vendor ? vendor : "POWERVR";
    versionString = version ? version : "MBXlite";
    driverVersionString = versionString;

    PrintConsoleLevel5("Renderer: %s\n", rendererString.c_str());
    PrintConsoleLevel5("Vendor:   %s\n", vendorString.c_str());
    PrintConsoleLevel5("Version:  %s\n", versionString.c_str());
    PrintConsoleLevel5("%s\n", extensions ? extensions : "glGetString(GL_EXTENSIONS) - failure");

    shaderCaps = 6;
    maxLights = 8;

    hasAnisoFilter = QueryGLExtension("GL_EXT_texture_filter_anisotropic");
    // 1 means no anisotropy. The limit is queried only with the extension, as its enum is invalid
    // without it.
    maxAnisoLevel = 1;
    if (hasAnisoFilter)
        glGetIntegerv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxAnisoLevel);

    maxProgramTextures = 0;
    // A failing glGetIntegerv leaves its target alone, so the preset 2 survives an error. The
    // clamp then keeps the count from 1 to 8: a driver reporting 16 units gives 8.
    maxTexUnits = 2;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &maxTexUnits);
    maxTexUnits = std::max(1, std::min(maxTexUnits, 8));

    maxTextureSize = 1024;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    maxRenderTextureSize = 1024;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE_OES, &maxRenderTextureSize);

    hasMipLevelBias = QueryGLExtension("GL_EXT_texture_lod_bias");
    hasMipMaxLevel = QueryGLExtension("GL_APPLE_texture_max_level");
    rendersDirectlyToScreen = false;
    hasBlendColorFactors = true;
    hasSeparateAlphaBlend = false;
    hasRuntimeTextureCompression = false;
    hasAutoMipMapsOnRenderTextures = false;
    hasDepthRenderTextures = false;
    hasRGBMVertexLightmaps = false;
    hasCubemaps = false;
    has3DTextures = false;
    // 0 is no support, 1 limited and 2 full. The full test comes second so that it wins when a
    // driver lists both kinds.
    npotSupport = 0;
    if (QueryGLExtension("GL_APPLE_texture_2D_limited_npot") || QueryGLExtension("GL_IMG_texture_npot"))
        npotSupport = 1;
    if (QueryGLExtension("GL_OES_texture_npot") || QueryGLExtension("GL_ARB_texture_non_power_of_two"))
        npotSupport = 2;

    hasRenderToTexture = true;
    const bool s3tc = QueryGLExtension("GL_EXT_texture_compression_s3tc");
    // The full S3TC extension includes DXT1, so format 10 needs either name while 11 and 12 need
    // S3TC itself.
    const bool dxt1 = s3tc || QueryGLExtension("GL_EXT_texture_compression_dxt1");
    const bool pvrtc = QueryGLExtension("GL_IMG_texture_compression_pvrtc");
    const bool etc = QueryGLExtension("GL_OES_compressed_ETC1_RGB8_texture");
    const bool atc =
        QueryGLExtension("GL_AMD_compressed_ATC_texture") || QueryGLExtension("GL_ATI_texture_compression_atitc");
    // ARGB32 and codes 8 and 9 upload through their fallbacks here.
    supportsTextureFormat[5] = false;
    supportsTextureFormat[8] = false;
    supportsTextureFormat[9] = false;
    supportsTextureFormat[10] = dxt1;
    supportsTextureFormat[11] = s3tc;
    supportsTextureFormat[12] = s3tc;
    for (int i = 30; i <= 33; ++i)
        supportsTextureFormat[i] = pvrtc;
    supportsTextureFormat[34] = etc;
    supportsTextureFormat[35] = atc;
    supportsTextureFormat[36] = atc;
    ProbeCompressedTextureUploads(*this);

    // Format 0 is taken as given, formats 4 to 6 come from the probe, and the others are fixed
    // here.
    supportsRenderTextureFormat[0] = true;
    ProbeRenderTextureFormats(*this);
    supportsRenderTextureFormat[1] = false;
    supportsRenderTextureFormat[2] = false;
    supportsRenderTextureFormat[3] = false;
    supportsRenderTextureFormat[7] = true;
    needsBGRAVertexColors = false;
    forbidsDepthRenderTextures = false;
    cannotBatchTangents = false;

    // The probe runs only when the extension is listed, because && stops at the first false
    // operand.
    hasVertexArrayObject = QueryGLExtension("GL_OES_vertex_array_object") && VertexArrayObjectsWork();
    hasDepth24 = QueryGLExtension("GL_OES_depth24");
    // The search is case-sensitive and looks at the renderer string, not the vendor. SetBlendState
    // uses the flag to drop some alpha tests.
    isPowerVR = rendererString.find("PowerVR") != std::string::npos;
}

} // namespace Mirel
