#pragma once

// A unit cube mesh of coloured faces for render tests.

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/Vector3f.h"

#include <cstdint>
#include <vector>

namespace Mirel
{

// A unit cube centred on the origin, four vertices per face in its colour:
// sub-mesh 0 holds the front (+z, red) and then the back (-z, blue) face,
// sub-mesh 1 the four sides (green).
inline bool MakeColouredCube(Mesh& mesh)
{
    struct Face
    {
        Vector3f normal, u, v;
        ColorRGBA32 color;
    };
    const Face faces[6] = {
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, ColorRGBA32(255, 0, 0, 255)},
        {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}, ColorRGBA32(0, 0, 255, 255)},
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}, ColorRGBA32(0, 255, 0, 255)},
        {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}, ColorRGBA32(0, 255, 0, 255)},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}, ColorRGBA32(0, 255, 0, 255)},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}, ColorRGBA32(0, 255, 0, 255)},
    };
    std::vector<Vector3f> positions, normals;
    std::vector<ColorRGBA32> colors;
    std::vector<uint16_t> front, sides;
    for (int f = 0; f < 6; ++f)
    {
        const Face& face = faces[f];
        const uint16_t base = uint16_t(positions.size());
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corners)
        {
            positions.push_back(face.normal * 0.5f + face.u * (0.5f * c[0]) + face.v * (0.5f * c[1]));
            normals.push_back(face.normal);
            colors.push_back(face.color);
        }
        std::vector<uint16_t>& target = f < 2 ? front : sides;
        target.insert(target.end(),
                      {base, uint16_t(base + 1), uint16_t(base + 2), base, uint16_t(base + 2), uint16_t(base + 3)});
    }
    if (!mesh.SetVertices(positions.data(), int(positions.size())) ||
        !mesh.SetNormals(normals.data(), int(normals.size())) || !mesh.SetColors(colors.data(), int(colors.size())))
        return false;
    mesh.SetSubMeshCount(2);
    return mesh.SetTriangles(front.data(), int(front.size()), 0, false) &&
           mesh.SetTriangles(sides.data(), int(sides.size()), 1, false);
}

} // namespace Mirel
