// Fixed-function lighting, material colours, the constant vertex colour and
// fog of the OpenGL ES device.

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLESDispatch.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

namespace Mirel
{

namespace
{

// Compares exactly, without a tolerance, so the smallest change in one component counts as a new
// colour.
bool SameColor(const float shadow[4], const float color[4])
{
    return shadow[0] == color[0] && shadow[1] == color[1] && shadow[2] == color[2] && shadow[3] == color[3];
}

void Store(float shadow[4], const float color[4])
{
    std::memcpy(shadow, color, 4 * sizeof(float));
}

// Colours from 0 to 1 cannot equal -1, so the next comparison fails and the colour is sent again.
void Forget(float shadow[4])
{
    std::fill(shadow, shadow + 4, -1.0f);
}

// Sends a material colour when it differs from its shadow.
void SetMaterialColor(GLenum which, float shadow[4], const float color[4])
{
    if (SameColor(shadow, color))
        return;
    gGL.glMaterialfv(GL_FRONT_AND_BACK, which, color);
    Store(shadow, color);
}

// The smaller of the device's limit and the shadow array's size, which keeps loops over the lights
// inside m_State->lights.
int LightLimit()
{
    return std::min(GetGraphicsCaps().maxLights, int(kMaxSupportedVertexLights));
}

// The result is GLfixed because it goes to glFogx, which takes the mode's enum value unscaled.
// Other codes become linear; SetFog handles kFogDisabled before it gets here.
GLfixed FogModeGL(int mode)
{
    switch (mode)
    {
    case kFogExp:
        return GL_EXP;
    case kFogExp2:
        return GL_EXP2;
    default:
        return GL_LINEAR;
    }
}

} // namespace

void GfxDeviceGLES::SetLightingAndColorMaterial(bool lighting, bool /*ignored*/, int colorMaterial)
{
    GfxDeviceState& s = *m_State;
    // An int rather than a bool, so that it can differ from a shadow of -1 and force the first
    // call through.
    const int lightingFlag = lighting ? 1 : 0;
    if (lightingFlag != s.lighting)
    {
        if (lighting)
            gGL.glEnable(GL_LIGHTING);
        else
            gGL.glDisable(GL_LIGHTING);
        s.lighting = lightingFlag;
    }
    if (colorMaterial != s.colorMaterial)
    {
        // An unsupported mode is logged and then still enables GL_COLOR_MATERIAL, which in OpenGL
        // ES 1.1 always drives ambient and diffuse. The mode is stored below, so repeating it does
        // not log again.
        if (colorMaterial != kColorMatDisabled && colorMaterial != kColorMatAmbientAndDiffuse)
            ReportLogMessage("Unsupported color material mode (only AmbientAndDiffuse is supported by OpenGLES)!", 0,
                             kGfxDeviceGLESSource, 1098, kLogModeError, 0, 0);
        if (colorMaterial != kColorMatDisabled)
            gGL.glEnable(GL_COLOR_MATERIAL);
        else
        {
            gGL.glDisable(GL_COLOR_MATERIAL);
            // GL's colour material overwrote both while it was on.
            Forget(s.matAmbient);
            Forget(s.matDiffuse);
        }
        s.colorMaterial = colorMaterial;
    }
}

void GfxDeviceGLES::SetMaterial(const ColorRGBAf& ambient, const ColorRGBAf& diffuse, const ColorRGBAf& specular,
                                const ColorRGBAf& emission, float shininess)
{
    GfxDeviceState& s = *m_State;
    // Alpha is fixed at 1 for three of the colours. Diffuse keeps its own, because GL takes a lit
    // vertex's alpha from the diffuse material.
    const float opaqueAmbient[4] = {ambient.r, ambient.g, ambient.b, 1.0f};
    const float opaqueSpecular[4] = {specular.r, specular.g, specular.b, 1.0f};
    const float opaqueEmission[4] = {emission.r, emission.g, emission.b, 1.0f};
    SetMaterialColor(GL_AMBIENT, s.matAmbient, opaqueAmbient);
    SetMaterialColor(GL_DIFFUSE, s.matDiffuse, diffuse.GetPtr());
    SetMaterialColor(GL_SPECULAR, s.matSpecular, opaqueSpecular);
    SetMaterialColor(GL_EMISSION, s.matEmissive, opaqueEmission);
    if (shininess != s.matShininess)
    {
        // Maps 0 to 1 onto GL's range of 0 to 128, so 0.5 is sent as 64. The shadow keeps the
        // unscaled value, which is what the test above compares.
        gGL.glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(shininess, 0.0f, 1.0f) * 128.0f);
        s.matShininess = shininess;
    }
    // Colour material may overwrite what was just sent at the next draw.
    if (s.colorMaterial == kColorMatEmission)
        Forget(s.matEmissive);
    else if (s.colorMaterial == kColorMatDisabled || s.colorMaterial == kColorMatAmbientAndDiffuse)
    {
        // The next SetMaterial therefore sends both again, even if it is given identical colours.
        Forget(s.matAmbient);
        Forget(s.matDiffuse);
    }
}

