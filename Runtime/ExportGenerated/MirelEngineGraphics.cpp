/*
 * Turns the argument records filled by scripts into native draw requests. Textures are drawn
 * during the call, while meshes become intermediate renderers that wait in a queue for the
 * cameras. The two mesh calls differ only in where their matrix comes from and meet in one shared
 * template.
 */
#include "Runtime/ExportGenerated/MirelEngineGraphics.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/DrawGUITexture.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/ExportGenerated/MirelEngineMaterialPropertyBlock.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Mono/MonoExportUtility.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"

namespace Mirel
{

namespace
{

// Works for both mesh records because they use the same names for the fields read here; a field
// renamed in one of them stops that call from compiling.
template <typename Arguments>
void DrawMesh(const Arguments& arguments, const Matrix4x4f& matrix, MonoBoolean castShadows, MonoBoolean receiveShadows)
{
    // The lookup does not raise: a null or dead camera is a valid request and comes out as null.
    Camera* camera = ScriptingObjectToObject<Camera>(arguments.camera);
    Mesh* mesh = ScriptingObjectToObject<Mesh>(arguments.mesh);
    // The material goes in by instance ID and is not resolved here, unlike the mesh. The renderer
    // is not freed here either; it is handed to the queue below.
    IntermediateRenderer* renderer =
        new IntermediateRenderer(matrix, mesh, GetEngineObjectInstanceID(arguments.material), arguments.layer,
                                 castShadows != 0, receiveShadows != 0, arguments.subMeshIndex);
    // Null properties, or a block already released, leave the renderer without a property block.
    if (const MaterialPropertyBlock* block = GetNativePropertyBlock(arguments.properties))
        renderer->SetPropertyBlock(*block);
    AddIntermediateRenderer(renderer, camera);
}

} // namespace

void Graphics_CUSTOM_DrawTexture(const DrawTextureArguments* arguments)
{
    DrawGUITexture(arguments->screenRect, ScriptingObjectToObject<Texture>(arguments->texture), arguments->sourceRect,
                   arguments->leftBorder, arguments->rightBorder, arguments->topBorder, arguments->bottomBorder,
                   arguments->color, ScriptingObjectToObject<Material>(arguments->material));
}

void Graphics_CUSTOM_KeepFrameOffScreen()
{
    if (GfxDevice* device = GetGfxDevicePtr())
        device->SetFrameKeptOffScreen(true);
}

void Graphics_CUSTOM_Internal_DrawMeshTR(const DrawMeshTRArguments* arguments, MonoBoolean castShadows,
                                         MonoBoolean receiveShadows)
{
    Matrix4x4f matrix;
    // Position and rotation only: this record carries no scale, so a scaled mesh has to come
    // through the matrix call.
    matrix.SetTR(arguments->position, arguments->rotation);
    DrawMesh(*arguments, matrix, castShadows, receiveShadows);
}

void Graphics_CUSTOM_Internal_DrawMeshMatrix(const DrawMeshMatrixArguments* arguments, MonoBoolean castShadows,
                                             MonoBoolean receiveShadows)
{
    DrawMesh(*arguments, arguments->matrix, castShadows, receiveShadows);
}

} // namespace Mirel
