using MirelEngine;

namespace Vexil
{
    // The physical bodies of the tower. A layer's blocks can become one layer
    // body: the block nearest the layer's centre is the root, the others ride
    // on it as frozen children, and the root's box, mass and inertia are
    // fitted to the whole layer. Runs of settled layers fuse into the body of
    // their base layer, which then collides through its own box and a proxy
    // box where the run's top layer lies; the scripts that disturb the tower
    // release the runs first and fuse the quiet part again afterwards.
    public class TowerBlock : MonoBehaviour
    {
        public GameObject proxyPrefab;
        // Scene setting: off, no layers are fused into runs (a level whose
        // blocks must stay separate bodies).
        public bool fuseRuns = true;
        public Vector3[] layerCorners = new Vector3[4];
        public Vector3[] blockCorners = new Vector3[8];

        public static TowerBuilder builder;
        public static GameObject[] proxies;

        private const float kOneDegree = 0.017453292f;

        void Awake()
        {
            builder = (TowerBuilder)GetComponent(typeof(TowerBuilder));
            proxies = new GameObject[TowerBuilder.kTowerBlocks];
            for (int i = 0; i < proxies.Length; ++i)
            {
                proxies[i] = (GameObject)Instantiate(proxyPrefab);
                proxies[i].active = false;
            }
        }

        void Start()
        {
            // From the block width of the scene, which is final before any
            // start-up runs.
            float w = builder.blockWidth;
            float l = 3f * w, h = 0.6f * w;
            float[,] signs = { { -1, 1, 1 }, { 1, 1, -1 }, { -1, 1, -1 }, { 1, 1, 1 },
                               { -1, -1, 1 }, { 1, -1, -1 }, { -1, -1, -1 }, { 1, -1, 1 } };
            for (int i = 0; i < 8; ++i)
                blockCorners[i] = new Vector3(signs[i, 0] * l / 2f, signs[i, 1] * h / 2f, signs[i, 2] * w / 2f);
        }

        private float Length
        {
            get { return builder.blockLength; }
        }

        private float Height
        {
            get { return builder.blockHeight; }
        }

        private float Width
        {
            get { return builder.blockWidth; }
        }

        // ---- single blocks ----

        public void FreezeBlock(GameObject block)
        {
            Rigidbody body = block.rigidbody;
            body.isKinematic = true;
            body.interpolation = 0;
            body.detectCollisions = false;
        }

        public void ThawBlock(GameObject block)
        {
            Rigidbody body = block.rigidbody;
            body.WakeUp();
            if (block.transform.parent != null)
                return;
            body.interpolation = 1;
            body.isKinematic = false;
            body.detectCollisions = true;
            block.collider.isTrigger = false;
        }

        public void ApplyBlockBody(GameObject block)
        {
            BoxCollider box = (BoxCollider)block.collider;
            box.size = new Vector3(Length, Height, Width);
            box.center = Vector3.zero;
            Rigidbody body = block.rigidbody;
            body.isKinematic = false;
            body.mass = TowerBuilder.kBlockMass;
            body.centerOfMass = Vector3.zero;
            body.inertiaTensor = TowerBuilder.kBlockInertia;
        }

        public void FreezeAllBlocks()
        {
            for (int i = 0; i < builder.blockRecords.Length; ++i)
                FreezeBlock(builder.blockRecords[i].gameObject);
        }

        public void ThawAllBlocks()
        {
            for (int i = 0; i < builder.blockRecords.Length; ++i)
                ThawBlock(builder.blockRecords[i].gameObject);
        }

        // ---- layer bodies ----

        // Makes the layer body. A layer without blocks has no body to make:
        // it is left as it is.
        public void MergeLayer(LayerRecord layer)
        {
            if (layer.blockCount == 0)
                return;
            BlockRecord root = builder.CentreBlock(layer);
            if (layer.blockCount == 2)
                root = layer.blocks[0];
            layer.root = root;
            layer.owner = layer;
            ResetBounds(layer);
            Transform rootTransform = root.gameObject.transform;
            for (int k = 0; k < layer.blockCount; ++k)
            {
                BlockRecord block = layer.blocks[k];
                if (block == root)
                    continue;
                GrowBoundsByBlock(layer, block);
                FreezeBlock(block.gameObject);
                block.gameObject.transform.parent = rootTransform;
                layer.passengers += 1;
            }
            UpdateLayerCentre(layer);
            ApplyLayerMass(root.gameObject, layer, false);
            FitLayerCollider(root.gameObject, layer);
            root.gameObject.rigidbody.centerOfMass = rootTransform.InverseTransformPoint(builder.LayerCentre(layer));
        }

