/*
 * Turns property names into slot numbers and back by searching fixed string tables. A name's
 * position in its table is its slot, so reordering a table changes which stored value its names
 * reach. The vector and matrix tables end in extra names, and a hit there is translated through a
 * target array, so callers receive real slots only. The texture and fixed-function matrix tables
 * have no such tail. Nothing at file scope changes at run time, so the functions can be called in
 * any order.
 */
#include "External/shaderlab/Library/BuiltinShaderParamNames.h"

#include <cstring>

namespace Mirel
{

namespace
{

// The explicit size rejects a surplus entry at compile time, but a list that is too short would
// leave null pointers for the search to hand to strcmp. The constant and the list must change
// together.
const char* const kBuiltinTextureNames[kBuiltinTexCount] = {
    "white",
    "black",
    "red",
    "gray",
    "grey",
    "grayscaleRamp",
    "greyscaleRamp",
    "bump",
    "lightmap",
    "mirel_Lightmap",
    "mirel_LightmapInd",
};

// Real slots first, then aliases that resolve to a real slot.
const char* const kBuiltinShaderVectorNames[] = {
    "mirel_LightColor0",
    "mirel_LightColor1",
    "mirel_LightColor2",
    "mirel_LightColor3",
    "mirel_LightPosition0",
    "mirel_LightPosition1",
    "mirel_LightPosition2",
    "mirel_LightPosition3",
    "glstate_light0_spotDirection",
    "glstate_light1_spotDirection",
    "glstate_light2_spotDirection",
    "glstate_light3_spotDirection",
    "mirel_LightAtten0",
    "mirel_LightAtten1",
    "mirel_LightAtten2",
    "mirel_LightAtten3",
    "glstate_lightmodel_ambient",
    "_WorldSpaceLightPos0",
    "_LightColor0",
    "_WorldSpaceCameraPos",
    "_ProjectionParams",
    "_ScreenParams",
    "_ZBufferParams",
    "_LightPositionRange",
    "mirel_Ambient",
    "mirel_LightmapFade",
    "_ShadowOffsets0",
    "_ShadowOffsets1",
    "_ShadowOffsets2",
    "_ShadowOffsets3",
    "_LightShadowData",
    "mirel_LightShadowBias",
    "_LightSplitsNear",
    "_LightSplitsFar",
    "mirel_ShadowSplitSpheres0",
    "mirel_ShadowSplitSpheres1",
    "mirel_ShadowSplitSpheres2",
    "mirel_ShadowSplitSpheres3",
    "mirel_ShadowSplitSqRadii",
    "mirel_ShadowFadeCenterAndType",
    "mirel_Scale",
    "mirel_SHAr",
    "mirel_SHAg",
    "mirel_SHAb",
    "mirel_SHBr",
    "mirel_SHBg",
    "mirel_SHBb",
    "mirel_SHC",
    "_Time",
    "_SinTime",
    "_CosTime",
    "_PiTime",
    "mirel_4LightPosX0",
    "mirel_4LightPosY0",
    "mirel_4LightPosZ0",
    "mirel_4LightAtten0",
    "mirel_LightmapST",
    "mirel_FogStart",
    "mirel_FogEnd",
    "mirel_FogDensity",
    "mirel_FogColor",
    "white_TexelSize",
    "black_TexelSize",
    "red_TexelSize",
    "gray_TexelSize",
    "grey_TexelSize",
    "grayscaleRamp_TexelSize",
    "greyscaleRamp_TexelSize",
    "bump_TexelSize",
    "lightmap_TexelSize",
    "mirel_Lightmap_TexelSize",
    "mirel_LightmapInd_TexelSize",
    "_LightTextureB0_TexelSize",
    "_GUIClipTexture_TexelSize",
    // Aliases 74-85.
    "glstate_light0_diffuse",
    "glstate_light1_diffuse",
    "glstate_light2_diffuse",
    "glstate_light3_diffuse",
    "glstate_light0_position",
    "glstate_light1_position",
    "glstate_light2_position",
    "glstate_light3_position",
    "glstate_light0_attenuation",
    "glstate_light1_attenuation",
    "glstate_light2_attenuation",
    "glstate_light3_attenuation",
};
// Entry i is the real slot of the name at position 74 + i. "glstate_light0_attenuation" stands at
// 82, so entry 8 sends it to slot 12, "mirel_LightAtten0". Slots 8 to 11 are left out because the
// spot directions have no alias.
const int kVectorAliasTargets[] = {0, 1, 2, 3, 4, 5, 6, 7, 12, 13, 14, 15};
// Compares counts only; targets listed in the wrong order would still compile.
static_assert(sizeof(kBuiltinShaderVectorNames) / sizeof(kBuiltinShaderVectorNames[0]) ==
                  kBuiltinVectorCount + sizeof(kVectorAliasTargets) / sizeof(kVectorAliasTargets[0]),
              "every vector alias has a target");

const char* const kBuiltinShaderMatrixNames[] = {
    "_WorldToCamera",
    "_CameraToWorld",
    "_World2Shadow",
    "_World2Shadow1",
    "_World2Shadow2",
    "_World2Shadow3",
    "mirel_LightmapMatrix",
    "_Projector",
    "_ProjectorDistance",
    "_ProjectorClip",
    "_GUIClipTextureMatrix",
    "_LightMatrix0",
    // Aliases 12-16.
    "mirel_World2Shadow",
    "mirel_World2Shadow0",
    "mirel_World2Shadow1",
    "mirel_World2Shadow2",
    "mirel_World2Shadow3",
};
// The first two aliases, at 12 and 13, share slot 2, "_World2Shadow"; the other three go to slots
// 3, 4 and 5.
const int kMatrixAliasTargets[] = {2, 2, 3, 4, 5};
static_assert(sizeof(kBuiltinShaderMatrixNames) / sizeof(kBuiltinShaderMatrixNames[0]) ==
                  kBuiltinMatrixCount + sizeof(kMatrixAliasTargets) / sizeof(kMatrixAliasTargets[0]),
              "every matrix alias has a target");

// A position here is also the position in BuiltinStateMatrixBindings::entries, so the order fixes
// where each binding is stored.
const char* const kBuiltinStateMatrixNames[kBuiltinStateMatrixCount] = {
    "glstate_matrix_mvp",
    "glstate_matrix_modelview0",
    "_Object2World",
    "glstate_matrix_projection",
    "_World2Object",
    "glstate_matrix_transpose_modelview0",
    "glstate_matrix_invtrans_modelview0",
    "glstate_matrix_texture0",
    "glstate_matrix_texture1",
    "glstate_matrix_texture2",
    "glstate_matrix_texture3",
    "glstate_matrix_texture4",
    "glstate_matrix_texture5",
    "glstate_matrix_texture6",
    "glstate_matrix_texture7",
};

// N comes from the table itself, so the search covers the aliases as well as the real slots. name
// must be a valid string, since strcmp reads it at once.
template <size_t N>
int FindName(const char* const (&table)[N], const char* name)
{
    for (size_t i = 0; i < N; ++i)
    {
        if (std::strcmp(table[i], name) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace

bool GetBuiltinTexParamIndex(const char* name, int* outIndex)
{
    int found = FindName(kBuiltinTextureNames, name);
    if (found < 0)
        return false;
    if (outIndex)
        *outIndex = found;
    return true;
}

bool GetBuiltinVectorParamIndex(const char* name, int* outIndex)
{
    int found = FindName(kBuiltinShaderVectorNames, name);
    if (found < 0)
        return false;
    // Positions from 74 up are aliases: "glstate_light1_position" is found at 79, and target entry
    // 5 turns that into slot 5.
    if (found >= kBuiltinVectorCount)
        found = kVectorAliasTargets[found - kBuiltinVectorCount];
    if (outIndex)
        *outIndex = found;
    return true;
}

bool GetBuiltinMatrixParamIndex(const char* name, int* outIndex)
{
    int found = FindName(kBuiltinShaderMatrixNames, name);
    if (found < 0)
        return false;
    // "mirel_World2Shadow3" is found at 16; 16 - 12 = 4, and target entry 4 gives slot 5.
    if (found >= kBuiltinMatrixCount)
        found = kMatrixAliasTargets[found - kBuiltinMatrixCount];
    if (outIndex)
        *outIndex = found;
    return true;
}

// The index is not checked here, so it must lie between 0 and kBuiltinTexCount - 1.
const char* GetBuiltinTexParamName(int index)
{
    return kBuiltinTextureNames[index];
}

// With a slot from the lookup above, an alias comes back under its real name:
// "glstate_light0_diffuse" gives slot 0, which reads "mirel_LightColor0".
const char* GetBuiltinVectorParamName(int index)
{
    return kBuiltinShaderVectorNames[index];
}

const char* GetBuiltinMatrixParamName(int index)
{
    return kBuiltinShaderMatrixNames[index];
}

bool BindBuiltinStateMatrix(BuiltinStateMatrixBindings* bindings, const char* name, int registerIndex, int rows,
                            int columns)
{
    int found = FindName(kBuiltinStateMatrixNames, name);
    if (found < 0)
        return false;
    // bindings is touched only after a hit. Binding the same name again overwrites the earlier
    // entry.
    BuiltinStateMatrixBinding& entry = bindings->entries[found];
    // The entry stores narrow types, so the register has to fit 16 signed bits, and rows and
    // columns 8 unsigned bits each.
    entry.registerIndex = static_cast<int16_t>(registerIndex);
    entry.rows = static_cast<uint8_t>(rows);
    entry.columns = static_cast<uint8_t>(columns);
    return true;
}

} // namespace Mirel
