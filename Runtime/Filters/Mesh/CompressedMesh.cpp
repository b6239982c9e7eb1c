/*
 * Turns a mesh's channels into bit-packed vectors and back. Compress fills one CompressedMesh from
 * a mesh, dropping what can be rebuilt: the size of z in normals and tangents, and the last share
 * of a set of skin weights. Decompress first asks FindInconsistency whether the vectors agree on
 * one vertex count, and only then unpacks them, so its loops index without range checks. The skin
 * is a stream without per-vertex lengths; WalkSkin and the loop in Decompress must end a vertex by
 * the same rule as Compress, or weights and bones slip onto the wrong vertices.
 */
#include "Runtime/Filters/Mesh/CompressedMesh.h"

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace Mirel
{

namespace
{

const int kPositionBits = 20;
const int kUVBits = 16;
const int kNormalBits = 8;
const int kTangentBits = 8;
// Bounds on counts that 0-bit vectors could otherwise claim for free.
const uint64_t kMaxIndicesPerVertex = 1024;
const int kMaxBindPoses = 65536;

// A skin weight in 31sts, truncated; negative and not-a-number weights
// count as 0.
uint32_t QuantiseWeight(float weight)
{
    const float scaled = weight * 31.0f;
    // Written as a negated comparison because a comparison with not-a-number is false, so such a
    // weight ends here too. Truncation turns 0.5 into 15, as 15.5 loses its fraction.
    if (!(scaled > 0.0f))
        return 0;
    // 4294967040 is the largest float below 2^32. Converting 2^32 or more, or infinity, to
    // uint32_t would be undefined, so such values are capped at the same number, 0xFFFFFF00.
    return scaled >= 4294967040.0f ? 0xFFFFFF00u : uint32_t(scaled);
}

// z of a unit vector from x and y; when x, y are already longer than 1, z
// is 0 and x, y are normalised.
void RestoreZ(float& x, float& y, float& z)
{
    // Quantised x and y can come back slightly too long: 0.8 and 0.61 give 1 - 0.64 - 0.3721 =
    // -0.0121, whose square root is not a number. That case goes past the branch below, and both
    // are divided by about 1.006.
    const float z2 = 1.0f - x * x - y * y;
    if (z2 >= 0.0f)
    {
        z = std::sqrt(z2);
        return;
    }
    z = 0.0f;
    const float length = std::sqrt(x * x + y * y);
    if (length > 0.0f)
    {
        x /= length;
        y /= length;
    }
}

// What walking the skin stream finds: how many vertices it describes, how
// many bone indices it takes, and whether it ends on a vertex boundary.
struct SkinWalk
{
    size_t vertices = 0;
    size_t boneIndices = 0;
    bool endsOnVertex = true;
};

// Uses the same rule for a vertex's end as the decoder: the running sum passes 30, or a third
// weight is read. The weights 31, 15, 16, 10, 10, 5 are three vertices (31; 15 + 16; 10 + 10 + 5
// with 6 implied) and take 1 + 2 + 4 = 7 bone indices.
SkinWalk WalkSkin(const std::vector<uint32_t>& weights)
{
    SkinWalk walk;
    // 64 bits wide, because a damaged stream may hold weights near 2^32 whose 32-bit sum would
    // wrap back below 31.
    uint64_t sum = 0;
    int slot = 0;
    for (uint32_t q : weights)
    {
        ++walk.boneIndices;
        sum += q;
        if (sum > 30)
        {
            ++walk.vertices;
            slot = 0;
            sum = 0;
        }
        else if (slot == 2)
        {
            ++walk.boneIndices; // the fourth, implied weight's bone
            ++walk.vertices;
            slot = 0;
            sum = 0;
        }
        else
            ++slot;
    }
    walk.endsOnVertex = slot == 0;
    return walk;
}

std::vector<uint32_t> UnpackAll(const PackedBitVectorInt& vector)
{
    std::vector<uint32_t> values(vector.m_NumItems);
    if (!vector.UnpackInts(values.data()))
        values.clear();
    return values;
}

} // namespace

// Starts from an empty object, so a channel the mesh lacks stays at 0 items, which Decompress
// takes as absent. The index width is not stored: indices are widened to 32 bits, and Decompress
// writes them in the width its target mesh uses.
void CompressedMesh::Compress(const Mesh& mesh, int level)
{
    *this = CompressedMesh();
    const bool usualWidths = level <= 3;
    const size_t n = mesh.m_Vertices.size();

    m_Vertices.PackFloats(reinterpret_cast<const float*>(mesh.m_Vertices.data()), 3 * n,
                          usualWidths ? kPositionBits : 0, false);

    const size_t indexCount = mesh.m_IndexBuffer.size() / mesh.GetIndexSize();
    std::vector<uint32_t> indices(indexCount);
    for (size_t i = 0; i < indexCount; ++i)
        indices[i] = mesh.ReadIndex(i);
    m_Triangles.PackInts(indices.data(), indices.size());

    // The second set follows the whole first set rather than being interleaved, and the item count
    // alone tells whether it is there. With 3 vertices, 6 floats are one set; 12 are two, with
    // m_UV1 from float 6 on.
    if (!mesh.m_UV.empty())
    {
        std::vector<float> uv;
        uv.reserve(4 * n);
        for (const Vector2f& t : mesh.m_UV)
            uv.insert(uv.end(), {t.x, t.y});
        for (const Vector2f& t : mesh.m_UV1)
            uv.insert(uv.end(), {t.x, t.y});
        m_UV.PackFloats(uv.data(), uv.size(), usualWidths ? kUVBits : 0, true);
    }
    else if (!mesh.m_UV1.empty())
        ErrorString("Mesh compression doesn't work on Meshes wich only have a UV1 channel but no UV0 channel. UVs will "
                    "be dropped.");

    // z is left out: for a unit vector its size follows from x and y, so only its sign needs
    // storing. A normal must therefore be of unit length to come back right.
    if (!mesh.m_Normals.empty())
    {
        std::vector<float> xy;
        std::vector<uint32_t> signs;
        xy.reserve(2 * n);
        signs.reserve(n);
        for (const Vector3f& v : mesh.m_Normals)
        {
            xy.insert(xy.end(), {v.x, v.y});
            signs.push_back(v.z > 0.0f ? 1 : 0);
        }
        m_Normals.PackFloats(xy.data(), xy.size(), usualWidths ? kNormalBits : 0, false);
        m_NormalSigns.PackInts(signs.data(), signs.size());
    }

    // Two signs are stored for a tangent, z first and then w, and Decompress reads them in that
    // order. Only the sign of w survives, so it returns as 1 or -1.
    if (!mesh.m_Tangents.empty())
    {
        std::vector<float> xy;
        std::vector<uint32_t> signs;
        xy.reserve(2 * n);
        signs.reserve(2 * n);
        for (const Vector4f& v : mesh.m_Tangents)
        {
            xy.insert(xy.end(), {v.x, v.y});
            signs.push_back(v.z > 0.0f ? 1 : 0);
            signs.push_back(v.w > 0.0f ? 1 : 0);
        }
        m_Tangents.PackFloats(xy.data(), xy.size(), usualWidths ? kTangentBits : 0, false);
        m_TangentSigns.PackInts(signs.data(), signs.size());
    }

    if (!mesh.m_Skin.empty())
    {
        std::vector<uint32_t> weights, bones;
        for (const BoneInfluence& influence : mesh.m_Skin)
        {
            const float* w = influence.weight;
            // Trailing zero weights are not stored, so last is the highest slot in use; it is 0
            // for a vertex without weights. The loop below still runs once then, and the vertex
            // ends up with 31 on its first bone.
            const int last = w[3] != 0.0f ? 3 : w[2] != 0.0f ? 2 : w[1] != 0.0f ? 1 : 0;
            uint64_t sum = 0;
            int j = 0;
            // Stops as soon as the sum reaches 31, because the decoder takes that as the vertex's
            // end. Weights 0.5 and 0.5 become 15 and 15; the missing 1 is added to the second,
            // giving 15 and 16. Weights 0.4, 0.3, 0.2 and 0.1 become 12, 9 and 6 with four bones,
            // and the decoder derives the fourth weight as 31 - 27 = 4.
            while (j <= last && j <= 2 && sum <= 30)
            {
                const uint32_t q = QuantiseWeight(w[j]);
                weights.push_back(q);
                bones.push_back(uint32_t(influence.boneIndex[j]));
                sum += q;
                ++j;
            }
            // The stored weights of a vertex sum to 31; a fourth weight is
            // implied by the other three.
            if (j <= 2 && sum <= 30)
                weights.back() += uint32_t(31 - sum);
            else if (j == 3 && sum <= 30)
                bones.push_back(uint32_t(influence.boneIndex[3]));
        }
        m_Weights.PackInts(weights.data(), weights.size());
        m_BoneIndices.PackInts(bones.data(), bones.size());
    }
    // Bind poses stay in the mesh's raw field; colours are never compressed.
}

// Later checks lean on earlier ones: first the vectors by themselves, then the vertex count, the
// bounds on item counts, the channel sizes, and last the two checks that unpack data. With 12
// floats in m_Vertices, n is 4; m_UV may then hold 0, 8 or 16 floats, and m_Normals 0, or 8 with 4
// signs.
std::string CompressedMesh::FindInconsistency() const
{
    struct Named
    {
        const char* name;
        std::string problem;
    };
    const Named vectors[] = {
        {"m_Vertices", m_Vertices.FindInconsistency()},       {"m_UV", m_UV.FindInconsistency()},
        {"m_BindPoses", m_BindPoses.FindInconsistency()},     {"m_Normals", m_Normals.FindInconsistency()},
        {"m_Tangents", m_Tangents.FindInconsistency()},       {"m_Weights", m_Weights.FindInconsistency()},
        {"m_NormalSigns", m_NormalSigns.FindInconsistency()}, {"m_TangentSigns", m_TangentSigns.FindInconsistency()},
        {"m_BoneIndices", m_BoneIndices.FindInconsistency()}, {"m_Triangles", m_Triangles.FindInconsistency()},
    };
    for (const Named& v : vectors)
        if (!v.problem.empty())
            return std::string(v.name) + ": " + v.problem;

    const uint64_t positions = m_Vertices.m_NumItems;
    if (positions % 3 != 0)
        return "m_Vertices holds " + std::to_string(positions) + " floats, not three per vertex";
    const uint64_t n = positions / 3;
    if (n >= uint64_t(Mesh::kMaxVertexCount))
        return "m_Vertices holds " + std::to_string(n) + " vertices, more than a mesh may have";
    const std::string vertices = " for " + std::to_string(n) + " vertices";
    // Vectors of 0-bit values take no data however many items they claim:
    // every count is bounded before anything is unpacked.
    if (m_Triangles.m_NumItems > kMaxIndicesPerVertex * std::max<uint64_t>(n, 1))
        return "m_Triangles holds " + std::to_string(m_Triangles.m_NumItems) + " indices" + vertices;
    if (m_BindPoses.m_NumItems > 16 * uint64_t(kMaxBindPoses))
        return "m_BindPoses holds " + std::to_string(m_BindPoses.m_NumItems) + " floats, more than " +
               std::to_string(kMaxBindPoses) + " matrices";
    // A vertex stores one to three weights and one to four bone indices.
    if (m_Weights.m_NumItems > 3 * n || m_BoneIndices.m_NumItems > 4 * n)
        return "m_Weights and m_BoneIndices hold " + std::to_string(m_Weights.m_NumItems) + " and " +
               std::to_string(m_BoneIndices.m_NumItems) + " items" + vertices;
    if (m_UV.m_NumItems != 0 && m_UV.m_NumItems != 2 * n && m_UV.m_NumItems != 4 * n)
        return "m_UV holds " + std::to_string(m_UV.m_NumItems) + " floats" + vertices;
    if (m_BindPoses.m_NumItems % 16 != 0)
        return "m_BindPoses holds " + std::to_string(m_BindPoses.m_NumItems) + " floats, not 16 per matrix";
    if (m_Normals.m_NumItems != 0 && (m_Normals.m_NumItems != 2 * n || m_NormalSigns.m_NumItems != n))
        return "m_Normals holds " + std::to_string(m_Normals.m_NumItems) + " floats and m_NormalSigns " +
               std::to_string(m_NormalSigns.m_NumItems) + " signs" + vertices;
    if (m_Tangents.m_NumItems != 0 && (m_Tangents.m_NumItems != 2 * n || m_TangentSigns.m_NumItems != 2 * n))
        return "m_Tangents holds " + std::to_string(m_Tangents.m_NumItems) + " floats and m_TangentSigns " +
               std::to_string(m_TangentSigns.m_NumItems) + " signs" + vertices;
    // Decompress indexes m_Skin and the bone list from this stream without checks; these three
    // conditions are what keeps it inside both.
    if (m_Weights.m_NumItems != 0)
    {
        const SkinWalk walk = WalkSkin(UnpackAll(m_Weights));
        if (walk.vertices != n || !walk.endsOnVertex || walk.boneIndices != m_BoneIndices.m_NumItems)
            return "m_Weights and m_BoneIndices do not describe the skin of exactly" + vertices;
    }
    if (m_Triangles.m_NumItems != 0)
    {
        const std::vector<uint32_t> indices = UnpackAll(m_Triangles);
        for (uint32_t index : indices)
            if (index >= n)
                return "m_Triangles holds the index " + std::to_string(index) + vertices;
    }
    return std::string();
}

bool CompressedMesh::Decompress(Mesh& mesh) const
{
    const std::string problem = FindInconsistency();
    if (!problem.empty())
    {
        ErrorString(("The compressed mesh data is inconsistent and was not loaded: " + problem + ".").c_str());
        mesh.m_IndexBuffer.clear();
        mesh.m_SubMeshes.assign(1, SubMesh());
        mesh.m_Vertices.clear();
        mesh.m_UV.clear();
        mesh.m_UV1.clear();
        mesh.m_Normals.clear();
        mesh.m_Tangents.clear();
        mesh.m_Skin.clear();
        return false;
    }

    const size_t n = m_Vertices.m_NumItems / 3;
    // The target mesh's index width must be set before this call, since the bytes are laid out by
    // it.
    const size_t indexSize = mesh.GetIndexSize();
    const std::vector<uint32_t> indices = UnpackAll(m_Triangles);
    mesh.m_IndexBuffer.assign(indices.size() * indexSize, 0);
    for (size_t i = 0; i < indices.size(); ++i)
    {
        if (indexSize == 2)
        {
            const uint16_t narrow = uint16_t(indices[i]);
            std::memcpy(&mesh.m_IndexBuffer[i * 2], &narrow, 2);
        }
        else
            std::memcpy(&mesh.m_IndexBuffer[i * 4], &indices[i], 4);
    }

    mesh.m_Vertices.resize(n);
    m_Vertices.UnpackFloats(reinterpret_cast<float*>(mesh.m_Vertices.data()));

    mesh.m_UV.clear();
    mesh.m_UV1.clear();
    if (m_UV.m_NumItems != 0)
    {
        std::vector<float> uv(m_UV.m_NumItems);
        m_UV.UnpackFloats(uv.data());
        mesh.m_UV.resize(n);
        for (size_t i = 0; i < n; ++i)
            mesh.m_UV[i] = Vector2f(uv[2 * i], uv[2 * i + 1]);
        if (m_UV.m_NumItems == 4 * n)
        {
            mesh.m_UV1.resize(n);
            for (size_t i = 0; i < n; ++i)
                mesh.m_UV1[i] = Vector2f(uv[2 * n + 2 * i], uv[2 * n + 2 * i + 1]);
        }
    }

    // Compress leaves m_BindPoses empty, so bind poses already in the mesh are kept unless the
    // data brings its own.
    if (m_BindPoses.m_NumItems != 0)
    {
        mesh.m_BindPose.resize(m_BindPoses.m_NumItems / 16);
        std::vector<float> values(m_BindPoses.m_NumItems);
        m_BindPoses.UnpackFloats(values.data());
        for (size_t i = 0; i < mesh.m_BindPose.size(); ++i)
            std::memcpy(mesh.m_BindPose[i].GetPtr(), &values[16 * i], 16 * sizeof(float));
    }

    mesh.m_Normals.clear();
    if (m_Normals.m_NumItems != 0)
    {
        std::vector<float> xy(m_Normals.m_NumItems);
        m_Normals.UnpackFloats(xy.data());
        const std::vector<uint32_t> signs = UnpackAll(m_NormalSigns);
        mesh.m_Normals.resize(n);
        for (size_t i = 0; i < n; ++i)
        {
            Vector3f& v = mesh.m_Normals[i];
            v.x = xy[2 * i];
            v.y = xy[2 * i + 1];
            RestoreZ(v.x, v.y, v.z);
            if (signs[i] == 0)
                v.z = -v.z;
        }
    }

    mesh.m_Tangents.clear();
    if (m_Tangents.m_NumItems != 0)
    {
        std::vector<float> xy(m_Tangents.m_NumItems);
        m_Tangents.UnpackFloats(xy.data());
        const std::vector<uint32_t> signs = UnpackAll(m_TangentSigns);
        mesh.m_Tangents.resize(n);
        for (size_t i = 0; i < n; ++i)
        {
            Vector4f& v = mesh.m_Tangents[i];
            v.x = xy[2 * i];
            v.y = xy[2 * i + 1];
            RestoreZ(v.x, v.y, v.z);
            if (signs[2 * i] == 0)
                v.z = -v.z;
            v.w = signs[2 * i + 1] != 0 ? 1.0f : -1.0f;
        }
    }

    mesh.m_Skin.clear();
    if (m_Weights.m_NumItems != 0)
    {
        const std::vector<uint32_t> weights = UnpackAll(m_Weights);
        const std::vector<uint32_t> bones = UnpackAll(m_BoneIndices);
        mesh.m_Skin.assign(n, BoneInfluence());
        size_t vertex = 0, bone = 0;
        int slot = 0;
        uint64_t sum = 0;
        // Must mirror the loop in Compress. The stored 12, 9, 6 give 12/31, 9/31 and 6/31; at slot
        // 2 the sum is 27, so slot 3 gets 4/31 and takes one more bone index. A vertex that
        // reaches 31 sooner keeps the default BoneInfluence values in its other slots.
        for (uint32_t q : weights)
        {
            BoneInfluence& influence = mesh.m_Skin[vertex];
            influence.weight[slot] = float(double(q) / 31.0);
            influence.boneIndex[slot] = int(bones[bone++]);
            sum += q;
            if (sum > 30)
            {
                ++vertex;
                slot = 0;
                sum = 0;
            }
            else if (slot == 2)
            {
                influence.weight[3] = float(double(31 - sum) / 31.0);
                influence.boneIndex[3] = int(bones[bone++]);
                ++vertex;
                slot = 0;
                sum = 0;
            }
            else
                ++slot;
        }
    }
    return true;
}

} // namespace Mirel