        private void ResetBounds(LayerRecord layer)
        {
            layer.boundsMin = new Vector3(-Length / 2f, -Height / 2f, -Width / 2f);
            layer.boundsMax = new Vector3(Length / 2f, Height / 2f, Width / 2f);
        }

        // Grows the layer's box, kept in its root's space, by one block; a
        // block tilted by a degree or more against the root leaves the height.
        public void GrowBoundsByBlock(LayerRecord layer, BlockRecord block)
        {
            GrowBoundsByBlock(layer, layer.root, block);
        }

        private void GrowBoundsByBlock(LayerRecord layer, BlockRecord root, BlockRecord block)
        {
            Transform rootTransform = root.gameObject.transform;
            Transform blockTransform = block.gameObject.transform;
            float tilt = TowerBuilder.AngleBetweenUpAxes(UpAxis(blockTransform), UpAxis(rootTransform));
            block.gameObject.rigidbody.position = blockTransform.position;
            Vector3 min = layer.boundsMin, max = layer.boundsMax;
            for (int i = 0; i < 8; ++i)
            {
                Vector3 p = rootTransform.InverseTransformPoint(blockTransform.TransformPoint(blockCorners[i]));
                if (max.x < p.x)
                    max.x = p.x;
                else if (p.x < min.x)
                    min.x = p.x;
                if (max.z < p.z)
                    max.z = p.z;
                else if (p.z < min.z)
                    min.z = p.z;
                if (tilt < kOneDegree)
                {
                    if (max.y < p.y)
                        max.y = p.y;
                    else if (p.y < min.y)
                        min.y = p.y;
                }
            }
            layer.boundsMin = min;
            layer.boundsMax = max;
        }

        private static Vector3 UpAxis(Transform transform)
        {
            Vector4 column = transform.localToWorldMatrix.GetColumn(1);
            return new Vector3(column.x, column.y, column.z);
        }

        // Grows dst's box by the bottom and top faces of src's box.
        public void GrowBoundsByLayer(LayerRecord dst, LayerRecord src)
        {
            Vector3 min = src.boundsMin, max = src.boundsMax;
            layerCorners[0] = new Vector3(min.x, min.y, min.z);
            layerCorners[1] = new Vector3(max.x, min.y, min.z);
            layerCorners[2] = new Vector3(max.x, min.y, max.z);
            layerCorners[3] = new Vector3(min.x, min.y, max.z);
            GrowBoundsByCorners(dst, src);
            for (int i = 0; i < 4; ++i)
                layerCorners[i].y = max.y;
            GrowBoundsByCorners(dst, src);
        }

        private void GrowBoundsByCorners(LayerRecord dst, LayerRecord src)
        {
            Transform dstRoot = dst.root.gameObject.transform;
            Transform srcRoot = src.root.gameObject.transform;
            Vector3 min = dst.boundsMin, max = dst.boundsMax;
            for (int i = 0; i < 4; ++i)
            {
                Vector3 p = dstRoot.InverseTransformPoint(srcRoot.TransformPoint(layerCorners[i]));
                max = new Vector3(Mathf.Max(max.x, p.x), Mathf.Max(max.y, p.y), Mathf.Max(max.z, p.z));
                min = new Vector3(Mathf.Min(min.x, p.x), Mathf.Min(min.y, p.y), Mathf.Min(min.z, p.z));
            }
            dst.boundsMin = min;
            dst.boundsMax = max;
        }

        public void UpdateLayerCentre(LayerRecord layer)
        {
            layer.centre = (layer.boundsMin + layer.boundsMax) * 0.5f;
        }

        public void FitLayerCollider(GameObject rootObject, LayerRecord layer)
        {
            FitBox((BoxCollider)rootObject.collider, layer, layer.passengers >= 3);
        }

        private void FitBox(BoxCollider box, LayerRecord layer, bool boundsHeight)
        {
            Vector3 size = layer.boundsMax - layer.boundsMin;
            if (!boundsHeight)
                size.y = Height;
            box.size = size;
            box.center = layer.centre;
        }

        // The layer's box without making a layer body: fits the given box to
        // the layer and answers the block it is measured from.
        public BlockRecord FitLayerBox(LayerRecord layer, BoxCollider box)
        {
            BlockRecord root = builder.CentreBlock(layer);
            if (root == null)
                return null;
            ResetBounds(layer);
            for (int k = 0; k < layer.blockCount; ++k)
                if (layer.blocks[k] != root)
                    GrowBoundsByBlock(layer, root, layer.blocks[k]);
            UpdateLayerCentre(layer);
            FitBox(box, layer, layer.passengers > 3);
            return root;
        }