void GfxDeviceGLES::SetColor(const ColorRGBAf& color)
{
    if (SameColor(m_State->color, color.GetPtr()))
        return;
    gGL.glColor4f(color.r, color.g, color.b, color.a);
    Store(m_State->color, color.GetPtr());
    // Hands the colour to immediate mode too, so that vertices added from here on carry it.
    ImmediateColor(color.r, color.g, color.b, color.a);
}

void GfxDeviceGLES::SetAmbient(const ColorRGBAf& ambient)
{
    if (SameColor(m_State->ambient, ambient.GetPtr()))
        return;
    // This is the scene's ambient light, the only ambient term, since SetLight gives each light a
    // black one.
    gGL.glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient.GetPtr());
    Store(m_State->ambient, ambient.GetPtr());
}

// Position, direction and colours are sent on every call; the enable flag, attenuation and spot
// cone only on a change. GL transforms position and direction by the modelview matrix of the
// moment, so equal numbers may still mean a different light. The matrix that fits the light's
// coordinates must be loaded before the call.
void GfxDeviceGLES::SetLight(int index, const GfxLight& light)
{
    if (index < 0 || index >= kMaxSupportedVertexLights)
        return;
    VertexLightStateGLES& shadow = m_State->lights[index];
    const GLenum name = GL_LIGHT0 + index;
    if (shadow.enabled != 1)
    {
        gGL.glEnable(name);
        shadow.enabled = 1;
    }

    const Vector4f& p = light.position;
    // A w of 0 marks a directional light, whose vector is the way the light travels. One shining
    // straight down, (0, -1, 0), is sent as (0, 1, 0, 0).
    if (p.w != 0.0f)
    {
        const float position[4] = {p.x, p.y, p.z, p.w};
        gGL.glLightfv(name, GL_POSITION, position);
    }
    else
    {
        // GL wants the direction towards the light.
        const float towardsLight[4] = {-p.x, -p.y, -p.z, 0.0f};
        gGL.glLightfv(name, GL_POSITION, towardsLight);
    }
    if (light.spotAngle != -1.0f)
    {
        const float direction[4] = {light.spotDirection.x, light.spotDirection.y, light.spotDirection.z,
                                    light.spotDirection.w};
        gGL.glLightfv(name, GL_SPOT_DIRECTION, direction);
    }
    const float black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    gGL.glLightfv(name, GL_DIFFUSE, light.color.GetPtr());
    gGL.glLightfv(name, GL_SPECULAR, light.color.GetPtr());
    gGL.glLightfv(name, GL_AMBIENT, black);

    // GL divides by 1 + quadratic * distance squared, as the linear term is not set here. With
    // 0.25, a vertex at distance 2 gets 1 / (1 + 0.25 * 4), half the light.
    if (light.attenuationQuad != shadow.attenuationQuad)
    {
        gGL.glLightf(name, GL_CONSTANT_ATTENUATION, 1.0f);
        gGL.glLightf(name, GL_QUADRATIC_ATTENUATION, light.attenuationQuad);
        shadow.attenuationQuad = light.attenuationQuad;
    }
    // -1 stands for a light without a cone, which GL expresses as a cutoff of 180. Otherwise GL
    // wants half the full angle: 60 degrees gives a cutoff of 30 and an exponent of 18 - 6 = 12.
    // Wider cones fall off more softly, and at 180 degrees the exponent reaches 0.
    if (light.spotAngle != shadow.spotAngle)
    {
        if (light.spotAngle == -1.0f)
            gGL.glLightf(name, GL_SPOT_CUTOFF, 180.0f);
        else
        {
            gGL.glLightf(name, GL_SPOT_CUTOFF, light.spotAngle * 0.5f);
            gGL.glLightf(name, GL_SPOT_EXPONENT, 18.0f - light.spotAngle * 0.1f);
        }
        shadow.spotAngle = light.spotAngle;
    }
}

