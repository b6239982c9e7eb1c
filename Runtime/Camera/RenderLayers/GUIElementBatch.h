#pragma once

// One draw for neighbouring GUI elements that draw the same way: the GUI
// layer hands each element, in drawing order, to the batch; an element that
// can join adds its geometry in the camera's pixel space, and the batch
// draws what it holds whenever the next element needs other device state,
// so that the order between elements (and so what lies on top) stays the
// order of separate draws.

#include "Runtime/Math/Rectf.h"

#include <cstdint>
#include <vector>

namespace Mirel
{

class Material;

class GUIElementBatch
{
public:
    // Vertex layouts: position and one texture coordinate (texts), or
    // position, colour and one texture coordinate (textures).
    enum Format
    {
        kPositionTexCoord,
        kPositionColorTexCoord,
    };

    // What makes two elements' draws the same: the vertex layout and up to
    // two objects that decide the device state (a material; a texture and
    // a shader). Equal keys must mean equal passes.
    struct Key
    {
        Format format;
        const void* first;
        const void* second;
        bool operator==(const Key& other) const
        {
            return format == other.format && first == other.first && second == other.second;
        }
    };

    explicit GUIElementBatch(const Rectf& cameraRect)
        : m_CameraRect(cameraRect)
    {
    }
    // Draws what is left.
    ~GUIElementBatch() { Flush(); }
    GUIElementBatch(const GUIElementBatch&) = delete;
    GUIElementBatch& operator=(const GUIElementBatch&) = delete;

    const Rectf& GetCameraRect() const { return m_CameraRect; }

    // Room for an element's vertices and indices (indices count from the
    // element's first vertex; Commit moves them): draws the held geometry
    // first when the key differs or the room would pass 16-bit indices.
    // `material` is applied for the whole draw: single-pass materials only.
    // The memory stays valid until Commit.
    void* Reserve(const Key& key, Material& material, int vertices, int indices, uint16_t*& indexOut);
    // Keeps the first `vertices` and `indices` of the last Reserve.
    void Commit(int vertices, int indices);

    // Draws what is held (one draw call) and empties the batch.
    void Flush();

    // Draws made by this batch so far.
    int GetDrawCount() const { return m_Draws; }

    // Whether a material can draw a batch: one pass.
    static bool CanBatch(Material& material);

private:
    static int Stride(Format format);
    void Draw(Material& material, int vertexCount, int indexCount);

    Rectf m_CameraRect;
    Key m_Key = {kPositionTexCoord, nullptr, nullptr};
    Material* m_Material = nullptr;
    std::vector<uint8_t> m_Vertices;
    std::vector<uint16_t> m_Indices;
    int m_VertexCount = 0;
    int m_ReservedVertices = 0;
    int m_ReservedIndices = 0;
    size_t m_IndexStart = 0;
    int m_Draws = 0;
};

} // namespace Mirel