        public void ApplyLayerMass(GameObject rootObject, LayerRecord layer, bool keepKinematic)
        {
            Rigidbody body = rootObject.rigidbody;
            body.isKinematic = false;
            if (layer.runTop >= layer.index)
                body.centerOfMass =
                    rootObject.transform.InverseTransformPoint(builder.CentreOfMassOfLayers(layer.index, layer.runTop));
            body.mass = (layer.passengers + 1) * TowerBuilder.kBlockMass;
            float a = 1.5f, b = (layer.boundsMax.y - layer.boundsMin.y) * 0.5f, c = 1.5f;
            float scale = body.mass * 3.5f;
            body.inertiaTensor = new Vector3((b * b + c * c) / 3f, (a * a + c * c) / 3f, (a * a + b * b) / 3f) * scale;
            if (layer.passengers > 3)
                body.isKinematic = keepKinematic;
        }

        // ---- fused runs ----

        public bool IsLayerSettled(LayerRecord layer)
        {
            if (layer.blockCount < 3)
                return false;
            bool quiet = true;
            for (int k = 0; k < 3; ++k)
            {
                Rigidbody body = layer.blocks[k].gameObject.rigidbody;
                if (!body.IsSleeping() && body.velocity.squaredLength >= 0.0009f)
                    quiet = false;
            }
            if (quiet)
                return true;
            Transform first = layer.blocks[0].gameObject.transform;
            Vector3 p1 = first.InverseTransformPoint(layer.blocks[1].gameObject.rigidbody.position);
            Vector3 p2 = first.InverseTransformPoint(layer.blocks[2].gameObject.rigidbody.position);
            return p1.y >= -0.02f && p1.y <= 0.02f && p2.y >= -0.02f && p2.y <= 0.02f;
        }

        // Merges the layer into a layer body unless it is one already or has
        // no blocks; answers whether it is merged.
        private bool EnsureMerged(LayerRecord layer)
        {
            if (!layer.merged && layer.blockCount > 0)
            {
                MergeLayer(layer);
                layer.merged = true;
            }
            return layer.merged;
        }

        public void AbsorbLayer(LayerRecord baseLayer, LayerRecord layer, bool unused)
        {
            if (layer.merged)
                GrowBoundsByLayer(baseLayer, layer);
            else
                for (int k = 0; k < layer.blockCount; ++k)
                    GrowBoundsByBlock(baseLayer, layer.blocks[k]);
            Transform baseRoot = baseLayer.root.gameObject.transform;
            for (int k = 0; k < layer.blockCount; ++k)
            {
                GameObject block = layer.blocks[k].gameObject;
                FreezeBlock(block);
                block.transform.parent = baseRoot;
                baseLayer.passengers += 1;
            }
            UpdateLayerCentre(baseLayer);
            layer.owner = baseLayer;
            baseLayer.hasProxy = true;
        }

        public void ExtendSettledRun(LayerRecord baseLayer, int to, int maxSteps)
        {
            LayerRecord g = builder.layers[baseLayer.index + 1];
            baseLayer.runTop = 0;
            for (int k = 0; k < maxSteps && g.index < to; ++k)
            {
                if (!g.merged && IsLayerSettled(g))
                {
                    MergeLayer(g);
                    g.merged = true;
                }
                if (!g.merged)
                    return;
                baseLayer.runTop = g.index;
                g = builder.layers[g.index + 1];
            }
        }

        // A run without tests, though never over a layer without blocks:
        // such a layer has no body to carry.
        public void ExtendRun(LayerRecord baseLayer, int to, int maxSteps)
        {
            LayerRecord g = builder.layers[baseLayer.index + 1];
            baseLayer.runTop = 0;
            for (int k = 0; k < maxSteps && g.index < to && g.blockCount > 0; ++k)
            {
                baseLayer.runTop = g.index;
                g = builder.layers[g.index + 1];
            }
        }

        public void FuseRun(LayerRecord baseLayer)
        {
            LayerRecord top = builder.layers[baseLayer.runTop];
            // An empty top layer has no root to put the proxy on and no
            // friction to average: there is no run to fuse.
            if (top.blockCount == 0 || !EnsureMerged(top))
                return;
            for (int i = baseLayer.index + 1; i <= baseLayer.runTop; ++i)
                AbsorbLayer(baseLayer, builder.layers[i], false);

            GameObject proxy = proxies[baseLayer.index];
            Transform topRoot = top.root.gameObject.transform;
            proxy.transform.position = topRoot.position;
            proxy.transform.rotation = topRoot.rotation;
            proxy.transform.parent = baseLayer.root.gameObject.transform;
            proxy.active = true;
            BoxCollider proxyBox = (BoxCollider)proxy.collider;
            BoxCollider topBox = (BoxCollider)top.root.gameObject.collider;
            proxyBox.isTrigger = false;
            proxyBox.center = topBox.center;
            proxyBox.size = topBox.size;

            ApplyLayerMass(baseLayer.root.gameObject, baseLayer, false);

            PhysicMaterial material = proxyBox.material;
            float staticSum = 0f, dynamicSum = 0f;
            for (int k = 0; k < top.blockCount; ++k)
            {
                PhysicMaterial blockMaterial = top.blocks[k].gameObject.collider.material;
                staticSum += blockMaterial.staticFriction;
                dynamicSum += blockMaterial.dynamicFriction;
            }
            material.staticFriction = staticSum / top.blockCount;
            material.dynamicFriction = dynamicSum / top.blockCount;
            proxyBox.isTrigger = false;
        }

