using System;
using System.Collections;
using System.Collections.Generic;

namespace MirelEngine
{
    // Decides which objects go into which batch, builds each batch through
    // MeshMerger and points every batched renderer at its part of the
    // combined mesh.
    public static class StaticBatchHelper
    {
        // A mesh that would take a batch above this starts the next one.
        const int kMaxVerticesInBatch = 64000;

        public static void Combine(GameObject staticBatchRoot, bool generateTriangleStrips)
        {
            Combine(staticBatchRoot, false, generateTriangleStrips);
        }

        public static void Combine(GameObject staticBatchRoot, bool combineOnlyStatic, bool generateTriangleStrips)
        {
            Object[] all = Object.FindObjectsOfType(typeof(GameObject));
            List<GameObject> candidates = new List<GameObject>();
            Transform rootTransform = staticBatchRoot ? staticBatchRoot.transform : null;
            foreach (Object found in all)
            {
                GameObject gameObject = found as GameObject;
                if (gameObject == null)
                    continue;
                if (staticBatchRoot)
                {
                    Transform transform = gameObject.transform;
                    if (transform == null || rootTransform == null || !transform.IsChildOf(rootTransform))
                        continue;
                }
                if (combineOnlyStatic && !gameObject.isStatic)
                    continue;
                candidates.Add(gameObject);
            }
            CombineGameObjects(candidates.ToArray(), staticBatchRoot, generateTriangleStrips);
        }

        public static void CombineGameObjects(GameObject[] gos, GameObject staticBatchRoot, bool generateTriangleStrips)
        {
            Matrix4x4 rootMatrix = Matrix4x4.identity;
            Transform rootTransform = null;
            if (staticBatchRoot)
            {
                rootMatrix = staticBatchRoot.transform.worldToLocalMatrix;
                rootTransform = staticBatchRoot.transform;
            }

            Array.Sort(gos, new BatchOrder());

            int batchIndex = 0;
            int verticesInBatch = 0;
            List<MeshMerger.VertexSource> vertexSources = new List<MeshMerger.VertexSource>();
            List<MeshMerger.IndexSource> indexSources = new List<MeshMerger.IndexSource>();
            foreach (GameObject gameObject in gos)
            {
                MeshFilter filter = gameObject ? gameObject.GetComponent(typeof(MeshFilter)) as MeshFilter : null;
                if (filter == null)
                    continue;
                Mesh mesh = filter.sharedMesh;
                if (mesh == null)
                    continue;
                Renderer renderer = filter.GetComponent(typeof(Renderer)) as Renderer;
                if (renderer == null || !renderer.enabled || renderer.staticBatchIndex != 0)
                    continue;

                int vertexCount = mesh.vertexCount;
                if (verticesInBatch + vertexCount > kMaxVerticesInBatch)
                {
                    MakeBatch(vertexSources, indexSources, rootTransform, batchIndex, generateTriangleStrips);
                    batchIndex++;
                    vertexSources.Clear();
                    indexSources.Clear();
                    verticesInBatch = 0;
                }

                MeshMerger.VertexSource vertexSource = new MeshMerger.VertexSource();
                vertexSource.mesh = mesh;
                vertexSource.renderer = renderer;
                vertexSource.transform = rootMatrix * filter.transform.localToWorldMatrix;
                vertexSource.lightmapTilingOffset = renderer.lightmapTilingOffset;
                vertexSources.Add(vertexSource);

                bool mirrored = IsMirrored(filter.transform);
                Material[] materials = renderer.sharedMaterials;
                int subMeshCount = mesh.subMeshCount;
                if (materials.Length > subMeshCount)
                    Debug.LogWarning("Mesh has more materials (" + materials.Length + ") than subsets (" +
                                     subMeshCount + ")");
                int slots = Math.Min(materials.Length, subMeshCount);
                for (int i = 0; i < slots; i++)
                {
                    MeshMerger.IndexSource indexSource = new MeshMerger.IndexSource();
                    indexSource.mesh = mesh;
                    indexSource.vertexOffset = verticesInBatch;
                    indexSource.gameObject = gameObject;
                    indexSource.subMeshIndex = i;
                    indexSource.mirrored = mirrored;
                    indexSources.Add(indexSource);
                }
                verticesInBatch += vertexCount;
            }
            MakeBatch(vertexSources, indexSources, rootTransform, batchIndex, generateTriangleStrips);
        }

        // A batch of one mesh is not built: that object keeps its own mesh.
        public static void MakeBatch(List<MeshMerger.VertexSource> vertexSources,
                                     List<MeshMerger.IndexSource> indexSources, Transform staticBatchRootTransform,
                                     int batchIndex, bool generateTriangleStrips)
        {
            if (vertexSources.Count < 2)
                return;
            MeshMerger.VertexSource[] vertices = vertexSources.ToArray();
            MeshMerger.IndexSource[] indices = indexSources.ToArray();

            string name = "Combined Mesh" + " (root: " +
                          (staticBatchRootTransform ? staticBatchRootTransform.name : "scene") + ")";
            if (batchIndex > 0)
                name = name + " " + (batchIndex + 1);

            Mesh combined = MeshMerger.MergeVertices(vertices, name);
            if (combined == null)
                return;
            MeshMerger.MergeIndices(indices, generateTriangleStrips, ref combined);

            for (int j = 0; j < indices.Length; j++)
            {
                GameObject gameObject = indices[j].gameObject;
                Renderer renderer = gameObject.GetComponent(typeof(Renderer)) as Renderer;
                renderer.SetSubsetIndex(indices[j].subMeshIndex, j);
                renderer.staticBatchRootTransform = staticBatchRootTransform;
                MeshFilter filter = gameObject.GetComponent(typeof(MeshFilter)) as MeshFilter;
                filter.sharedMesh = combined;
                // Re-registers the renderer with its new mesh.
                renderer.enabled = false;
                renderer.enabled = true;
            }
        }

        // An odd number of negative scale axes turns the winding over.
        public static bool IsMirrored(Transform transform)
        {
            Vector3 scale = transform.lossyScale;
            return (scale.x < 0.0f) ^ (scale.y < 0.0f) ^ (scale.z < 0.0f);
        }

        // Material first, then lightmap; objects without a renderer sort with
        // material 0 and lightmap -1.
        public class BatchOrder : IComparer
        {
            public int Compare(object a, object b)
            {
                if (object.ReferenceEquals(a, b))
                    return 0;
                Renderer first = GetRenderer(a as GameObject);
                Renderer second = GetRenderer(b as GameObject);
                int c = GetMaterialId(first).CompareTo(GetMaterialId(second));
                if (c == 0)
                    c = GetLightmapIndex(first).CompareTo(GetLightmapIndex(second));
                return c;
            }

            public static Renderer GetRenderer(GameObject gameObject)
            {
                if (gameObject == null)
                    return null;
                MeshFilter filter = gameObject.GetComponent(typeof(MeshFilter)) as MeshFilter;
                if (filter == null)
                    return null;
                return filter.GetComponent(typeof(Renderer)) as Renderer;
            }

            // The shared material's instance ID as the wrapper holds it (also
            // for a destroyed material); 0 without a material, so that the
            // sort never throws half-way.
            public static int GetMaterialId(Renderer renderer)
            {
                if (renderer == null)
                    return 0;
                Material material = renderer.sharedMaterial;
                if (object.ReferenceEquals(material, null))
                    return 0;
                return material.GetInstanceID();
            }

            public static int GetLightmapIndex(Renderer renderer)
            {
                if (renderer == null)
                    return -1;
                return renderer.lightmapIndex;
            }
        }
    }
}
