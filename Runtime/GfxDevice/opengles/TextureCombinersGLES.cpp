// Texture combiners of the OpenGL ES device: a pass's texture stages turned
// into GL_COMBINE texture-environment state, one unit per stage.

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLESDispatch.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Math/ColorRGBAf.h"

#include <algorithm>

namespace Mirel
{

namespace
{

const GLenum kSources[4] = {GL_PREVIOUS, GL_TEXTURE, GL_CONSTANT, GL_PRIMARY_COLOR};
const GLenum kOperands[4] = {GL_SRC_COLOR, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_COLOR, GL_ONE_MINUS_SRC_ALPHA};
const GLenum kOperations[8] = {GL_REPLACE,  GL_MODULATE,    GL_ADD,      GL_ADD_SIGNED,
                               GL_SUBTRACT, GL_INTERPOLATE, GL_DOT3_RGB, GL_DOT3_RGBA};

struct CombinerTargets
{
    GLenum combine;
    GLenum source[3];
    GLenum operand[3];
    GLenum scale;
    bool alpha;
};

const CombinerTargets kColorTargets = {GL_COMBINE_RGB,
                                       {GL_SRC0_RGB, GL_SRC1_RGB, GL_SRC2_RGB},
                                       {GL_OPERAND0_RGB, GL_OPERAND1_RGB, GL_OPERAND2_RGB},
                                       GL_RGB_SCALE,
                                       false};
const CombinerTargets kAlphaTargets = {GL_COMBINE_ALPHA,
                                       {GL_SRC0_ALPHA, GL_SRC1_ALPHA, GL_SRC2_ALPHA},
                                       {GL_OPERAND0_ALPHA, GL_OPERAND1_ALPHA, GL_OPERAND2_ALPHA},
                                       GL_ALPHA_SCALE,
                                       true};

void SendEnvironment(int& shadow, GLenum name, GLint value)
{
    if (shadow == int(value))
        return;
    gGL.glTexEnvi(GL_TEXTURE_ENV, name, value);
    shadow = int(value);
}

void SendArgument(TextureEnvironmentGLES& environment, const CombinerTargets& targets, int index, unsigned argument,
                  bool alphaOperand)
{
    unsigned operand = (argument >> 2) & 3;
    if (alphaOperand)
        operand |= 1;
    const int channel = targets.alpha ? 1 : 0;
    SendEnvironment(environment.source[channel][index], targets.source[index], GLint(kSources[argument & 3]));
    SendEnvironment(environment.operand[channel][index], targets.operand[index], GLint(kOperands[operand]));
}

// Sends what of the combiner differs from what the unit's environment holds.
// Arguments the operation does not read (the second of a replace, the
// third of all but an interpolation) are left as they are: GL ignores them.
void SendCombiner(TextureEnvironmentGLES& environment, const CombinerTargets& targets, uint32_t word)
{
    const unsigned second = word & 0xFF;
    const unsigned operation = (word >> 8) & 0xFF;
    const unsigned first = (word >> 16) & 0xFF;
    const unsigned scale = (word >> 24) & 0xFF;
    const int channel = targets.alpha ? 1 : 0;
    if (operation & kCombinerThreeArgumentLerp)
    {
        SendEnvironment(environment.combine[channel], targets.combine, GL_INTERPOLATE);
        SendArgument(environment, targets, 0, first, targets.alpha);
        SendArgument(environment, targets, 1, second, targets.alpha);
        SendArgument(environment, targets, 2, operation & 0x0F, true);
    }
    else
    {
        const GLenum combine = kOperations[operation & 7];
        SendEnvironment(environment.combine[channel], targets.combine, GLint(combine));
        SendArgument(environment, targets, 0, first, targets.alpha);
        if (combine != GL_REPLACE)
            SendArgument(environment, targets, 1, second, targets.alpha);
    }
    if (environment.scale[channel] != float(scale))
    {
        gGL.glTexEnvf(GL_TEXTURE_ENV, targets.scale, float(scale));
        environment.scale[channel] = float(scale);
    }
}

void SendConstantColor(TextureEnvironmentGLES& environment, const ColorRGBAf& color)
{
    const float* values = color.GetPtr();
    if (environment.constantKnown && std::equal(values, values + 4, environment.constant))
        return;
    gGL.glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, values);
    std::copy(values, values + 4, environment.constant);
    environment.constantKnown = true;
}

bool IsMultiplyAdd(uint32_t word)
{
    const unsigned operation = (word >> 8) & 0xFF;
    return (operation & kCombinerThreeArgumentLerp) && (operation & 0x60);
}

// Whether a combiner word multiplies the stage's texture, unscaled, by what
// the unit is given: the previous stage's result (at the first unit the
// primary colour is that too). The texture's alpha stands for it as well;
// the alpha word may read the other argument's alpha.
bool MultipliesTextureByInput(uint32_t word, int unit, bool alphaWord)
{
    const unsigned second = word & 0xFF;
    const unsigned operation = (word >> 8) & 0xFF;
    const unsigned first = (word >> 16) & 0xFF;
    const unsigned scale = (word >> 24) & 0xFF;
    if (operation != kCombinerModulate || scale != 1)
        return false;
    const auto isTexture = [](unsigned argument)
    { return (argument & ~unsigned(kCombinerSrcAlpha)) == unsigned(kCombinerSrcTexture); };
    const auto isInput = [unit, alphaWord](unsigned argument)
    {
        if (alphaWord)
            argument &= ~unsigned(kCombinerSrcAlpha);
        return argument == unsigned(kCombinerSrcPrevious) ||
               (unit == 0 && argument == unsigned(kCombinerSrcPrimaryColor));
    };
    return (isTexture(first) && isInput(second)) || (isTexture(second) && isInput(first));
}

} // namespace

