#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLESExtensionFunctions.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Utilities/LogAssert.h"

#include <GLES/gl.h>
#include <GLES/glext.h>

#include <algorithm>

namespace Mirel
{

namespace
{

void SetIdentity(float m[16])
{
    for (int i = 0; i < 16; ++i)
        m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

void Fill(float* values, int count, float value)
{
    std::fill(values, values + count, value);
}

int TextureUnitCount()
{
    return std::min(GetGraphicsCaps().maxTexUnits, kMaxSupportedTextureUnitsGLES);
}

} // namespace

void TextureUnitStateGLES::Invalidate()
{
    texture = -1;
    colorCombiner = -1;
    alphaCombiner = -1;
    texGen = -1;
    SetIdentity(matrix);
    mipBias = 1000000.0f;
    identityMatrix = true;
    identityLoaded = false;
    enabled = false;
    usesPositions = false;
    usesNormals = false;
}

GfxDeviceGLES::GfxDeviceGLES()
    : GfxDevice(kGfxRendererOpenGLES)
    , m_State(nullptr)
    , m_Fog()
    , m_UsesOpenGLTextureCoords(true)
    , m_UsesHalfTexelOffset(false)
    , m_CurrBlendState(nullptr)
    , m_CurrDepthState(nullptr)
    , m_CurrRasterState(nullptr)
{
    m_Stats = GfxDeviceStats();
    PrintConsoleLevel5("Creating OpenGLES1.x graphics device\n");
    m_State = new GfxDeviceState();
    for (TextureUnitStateGLES& unit : m_State->textures)
        unit.texture = 0;
    m_State->textureIDCounter = 0;
    InvalidateState();
    m_Stats = GfxDeviceStats();
}

GfxDeviceGLES::~GfxDeviceGLES()
{
    delete m_State;
}

void GfxDeviceGLES::WaitForGPU()
{
    glFinish();
}

void GfxDeviceGLES::InvalidateState()
{
    m_Fog.mode = -1;
    Fill(m_Fog.color, 4, -1.0f);
    m_Fog.start = m_Fog.end = m_Fog.density = -1.0f;

    GfxDeviceState& s = *m_State;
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
    s.offsetFactor = s.offsetUnits = -1000.0f;

    const int unitCount = TextureUnitCount();
    for (int i = 0; i < unitCount; ++i)
    {
        glActiveTexture(GL_TEXTURE0 + i);
        glDisable(GL_TEXTURE_2D);
        s.textures[i].Invalidate();
    }
    glActiveTexture(GL_TEXTURE0);
    s.texGenPositionsMask = s.texGenNormalsMask = 0;

    for (int i = 0; i < kMaxSupportedVertexLightsGLES; ++i)
    {
        glDisable(GL_LIGHT0 + i);
        s.lights[i].enabled = -1;
        s.lights[i].attenuationQuad = -1.0f;
        s.lights[i].spotAngle = -1000.0f;
    }

    glDisable(GL_LIGHTING);
    s.activeTextureUnit = -1;
    glHint(GL_FOG_HINT, GL_NICEST);
    glLightModelf(GL_LIGHT_MODEL_TWO_SIDE, 0.0f);

    glFrontFace(GL_CW);

    SetIdentity(s.worldMatrix);
    SetIdentity(s.viewMatrix);
    SetIdentity(s.projectionMatrix);
    std::fill(s.viewport, s.viewport + 4, 0);
    std::fill(s.scissorRect, s.scissorRect + 4, 0);

    const GLESExtensionFunctions& gl = GetGLESExtensionFunctions();
    if (GetGraphicsCaps().hasVertexArrayObject && gl.glBindVertexArrayOES)
        gl.glBindVertexArrayOES(0);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    for (int i = 0; i < unitCount; ++i)
    {
        glClientActiveTexture(GL_TEXTURE0 + i);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }

    glFogf(GL_FOG_DENSITY, 0.0f);
    glDisable(GL_FOG);
    m_Fog.mode = 0;
    m_Fog.density = 0.0f;
}

void GfxDeviceGLES::Clear(int flags, const ColorRGBAf& color, float depth, int stencil)
{
    GLbitfield mask = 0;
    if (flags & kGfxClearColor)
    {
        if (m_State->colorWriteMask != 15)
        {
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            m_State->colorWriteMask = 15;
            m_CurrBlendState = nullptr;
        }
        glClearColor(color.r, color.g, color.b, color.a);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & kGfxClearDepth)
    {
        glDepthMask(GL_TRUE);
        m_State->depthWrite = 1;
        m_CurrDepthState = nullptr;
        glClearDepthf(depth);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & kGfxClearStencil)
    {
        glClearStencil(stencil);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    glClear(mask);
}

bool GfxDeviceGLES::ReadPixels(int x, int y, int width, int height, void* rgbaDestination)
{
    if (rgbaDestination == nullptr || width <= 0 || height <= 0)
        return false;
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgbaDestination);
    return true;
}

GfxDevice* CreateGfxDeviceGLES()
{
    GetGraphicsCaps().InitGLES();
    return new GfxDeviceGLES();
}

} // namespace Mirel
