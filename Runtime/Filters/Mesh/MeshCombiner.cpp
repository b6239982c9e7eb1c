/*
 * Joins one sub-mesh from each of several meshes into a single output mesh with 16-bit indices. A
 * scan first checks the inputs, adds up sizes and decides whether the result can stay a triangle
 * strip or must become a list; the output is cleared only after these checks pass. The vertex
 * channels are then copied input by input, and a second walk in the same order writes indices,
 * sub-mesh ranges and collision triangles. Both walks advance a running vertex offset by the
 * input's full vertex count, so they must skip the same inputs for indices to meet their vertices.
 */
#include "Runtime/Filters/Mesh/MeshCombiner.h"

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Geometry/TriangleStrips.h"
#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/StringUtility.h"

#include <algorithm>
#include <cstring>

namespace Mirel
{

namespace
{

// The lines that log readers know these reports by.
const char kCombinerSource[] = "Runtime/Filters/Mesh/MeshCombiner";
// These are fixed numbers rather than __LINE__, so edits to this file don't shift what the log
// shows.
constexpr int kOutputIsInputLine = 37;
constexpr int kSubMeshOutOfRangeLine = 66;
constexpr int kListSubMeshOutOfRangeLine = 102;

void ReportCombineError(const std::string& message, int line)
{
    ReportLogMessage(message.c_str(), 0, kCombinerSource, line, kLogModeError, 0, 0);
}

// The 3x3 part with each column scaled to length 1: the rotation without
// the scale, so normals keep their lengths.
Matrix3x3f RotationOf(const Matrix4x4f& m)
{
    // Column (0, 0, 2) has length 2 and becomes (0, 0, 1). A column of length zero is left as it
    // is, which avoids dividing by zero.
    Matrix3x3f r(m);
    for (int column = 0; column < 3; ++column)
    {
        const Vector3f axis(r.Get(0, column), r.Get(1, column), r.Get(2, column));
        const float length = Magnitude(axis);
        if (length > 0.0f)
            for (int row = 0; row < 3; ++row)
                r.Get(row, column) /= length;
    }
    return r;
}

} // namespace

// Writes the output's private fields directly, as a friend of Mesh. With mergeSubMeshes the output
// has one sub-mesh, otherwise one for each instance whose mesh is not null. Without useMatrices
// the instance transforms have no effect on the result.
void CombineMeshes(const std::vector<CombineInstance>& instances, Mesh& output, bool mergeSubMeshes, bool useMatrices)
{
    // Scan: nothing changes until every input is known to fit.
    bool anyNormals = false, anyTangents = false, anyUV = false, anyUV1 = false, anyColors = false;
    bool skinned = false;
    size_t vertexTotal = 0, collisionTotal = 0, bindPoseTotal = 0, inputCount = 0;
    // Holds only while each sub-mesh seen so far is a strip; a single list among them turns the
    // whole output into a list.
    bool stripMode = true;
    size_t stripEstimate = 0;
    for (const CombineInstance& instance : instances)
    {
        const Mesh* mesh = instance.mesh;
        // Null meshes are skipped here and in each later loop, and are not counted in inputCount,
        // so instances A, null, B give sub-meshes 0 and 1.
        if (!mesh)
            continue;
        if (mesh == &output)
        {
            ReportCombineError("Output mesh can't be the same as one of the input meshes!", kOutputIsInputLine);
            return;
        }
        anyNormals |= !mesh->m_Normals.empty();
        anyTangents |= !mesh->m_Tangents.empty();
        anyUV |= !mesh->m_UV.empty();
        anyUV1 |= !mesh->m_UV1.empty();
        anyColors |= !mesh->m_Colors.empty();
        // Counts the whole mesh, not just the chosen sub-mesh. A mesh listed twice for two of its
        // sub-meshes brings its vertices and collision triangles twice: 40000 vertices become
        // 80000 and are refused below.
        vertexTotal += mesh->m_Vertices.size();
        collisionTotal += mesh->m_CollisionTriangles.size();
        ++inputCount;
        if (!mesh->m_Skin.empty() && !mesh->m_BindPose.empty())
        {
            skinned = true;
            bindPoseTotal += mesh->m_BindPose.size();
        }
        // Once strip mode is off this range check stops too; the list pass further down then
        // checks each instance from the start.
        if (stripMode)
        {
            if (instance.subMeshIndex < 0 || instance.subMeshIndex >= mesh->GetSubMeshCount())
            {
                ReportCombineError(Format("Submesh index out of range: %d!", instance.subMeshIndex),
                                   kSubMeshOutOfRangeLine);
                return;
            }
            const SubMesh& subMesh = mesh->m_SubMeshes[instance.subMeshIndex];
            if (!subMesh.isTriStrip)
                stripMode = false;
            else if (subMesh.indexCount > 0)
            {
                // Room for the indices that join two strips: 2 after an even count, 3 after an odd
                // one. Strips of 5 and 4 indices need 5 + 3 + 4 = 12. This must match the joins
                // written later, because the index buffer gets exactly this size.
                if (stripEstimate != 0)
                    stripEstimate += stripEstimate % 2 == 0 ? 2 : 3;
                stripEstimate += subMesh.indexCount;
            }
        }
    }
    // The output's indices are 16 bits wide: more vertices would wrap them.
    if (vertexTotal > 65536)
    {
        ErrorString(Format("Combined mesh has %d vertices; meshes with 16-bit indices may not have more than 65536.",
                           static_cast<int>(vertexTotal)));
        return;
    }

    // Indexed like instances, so entries of null meshes just stay empty.
    std::vector<std::vector<uint32_t>> lists(instances.size());
    size_t indexTotal = stripEstimate;
    if (!stripMode)
    {
        indexTotal = 0;
        for (size_t i = 0; i < instances.size(); ++i)
        {
            const Mesh* mesh = instances[i].mesh;
            if (!mesh)
                continue;
            const int index = instances[i].subMeshIndex;
            if (index < 0 || index >= mesh->GetSubMeshCount())
            {
                ReportCombineError("Submesh index out of range!", kListSubMeshOutOfRangeLine);
                return;
            }
            const SubMesh& subMesh = mesh->m_SubMeshes[index];
            if (subMesh.isTriStrip)
            {
                // A strip has to be expanded now, since its list length isn't known from its index
                // count. Plain lists only add their count here and are read when the indices are
                // written.
                mesh->GetTriangles(lists[i], index);
                indexTotal += lists[i].size();
            }
            else
                indexTotal += subMesh.indexCount;
        }
    }

    // Output set-up.
    output.Clear();
    output.m_Use16BitIndices = 1;
    output.m_SubMeshes.assign(mergeSubMeshes ? 1 : inputCount, SubMesh());
    output.m_Vertices.resize(vertexTotal);
    output.m_CollisionTriangles.resize(collisionTotal);
    // Two bytes per index. The write helper below doesn't check bounds, so indexTotal must equal
    // the number of indices written, joins included.
    output.m_IndexBuffer.resize(indexTotal * 2);
    if (anyNormals)
        output.m_Normals.resize(vertexTotal);
    if (anyTangents)
        output.m_Tangents.resize(vertexTotal);
    if (anyUV)
        output.m_UV.resize(vertexTotal);
    if (anyUV1)
        output.m_UV1.resize(vertexTotal);
    if (anyColors)
        output.m_Colors.resize(vertexTotal);
    // Must be empty before the channel loop, which takes each input's bone shift from its current
    // size.
    output.m_BindPose.clear();
    if (skinned)
    {
        // Vertices of inputs without a skin keep this default influence.
        output.m_Skin.assign(vertexTotal, BoneInfluence());
        output.m_BindPose.reserve(bindPoseTotal);
    }
    if (mergeSubMeshes)
    {
        SubMesh& merged = output.m_SubMeshes[0];
        merged.indexCount = static_cast<uint32_t>(indexTotal);
        merged.isTriStrip = stripMode ? 1 : 0;
        if (!stripMode)
            merged.triangleCount = static_cast<uint32_t>(indexTotal / 3);
    }

    // Channels.
    size_t offset = 0;
    for (const CombineInstance& instance : instances)
    {
        const Mesh* mesh = instance.mesh;
        if (!mesh)
            continue;
        // Inputs that lack a channel some other input has get a filler for it below: normal (0, 1,
        // 0), tangent (1, 0, 0, 1), UV (0, 0) or opaque white. Each output channel thus stays as
        // long as the vertex array.
        const size_t count = mesh->m_Vertices.size();
        const Matrix3x3f rotation = RotationOf(instance.transform);
        for (size_t v = 0; v < count; ++v)
            output.m_Vertices[offset + v] =
                useMatrices ? instance.transform.MultiplyPoint3(mesh->m_Vertices[v]) : mesh->m_Vertices[v];
        if (anyNormals)
            for (size_t v = 0; v < count; ++v)
            {
                if (mesh->m_Normals.empty())
                    output.m_Normals[offset + v] = Vector3f(0, 1, 0);
                else
                    output.m_Normals[offset + v] =
                        useMatrices ? rotation.MultiplyVector3(mesh->m_Normals[v]) : mesh->m_Normals[v];
            }
        if (anyTangents)
            for (size_t v = 0; v < count; ++v)
            {
                if (mesh->m_Tangents.empty())
                {
                    output.m_Tangents[offset + v] = Vector4f(1, 0, 0, 1);
                    continue;
                }
                const Vector4f& t = mesh->m_Tangents[v];
                const Vector3f xyz =
                    useMatrices ? rotation.MultiplyVector3(Vector3f(t.x, t.y, t.z)) : Vector3f(t.x, t.y, t.z);
                // Only the direction is rotated; w is carried over unchanged.
                output.m_Tangents[offset + v] = Vector4f(xyz, t.w);
            }
        if (anyUV)
            for (size_t v = 0; v < count; ++v)
                output.m_UV[offset + v] = mesh->m_UV.empty() ? Vector2f(0, 0) : mesh->m_UV[v];
        if (anyUV1)
            for (size_t v = 0; v < count; ++v)
                output.m_UV1[offset + v] = mesh->m_UV1.empty() ? Vector2f(0, 0) : mesh->m_UV1[v];
        if (anyColors)
            for (size_t v = 0; v < count; ++v)
                output.m_Colors[offset + v] =
                    mesh->m_Colors.empty() ? ColorRGBA32(255, 255, 255, 255) : mesh->m_Colors[v];
        if (skinned && !mesh->m_Skin.empty())
        {
            // Read before this input's bind poses are appended. If 20 poses are already there,
            // bone 3 of this input becomes bone 23, which is where its pose lands.
            const int shift = static_cast<int>(output.m_BindPose.size());
            for (size_t v = 0; v < count; ++v)
            {
                BoneInfluence influence = mesh->m_Skin[v];
                for (int& bone : influence.boneIndex)
                    bone += shift;
                output.m_Skin[offset + v] = influence;
            }
            output.m_BindPose.insert(output.m_BindPose.end(), mesh->m_BindPose.begin(), mesh->m_BindPose.end());
        }
        offset += count;
    }

    // Indices, sub-meshes and collision triangles.
    size_t written = 0;
    auto write = [&](uint32_t index)
    {
        const uint16_t narrow = static_cast<uint16_t>(index);
        std::memcpy(&output.m_IndexBuffer[written * 2], &narrow, 2);
        ++written;
    };
    // Needs at least one index already written. The value read back already includes its own
    // input's vertex offset.
    auto lastWritten = [&]()
    {
        uint16_t index;
        std::memcpy(&index, &output.m_IndexBuffer[(written - 1) * 2], 2);
        return uint32_t(index);
    };
    offset = 0;
    size_t slot = 0, collisionAt = 0;
    uint32_t collisionVertexCount = 0;
    for (size_t i = 0; i < instances.size(); ++i)
    {
        const Mesh* mesh = instances[i].mesh;
        if (!mesh)
            continue;
        const uint32_t o = static_cast<uint32_t>(offset);
        const SubMesh& source = mesh->m_SubMeshes[instances[i].subMeshIndex];
        // firstByte counts bytes while ReadIndex takes index positions: byte 120 is position 60
        // with 16-bit indices and 30 with 32-bit ones.
        const size_t sourceFirst = source.firstByte / mesh->GetIndexSize();
        SubMesh* target = mergeSubMeshes ? nullptr : &output.m_SubMeshes[slot];
        if (stripMode)
        {
            // Repeating the last index and the next first index makes triangles without area that
            // link the strips. After an odd count the first index is repeated once more, so each
            // source strip starts at an even position and keeps its winding: after 5 indices the
            // join fills positions 5 to 7 and the next strip starts at 8.
            if (written > 0 && source.indexCount > 0)
            {
                const bool odd = written % 2 == 1;
                const uint32_t first = mesh->ReadIndex(sourceFirst) + o;
                write(lastWritten());
                write(first);
                if (odd)
                    write(first);
            }
            std::vector<uint32_t> indices(source.indexCount);
            for (size_t k = 0; k < source.indexCount; ++k)
                indices[k] = mesh->ReadIndex(sourceFirst + k);
            if (target)
            {
                // Taken after the join, so with separate sub-meshes the joining indices lie
                // between the ranges and belong to neither.
                target->firstByte = static_cast<uint32_t>(written * 2);
                target->indexCount = source.indexCount;
                target->isTriStrip = 1;
                target->triangleCount =
                    static_cast<uint32_t>(CountTrianglesInStrip(indices.data(), static_cast<int>(indices.size())));
                // The range covers all vertices of the input, whether or not the chosen sub-mesh
                // uses them.
                target->firstVertex = o;
                target->vertexCount = static_cast<uint32_t>(mesh->m_Vertices.size());
            }
            for (uint32_t index : indices)
                write(index + o);
        }
        else
        {
            std::vector<uint32_t>& list = lists[i];
            if (!source.isTriStrip)
            {
                list.resize(source.indexCount);
                for (size_t k = 0; k < source.indexCount; ++k)
                    list[k] = mesh->ReadIndex(sourceFirst + k);
            }
            if (target)
            {
                target->firstByte = static_cast<uint32_t>(written * 2);
                target->indexCount = static_cast<uint32_t>(list.size());
                target->isTriStrip = 0;
                target->triangleCount = static_cast<uint32_t>(list.size() / 3);
                target->firstVertex = o;
                target->vertexCount = static_cast<uint32_t>(mesh->m_Vertices.size());
            }
            for (uint32_t index : list)
                write(index + o);
        }
        for (uint32_t index : mesh->m_CollisionTriangles)
        {
            output.m_CollisionTriangles[collisionAt++] = index + o;
            // Ends as the highest collision index plus one, or 0 without collision triangles.
            // Index 7 of an input at offset 100 becomes 107 and gives 108.
            collisionVertexCount = std::max(collisionVertexCount, index + o + 1);
        }
        offset += mesh->m_Vertices.size();
        ++slot;
    }
    output.m_CollisionVertexCount = static_cast<int>(collisionVertexCount);

    if (mergeSubMeshes)
    {
        SubMesh& merged = output.m_SubMeshes[0];
        if (stripMode)
        {
            // The joins put triangles with repeated corners into the merged strip, so its
            // triangles are counted over the finished indices instead of summed or derived from
            // the index count. A merged list already got its count during set-up.
            std::vector<uint32_t> all(written);
            for (size_t k = 0; k < written; ++k)
            {
                uint16_t index;
                std::memcpy(&index, &output.m_IndexBuffer[k * 2], 2);
                all[k] = index;
            }
            merged.triangleCount = static_cast<uint32_t>(CountTrianglesInStrip(all.data(), static_cast<int>(written)));
        }
        merged.firstVertex = 0;
        merged.vertexCount = static_cast<uint32_t>(vertexTotal);
    }
    // The fields were filled without going through the mesh's setters, so the change to vertices
    // and indices is flagged here, once everything is in place.
    output.SetChannelsDirty(true, true);
    output.RecalculateBounds();
}

} // namespace Mirel
