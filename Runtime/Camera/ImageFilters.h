#pragma once

// A camera's chain of image filters: each filter reads a source render
// texture and writes a destination, the last one writing the camera's real
// target. The camera renders into a temporary texture of its pixel size
// (Prepare), then the chain ping-pongs between that texture and at most one
// more temporary texture (DoImageFilters). Blit draws a texture over the
// whole of a target through a material.

#include <vector>

namespace Mirel
{

class Component;
class Material;
class RenderTexture;

struct ImageFilter
{
    // destination null: the screen.
    typedef void RenderFunction(void* object, RenderTexture* source, RenderTexture* destination);
    typedef int OrderFunction(void* object);

    void* object = nullptr;
    RenderFunction* render = nullptr;
    OrderFunction* order = nullptr;

    bool operator==(const ImageFilter& other) const
    {
        return object == other.object && render == other.render && order == other.order;
    }
};

class ImageFilters
{
public:
    ImageFilters() = default;
    ~ImageFilters();
    ImageFilters(const ImageFilters&) = delete;
    ImageFilters& operator=(const ImageFilters&) = delete;

    // After the last entry whose order key is at most the new one's: equal
    // keys run in the order they were added.
    void AddImageFilter(const ImageFilter& filter);
    // Every entry equal to the filter goes; anything else changes nothing.
    void RemoveImageFilter(const ImageFilter& filter);
    bool IsEmpty() const { return m_Filters.empty(); }
    const std::vector<ImageFilter>& GetFilters() const { return m_Filters; }

    // Takes the texture the camera renders into for this frame (nothing
    // without filters, or when render textures cannot serve them).
    void Prepare();
    RenderTexture* GetSourceTexture() const { return m_SourceTexture; }
    // Runs the chain into the final target (null: the screen) and gives the
    // temporary textures back.
    void DoImageFilters(RenderTexture* finalTarget);
    // Gives the source texture back without running the chain (a camera
    // that stopped rendering half way).
    void ReleaseSourceTexture();

    // Draws a quad over the whole destination (null: the screen) textured
    // with the source through one pass of the material, or every pass for
    // pass -1.
    static void Blit(RenderTexture* source, RenderTexture* destination, Material* material, int pass);
    // Blit through the built-in copy material, every pass.
    static void BlitCopy(RenderTexture* source, RenderTexture* destination);
    // The built-in copy material, made on first use (null when the built-in
    // shader is missing).
    static Material* GetBlitCopyMaterial();

private:
    std::vector<ImageFilter> m_Filters;
    RenderTexture* m_SourceTexture = nullptr;
};

// The image filters of the camera on the component's game object, or null.
ImageFilters* GetCameraImageFilters(const Component& component);

// Whether this device and configuration can run image filters at all.
bool CanUseImageFilters();
// A temporary render texture of the current camera's pixel size (null when
// the pool cannot make one).
RenderTexture* GetTemporaryScreenTexture(bool withDepth);

} // namespace Mirel
