#pragma once

// Internal calls of MirelEngine.Graphics: meshes queued for the next render
// and textures drawn at once in screen space.

#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Rectf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Mono/MonoIncludes.h"

#include <cstdint>

namespace Mirel
{

// MirelEngine.Graphics.DrawMeshTRArguments, field for field.
struct DrawMeshTRArguments
{
    MonoObject* properties;
    MonoObject* material;
    MonoObject* mesh;
    MonoObject* camera;
    int32_t layer;
    int32_t subMeshIndex;
    Quaternionf rotation;
    Vector3f position;
};

// MirelEngine.Graphics.DrawMeshMatrixArguments, field for field.
struct DrawMeshMatrixArguments
{
    MonoObject* properties;
    MonoObject* material;
    MonoObject* mesh;
    MonoObject* camera;
    int32_t layer;
    int32_t subMeshIndex;
    Matrix4x4f matrix;
};

// MirelEngine.Graphics.DrawTextureArguments, field for field.
struct DrawTextureArguments
{
    Rectf screenRect;
    MonoObject* texture;
    Rectf sourceRect;
    int32_t leftBorder;
    int32_t rightBorder;
    int32_t topBorder;
    int32_t bottomBorder;
    ColorRGBA32 color;
    MonoObject* material;
};

// Draws the texture now; the texture and the material may be null.
void Graphics_CUSTOM_DrawTexture(const DrawTextureArguments* arguments);

// The rest of this frame leaves no pixels on the screen
// (GfxDevice::SetFrameKeptOffScreen); nothing without a device.
void Graphics_CUSTOM_KeepFrameOffScreen();

// Queue a one-frame renderer for the record's camera, or for every camera
// when it is null or dead. The mesh and the material may be null.
void Graphics_CUSTOM_Internal_DrawMeshTR(const DrawMeshTRArguments* arguments, MonoBoolean castShadows,
                                         MonoBoolean receiveShadows);
void Graphics_CUSTOM_Internal_DrawMeshMatrix(const DrawMeshMatrixArguments* arguments, MonoBoolean castShadows,
                                             MonoBoolean receiveShadows);

} // namespace Mirel