TextureCombinersGLES* GfxDeviceGLES::CreateTextureCombiners(int count, const ShaderLab::TextureBinding* bindings,
                                                            const ShaderLab::PropertySheet* sheet)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (count < 0 || count > caps.maxTexUnits || count > kMaxSupportedTextureUnits)
        return nullptr;
    const TextureBindingAccess& access = GetTextureBindingAccess();
    for (int stage = 0; stage < count; ++stage)
    {
        uint32_t color = 0, alpha = 0;
        if (access.getCombiners)
            access.getCombiners(bindings, stage, color, alpha);
        if (IsMultiplyAdd(color))
            return nullptr;
        const int dimension =
            access.getTextureDimension ? access.getTextureDimension(bindings, stage, sheet) : int(kTexDim2D);
        if ((dimension == kTexDim3D && !caps.has3DTextures) || (dimension == kTexDimCUBE && !caps.hasCubemaps))
            return nullptr;
    }
    TextureCombinersGLES* combiners = new TextureCombinersGLES();
    combiners->count = count;
    combiners->bindings = bindings;
    return combiners;
}

void GfxDeviceGLES::DeleteTextureCombiners(TextureCombinersGLES*& combiners)
{
    delete combiners;
    combiners = nullptr;
}

void GfxDeviceGLES::InvalidateTextureCombiners()
{
    m_State->combiners = nullptr;
    m_State->combinersSheet = nullptr;
}

void GfxDeviceGLES::SetTextureCombiners(const TextureCombinersGLES* combiners, const ShaderLab::PropertySheet* sheet)
{
    GfxDeviceState& s = *m_State;
    const bool sameAsLast = combiners == s.combiners && static_cast<const void*>(sheet) == s.combinersSheet;
    if (!(IsInsideObjectLoop() && sameAsLast))
    {
        s.combiners = combiners;
        s.combinersSheet = sheet;
        const TextureBindingAccess& access = GetTextureBindingAccess();
        const int stageCount = combiners ? combiners->count : 0;
        const int unitCount = GetTextureUnitCount();
        for (int unit = 0; unit < unitCount; ++unit)
        {
            TextureUnitStateGLES& t = s.textures[unit];
            uint32_t color = 0, alpha = 0;
            if (unit < stageCount && access.getCombiners)
                access.getCombiners(combiners->bindings, unit, color, alpha);
            // A stage that multiplies what it is given by the white texture
            // hands it on unchanged: its unit is left off, as a unit past the
            // last stage is, and the rasteriser samples no texture for it.
            const bool byWhite = unit < stageCount && MultipliesTextureByInput(color, unit, false) &&
                                 MultipliesTextureByInput(alpha, unit, true) && access.isWhiteTexture &&
                                 access.isWhiteTexture(combiners->bindings, unit, sheet);
            if (unit < stageCount && !byWhite)
            {
                if (access.applyTexture)
                    access.applyTexture(*this, unit, combiners->bindings, unit, sheet);
                // The lookup above makes the unit active; without one it is
                // made active here.
                ActivateTextureUnit(unit);
                ColorRGBAf constant;
                if (access.getConstantColor && access.getConstantColor(combiners->bindings, unit, sheet, constant))
                    SendConstantColor(t.environment, constant);
                ApplyCombiner(t.colorCombiner, t.alphaCombiner, color, alpha);
            }
            else if (t.enabled)
            {
                ActivateTextureUnit(unit);
                gGL.glDisable(GL_TEXTURE_2D);
                t.enabled = false;
                const uint32_t bit = 1u << unit;
                s.texGenPositionsMask &= ~bit;
                s.texGenNormalsMask &= ~bit;
            }
        }
    }
    ActivateTextureUnit(0);
}

void GfxDeviceGLES::ApplyCombiner(int& colorShadow, int& alphaShadow, uint32_t color, uint32_t alpha)
{
    // Without a known active unit nothing is known of its environment.
    TextureEnvironmentGLES unknown;
    unknown.Invalidate();
    const int unit = m_State->activeTextureUnit;
    TextureEnvironmentGLES& environment =
        unit >= 0 && unit < kMaxSupportedTextureUnits ? m_State->textures[unit].environment : unknown;
    if (int(color) != colorShadow)
    {
        SendEnvironment(environment.mode, GL_TEXTURE_ENV_MODE, GL_COMBINE);
        SendCombiner(environment, kColorTargets, color);
        colorShadow = int(color);
        // Only a real dot product: an interpolation by a third argument
        // keeps that argument in the same low bits (by constant or primary
        // alpha reads 6 or 7) and still needs its alpha combiner.
        const unsigned operation = (color >> 8) & 0xFF;
        if ((operation & kCombinerThreeArgumentLerp) == 0 &&
            ((operation & 7) == kCombinerDot3 || (operation & 7) == kCombinerDot3RGBA))
        {
            // A dot product fills all channels; the alpha combiner is unused.
            alphaShadow = int(alpha);
            return;
        }
    }
    if (int(alpha) != alphaShadow)
    {
        SendCombiner(environment, kAlphaTargets, alpha);
        alphaShadow = int(alpha);
    }
}

} // namespace Mirel