        public void FuseSettledLayers(int from, int to, int maxSteps)
        {
            Fuse(from, to, maxSteps, true);
        }

        public void FuseLayers(int from, int to, int maxSteps)
        {
            Fuse(from, to, maxSteps, false);
        }

        private void Fuse(int from, int to, int maxSteps, bool settledOnly)
        {
            if (!fuseRuns)
                return;
            int i = from;
            while (i < to)
            {
                LayerRecord g = builder.layers[i];
                if (!g.merged && (!settledOnly || IsLayerSettled(g)))
                    EnsureMerged(g);
                if (g.merged)
                {
                    if (settledOnly)
                        ExtendSettledRun(g, to, maxSteps);
                    else
                        ExtendRun(g, to, maxSteps);
                    if (g.runTop > g.index)
                    {
                        FuseRun(g);
                        i = g.runTop + 1;
                    }
                    else
                        i += 1;
                }
                else
                    i += 1;
            }
        }

        // Takes a block off the body that carried it, keeping that body's velocity.
        private void Detach(GameObject block, Rigidbody carrier)
        {
            block.transform.parent = null;
            ThawBlock(block);
            block.rigidbody.velocity = carrier.velocity;
        }

        public void ReleaseLayer(LayerRecord layer)
        {
            LayerRecord owner = layer.owner;
            bool carriedByOther = owner != null && owner != layer;
            if (!layer.merged)
            {
                if (carriedByOther)
                {
                    Rigidbody carrier = owner.root.gameObject.rigidbody;
                    for (int k = 0; k < layer.blockCount; ++k)
                    {
                        Detach(layer.blocks[k].gameObject, carrier);
                        owner.passengers -= 1;
                    }
                }
                layer.owner = null;
                return;
            }
            if (carriedByOther)
            {
                Rigidbody carrier = owner.root.gameObject.rigidbody;
                for (int k = 0; k < layer.blockCount; ++k)
                {
                    Detach(layer.blocks[k].gameObject, carrier);
                    owner.passengers -= 1;
                }
                layer.passengers = 0;
                if (layer.blockCount == 3)
                {
                    layer.owner = null;
                    MergeLayer(layer);
                    layer.merged = true;
                    return;
                }
                layer.merged = false;
            }
            if (layer.root != null)
            {
                Rigidbody rootBody = layer.root.gameObject.rigidbody;
                for (int k = 0; k < layer.blockCount; ++k)
                {
                    GameObject block = layer.blocks[k].gameObject;
                    if (layer.blocks[k] == layer.root)
                        ApplyBlockBody(block);
                    else
                        Detach(block, rootBody);
                }
            }
            builder.ApplyLayerFriction(layer);
            layer.passengers = 0;
            if (layer.hasProxy)
            {
                GameObject proxy = proxies[layer.index];
                proxy.transform.parent = null;
                proxy.collider.isTrigger = true;
                proxy.active = false;
                layer.hasProxy = false;
                if (layer.owner != null)
                    layer.owner.passengers = 0;
                layer.owner = null;
                MergeLayer(layer);
                layer.merged = true;
            }
            else
            {
                // The blocks are separate bodies again: no layer body is left
                // to name as merged or as root.
                layer.owner = null;
                layer.merged = false;
                layer.root = null;
            }
        }

        public void ReleaseRun(LayerRecord baseLayer)
        {
            for (int i = baseLayer.runTop; i >= baseLayer.index; --i)
                ReleaseLayer(builder.layers[i]);
            baseLayer.runTop = -1;
            baseLayer.hasProxy = false;
        }

        public void ReleaseAll()
        {
            for (int i = TopIndex(); i >= 0; --i)
            {
                LayerRecord g = builder.layers[i];
                if (g.hasProxy || g.owner != g)
                    ReleaseLayer(g);
            }
        }

        public void ReleaseEveryLayer()
        {
            for (int i = TopIndex(); i >= 0; --i)
                ReleaseLayer(builder.layers[i]);
        }

        private int TopIndex()
        {
            return Mathf.Min(builder.layerCount, builder.layers.Length - 1);
        }
    }
}