// Turns off the lights from firstIndex up and leaves lower ones alone. With a limit of 8, a
// firstIndex of 2 covers lights 2 to 7.
void GfxDeviceGLES::DisableLights(int firstIndex)
{
    const float black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const int limit = LightLimit();
    for (int i = std::max(firstIndex, 0); i < limit; ++i)
    {
        VertexLightStateGLES& shadow = m_State->lights[i];
        // Only a known 0 is skipped; a light in the unknown state, -1, is still disabled.
        if (shadow.enabled == 0)
            continue;
        // The black does not linger, because SetLight sends the diffuse colour again on every
        // call.
        gGL.glLightfv(GL_LIGHT0 + i, GL_DIFFUSE, black);
        gGL.glDisable(GL_LIGHT0 + i);
        shadow.enabled = 0;
    }
}

void GfxDeviceGLES::SetFog(const GfxFogParams& fog)
{
    // Mode 0 is no fog; turning fog on with it would fog with GL's default.
    if (fog.fogMode == kFogDisabled)
    {
        DisableFog();
        return;
    }
    // DisableFog leaves kFogDisabled in the shadow, so the first real mode after it always differs
    // and enables GL_FOG again.
    if (fog.fogMode != m_Fog.mode)
    {
        gGL.glFogx(GL_FOG_MODE, FogModeGL(fog.fogMode));
        gGL.glEnable(GL_FOG);
        m_Fog.mode = fog.fogMode;
    }
    if (fog.start != m_Fog.start)
    {
        gGL.glFogf(GL_FOG_START, fog.start);
        m_Fog.start = fog.start;
    }
    if (fog.end != m_Fog.end)
    {
        gGL.glFogf(GL_FOG_END, fog.end);
        m_Fog.end = fog.end;
    }
    if (fog.density != m_Fog.density)
    {
        gGL.glFogf(GL_FOG_DENSITY, fog.density);
        m_Fog.density = fog.density;
    }
    if (!SameColor(m_Fog.color, fog.color.GetPtr()))
    {
        gGL.glFogfv(GL_FOG_COLOR, fog.color.GetPtr());
        Store(m_Fog.color, fog.color.GetPtr());
    }
}

void GfxDeviceGLES::DisableFog()
{
    if (m_Fog.mode == kFogDisabled)
        return;
    gGL.glFogf(GL_FOG_DENSITY, 0.0f);
    gGL.glDisable(GL_FOG);
    m_Fog.mode = kFogDisabled;
    // Matches the 0 just sent to GL, so the next SetFog with a non-zero density sends it again.
    m_Fog.density = 0.0f;
}

} // namespace Mirel
