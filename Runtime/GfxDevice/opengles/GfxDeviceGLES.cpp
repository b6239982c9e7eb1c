/*
 * Drives a fixed-function GL context and keeps in m_State a record of what GL was last given, so
 * that several setters can leave out calls that would change nothing. InvalidateState throws that
 * record away: most entries take values no real setting has, which makes the next comparison fail
 * and the setting go out again, while a few GL states are switched off and recorded as such. Code
 * that changes GL directly must therefore also correct the record, as Clear does for the write
 * masks. Two requests about screen output, dropping draws and keeping pixels out, are combined
 * with the current render target in ApplyScreenDrawsSkipped. Texture calls go through SetTexture,
 * which leaves the chosen unit active for the calls that follow.
 */
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/DynamicGLESVBO.h"
#include "Runtime/GfxDevice/opengles/GLESDispatch.h"
#include "Runtime/GfxDevice/opengles/GLESDrawProfile.h"
#include "Runtime/GfxDevice/opengles/GLESVBO.h"
#include "Runtime/GfxDevice/opengles/VertexArraysGLES.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

namespace Mirel
{

const char* const kGfxDeviceGLESSource = "Runtime/GfxDevice/opengles/GfxDeviceGLES";

namespace
{

void Fill(float* values, int count, float value)
{
    std::fill(values, values + count, value);
}

// Index 1 is used for kTexWrapClamp and index 0 for every other wrap value. kMipMinFilters is
// indexed directly by the filter setting, so its order has to follow the kTexFilter values.
const GLenum kWrapModes[] = {GL_REPEAT, GL_CLAMP_TO_EDGE};
const GLenum kMipMinFilters[] = {GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_LINEAR};

} // namespace

// No mode, source, operand or scale that GL accepts equals -1, so each parameter counts as
// different when the environment is next compared.
void TextureEnvironmentGLES::Invalidate()
{
    mode = -1;
    for (int i = 0; i < 2; ++i)
    {
        combine[i] = -1;
        std::fill(source[i], source[i] + 3, -1);
        std::fill(operand[i], operand[i] + 3, -1);
        scale[i] = -1.0f;
    }
    Fill(constant, 4, -1.0f);
    constantKnown = false;
}

// Changes the record only and makes no GL call. With texture at -1 and enabled false, the next
// SetTexture on this unit binds even if the same name is asked for.
void TextureUnitStateGLES::Invalidate()
{
    texture = -1;
    colorCombiner = -1;
    alphaCombiner = -1;
    environment.Invalidate();
    texGen = -1;
    matrix.SetIdentity();
    mipBias = kMipBiasUnknown;
    identityMatrix = true;
    identityLoaded = false;
    enabled = false;
    usesPositions = false;
    usesNormals = false;
}

GfxDeviceGLES::GfxDeviceGLES()
    : GfxDevice(kGfxRendererOpenGLES)
    , m_Fog()
    , m_ImmediateCurrent()
{
    // Has to come first, since InvalidateState and SettleVertexArrayMapping below already call
    // through gGL.
    BindGLESDispatch();
    m_Stats = GfxDeviceStats();
    PrintConsoleLevel5("Creating OpenGLES1.x graphics device\n");
    m_State.reset(new GfxDeviceState());
    for (TextureUnitStateGLES& unit : m_State->textures)
        unit.texture = 0;
    // Each quad has four vertices and becomes two triangles that share its first and third corner:
    // quad 1 has k = 4 and gives 5, 6, 4 and 6, 7, 4. The last quad ends at vertex 1023, well
    // within 16 bits.
    for (int quad = 0; quad < 256; ++quad)
    {
        const uint16_t k = uint16_t(quad * 4);
        const uint16_t indices[6] = {uint16_t(k + 1), uint16_t(k + 2), k, uint16_t(k + 2), uint16_t(k + 3), k};
        std::memcpy(m_QuadIndices + quad * 6, indices, sizeof(indices));
    }
    InvalidateState();
    SettleVertexArrayMapping();
    m_Stats = GfxDeviceStats();
    m_UsesOpenGLTextureCoords = true;
    m_UsesHalfTexelOffset = false;
    m_CurrBlendState = nullptr;
    m_CurrDepthState = nullptr;
    m_CurrRasterState = nullptr;
}

// The drop switch is set through a free function and would outlast the device, so it is put back
// here. It can only have been turned on by this device while m_ScreenDrawsSkipped is set.
GfxDeviceGLES::~GfxDeviceGLES()
{
    if (m_ScreenDrawsSkipped)
        SetGLESDrawsDropped(false);
}

void GfxDeviceGLES::SettleVertexArrayMapping()
{
    // Mesa hands a vertex array object whose arrays changed before each of
    // more than four draws to its driver in another way (each array its own
    // vertex buffer), and the software rasteriser's vertex code is made for
    // that mapping: left to the first real draws, the code made for the
    // first few (the start-up's, the main menu's first frame) was made again
    // for the very same states a few frames later. Draws of no vertices,
    // each after a change of the arrays, make the switch here, before
    // anything is drawn; they draw nothing and make no drawing code.
    static const GLfloat kNoVertices[4] = {};
    gGL.glEnableClientState(GL_VERTEX_ARRAY);
    // The pointer alternates between two addresses, so the array differs before each draw, and six
    // draws exceed the four named above. The offset of one float still leaves three floats, a
    // whole position, in kNoVertices.
    for (int draw = 0; draw < 6; ++draw)
    {
        gGL.glVertexPointer(3, GL_FLOAT, 0, kNoVertices + (draw & 1));
        gGL.glDrawArrays(GL_TRIANGLES, 0, 0);
    }
    // Leaves the array off, in agreement with the zero that ResetVertexArrays stored in
    // EnabledVertexArraysGLES.
    gGL.glDisableClientState(GL_VERTEX_ARRAY);
}

void GfxDeviceGLES::SetScreenDrawsSkipped(bool skipped)
{
    m_ScreenDrawsSkipped = skipped;
    ApplyScreenDrawsSkipped();
}

void GfxDeviceGLES::SetFrameKeptOffScreen(bool kept)
{
    m_FrameKeptOffScreen = kept;
    ApplyScreenDrawsSkipped();
}

// The outcome depends on the active targets as well as on the two flags, so it has to be worked
// out again whenever either changes. With skipping on and a render texture bound, for example,
// dropped is false and the texture is still drawn.
void GfxDeviceGLES::ApplyScreenDrawsSkipped()
{
    const bool toScreen = m_RenderTargets.activeColor == nullptr && m_RenderTargets.activeDepth == nullptr;
    const bool dropped = m_ScreenDrawsSkipped && toScreen;
    if (dropped != AreGLESDrawsDropped())
        SetGLESDrawsDropped(dropped);
    const bool keepOut = m_FrameKeptOffScreen && toScreen;
    if (keepOut == m_ScissorKeepsPixelsOut)
        return;
    m_ScissorKeepsPixelsOut = keepOut;
    if (keepOut)
    {
        // An empty scissor rectangle rejects every pixel, those of glClear included. m_State is
        // left alone, so the device's own scissor setting survives until the restore below.
        gGL.glEnable(GL_SCISSOR_TEST);
        gGL.glScissor(0, 0, 0, 0);
        return;
    }
    // The device's own scissor again; an unknown state (after
    // InvalidateState) becomes off.
    const int* r = m_State->scissorRect;
    // The test is already enabled in GL from the branch above, so only the rectangle has to be
    // loaded.
    if (m_State->scissor == 1)
        gGL.glScissor(r[0], r[1], r[2], r[3]);
    else
    {
        gGL.glDisable(GL_SCISSOR_TEST);
        m_State->scissor = 0;
    }
}

int GfxDeviceGLES::GetTextureUnitCount() const
{
    return std::min(GetGraphicsCaps().maxTexUnits, int(kMaxSupportedTextureUnits));
}

void GfxDeviceGLES::WaitForGPU()
{
    gGL.glFinish();
}

void GfxDeviceGLES::EndFrame()
{
    EndGLESDrawProfileFrame();
}

// Used at construction and whenever GL's state can no longer be relied on to match the record.
// Render targets are not changed here.
void GfxDeviceGLES::InvalidateState()
{
    m_Fog.mode = -1;
    Fill(m_Fog.color, 4, -1.0f);
    m_Fog.start = m_Fog.end = m_Fog.density = -1.0f;

    GfxDeviceState& s = *m_State;
    // The framebuffer object is made again on next use. While a render
    // texture is the target it stays bound and is kept; otherwise its name
    // is given back rather than leaked at every surface destruction.
    if (s.framebufferObject != 0 && m_RenderTargets.activeColor == nullptr && m_RenderTargets.activeDepth == nullptr &&
        gGL.glDeleteFramebuffersOES)
    {
        const GLuint name = s.framebufferObject;
        gGL.glDeleteFramebuffersOES(1, &name);
    }
    if (m_RenderTargets.activeColor == nullptr && m_RenderTargets.activeDepth == nullptr)
        s.framebufferObject = 0;
    s.depthFunc = s.depthWrite = s.blendEnabled = -1;
    s.srcBlend = s.dstBlend = s.srcBlendAlpha = s.dstBlendAlpha = -1;
    s.alphaFunc = s.culling = s.normalization = s.scissor = s.lighting = s.colorMaterial = s.colorWriteMask = -1;
    s.alphaValue = -1.0f;
    Fill(s.matDiffuse, 4, -1.0f);
    Fill(s.matAmbient, 4, -1.0f);
    Fill(s.matSpecular, 4, -1.0f);
    Fill(s.matEmissive, 4, -1.0f);
    Fill(s.ambient, 4, -1.0f);
    s.matShininess = -1.0f;
    Fill(s.color, 4, -1.0f);
    // Negative polygon offsets are legitimate, so -1 could not mark an unknown value here.
    s.offsetFactor = s.offsetUnits = kPolygonOffsetUnknown;

    const int unitCount = GetTextureUnitCount();
    for (int i = 0; i < unitCount; ++i)
    {
        // Calls GL directly because the recorded active unit may be stale. That record is set to
        // -1 further down, so the next ActivateTextureUnit reaches GL whatever unit it asks for.
        gGL.glActiveTexture(GL_TEXTURE0 + i);
        gGL.glDisable(GL_TEXTURE_2D);
        s.textures[i].Invalidate();
    }
    gGL.glActiveTexture(GL_TEXTURE0);
    s.texGenPositionsMask = s.texGenNormalsMask = 0;

    for (int i = 0; i < kMaxSupportedVertexLights; ++i)
    {
        gGL.glDisable(GL_LIGHT0 + i);
        s.lights[i].enabled = -1;
        s.lights[i].attenuationQuad = -1.0f;
        s.lights[i].spotAngle = kSpotAngleUnknown;
    }

    gGL.glDisable(GL_LIGHTING);
    s.activeTextureUnit = -1;
    gGL.glHint(GL_FOG_HINT, GL_NICEST);
    gGL.glLightModelf(GL_LIGHT_MODEL_TWO_SIDE, 0.0f);

    s.invertWinding = false;
    // GL's default front face is counter-clockwise; clockwise is the setting that goes with
    // invertWinding being false.
    gGL.glFrontFace(GL_CW);

    // The dynamic buffer starts afresh (memory back to its initial size);
    // the object itself stays, so that references to it remain valid.
    if (m_DynamicVBO)
        m_DynamicVBO->Reset();
    s.combiners = nullptr;
    s.combinersSheet = nullptr;
    // Only the copies of the matrices, viewport and scissor rectangle are reset. Nothing is loaded
    // into GL for them until their setters are called.
    s.worldMatrix.SetIdentity();
    s.viewMatrix.SetIdentity();
    s.projectionMatrix.SetIdentity();
    std::fill(s.viewport, s.viewport + 4, 0);
    std::fill(s.scissorRect, s.scissorRect + 4, 0);

    ResetVertexArrays();

    // Fog ends up known rather than unknown: mode 0 and density 0 match what GL has just been
    // given, while colour, start and end stay at -1.
    gGL.glFogf(GL_FOG_DENSITY, 0.0f);
    gGL.glDisable(GL_FOG);
    m_Fog.mode = 0;
    m_Fog.density = 0.0f;
}

void GfxDeviceGLES::ResetVertexArrays()
{
    // Client array switches belong to the bound vertex array object, so object 0 is bound first;
    // otherwise the calls below would alter some mesh's object instead of the default state.
    if (GetGraphicsCaps().hasVertexArrayObject && gGL.glBindVertexArrayOES)
        gGL.glBindVertexArrayOES(0);
    gGL.glDisableClientState(GL_VERTEX_ARRAY);
    gGL.glDisableClientState(GL_COLOR_ARRAY);
    gGL.glDisableClientState(GL_NORMAL_ARRAY);
    const int unitCount = GetTextureUnitCount();
    for (int i = 0; i < unitCount; ++i)
    {
        // GL_TEXTURE_COORD_ARRAY is a separate switch for each unit, chosen by the client active
        // texture, which glActiveTexture does not affect.
        gGL.glClientActiveTexture(GL_TEXTURE0 + i);
        gGL.glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    EnabledVertexArraysGLES() = 0;
}

void GfxDeviceGLES::Clear(int flags, const ColorRGBAf& color, float depth, int stencil)
{
    // A depth-only render target has no colour to clear.
    if (!ActiveTargetHasColorGLES(m_RenderTargets))
        flags &= ~kGfxClearColor;
    GLbitfield mask = 0;
    if (flags & kGfxClearColor)
    {
        // glClear obeys the colour and depth write masks, so a mask left closed by an earlier draw
        // would keep the buffer from being cleared. Once the mask is opened, the current blend
        // state no longer describes GL and is forgotten; the depth branch does the same with the
        // depth state.
        if (m_State->colorWriteMask != kColorWriteAll)
        {
            gGL.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            m_State->colorWriteMask = kColorWriteAll;
            m_CurrBlendState = nullptr;
        }
        gGL.glClearColor(color.r, color.g, color.b, color.a);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & kGfxClearDepth)
    {
        gGL.glDepthMask(GL_TRUE);
        m_State->depthWrite = 1;
        m_CurrDepthState = nullptr;
        gGL.glClearDepthf(depth);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & kGfxClearStencil)
    {
        gGL.glClearStencil(stencil);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    gGL.glClear(mask);
}

void GfxDeviceGLES::SetViewport(int x, int y, int width, int height)
{
    int* v = m_State->viewport;
    v[0] = x;
    v[1] = y;
    v[2] = width;
    v[3] = height;
    gGL.glViewport(x, y, width, height);
}

void GfxDeviceGLES::GetViewport(int out[4]) const
{
    // Answered from the record without asking GL, so it gives four zeros between InvalidateState
    // and the next SetViewport.
    std::copy(m_State->viewport, m_State->viewport + 4, out);
}

void GfxDeviceGLES::SetScissorRect(int x, int y, int width, int height)
{
    int* r = m_State->scissorRect;
    r[0] = x;
    r[1] = y;
    r[2] = width;
    r[3] = height;
    // While the frame is kept off the screen it is only noted, for when its
    // pixels may reach the screen again.
    if (m_ScissorKeepsPixelsOut)
    {
        // Recording 1 makes ApplyScreenDrawsSkipped load this rectangle later. Touching GL now
        // would replace the empty rectangle and let pixels through.
        m_State->scissor = 1;
        return;
    }
    if (m_State->scissor != 1)
    {
        gGL.glEnable(GL_SCISSOR_TEST);
        m_State->scissor = 1;
    }
    gGL.glScissor(x, y, width, height);
}

void GfxDeviceGLES::DisableScissor()
{
    if (m_ScissorKeepsPixelsOut)
    {
        m_State->scissor = 0;
        return;
    }
    // Comparing with 0 rather than 1 makes the unknown value -1 reach GL too.
    if (m_State->scissor != 0)
    {
        gGL.glDisable(GL_SCISSOR_TEST);
        m_State->scissor = 0;
    }
}

// Loads the view alone and resets the world matrix, so a world matrix has to be set after the
// view, not before it.
void GfxDeviceGLES::SetViewMatrix(const Matrix4x4f& matrix)
{
    gGL.glMatrixMode(GL_MODELVIEW);
    gGL.glLoadMatrixf(matrix.GetPtr());
    m_State->viewMatrix = matrix;
    m_State->worldMatrix.SetIdentity();
}

void GfxDeviceGLES::SetWorldMatrix(const Matrix4x4f& matrix)
{
    m_State->worldMatrix = matrix;
    // GL has a single modelview matrix, so view and world are multiplied here. The load relies on
    // GL_MODELVIEW being the current matrix mode, which is why SetProjectionMatrix switches back
    // to it.
    Matrix4x4f viewWorld;
    MultiplyMatrices4x4(m_State->viewMatrix, matrix, viewWorld);
    gGL.glLoadMatrixf(viewWorld.GetPtr());
}

void GfxDeviceGLES::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_State->projectionMatrix = matrix;
    gGL.glMatrixMode(GL_PROJECTION);
    gGL.glLoadMatrixf(matrix.GetPtr());
    gGL.glMatrixMode(GL_MODELVIEW);
}

void GfxDeviceGLES::ActivateTextureUnit(int unit)
{
    if (m_State->activeTextureUnit != unit)
    {
        gGL.glActiveTexture(GL_TEXTURE0 + unit);
        m_State->activeTextureUnit = unit;
    }
}

void GfxDeviceGLES::UpdateTexGenMasks(int unit)
{
    const TextureUnitStateGLES& t = m_State->textures[unit];
    // Unit 2 owns bit 4 in both masks. Only that bit is set or cleared, so a nonzero mask means
    // that some unit generates its coordinates that way.
    const uint32_t bit = 1u << unit;
    m_State->texGenPositionsMask =
        t.usesPositions ? (m_State->texGenPositionsMask | bit) : (m_State->texGenPositionsMask & ~bit);
    m_State->texGenNormalsMask =
        t.usesNormals ? (m_State->texGenNormalsMask | bit) : (m_State->texGenNormalsMask & ~bit);
}

void GfxDeviceGLES::SetTexture(int unit, int textureName, int /*dimension: only 2D textures exist here*/)
{
    if (unit < 0 || unit >= kMaxSupportedTextureUnits)
        return;
    // Done before the early return below, so the unit is active even when the bind is skipped.
    // SetTextureParams depends on this, as glTexParameteri acts on the active unit's texture.
    ActivateTextureUnit(unit);
    TextureUnitStateGLES& t = m_State->textures[unit];
    if (t.enabled && t.texture == textureName)
    {
        ++m_Stats.skippedTextureBinds;
        return;
    }
    if (!t.enabled)
        gGL.glEnable(GL_TEXTURE_2D);
    gGL.glBindTexture(GL_TEXTURE_2D, GLuint(textureName));
    ++m_Stats.textureBinds;
    t.enabled = true;
    t.texture = textureName;
    UpdateTexGenMasks(unit);
}

void GfxDeviceGLES::SetTextureParams(int textureName, int dimension, int filter, int wrap, int anisoLevel,
                                     bool hasMipMaps)
{
    // The texture stays bound to unit 0 afterwards, in place of whatever was there.
    SetTexture(0, textureName, dimension);
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (caps.hasAnisoFilter)
        gGL.glTexParameteri(GL_TEXTURE_2D, 0x84FE /* GL_TEXTURE_MAX_ANISOTROPY_EXT */,
                            std::min(anisoLevel, caps.maxAnisoLevel));
    const GLenum wrapMode = kWrapModes[wrap == kTexWrapClamp ? 1 : 0];
    gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLint(wrapMode));
    gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLint(wrapMode));
    // Keeps the index into kMipMinFilters within the table for out-of-range settings.
    filter = std::clamp(filter, int(kTexFilterNearest), int(kTexFilterTrilinear));
    GLenum magFilter, minFilter;
    if (!hasMipMaps && filter == kTexFilterTrilinear)
        magFilter = minFilter = GL_LINEAR;
    else
    {
        magFilter = filter == kTexFilterNearest ? GL_NEAREST : GL_LINEAR;
        // Without mipmaps the minification filter must not be a mipmap one, or GL treats the
        // texture as incomplete and does not sample it. With mipmaps, filter 1 gives GL_LINEAR and
        // GL_LINEAR_MIPMAP_NEAREST.
        minFilter = hasMipMaps ? kMipMinFilters[filter] : magFilter;
    }
    gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(magFilter));
    gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(minFilter));
}

