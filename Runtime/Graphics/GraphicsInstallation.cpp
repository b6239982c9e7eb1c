/*
 * Connects the graphics code to systems that reach it through function pointers. InstallGraphics
 * registers the texture conversions and the built-in material lookup, then fills and hands over
 * the hooks for primitives and for quality settings. The small functions above it adapt typed
 * calls on meshes, renderers and the screen to the general signatures those hooks have.
 */
#include "Runtime/Graphics/GraphicsInstallation.h"

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/MeshFilter.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/TextureUploadConversions.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Shaders/Material.h"

namespace Mirel
{

namespace
{

Material* BuiltinMaterial(const char* name)
{
    return GetBuiltinResourceTable().GetResource<Material>(name);
}

Object* BuiltinResource(int classID, const char* name)
{
    return GetBuiltinResourceTable().GetResource(classID, name);
}

void SetPrimitiveMesh(Component& meshFilter, Object* mesh)
{
    // Neither cast is checked, so the caller must pass a MeshFilter and a Mesh.
    static_cast<MeshFilter&>(meshFilter).SetSharedMesh(PPtr<Mesh>(static_cast<Mesh*>(mesh)));
}

void SetPrimitiveMaterial(Component& component, int index, Object* material)
{
    Renderer& renderer = static_cast<Renderer&>(component);
    // The list only grows: index 2 on a renderer with one material makes the count 3, while an
    // index already in range leaves the count alone.
    if (index >= renderer.GetMaterialCount())
        renderer.SetMaterialCount(index + 1);
    renderer.SetMaterial(PPtr<Material>(static_cast<Material*>(material)), index);
}

// The surface is made again with the new level's anti-aliasing when the
// request is applied at the next frame.
void RequestCurrentResolution()
{
    // Looked up at each call, since the hook is installed once and a screen manager may not exist
    // when it runs.
    ScreenManager* screen = GetScreenManagerPtr();
    if (screen == nullptr)
        return;
    screen->RequestResolution(screen->GetWidth(), screen->GetHeight(), screen->IsFullScreen(),
                              screen->GetCurrentResolution().refreshRate);
}

} // namespace

void InstallGraphics()
{
    InstallTextureConversions();
    SetBuiltinMaterialLookup(&BuiltinMaterial);

    PrimitiveHooks primitives;
    primitives.getBuiltinResource = &BuiltinResource;
    primitives.setSharedMesh = &SetPrimitiveMesh;
    primitives.setMaterial = &SetPrimitiveMaterial;
    SetPrimitiveHooks(primitives);

    QualitySettingsHooks quality;
    quality.setAnisotropicMode = &Texture::SetAnisotropicMode;
    quality.setUploadMipSkip = &Texture::SetUploadMipSkip;
    quality.requestCurrentResolution = &RequestCurrentResolution;
    SetQualitySettingsHooks(quality);
}

} // namespace Mirel
