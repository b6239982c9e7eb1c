#pragma once

// The level's halos: soft glows around points in space, each a small
// camera-facing pyramid of triangles textured with a falloff. Lights that
// draw a halo own one record each through its handle. Every camera render
// calls the manager at render queue 3000; it draws every halo that the
// camera's culling mask allows as one triangle strip.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Serialize/TransferUtility.h"

#include <vector>

namespace Mirel
{

class Material;

class HaloManager : public LevelGameManager, public Renderable
{
    MIREL_DECLARE_OBJECT(HaloManager, LevelGameManager, kHaloManagerClassID)
    MIREL_DECLARE_TRANSFER()

    struct Halo
    {
        Vector3f position = Vector3f(0.0f, 0.0f, 0.0f);
        ColorRGBA32 color = ColorRGBA32(0, 0, 0, 255);
        float size = 1.0f;
        int handle = 0;
        uint32_t layers = 1;
    };

    // At most this many halos are drawn per camera: 21 vertices each keep
    // the strip within 65,520 vertices.
    static constexpr int kMaxDrawnHalos = 3120;
    static constexpr int kRenderQueue = 3000;

    HaloManager(BaseAllocator* allocator, ObjectCreationMode mode);
    ~HaloManager() override;

    // Joins the render manager's renderables at queue 3000 and makes the
    // halo material (once for the process).
    void AwakeObject(int mode) override;

    // 1 for an empty list, else the last record's handle + 1.
    int AddHalo();
    // Unknown handles change nothing.
    void UpdateHalo(int handle, const Vector3f& position, ColorRGBA32 color, float size, uint32_t layers);
    void DeleteHalo(int handle);
    const std::vector<Halo>& GetHalos() const { return m_Halos; }

    // Draws the halos for the render manager's current camera.
    void RenderRenderable() override { RenderHalos(); }
    void RenderHalos();

    // The material of the built-in "Internal-Halo.shader" (null when the
    // shader is missing).
    static Material* GetHaloMaterial();

private:
    std::vector<Halo> m_Halos;
    bool m_InRenderManager = false;
};

// The halo manager of the level (manager slot 19), or null.
HaloManager* GetHaloManagerPtr();

} // namespace Mirel
