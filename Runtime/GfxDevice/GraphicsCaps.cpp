/*
 * Sets the capability defaults that hold until a device overwrites them, and looks up extension
 * names as whole words. GetGraphicsCaps reads the graphics device's record, so that must be
 * installed first, whereas the extension string is kept in a function static and outlives a reset
 * of the record.
 */
#include "Runtime/GfxDevice/GraphicsCaps.h"

#include "Runtime/GfxDevice/GraphicsDeviceState.h"

#include <GLES/gl.h>

#include <cstring>

namespace Mirel
{

GraphicsCaps::GraphicsCaps()
    : shaderCaps(5)
    , maxLights(8)
    , maxAnisoLevel(1)
    , maxProgramTextures(1)
    , maxTexUnits(1)
    , maxTextureSize(256)
    , maxRenderTextureSize(128)
    , hasAnisoFilter(false)
    , hasMipLevelBias(false)
    , hasMipMaxLevel(false)
    , hasFixedFunction(true)
    , hasCubemaps(false)
    , has3DTextures(false)
    , npotSupport(0)
    , hasRenderToTexture(false)
    , needsBGRAVertexColors(false)
    , hasVertexArrayObject(false)
    , hasDepth24(false)
    , isPowerVR(false)
{
    // Format codes 0 to 12 start out supported and 13 to 36 do not; of the render-texture formats
    // below, just code 7 does.
    for (int i = 0; i < kTextureFormatFlagCount; ++i)
        supportsTextureFormat[i] = i <= 12;
    for (int i = 0; i < kRenderTextureFormatFlagCount; ++i)
        supportsRenderTextureFormat[i] = i == 7;
}

GraphicsCaps& GetGraphicsCaps()
{
    return gGraphicsDeviceState->caps;
}

bool FindGLExtension(const char* name, const char* extensionList)
{
    // A name with a space could match across two neighbouring words, and an empty one is no word,
    // so both are refused.
    if (name == nullptr || *name == '\0' || std::strchr(name, ' ') != nullptr || extensionList == nullptr)
        return false;
    const size_t length = std::strlen(name);
    const char* from = extensionList;
    while (const char* found = std::strstr(from, name))
    {
        const bool startsWord = found == extensionList || found[-1] == ' ';
        const char end = found[length];
        if (startsWord && (end == '\0' || end == ' '))
            return true;
        // Goes on after a partial match. Looking for "GL_a" in "GL_ab GL_a", the hit at 0 fails
        // because 'b' follows, and the one at 6 is accepted.
        from = found + 1;
    }
    return false;
}

bool QueryGLExtension(const char* name)
{
    // Kept once fetched; a call made before any context is current finds no
    // string and must not pin "no extensions" for the rest of the run.
    static std::string extensions;
    static bool fetched = false;
    if (!fetched)
    {
        if (const GLubyte* text = glGetString(GL_EXTENSIONS))
        {
            extensions = reinterpret_cast<const char*>(text);
            fetched = true;
        }
    }
    // Without a string the answer is false, and the next call tries to fetch again.
    return fetched && FindGLExtension(name, extensions.c_str());
}

} // namespace Mirel