void GfxDeviceGLES::DeleteTexture(int textureName)
{
    const GLuint name = GLuint(textureName);
    gGL.glDeleteTextures(1, &name);
    // GL may hand out the freed name again. A unit still recording it would make SetTexture skip
    // the bind of the new texture, so each unit that holds the name is invalidated.
    for (int unit = 0; unit < kMaxSupportedTextureUnits; ++unit)
    {
        if (m_State->textures[unit].texture == textureName)
        {
            m_State->textures[unit].Invalidate();
            UpdateTexGenMasks(unit);
        }
    }
}

bool GfxDeviceGLES::TextureExists(int textureName)
{
    // GL reports false for a name that was generated but never bound.
    return gGL.glIsTexture(GLuint(textureName)) == GL_TRUE;
}

VBO* GfxDeviceGLES::CreateVBO()
{
    // The caller owns the result and gives it back through DeleteVBO.
    return new GLESVBO(*this);
}

void GfxDeviceGLES::DeleteVBO(VBO* vbo)
{
    delete vbo;
}

DynamicVBO& GfxDeviceGLES::GetDynamicVBO()
{
    if (!m_DynamicVBO)
        m_DynamicVBO.reset(new DynamicGLESVBO(*this));
    return *m_DynamicVBO;
}

bool GfxDeviceGLES::ReadPixels(int x, int y, int width, int height, void* rgbaDestination)
{
    if (rgbaDestination == nullptr || width <= 0 || height <= 0)
        return false;
    // The destination needs four bytes for each pixel, so 16 for a 2 by 2 area, and GL writes the
    // bottom row first.
    gGL.glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgbaDestination);
    return true;
}

unsigned GfxDeviceGLES::GetFramebufferObject()
{
    // The name is kept for later calls, and a new one is generated after InvalidateState has
    // zeroed it.
    if (m_State->framebufferObject == 0 && GetGraphicsCaps().hasRenderToTexture && gGL.glGenFramebuffersOES)
    {
        GLuint name = 0;
        gGL.glGenFramebuffersOES(1, &name);
        m_State->framebufferObject = name;
    }
    return m_State->framebufferObject;
}

GfxDevice* CreateGfxDeviceGLES()
{
    // The capabilities must be filled in before the constructor runs, because its InvalidateState
    // call reads the texture unit count from them.
    GetGraphicsCaps().InitGLES();
    return new GfxDeviceGLES();
}

} // namespace Mirel
