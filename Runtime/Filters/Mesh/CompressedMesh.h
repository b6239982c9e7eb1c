#pragma once

// A mesh's vertex data as quantised, bit-packed vectors: what a mesh with a
// compression level stores in place of its raw arrays. The encoder runs in
// the mesh's write transfer, the decoder in its read transfer.
//
// The decoder checks that the vectors agree with one another (the vertex
// count, the texture coordinates, normals, tangents, their signs, the skin
// stream and the indices) before it writes anything: inconsistent data is
// refused with an error and the mesh is left empty.

#include "Runtime/Utilities/PackedBitVector.h"

#include <string>

namespace Mirel
{

class Mesh;

struct CompressedMesh
{
    PackedBitVectorFloat m_Vertices;
    PackedBitVectorFloat m_UV;
    PackedBitVectorFloat m_BindPoses;
    PackedBitVectorFloat m_Normals;
    PackedBitVectorFloat m_Tangents;
    PackedBitVectorInt m_Weights;
    PackedBitVectorInt m_NormalSigns;
    PackedBitVectorInt m_TangentSigns;
    PackedBitVectorInt m_BoneIndices;
    PackedBitVectorInt m_Triangles;

    // level 1 to 3: the usual widths; above 3: widths of 0 bits.
    void Compress(const Mesh& mesh, int level);
    // False, with the error reported and the mesh emptied, when the vectors
    // disagree.
    bool Decompress(Mesh& mesh) const;
    // Why the vectors cannot be decoded together, or an empty string.
    std::string FindInconsistency() const;

    static const char* GetTypeString() { return "CompressedMesh"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Vertices, "m_Vertices");
        transfer.Transfer(m_UV, "m_UV");
        transfer.Transfer(m_BindPoses, "m_BindPoses");
        transfer.Transfer(m_Normals, "m_Normals");
        transfer.Transfer(m_Tangents, "m_Tangents");
        transfer.Transfer(m_Weights, "m_Weights");
        transfer.Transfer(m_NormalSigns, "m_NormalSigns");
        transfer.Transfer(m_TangentSigns, "m_TangentSigns");
        transfer.Transfer(m_BoneIndices, "m_BoneIndices");
        transfer.Transfer(m_Triangles, "m_Triangles");
    }
};

} // namespace Mirel
