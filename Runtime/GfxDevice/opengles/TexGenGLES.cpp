// Texture-coordinate generation, texture matrices and mip bias of the OpenGL
// ES device. GL ES 1.x cannot generate coordinates, so sphere-map and
// eye-linear coordinates come from a texture matrix applied to the normals or
// positions that the vertex arrays feed in as texture coordinates.

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLESDispatch.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>

namespace Mirel
{

// Only records the settings; ApplyTextureMatrices loads them into GL later. A unit out of range is
// ignored.
void GfxDeviceGLES::SetTextureTransform(int unit, int /*dimension*/, int texGenMode, bool identity,
                                        const Matrix4x4f& matrix)
{
    if (unit < 0 || unit >= kMaxSupportedTextureUnits)
        return;
    TextureUnitStateGLES& t = m_State->textures[unit];
    t.texGen = texGenMode;
    // The stored matrix is reset even though a flag says identity, because the generating modes
    // multiply by it without looking at the flag.
    if (identity)
        t.matrix.SetIdentity();
    else
        t.matrix = matrix;
    t.identityMatrix = identity;
    // These flags tell which vertex data has to be fed in as texture coordinates. They are set
    // before UpdateTexGenMasks is called for the unit.
    t.usesPositions = texGenMode == kTexGenObject || texGenMode == kTexGenEyeLinear;
    t.usesNormals = texGenMode == kTexGenSphereMap;
    UpdateTexGenMasks(unit);
}

void GfxDeviceGLES::SetTextureMipBias(int unit, float bias)
{
    if (unit < 0 || unit >= kMaxSupportedTextureUnits)
        return;
    TextureUnitStateGLES& t = m_State->textures[unit];
    if (bias == t.mipBias)
        return;
    if (GetGraphicsCaps().hasMipLevelBias)
        gGL.glTexEnvf(0x8500 /* GL_TEXTURE_FILTER_CONTROL_EXT */, 0x8501 /* GL_TEXTURE_LOD_BIAS_EXT */, bias);
    t.mipBias = bias;
}

bool GfxDeviceGLES::IsTexGenFromNormals(int unit) const
{
    if (unit < 0 || unit >= kMaxSupportedTextureUnits)
        return false;
    const TextureUnitStateGLES& t = m_State->textures[unit];
    return t.enabled && t.texGen == kTexGenSphereMap;
}

bool GfxDeviceGLES::IsTexGenFromPositions(int unit) const
{
    if (unit < 0 || unit >= kMaxSupportedTextureUnits)
        return false;
    const TextureUnitStateGLES& t = m_State->textures[unit];
    return t.enabled && (t.texGen == kTexGenObject || t.texGen == kTexGenEyeLinear);
}

// Has to run after the view and world matrices are set for a draw, since sphere-map and eye-linear
// modes build their texture matrix from both.
void GfxDeviceGLES::ApplyTextureMatrices()
{
    const int unitCount = GetTextureUnitCount();
    bool changedMode = false;
    for (int unit = 0; unit < unitCount; ++unit)
    {
        TextureUnitStateGLES& t = m_State->textures[unit];
        if (!t.enabled)
            continue;
        if (t.texGen <= kTexGenDisabled || t.texGen == kTexGenObject)
        {
            // Only a repeated identity is skipped. Other matrices are loaded again each time, as
            // no copy of what GL holds is kept to compare with.
            if (t.identityMatrix && t.identityLoaded)
                continue;
            ActivateTextureUnit(unit);
            gGL.glMatrixMode(GL_TEXTURE);
            if (t.identityMatrix)
                gGL.glLoadIdentity();
            else
                gGL.glLoadMatrixf(t.matrix.GetPtr());
            t.identityLoaded = t.identityMatrix;
            changedMode = true;
            continue;
        }

        ActivateTextureUnit(unit);
        t.identityLoaded = false;
        changedMode = true;
        Matrix4x4f viewWorld;
        MultiplyMatrices4x4(m_State->viewMatrix, m_State->worldMatrix, viewWorld);
        Matrix4x4f product;
        switch (t.texGen)
        {
        case kTexGenSphereMap:
        {
            // Eye-space normals scaled into [0, 1] texture space.
            viewWorld.SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
            const Vector3f axis = viewWorld.GetAxisX();
            // Dividing by the axis length removes the object's scale, and 0.5 maps [-1, 1] to half
            // that range. At scale 2, s is 0.25: a unit normal along X becomes 2 * 0.25 + 0.5 = 1,
            // and the opposite one 0. Only the X axis is measured, so the scale is taken to be
            // uniform.
            const float s = 0.5f / std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
            Matrix4x4f scale;
            scale.SetIdentity();
            scale.Get(0, 0) = s;
            scale.Get(1, 1) = s;
            scale.Get(2, 2) = 0.0f;
            scale.Get(0, 3) = 0.5f;
            scale.Get(1, 3) = 0.5f;
            Matrix4x4f scaled;
            MultiplyMatrices4x4(scale, viewWorld, scaled);
            // The unit's own matrix stands on the left, so it acts on the generated coordinates.
            MultiplyMatrices4x4(t.matrix, scaled, product);
            gGL.glMatrixMode(GL_TEXTURE);
            gGL.glLoadMatrixf(product.GetPtr());
            break;
        }
        case kTexGenEyeLinear:
            MultiplyMatrices4x4(t.matrix, viewWorld, product);
            gGL.glMatrixMode(GL_TEXTURE);
            gGL.glLoadMatrixf(product.GetPtr());
            break;
        default: // cube reflect, cube normal
            // Identity replaces whatever matrix an earlier draw left on the unit.
            gGL.glMatrixMode(GL_TEXTURE);
            gGL.glLoadIdentity();
            ReportLogMessage("TexGen cube modes are not supported by OpenGLES!", 0, kGfxDeviceGLESSource, 2076,
                             kLogModeError, 0, 0);
            break;
        }
    }
    // The matrix mode is global GL state; it is put back so that later matrix loads do not land in
    // a texture matrix.
    if (changedMode)
        gGL.glMatrixMode(GL_MODELVIEW);
}

} // namespace Mirel
