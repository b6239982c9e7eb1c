/*
 * Checks the JSON objects that AddBuiltinPrimitives puts into a description of the default
 * resources file. Each test builds a description through PrimitivesDescription, finds objects by
 * local ID with PrimitiveObject and reads their fields directly, so no data file is written and no
 * engine object is made. The tests cover which objects appear, the geometry of the meshes, and
 * what happens when a description already holds one of the IDs.
 */
#include "tools/databuilder/BuiltinPrimitives.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

namespace Mirel
{
namespace
{

using nlohmann::json;

// Objects passed in are in the description before the primitives are added, which lets a test
// claim an ID first. Without an argument the list starts empty.
json PrimitivesDescription(json objects = json::array())
{
    json description{{"file", "mirel default resources"}, {"objects", objects}};
    AddBuiltinPrimitives(description);
    return description;
}

// Returns a pointer into the description, so it holds only while that description lives unchanged.
// The first object with the ID wins, and an ID that is not there gives null.
const json* PrimitiveObject(const json& description, int id)
{
    for (const json& object : description["objects"])
        if (object["id"] == id)
            return &object;
    return nullptr;
}

struct PrimitiveVector
{
    double x, y, z;
};

PrimitiveVector PrimitiveRead(const json& v)
{
    return {v["x"].get<double>(), v["y"].get<double>(), v["z"].get<double>()};
}

// The objects under the built-in resource table's local IDs: the engine
// finds them by (file name, class), so their IDs and classes must match.
TEST(BuiltinPrimitives, TheTablesMeshesAndDefaultMaterialAreAddedUnderTheirIDs)
{
    const json description = PrimitivesDescription();
    const std::map<int, std::pair<std::string, std::string>> expected = {
        {10202, {"Mesh", "Cube"}},
        {10200, {"Mesh", "Sphere"}},
        {10207, {"Mesh", "Sphere"}},
        {10203, {"Mesh", "Cylinder"}},
        {10206, {"Mesh", "Cylinder"}},
        {10205, {"Mesh", "Capsule"}},
        {10208, {"Mesh", "Capsule"}},
        {10204, {"Mesh", "Plane"}},
        {10209, {"Mesh", "Plane"}},
        {7, {"Shader", "Diffuse"}},
        {10302, {"Material", "Default-Diffuse"}},
    };
    // The expected IDs are distinct, so equal counts here and a successful lookup of each ID below
    // together rule out extra and duplicate objects.
    EXPECT_EQ(expected.size(), description["objects"].size());
    for (const auto& [id, what] : expected)
    {
        const json* object = PrimitiveObject(description, id);
        // This must stop the test, because the next lines read through the pointer.
        ASSERT_NE(nullptr, object) << "local ID " << id;
        EXPECT_EQ(what.first, (*object)["class"]) << "local ID " << id;
        EXPECT_EQ(what.second, (*object)["fields"]["m_Name"]) << "local ID " << id;
    }
    const json* material = PrimitiveObject(description, 10302);
    // The material names its shader by label and not by ID, so the two strings have to agree.
    EXPECT_EQ((*PrimitiveObject(description, 7))["label"], (*material)["fields"]["m_Shader"]["ref"])
        << "the material draws with the built-in diffuse shader";
}

// Every triangle faces outwards (counter-clockwise seen from outside, as
// the vertex normals say), every normal is of unit length, every index
// names a vertex, and each shape has the size scripts expect.
TEST(BuiltinPrimitives, EveryShapeFacesOutwardsWithUnitNormalsAndItsSize)
{
    const json description = PrimitivesDescription();
    // These are half sizes from the centre: the cylinder with y 1 is 2 units high, and the plane
    // is 10 by 10 with no thickness.
    const std::map<int, PrimitiveVector> extents = {{10202, {0.5, 0.5, 0.5}},
                                                    {10200, {0.5, 0.5, 0.5}},
                                                    {10203, {0.5, 1, 0.5}},
                                                    {10205, {0.5, 1, 0.5}},
                                                    {10204, {5, 0, 5}}};
    for (const auto& [id, extent] : extents)
    {
        const json& fields = (*PrimitiveObject(description, id))["fields"];
        const json& vertices = fields["m_Vertices"];
        const json& normals = fields["m_Normals"];
        const json& bytes = fields["m_IndexBuffer"];
        ASSERT_EQ(vertices.size(), normals.size()) << id;
        ASSERT_EQ(vertices.size(), fields["m_UV"].size()) << id;
        // The index buffer is a list of single bytes, two for an index and three indices for a
        // triangle, so whole triangles take multiples of 6.
        ASSERT_EQ(0u, bytes.size() % 6) << id;
        EXPECT_EQ(bytes.size() / 2, fields["m_SubMeshes"][0]["indexCount"].get<size_t>()) << id;
        for (const json& n : normals)
        {
            const PrimitiveVector v = PrimitiveRead(n);
            EXPECT_NEAR(1.0, std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 1e-3) << id;
        }
        int inwards = 0, faces = 0;
        for (size_t i = 0; i < bytes.size(); i += 6)
        {
            int index[3];
            for (int k = 0; k < 3; ++k)
            {
                // The low byte comes first: bytes 44 and 1 give 44 | 256 = 300.
                index[k] = bytes[i + 2 * k].get<int>() | (bytes[i + 2 * k + 1].get<int>() << 8);
                ASSERT_LT(size_t(index[k]), vertices.size()) << id;
            }
            const PrimitiveVector a = PrimitiveRead(vertices[index[0]]), b = PrimitiveRead(vertices[index[1]]),
                                  c = PrimitiveRead(vertices[index[2]]);
            const PrimitiveVector u{b.x - a.x, b.y - a.y, b.z - a.z}, w{c.x - a.x, c.y - a.y, c.z - a.z};
            // The cross product of two edges gives the side the triangle faces. With a (0,0,0), b
            // (1,0,0) and c (0,1,0) it is (0,0,1), towards +z.
            const PrimitiveVector face{u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x};
            // A triangle without area has no direction. Its product below would be 0 and count as
            // inwards.
            if (std::sqrt(face.x * face.x + face.y * face.y + face.z * face.z) < 1e-9)
                continue; // the pole's collapsed corners
            // The sum is left unscaled because only the sign of the product with it matters.
            PrimitiveVector n{0, 0, 0};
            for (int k = 0; k < 3; ++k)
            {
                const PrimitiveVector vn = PrimitiveRead(normals[index[k]]);
                n = {n.x + vn.x, n.y + vn.y, n.z + vn.z};
            }
            ++faces;
            inwards += face.x * n.x + face.y * n.y + face.z * n.z <= 0 ? 1 : 0;
        }
        // If every triangle were skipped as collapsed, the check for inward ones would pass
        // without having tested anything.
        EXPECT_GT(faces, 0) << id;
        EXPECT_EQ(0, inwards) << id << ": triangles turned inwards";
        const PrimitiveVector e = PrimitiveRead(fields["m_LocalAABB"]["m_Extent"]);
        EXPECT_NEAR(extent.x, e.x, 1e-4) << id;
        EXPECT_NEAR(extent.y, e.y, 1e-4) << id;
        EXPECT_NEAR(extent.z, e.z, 1e-4) << id;
    }
}

TEST(BuiltinPrimitives, AnObjectTheDescriptionHoldsKeepsItsID)
{
    // Takes one mesh ID and the shader ID before the primitives are added.
    const json described =
        json::array({json{{"id", 10202}, {"label", "OwnCube"}, {"class", "Mesh"}, {"fields", {{"m_Name", "OwnCube"}}}},
                     json{{"id", 7}, {"label", "OwnDiffuse"}, {"class", "Shader"}, {"fields", {{"m_Name", "Own"}}}}});
    const json description = PrimitivesDescription(described);
    int cubes = 0;
    for (const json& object : description["objects"])
        cubes += object["id"] == 10202 ? 1 : 0;
    EXPECT_EQ(1, cubes);
    EXPECT_EQ("OwnCube", (*PrimitiveObject(description, 10202))["label"]);
    // The material has to follow the label of whichever object holds ID 7, since a fixed label
    // would dangle here.
    EXPECT_EQ("OwnDiffuse", (*PrimitiveObject(description, 10302))["fields"]["m_Shader"]["ref"])
        << "the default material draws with the described shader";
}

} // namespace
} // namespace Mirel
