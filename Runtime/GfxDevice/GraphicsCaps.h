#pragma once

// What the graphics hardware can do: one global record, constructed with
// conservative defaults and filled once by the OpenGL ES device at start-up.

#include <string>

namespace Mirel
{

constexpr int kTextureFormatFlagCount = 37;      // texture format codes 0..36
constexpr int kRenderTextureFormatFlagCount = 8; // render-texture format codes 0..7

struct GraphicsCaps
{
    GraphicsCaps();

    std::string rendererString;
    std::string vendorString;
    std::string versionString;
    std::string driverVersionString;
    int shaderCaps;
    int maxLights;
    int maxAnisoLevel;
    int maxProgramTextures;
    int maxTexUnits;
    int maxTextureSize;
    int maxRenderTextureSize;
    bool hasAnisoFilter;
    bool hasMipLevelBias;
    bool hasMipMaxLevel;
    bool hasFixedFunction;
    // Roles as far as readers exist: [2] the camera renders straight to the
    // screen, [3] colour blend factors beyond the basic set, [4] separate alpha
    // blend factors, [6] run-time texture compression, [9] render textures may
    // generate mip maps.
    bool flagsA[11];
    bool supportsTextureFormat[kTextureFormatFlagCount];
    bool supportsRenderTextureFormat[kRenderTextureFormatFlagCount];
    bool hasCubemaps;
    bool has3DTextures;
    int npotSupport; // 0 none, 1 limited, 2 full
    bool hasRenderToTexture;
    // [3] depth render textures, [6] the RGBM vertex-lightmap capability.
    bool flagsB[7];
    bool needsBGRAVertexColors;
    bool hasVertexArrayObject;
    bool hasDepth24;
    bool isPowerVR;
    // [0] read by the screen manager, [6] depth textures forbidden for render
    // textures, [7] the mesh renderer's batch drawing.
    bool flagsC[8];
    // Two limits that nothing in this engine reads; they keep their start-up
    // and device values so the record stays complete (16 then 24; 64 then 0).
    float reservedLimit;
    int reservedCount;

    // Overwrites the defaults from the current OpenGL ES context: strings,
    // limits, extensions and a framebuffer probe of the 16-bit render-texture
    // formats. Prints the driver strings to the console.
    void InitGLES();
};

GraphicsCaps& GetGraphicsCaps();

// True when name is one whole space-separated word of the driver's extension
// string. The string is fetched from the current context on the first call
// that finds one and kept for the life of the process.
bool QueryGLExtension(const char* name);
// The word lookup itself, over any extension list.
bool FindGLExtension(const char* name, const char* extensionList);

} // namespace Mirel
