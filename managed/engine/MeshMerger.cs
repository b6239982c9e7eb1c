using System.Collections.Generic;

namespace MirelEngine
{
    // Turns a batch of meshes into one: their vertex attributes concatenated
    // in the batch root's space, then their index lists as sub-meshes.
    public static class MeshMerger
    {
        // 16-bit indices address this many vertices.
        const int kMaxVertices = 65535;

        // One per source mesh, in batch order.
        public struct VertexSource
        {
            public Mesh mesh;
            public Renderer renderer;
            // From the source object's local space into the root's space.
            public Matrix4x4 transform;
            // Lightmap scale (x, y) and offset (z, w).
            public Vector4 lightmapTilingOffset;
        }

        // One per source sub-mesh, in batch order.
        public struct IndexSource
        {
            public Mesh mesh;
            // Where the source mesh's first vertex lies in the combined mesh.
            public int vertexOffset;
            public GameObject gameObject;
            public int subMeshIndex;
            // An odd number of negative scale axes: the winding turns over.
            public bool mirrored;
        }

        static readonly Vector4 kNoTiling = new Vector4(1.0f, 1.0f, 0.0f, 0.0f);

        // A new mesh with the combined attributes; null (with an error) when
        // the sources hold more vertices than 16-bit indices address.
        public static Mesh MergeVertices(VertexSource[] sources, string combinedMeshName)
        {
            int vertexCount = 0;
            bool hasNormals = false, hasTangents = false, hasUV = false, hasUV2 = false, hasColors = false;
            foreach (VertexSource source in sources)
            {
                Mesh mesh = source.mesh;
                vertexCount += mesh.vertexCount;
                hasNormals |= mesh.normals.Length > 0;
                hasTangents |= mesh.tangents.Length > 0;
                hasUV |= mesh.uv.Length > 0;
                hasUV2 |= mesh.uv2.Length > 0 || !source.lightmapTilingOffset.Equals(kNoTiling);
                hasColors |= mesh.colors.Length > 0;
            }
            if (vertexCount > kMaxVertices)
            {
                Debug.LogError("Cannot combine " + vertexCount + " vertices into \"" + combinedMeshName +
                               "\": a mesh holds at most " + kMaxVertices + " vertices.");
                return null;
            }

            Vector3[] positions = new Vector3[vertexCount];
            Vector3[] normals = new Vector3[hasNormals ? vertexCount : 0];
            Vector4[] tangents = new Vector4[hasTangents ? vertexCount : 0];
            Vector2[] uv = new Vector2[hasUV ? vertexCount : 0];
            Vector2[] uv2 = new Vector2[hasUV2 ? vertexCount : 0];
            Color[] colors = new Color[hasColors ? vertexCount : 0];

            int offset = 0;
            foreach (VertexSource source in sources)
                CopyPositions(source.mesh.vertexCount, source.mesh.vertices, positions, ref offset, source.transform);
            if (hasNormals)
            {
                offset = 0;
                foreach (VertexSource source in sources)
                    CopyNormals(source.mesh.vertexCount, source.mesh.normals, normals, ref offset,
                                source.transform.inverse.transpose);
            }
            if (hasTangents)
            {
                offset = 0;
                foreach (VertexSource source in sources)
                    CopyTangents(source.mesh.vertexCount, source.mesh.tangents, tangents, ref offset,
                                 source.transform.inverse.transpose);
            }
            if (hasUV)
            {
                offset = 0;
                foreach (VertexSource source in sources)
                    CopyCoordinates(source.mesh.vertexCount, source.mesh.uv, uv, ref offset);
            }
            if (hasUV2)
            {
                offset = 0;
                foreach (VertexSource source in sources)
                {
                    Mesh mesh = source.mesh;
                    Vector2[] coordinates = mesh.uv2;
                    if (coordinates.Length == 0)
                        coordinates = mesh.uv;
                    if (coordinates.Length == 0)
                    {
                        // One report for the source; its block stays at zero
                        // and the next source still lands on its own vertices.
                        Debug.LogError("Mesh \"" + mesh.name + "\" has no texture coordinates for its lightmap; " +
                                       "its lightmap coordinates in \"" + combinedMeshName + "\" are zero.");
                        offset += mesh.vertexCount;
                        continue;
                    }
                    if (source.lightmapTilingOffset.Equals(kNoTiling))
                        CopyCoordinates(mesh.vertexCount, coordinates, uv2, ref offset);
                    else
                        CopyScaledCoordinates(mesh.vertexCount, coordinates, uv2, ref offset,
                                              source.lightmapTilingOffset);
                }
            }
            if (hasColors)
            {
                offset = 0;
                foreach (VertexSource source in sources)
                    CopyColors(source.mesh.vertexCount, source.mesh.colors, colors, ref offset);
            }

            Mesh combined = new Mesh();
            combined.name = combinedMeshName;
            combined.vertices = positions;
            combined.normals = normals;
            combined.colors = colors;
            combined.uv = uv;
            combined.uv2 = uv2;
            combined.tangents = tangents;
            return combined;
        }

