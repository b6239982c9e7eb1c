#pragma once

// The process's lens flares: one slot per light that shows a flare, and per
// camera that a flare layer entered, how far each flare has faded in. A
// camera with an enabled flare layer draws them after its scene: each flare
// fades toward visible while its light is on screen and not hidden behind a
// collider, toward hidden otherwise, and is drawn with the built-in flare
// material.

#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Vector3f.h"

#include <cstdint>
#include <map>
#include <vector>

namespace Mirel
{

class Camera;
class Flare;
class Material;

class FlareManager
{
public:
    struct FlareSlot
    {
        // The light's colour x intensity.
        ColorRGBAf color = ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
        // World position, or a directional light's forward axis.
        Vector3f position = Vector3f(0.0f, 0.0f, 0.0f);
        // Instance ID of the flare asset, 0 for none.
        int flare = 0;
        uint32_t layers = 0xFFFFFFFFu;
        uint32_t ignoredLayers = 0xFFFFFFFFu;
        float brightness = 0.0f;
        bool directional = false;
        bool used = true;
    };

    // The first free slot, else a new one; fade 0 for every camera.
    int AddFlare();
    void UpdateFlare(int index, Flare* flare, const Vector3f& position, bool directional, float brightness,
                     const ColorRGBAf& color, uint32_t layers, uint32_t ignoredLayers);
    void DeleteFlare(int index);
    const std::vector<FlareSlot>& GetFlares() const { return m_Flares; }

    // A camera enters the fade table (every flare hidden) and leaves it
    // again; only flare layers, and a camera that is destroyed, do this.
    void AddCamera(Camera& camera);
    void RemoveCamera(Camera& camera);
    bool HasCamera(Camera& camera) const;
    size_t GetCameraCount() const { return m_Fades.size(); }
    // The fade of a flare for the camera, 0 when it has none.
    float GetFade(Camera& camera, int index) const;

    // Moves every flare's fade for the camera toward visible or hidden: in
    // over 1/3 s, out over 2/3 s of play time.
    void UpdateFades(Camera& camera);
    // Fades, then draws every visible flare, for the render manager's
    // current camera.
    void RenderFlares();

    // The material of the built-in "Internal-Flare.shader" (null while the
    // shader is missing; tried again on each call).
    static Material* GetFlareMaterial();

private:
    std::vector<FlareSlot> m_Flares;
    // By the camera's instance ID.
    std::map<int, std::vector<float>> m_Fades;
};

// The manager, made on first use.
FlareManager& GetFlareManager();
// Null until something used it.
FlareManager* GetFlareManagerIfExists();

} // namespace Mirel
