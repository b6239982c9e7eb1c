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
    // Cameras render straight to the screen rather than through a render
    // texture.
    bool rendersDirectlyToScreen = false;
    // The blend factors SrcColor and OneMinusSrcColor as source, DstColor and
    // OneMinusDstColor as destination.
    bool hasBlendColorFactors = false;
    bool hasSeparateAlphaBlend = false;
    bool hasRuntimeTextureCompression = false;
    // Render textures may generate their mip maps.
    bool hasAutoMipMapsOnRenderTextures = false;
    bool supportsTextureFormat[kTextureFormatFlagCount];
    bool supportsRenderTextureFormat[kRenderTextureFormatFlagCount];
    bool hasCubemaps;
    bool has3DTextures;
    int npotSupport; // 0 none, 1 limited, 2 full
    bool hasRenderToTexture;
    bool hasDepthRenderTextures = false;
    // What the render loop asks (with three or more texture units) before it
    // lights with RGBM vertex lightmaps.
    bool hasRGBMVertexLightmaps = true;
    bool needsBGRAVertexColors;
    bool hasVertexArrayObject;
    bool hasDepth24;
    bool isPowerVR;
    // Render textures may not be depth textures.
    bool forbidsDepthRenderTextures = false;
    // Dynamic batching leaves out passes that need tangents.
    bool cannotBatchTangents = false;

    // Overwrites the defaults from the current OpenGL ES context: strings,
    // limits, extensions and a framebuffer probe of the 16-bit render-texture
    // formats. Prints the driver strings to the console.
    void InitGLES();
};

// The process's capabilities, in the graphics device's record: defaults until
// a device fills them, and again after the record's reset.
GraphicsCaps& GetGraphicsCaps();

// True when name is one whole space-separated word of the driver's extension
// string. The string is fetched from the current context on the first call
// that finds one and kept for the life of the process.
bool QueryGLExtension(const char* name);
// The word lookup itself, over any extension list.
bool FindGLExtension(const char* name, const char* extensionList);

} // namespace Mirel