        // The sources' sub-meshes as the combined mesh's sub-meshes, all
        // strips or all lists. An index past the combined vertices (or past
        // what 16-bit indices address) is reported and leaves the mesh as it
        // was.
        public static void MergeIndices(IndexSource[] sources, bool generateStrips, ref Mesh combined)
        {
            if (generateStrips)
            {
                foreach (IndexSource source in sources)
                    if (source.mesh.GetTriangleStrip(source.subMeshIndex).Length == 0)
                    {
                        generateStrips = false;
                        break;
                    }
            }

            int vertexCount = combined.vertexCount;
            int[][] built = new int[sources.Length][];
            for (int k = 0; k < sources.Length; k++)
            {
                IndexSource source = sources[k];
                int[] indices = generateStrips ? source.mesh.GetTriangleStrip(source.subMeshIndex)
                                               : source.mesh.GetTriangles(source.subMeshIndex);
                int[] result;
                if (!source.mirrored)
                {
                    result = new int[indices.Length];
                    for (int i = 0; i < indices.Length; i++)
                        result[i] = indices[i] + source.vertexOffset;
                }
                else if (generateStrips)
                {
                    // Repeating the first vertex flips the strip's winding.
                    // (Strips are only asked for when every source has one.)
                    result = new int[indices.Length + 1];
                    for (int i = 0; i < indices.Length; i++)
                        result[i + 1] = indices[i] + source.vertexOffset;
                    result[0] = result[1];
                }
                else
                {
                    result = new int[indices.Length];
                    for (int i = 0; i < indices.Length; i++)
                        result[i] = indices[indices.Length - 1 - i] + source.vertexOffset;
                }
                foreach (int index in result)
                    if (index < 0 || index >= vertexCount || index > kMaxVertices)
                    {
                        Debug.LogError("Cannot combine the sub-meshes into \"" + combined.name + "\": index " +
                                       index + " lies outside its " + vertexCount + " vertices.");
                        return;
                    }
                built[k] = result;
            }

            combined.subMeshCount = sources.Length;
            for (int k = 0; k < sources.Length; k++)
                combined.SetTrianglesDontRebuildCollisionTriangles(built[k], generateStrips, k);
        }

        public static void CopyPositions(int vertexCount, Vector3[] source, Vector3[] destination, ref int offset,
                                         Matrix4x4 transform)
        {
            for (int i = 0; i < source.Length; i++)
                destination[offset + i] = transform.MultiplyPoint(source[i]);
            offset += vertexCount;
        }

        public static void CopyNormals(int vertexCount, Vector3[] source, Vector3[] destination, ref int offset,
                                       Matrix4x4 transform)
        {
            for (int i = 0; i < source.Length; i++)
                destination[offset + i] = transform.MultiplyVector(source[i]).normalized;
            for (int i = source.Length; i < vertexCount; i++)
                destination[offset + i] = new Vector3(0.0f, 1.0f, 0.0f);
            offset += vertexCount;
        }

        public static void CopyTangents(int vertexCount, Vector4[] source, Vector4[] destination, ref int offset,
                                        Matrix4x4 transform)
        {
            for (int i = 0; i < source.Length; i++)
            {
                Vector4 tangent = source[i];
                Vector3 direction = transform.MultiplyVector(new Vector3(tangent.x, tangent.y, tangent.z)).normalized;
                destination[offset + i] = new Vector4(direction.x, direction.y, direction.z, tangent.w);
            }
            for (int i = source.Length; i < vertexCount; i++)
                destination[offset + i] = new Vector4(0.0f, 0.0f, 1.0f, 0.0f);
            offset += vertexCount;
        }

        public static void CopyCoordinates(int vertexCount, Vector2[] source, Vector2[] destination, ref int offset)
        {
            for (int i = 0; i < source.Length; i++)
                destination[offset + i] = source[i];
            offset += vertexCount;
        }

        public static void CopyScaledCoordinates(int vertexCount, Vector2[] source, Vector2[] destination,
                                                 ref int offset, Vector4 tilingOffset)
        {
            for (int i = 0; i < source.Length; i++)
                destination[offset + i] = new Vector2(source[i].x * tilingOffset.x + tilingOffset.z,
                                                      source[i].y * tilingOffset.y + tilingOffset.w);
            offset += vertexCount;
        }

        public static void CopyColors(int vertexCount, Color[] source, Color[] destination, ref int offset)
        {
            for (int i = 0; i < source.Length; i++)
                destination[offset + i] = source[i];
            for (int i = source.Length; i < vertexCount; i++)
                destination[offset + i] = new Color(1.0f, 1.0f, 1.0f, 1.0f);
            offset += vertexCount;
        }
    }
}
