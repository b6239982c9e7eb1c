#include "tools/databuilder/BuiltinPrimitives.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace Mirel
{

using nlohmann::json;

namespace
{

constexpr float kPi = 3.14159265358979f;

struct Vertex
{
    float position[3];
    float normal[3];
    float uv[2];
};

// A mesh under construction: triangles counter-clockwise seen from
// outside, 16-bit indices.
struct Shape
{
    std::vector<Vertex> vertices;
    std::vector<int> indices;

    int Add(float x, float y, float z, float nx, float ny, float nz, float u, float v)
    {
        vertices.push_back(Vertex{{x, y, z}, {nx, ny, nz}, {u, v}});
        return int(vertices.size()) - 1;
    }
    void Triangle(int a, int b, int c) { indices.insert(indices.end(), {a, b, c}); }
    // A grid of (columns + 1) x (rows + 1) vertices made by a function of
    // (column / columns, row / rows), joined into quads; the grid's u runs
    // so that u x v points outwards.
    template <typename Place>
    void Grid(int columns, int rows, Place place)
    {
        const int first = int(vertices.size());
        for (int row = 0; row <= rows; ++row)
            for (int column = 0; column <= columns; ++column)
                place(float(column) / float(columns), float(row) / float(rows));
        for (int row = 0; row < rows; ++row)
        {
            for (int column = 0; column < columns; ++column)
            {
                const int a = first + row * (columns + 1) + column;
                const int b = a + 1;
                const int c = a + columns + 1;
                const int d = c + 1;
                Triangle(a, b, d);
                Triangle(a, d, c);
            }
        }
    }
};

json Vector(float x, float y, float z)
{
    return json{{"x", x}, {"y", y}, {"z", z}};
}

json MeshObject(int id, const char* label, const char* name, const Shape& shape)
{
    float low[3] = {1e30f, 1e30f, 1e30f}, high[3] = {-1e30f, -1e30f, -1e30f};
    json vertices = json::array(), normals = json::array(), uvs = json::array(), indexBytes = json::array();
    for (const Vertex& v : shape.vertices)
    {
        for (int k = 0; k < 3; ++k)
        {
            low[k] = std::min(low[k], v.position[k]);
            high[k] = std::max(high[k], v.position[k]);
        }
        vertices.push_back(Vector(v.position[0], v.position[1], v.position[2]));
        normals.push_back(Vector(v.normal[0], v.normal[1], v.normal[2]));
        uvs.push_back(json{{"x", v.uv[0]}, {"y", v.uv[1]}});
    }
    for (int index : shape.indices)
    {
        indexBytes.push_back(index & 0xFF);
        indexBytes.push_back(index >> 8);
    }
    const json bounds{{"m_Center", Vector((low[0] + high[0]) / 2, (low[1] + high[1]) / 2, (low[2] + high[2]) / 2)},
                      {"m_Extent", Vector((high[0] - low[0]) / 2, (high[1] - low[1]) / 2, (high[2] - low[2]) / 2)}};
    const json subMesh{{"firstByte", 0},     {"indexCount", shape.indices.size()},
                       {"isTriStrip", 0},    {"triangleCount", shape.indices.size() / 3},
                       {"firstVertex", 0},   {"vertexCount", shape.vertices.size()},
                       {"localAABB", bounds}};
    return json{{"id", id},
                {"label", label},
                {"class", "Mesh"},
                {"fields",
                 {{"m_Name", name},
                  {"m_Use16BitIndices", 1},
                  {"m_SubMeshes", json::array({subMesh})},
                  {"m_IndexBuffer", indexBytes},
                  {"m_Vertices", vertices},
                  {"m_UV", uvs},
                  {"m_Normals", normals},
                  {"m_LocalAABB", bounds}}}};
}

// A cube of side 1 about the origin: four vertices a face with its normal.
Shape Cube()
{
    Shape shape;
    const float faces[6][3][3] = {{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                                  {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
                                  {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}};
    for (const auto& face : faces)
    {
        const float* n = face[0];
        const float* u = face[1];
        const float* v = face[2];
        shape.Grid(1, 1,
                   [&](float s, float t)
                   {
                       const float su = 2 * s - 1, sv = 2 * t - 1;
                       shape.Add(0.5f * (n[0] + su * u[0] + sv * v[0]), 0.5f * (n[1] + su * u[1] + sv * v[1]),
                                 0.5f * (n[2] + su * u[2] + sv * v[2]), n[0], n[1], n[2], s, t);
                   });
    }
    return shape;
}

// Rings about the y axis from the bottom up: a ring at height y(t) of
// radius r(t), with the normal's upward part ny(t) (the rest points out).
template <typename Ring>
void Lathe(Shape& shape, int segments, int rings, Ring ring)
{
    shape.Grid(segments, rings,
               [&](float s, float t)
               {
                   float y = 0, r = 0, ny = 0;
                   ring(t, y, r, ny);
                   // Round the y axis clockwise seen from above, so that
                   // the grid's u x v points outwards.
                   const float angle = -2 * kPi * s;
                   const float c = std::cos(angle), sn = std::sin(angle);
                   const float out = std::sqrt(std::max(0.0f, 1 - ny * ny));
                   shape.Add(r * c, y, r * sn, out * c, ny, out * sn, s, t);
               });
}

// A flat disc at height y facing up (or down), its rim of the given radius.
void Cap(Shape& shape, int segments, float y, float radius, bool up)
{
    const int centre = shape.Add(0, y, 0, 0, up ? 1.0f : -1.0f, 0, 0.5f, 0.5f);
    const int first = int(shape.vertices.size());
    for (int i = 0; i <= segments; ++i)
    {
        const float angle = 2 * kPi * float(i) / float(segments);
        const float c = std::cos(angle), s = std::sin(angle);
        shape.Add(radius * c, y, radius * s, 0, up ? 1.0f : -1.0f, 0, 0.5f + 0.5f * c, 0.5f + 0.5f * s);
    }
    for (int i = 0; i < segments; ++i)
    {
        // The ring runs from x towards z, clockwise seen from above: an
        // upward face takes it backwards.
        if (up)
            shape.Triangle(centre, first + i + 1, first + i);
        else
            shape.Triangle(centre, first + i, first + i + 1);
    }
}

// A sphere of radius 0.5 about the origin.
Shape Sphere()
{
    Shape shape;
    Lathe(shape, 24, 16,
          [](float t, float& y, float& r, float& ny)
          {
              const float polar = kPi * (t - 0.5f);
              y = 0.5f * std::sin(polar);
              r = 0.5f * std::cos(polar);
              ny = std::sin(polar);
          });
    return shape;
}

// A cylinder of radius 0.5 from y -1 to 1, with its caps.
Shape Cylinder()
{
    Shape shape;
    Lathe(shape, 24, 1,
          [](float t, float& y, float& r, float& ny)
          {
              y = 2 * t - 1;
              r = 0.5f;
              ny = 0;
          });
    Cap(shape, 24, 1, 0.5f, true);
    Cap(shape, 24, -1, 0.5f, false);
    return shape;
}

// A capsule of radius 0.5 and height 2 along y: a cylinder of height 1
// between two half spheres.
Shape Capsule()
{
    Shape shape;
    const int half = 8;
    Lathe(shape, 24, 2 * half + 1,
          [](float t, float& y, float& r, float& ny)
          {
              // Rows 0..half the lower half sphere, half+1..2 half+1 the
              // upper one; the cylinder joins rows half and half + 1.
              const int rows = 2 * half + 1;
              const int row = int(std::lround(t * float(rows)));
              const bool upper = row > half;
              const float polar = upper ? 0.5f * kPi * float(row - half - 1) / float(half)
                                        : -0.5f * kPi + 0.5f * kPi * float(row) / float(half);
              y = 0.5f * std::sin(polar) + (upper ? 0.5f : -0.5f);
              r = 0.5f * std::cos(polar);
              ny = std::sin(polar);
          });
    return shape;
}

// A plane of 10 x 10 in x and z facing up, in 10 x 10 squares.
Shape Plane()
{
    Shape shape;
    shape.Grid(10, 10, [&](float s, float t) { shape.Add(10 * s - 5, 0, 5 - 10 * t, 0, 1, 0, s, t); });
    return shape;
}

const char* kDiffuseShader = "Shader \"Diffuse\" {\n"
                             "  Properties {\n"
                             "    _Color (\"Main Color\", Color) = (1, 1, 1, 1)\n"
                             "    _MainTex (\"Base (RGB)\", 2D) = \"white\" {}\n"
                             "  }\n"
                             "  SubShader {\n"
                             "    Pass {\n"
                             "      Material { Diffuse [_Color] Ambient [_Color] }\n"
                             "      Lighting On\n"
                             "      SetTexture [_MainTex] { combine texture * primary }\n"
                             "    }\n"
                             "  }\n"
                             "}\n";

} // namespace

void AddBuiltinPrimitives(json& description)
{
    json& objects = description["objects"];
    std::set<int> described;
    for (const json& object : objects)
        if (object.is_object() && object.value("id", json()).is_number_integer())
            described.insert(object["id"].get<int>());
    auto add = [&](json object)
    {
        if (described.insert(object["id"].get<int>()).second)
            objects.push_back(std::move(object));
    };

    const Shape cube = Cube(), sphere = Sphere(), cylinder = Cylinder(), capsule = Capsule(), plane = Plane();
    // Local IDs of the built-in resource table; the older and the newer
    // file of each shape hold one geometry.
    add(MeshObject(10202, "BuiltinCubeMesh", "Cube", cube));
    add(MeshObject(10200, "BuiltinSphereMesh", "Sphere", sphere));
    add(MeshObject(10207, "BuiltinNewSphereMesh", "Sphere", sphere));
    add(MeshObject(10203, "BuiltinCylinderMesh", "Cylinder", cylinder));
    add(MeshObject(10206, "BuiltinNewCylinderMesh", "Cylinder", cylinder));
    add(MeshObject(10205, "BuiltinCapsuleMesh", "Capsule", capsule));
    add(MeshObject(10208, "BuiltinNewCapsuleMesh", "Capsule", capsule));
    add(MeshObject(10204, "BuiltinPlaneMesh", "Plane", plane));
    add(MeshObject(10209, "BuiltinNewPlaneMesh", "Plane", plane));

    add(json{{"id", 7},
             {"label", "BuiltinDiffuseShader"},
             {"class", "Shader"},
             {"fields", {{"m_Name", "Diffuse"}, {"m_Script", kDiffuseShader}}}});
    // The material refers to the shader of its own file: by ID when the
    // description already held one there.
    std::string shaderLabel = "BuiltinDiffuseShader";
    for (const json& object : objects)
        if (object.value("id", 0) == 7)
            shaderLabel = object.value("label", shaderLabel);
    json colours =
        json::array({json{{"first", {{"name", "_Color"}}}, {"second", {{"r", 1}, {"g", 1}, {"b", 1}, {"a", 1}}}}});
    add(json{
        {"id", 10302},
        {"label", "BuiltinDefaultDiffuse"},
        {"class", "Material"},
        {"fields",
         {{"m_Name", "Default-Diffuse"},
          {"m_Shader", {{"ref", shaderLabel}}},
          {"m_SavedProperties", {{"m_TexEnvs", json::array()}, {"m_Floats", json::array()}, {"m_Colors", colours}}}}}});
}

} // namespace Mirel
