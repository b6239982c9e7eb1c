using System;
using MirelEngine;
using Object = MirelEngine.Object;
using Random = MirelEngine.Random;

namespace Vexil
{
    // Owns the block tower: loads the block prefabs and materials for the
    // game and the device, creates the 54 block bodies once, keeps a record
    // per block and per layer position, stacks the blocks into a fresh tower
    // (three a layer, alternate layers turned by a quarter turn, small random
    // gaps and offsets) and gives every block of a completed layer the
    // friction of its place in the layer.
    public partial class TowerBuilder : MonoBehaviour
    {
        // The game's resource paths and names.
        public const string kApplicationObject = ApplicationController.kObjectName;
        private const string kBlockName = "Block";
        private static readonly string[] kStandardVisuals = { "Blocks/Visual0", "Blocks/Visual1", "Blocks/Visual2",
                                                              "Blocks/Visual3" };
        private static readonly string[] kTargetVisuals = { "Blocks/TargetVisual0", "Blocks/TargetVisual1",
                                                            "Blocks/TargetVisual2", "Blocks/TargetVisual3",
                                                            "Blocks/TargetVisual4" };
        private static readonly string[] kMarkers = { "Blocks/Marker0", "Blocks/Marker1", "Blocks/Marker2",
                                                      "Blocks/Marker3" };
        private const string kStandardMaterial = "Materials/BlockStandard";
        private const string kTargetMaterial = "Materials/BlockTarget";

        public const int kTowerBlocks = 54;
        public static readonly Vector3 kBlockInertia = new Vector3(0.7f, 6.65f, 6.3f);
        public const float kBlockMass = 2f;
        // A block taken out of its layer, and the top two layers.
        public const float kLooseStatic = 0.4f, kLooseDynamic = 0.3f;
        public const float kTopStatic = 0.5f, kTopDynamic = 0.4f;
        // Completed layers below the top grip harder than their class's table entry.
        public const float kClassScale = 1.4f;
        // A block counts as under the centre of the layer above within this
        // squared horizontal distance.
        private const float kCentreSupportSqr = 0.5f;

        public ApplicationController appController;
        public BlockPicker picker;
        public GameplayController gameplay;
        public TowerBlock towerBlock;
        public TiltGravity tiltGravity;
        public RandomTargetMode targetMode;

        // Scene values.
        public GameObject bodyPrefab;
        public GameObject[] blockPrefabs = new GameObject[8];
        public GameObject[] markerPrefabs = new GameObject[4];
        public GameObject indicatorPrefab;
        public int layersToBuild = 18;
        public float blockWidth = 1f;
        // The game's data behind the static tables: grades less one (0-2)
        // for the 54 blocks, and the friction of the four friction classes.
        public int[] blockGrades = new int[0];
        public float[] staticFrictions = new float[0];
        public float[] dynamicFrictions = new float[0];

        public GameObject indicatorA, indicatorB;
        // The selected block's highlight (scene data), placed on it by the picker.
        public GameObject highlight;
        public BoxCollider layerBox;
        public Material blockMaterial, standardMaterial;
        public BlockRecord[] blockRecords;
        public LayerRecord[] layers;
        public LayerRecord buildingLayer;
        public int blocksPerLayer;
        public int totalBlocks;
        public int placedCount;
        public float blockHeight;
        public float blockLength;
        public int layerCount;
        public float nextRowOffset;
        // How much the tower moves: the balance sweep lets it die down by a
        // tenth a sweep and raises it with every growing tilt; the gameplay
        // controller presets it after a move and ends the settling once it
        // has died down.
        public float wobble;
        public bool wobbleRising;
        public float balanceWeight;
        public Vector3 balanceCentre;

        public static int[] blockVisualTable;
        public static int[] blockGradeTable;
        public static float[] staticFrictionTable;
        public static float[] dynamicFrictionTable;
        public static int topGradeCount;
        public static int balanceCursor;
        // Counts the resets that start a new tower, so that watchers of the
        // blocks know when the tower they watch was taken down.
        public static int towersStarted;

        public void Initialise()
        {
            if (layersToBuild * 3 != kTowerBlocks)
                throw new InvalidOperationException("TowerBuilder: layersToBuild (" + layersToBuild
                                                    + ") x 3 blocks must make the tower's " + kTowerBlocks + " blocks");
            GameObject application = GameObject.Find(kApplicationObject);
            if (application != null)
                appController = (ApplicationController)application.GetComponent(typeof(ApplicationController));
            SceneLighting.SetUpScene();

            bool targetGame = appController.IsSoloModeA();
            string[] visuals = targetGame ? kTargetVisuals : kStandardVisuals;
            for (int i = 0; i < visuals.Length; ++i)
                blockPrefabs[i] = LoadGameObject(visuals[i]);
            int platform = SysInfoLibPlugin.SI_GetPlatform();
            bool capable = platform == 2 || platform == 3 || platform >= 7;
            if (capable)
            {
                if (targetGame)
                {
                    blockMaterial = LoadMaterial(kTargetMaterial);
                    standardMaterial = LoadMaterial(kStandardMaterial);
                    for (int i = 0; i < 4; ++i)
                        RendererOf(blockPrefabs[i]).material = blockMaterial;
                    RendererOf(blockPrefabs[4]).material = standardMaterial;
                }
                else
                {
                    blockMaterial = LoadMaterial(kStandardMaterial);
                    for (int i = 0; i < 4; ++i)
                        RendererOf(blockPrefabs[i]).material = blockMaterial;
                }
            }
            for (int i = 0; i < kMarkers.Length; ++i)
                markerPrefabs[i] = LoadGameObject(kMarkers[i]);

            gameplay = (GameplayController)GetComponent(typeof(GameplayController));
            picker = (BlockPicker)GetComponent(typeof(BlockPicker));
            towerBlock = (TowerBlock)GetComponent(typeof(TowerBlock));
            tiltGravity = (TiltGravity)GetComponent(typeof(TiltGravity));
            targetMode = (RandomTargetMode)GetComponent(typeof(RandomTargetMode));

            blocksPerLayer = 3;
            totalBlocks = layersToBuild * 3;
            placedCount = 0;
            blockHeight = blockWidth * 0.6f;
            blockLength = blockWidth * 3f;
            LoadTables();

            if (targetGame)
                targetMode.DealTargets();
            BuildBlocks();
            CreateLayerRecords();
            picker.CreatePickProxies();

            indicatorA = (GameObject)Instantiate(indicatorPrefab, Vector3.zero, Quaternion.identityRotation);
            indicatorB = (GameObject)Instantiate(indicatorPrefab, Vector3.zero, Quaternion.identityRotation);
            indicatorA.active = false;
            indicatorB.active = false;

            buildingLayer = layers[0];
            nextRowOffset = -blockWidth - Random.Range(0f, 1f) * 0.125f;
            layerBox = (BoxCollider)gameObject.AddComponent(typeof(BoxCollider));
            layerBox.isTrigger = true;
            wobble = 0.6f;
        }

        // A resource that must exist: a missing one ends the set-up with one
        // error that names its path.
        private static GameObject LoadGameObject(string path)
        {
            return (GameObject)LoadResource(path, typeof(GameObject));
        }

        private static Material LoadMaterial(string path)
        {
            return (Material)LoadResource(path, typeof(Material));
        }

        public static Renderer RendererOf(GameObject gameObject)
        {
            return (Renderer)gameObject.GetComponent(typeof(Renderer));
        }

        public static Object LoadResource(string path, Type type)
        {
            Object found = Resources.Load(path, type);
            if (found == null)
                throw new InvalidOperationException("no resource at \"" + path + "\"");
            return found;
        }

        // The grade and friction tables come from the game's data; the grade
        // table is taken once, so that its shuffles go on from build to build.
        private void LoadTables()
        {
            if (blockGradeTable == null)
            {
                if (blockGrades.Length != kTowerBlocks)
                    throw new InvalidOperationException("TowerBuilder: the grade table has " + blockGrades.Length
                                                        + " entries, not " + kTowerBlocks);
                blockGradeTable = new int[kTowerBlocks];
                for (int i = 0; i < kTowerBlocks; ++i)
                {
                    if (blockGrades[i] < 0 || blockGrades[i] > 2)
                        throw new InvalidOperationException("TowerBuilder: grade " + blockGrades[i] + " of block " + i
                                                            + " is not 0, 1 or 2");
                    blockGradeTable[i] = blockGrades[i];
                }
            }
            if (staticFrictions.Length != 4 || dynamicFrictions.Length != 4)
                throw new InvalidOperationException("TowerBuilder: the friction tables need 4 entries each");
            staticFrictionTable = (float[])staticFrictions.Clone();
            dynamicFrictionTable = (float[])dynamicFrictions.Clone();
        }

        public void ShuffleBlockTables()
        {
            blockVisualTable = new int[kTowerBlocks];
            int[] styles = appController.GetBlockStyles();
            for (int i = 0; i < kTowerBlocks; ++i)
            {
                int style = i < 27 ? styles[0] : styles[1];
                if (style == 0)
                    blockVisualTable[i] = i % 4;
                else if (style == 1)
                    blockVisualTable[i] = i % 4 + 4;
            }
            for (int n = 0; n < 600; ++n)
            {
                int a = Random.Range(0, kTowerBlocks), b = Random.Range(0, kTowerBlocks);
                int swap = blockGradeTable[a];
                blockGradeTable[a] = blockGradeTable[b];
                blockGradeTable[b] = swap;
                a = Random.Range(0, kTowerBlocks);
                b = Random.Range(0, kTowerBlocks);
                swap = blockVisualTable[a];
                blockVisualTable[a] = blockVisualTable[b];
                blockVisualTable[b] = swap;
            }
        }

        public void BuildBlocks()
        {
            blockRecords = new BlockRecord[totalBlocks];
            ShuffleBlockTables();
            bool targetGame = appController.IsSoloModeA();
            for (int layer = 0; layer < layersToBuild; ++layer)
            {
                for (int k = 0; k < 3; ++k)
                {
                    int i = layer * 3 + k;
                    GameObject body = (GameObject)Instantiate(bodyPrefab, Vector3.zero, Quaternion.identityRotation);
                    BlockRecord block = new BlockRecord();
                    block.grade = blockGradeTable[i] + 1;
                    block.index = i;
                    block.gameObject = body;
                    blockRecords[i] = block;
                    // The probes and tests find the blocks by these names.
                    body.name = kBlockName + i.ToString("00");

                    Rigidbody rigidbody = body.rigidbody;
                    rigidbody.solverIterationCount = 18;
                    rigidbody.mass = kBlockMass;
                    rigidbody.sleepVelocity = 2.5f;
                    rigidbody.sleepAngularVelocity = 2.5f;
                    rigidbody.useConeFriction = false;
                    PhysicMaterial material = body.collider.material;
                    material.frictionCombine = 0;
                    material.bounceCombine = 2;
                    rigidbody.inertiaTensor = kBlockInertia;
                    ((BoxCollider)body.collider).size = new Vector3(blockLength, blockHeight, blockWidth);

                    GameObject visual;
                    if (targetGame)
                    {
                        int v = targetMode.ColourOf(i);
                        int m = targetMode.PowerOf(i);
                        if (m == 2)
                            v = 4;
                        visual = (GameObject)Instantiate(blockPrefabs[v], Vector3.zero, Quaternion.identityRotation);
                        if (m != 0)
                            AttachMarker(block, m - 1);
                    }
                    else
                        visual = (GameObject)Instantiate(blockPrefabs[blockVisualTable[i]], Vector3.zero,
                                                         Quaternion.identityRotation);
                    visual.transform.localScale = Vector3.one;
                    int endOverEnd = Random.Range(0, 2), sideOverSide = Random.Range(0, 2);
                    visual.transform.rotation = Quaternion.FromEulerDegrees(180f * endOverEnd, 0f, 180f * sideOverSide);
                    visual.transform.parent = body.transform;
                    block.visual = visual;
                    visual.active = false;
                    // The body stays inactive until a build lays it out: 54
                    // active boxes at one spot would push each other apart.
                    body.active = false;
                }
            }
        }

        public void CreateLayerRecords()
        {
            layers = new LayerRecord[kTowerBlocks];
            for (int j = 0; j < kTowerBlocks; ++j)
            {
                LayerRecord layer = new LayerRecord();
                layer.index = j;
                layer.blocks = new BlockRecord[blocksPerLayer];
                layer.slotFlags = new bool[3];
                layer.runTop = -1;
                layers[j] = layer;
            }
        }

        // Start of every new game: every block parked out of play, every
        // layer empty.
        public void ResetTower()
        {
            Physics.gravity = new Vector3(0f, -9.81f, 0f);
            Behaviour[] play = { (Behaviour)GetComponent(typeof(BlockPushController)),
                                 (Behaviour)GetComponent(typeof(BlockPlacer)),
                                 (Behaviour)GetComponent(typeof(BlockReturner)),
                                 (Behaviour)GetComponent(typeof(TiltGravity)), (Behaviour)GetComponent(typeof(TurnState)),
                                 (Behaviour)GetComponent(typeof(RandomTargetMode)) };
            foreach (Behaviour behaviour in play)
                if (behaviour != null)
                    behaviour.enabled = false;
            picker.Deselect();
            buildingLayer = layers[0];
            // Fused runs and layer bodies give their blocks back first.
            towerBlock.ReleaseAll();
            towerBlock.ReleaseEveryLayer();
            ResetLayers();
            layerCount = 0;
            placedCount = 0;
            // Every block becomes a single free body again, whatever the layer
            // records still know of it: a layer body whose record was cleared
            // during play would otherwise keep its root's layer-sized box and
            // its frozen passengers into the new tower.
            for (int i = 0; i < TowerBlock.proxies.Length; ++i)
            {
                TowerBlock.proxies[i].transform.parent = null;
                TowerBlock.proxies[i].active = false;
            }
            for (int i = 0; i < blockRecords.Length; ++i)
            {
                GameObject body = blockRecords[i].gameObject;
                RemoveDragWatcher(body);
                body.transform.parent = null;
                MakeSingleBody(body);
                body.active = false;
                // A parked block draws nothing: its visual goes out with its
                // body (the last frame of a game that is left shows no blocks
                // heaped at the parking place).
                blockRecords[i].visual.active = false;
                Vector3 parked = new Vector3(0f, 1f, -4f);
                body.transform.position = parked;
                body.rigidbody.position = parked;
                body.rigidbody.velocity = Vector3.zero;
                blockRecords[i].layerIndex = -1;
            }
            wobble = 0.6f;
            wobbleRising = false;
            towersStarted += 1;
        }

        // A block's body as the build made it: its own box, mass and centre,
        // simulated and colliding.
        private void MakeSingleBody(GameObject body)
        {
            BoxCollider box = (BoxCollider)body.collider;
            box.size = new Vector3(blockLength, blockHeight, blockWidth);
            box.center = Vector3.zero;
            box.isTrigger = false;
            Rigidbody rigidbody = body.rigidbody;
            rigidbody.isKinematic = false;
            rigidbody.detectCollisions = true;
            rigidbody.interpolation = 0;
            rigidbody.mass = kBlockMass;
            rigidbody.centerOfMass = Vector3.zero;
            rigidbody.inertiaTensor = kBlockInertia;
        }

        // Every layer record emptied, from the top down.
        public void ResetLayers()
        {
            for (int t = layers.Length - 1; t >= 0; --t)
            {
                LayerRecord layer = layers[t];
                ClearLayer(t);
                layer.blockCount = 0;
                for (int k = 0; k < 3; ++k)
                {
                    layer.blocks[k] = null;
                    layer.slotFlags[k] = false;
                }
                layer.centreSupported = false;
                layer.lastTilt = 0f;
            }
        }

        // Forgets a layer's body state: no layer body, no run. A layer whose
        // blocks still ride on a body comes apart first: its run (the one it
        // belongs to or the one based on it) is released and its layer body
        // parted. Forgetting the record alone would leave the blocks frozen on
        // their root, welded for the rest of the game with nothing left that
        // knows to release them.
        public void ClearLayer(int index)
        {
            LayerRecord layer = layers[index];
            if (towerBlock != null)
            {
                if (layer.owner != null && layer.owner != layer)
                    towerBlock.ReleaseRun(layer.owner);
                if (layer.hasProxy)
                    towerBlock.ReleaseRun(layer);
                if (layer.merged)
                    towerBlock.ReleaseLayer(layer);
            }
            layer.merged = false;
            layer.hasProxy = false;
            layer.owner = null;
            layer.root = null;
            layer.runTop = -1;
            layer.passengers = 0;
        }

        // Lays out block placedCount; 54 calls after a reset build the tower.
        public void PlaceNextBlock()
        {
            float step = blockWidth + Random.Range(0f, 1f) * 0.125f;
            float jitter = Random.Range(0f, 1f) * 0.05f - 0.025f;
            BlockRecord block = blockRecords[placedCount];
            GameObject body = block.gameObject;
            body.active = true;
            Rigidbody rigidbody = body.rigidbody;
            rigidbody.inertiaTensor = kBlockInertia;
            block.visual.active = true;

            float y = layerCount * (blockHeight - 0.01f) + (blockHeight / 2f - 0.01f);
            if (layerCount % 2 == 1)
            {
                rigidbody.position = new Vector3(jitter, y, nextRowOffset);
                rigidbody.rotation = Quaternion.identityRotation;
            }
            else
            {
                rigidbody.position = new Vector3(nextRowOffset, y, jitter);
                rigidbody.rotation = Quaternion.FromEulerDegrees(0f, 90f, 0f);
            }
            rigidbody.useGravity = true;
            rigidbody.velocity = Vector3.zero;
            rigidbody.angularVelocity = Vector3.zero;
            body.transform.position = rigidbody.position;
            body.transform.rotation = rigidbody.rotation;
            nextRowOffset += step;

            block.placeFlag = 0;
            AddBlockToTopLayer(block);
            if (buildingLayer.blockCount == 0)
                nextRowOffset = -blockWidth - Random.Range(0f, 1f) * 0.125f;
            placedCount += 1;
        }

        public int GetPlacedCount()
        {
            return placedCount;
        }

        public void AddBlockToTopLayer(BlockRecord block)
        {
            block.layerIndex = layerCount;
            LayerRecord layer = buildingLayer;
            layer.blocks[layer.blockCount] = block;
            block.slot = layer.blockCount;
            layer.blockCount += 1;
            if (layer.blockCount < blocksPerLayer)
                return;
            layerCount += 1;
            if (layerCount > 1)
            {
                LayerRecord below = layers[layerCount - 2];
                CheckCentreSupport(below);
                AssignFrictionClasses(below);
                ApplyLayerFriction(below);
            }
            LayerRecord completed = layers[layerCount - 1];
            for (int k = 0; k < completed.blockCount; ++k)
                completed.blocks[k].frictionClass = 0;
            ApplyLayerFriction(completed);
            buildingLayer = layers[layerCount];
        }

        // The top layer index from the layer records: the highest layer that
        // holds blocks when it is not full, else the one above it; it becomes
        // the layer being filled. Layers below keep their index however many
        // blocks were pushed out of them.
        public void UpdateTopLayer()
        {
            int highest = layers.Length - 1;
            while (highest >= 0 && layers[highest].blockCount == 0)
                --highest;
            int top = highest < 0 ? 0 : highest;
            if (highest >= 0 && layers[highest].blockCount == blocksPerLayer && top < layers.Length - 1)
                ++top;
            layerCount = top;
            buildingLayer = layers[top];
        }

        // Parks every block that belongs to no layer (a restored tower holds
        // only its layers' blocks).
        public void RemoveLooseBlocks()
        {
            for (int i = 0; i < blockRecords.Length; ++i)
            {
                BlockRecord block = blockRecords[i];
                if (block.layerIndex != -1)
                    continue;
                block.gameObject.active = false;
                block.gameObject.transform.parent = null;
            }
        }

        public void ReplaceVisual(BlockRecord block, int prefabIndex)
        {
            Quaternion rotation = block.visual.transform.rotation;
            GameObject body = block.gameObject;
            if (block.visual != null && block.visual.transform.parent == body.transform)
            {
                block.visual.transform.parent = null;
                block.visual.active = false;
                Destroy(block.visual);
            }
            GameObject visual = (GameObject)Instantiate(blockPrefabs[prefabIndex], body.transform.position, rotation);
            visual.transform.localScale = Vector3.one;
            visual.transform.parent = body.transform;
            block.visual = visual;
            RemoveMarker(block);
        }

        public void AttachMarker(BlockRecord block, int markerIndex)
        {
            Transform body = block.gameObject.transform;
            GameObject marker = (GameObject)Instantiate(markerPrefabs[markerIndex], body.position, body.rotation);
            marker.transform.localScale = new Vector3(1.01f, 1.01f, 1.01f);
            marker.transform.parent = body;
            block.marker = marker;
        }

        public void RemoveMarker(BlockRecord block)
        {
            if (block.marker == null)
                return;
            block.marker.transform.parent = null;
            Destroy(block.marker);
            block.marker = null;
        }

        public BlockRecord GetBlock(int index)
        {
            return blockRecords[index];
        }

        public BlockRecord FindBlock(GameObject body)
        {
            for (int i = 0; i < placedCount; ++i)
                if (blockRecords[i].gameObject == body)
                    return blockRecords[i];
            return null;
        }

        public int CountSingleBlockLayers()
        {
            int count = 0;
            for (int i = 0; i < layerCount; ++i)
                if (layers[i].blockCount == 1)
                    ++count;
            return count;
        }

        public void RemoveDragWatchers()
        {
            for (int i = 0; i < blockRecords.Length; ++i)
                RemoveDragWatcher(blockRecords[i].gameObject);
        }

        private static void RemoveDragWatcher(GameObject body)
        {
            Component watcher = body.GetComponent(typeof(DraggedBlockWatcher));
            if (watcher != null)
                Destroy(watcher);
        }

        public void DestroyTower()
        {
            for (int j = 0; j < layers.Length; ++j)
                for (int k = 0; k < 3; ++k)
                    layers[j].blocks[k] = null;
            layers = null;
            for (int i = 0; i < blockRecords.Length; ++i)
            {
                Destroy(blockRecords[i].visual);
                Destroy(blockRecords[i].gameObject);
            }
            enabled = false;
            blockRecords = null;
        }

        // ---- layer support and friction ----

        // The mean position of the layer's blocks. An empty layer has no
        // centre: it answers false and leaves centre at zero, so that no
        // division by zero reaches the friction model or the physics.
        public bool TryLayerCentre(LayerRecord layer, out Vector3 centre)
        {
            centre = Vector3.zero;
            if (layer.blockCount == 0)
                return false;
            for (int k = 0; k < layer.blockCount; ++k)
                centre += layer.blocks[k].gameObject.transform.position;
            centre /= layer.blockCount;
            return true;
        }

        // The mean position of the layer's blocks; zero for an empty layer.
        public Vector3 LayerCentre(LayerRecord layer)
        {
            Vector3 centre;
            TryLayerCentre(layer, out centre);
            return centre;
        }

        public static float HorizontalSqrDistance(BlockRecord block, Vector3 point)
        {
            Vector3 d = block.gameObject.transform.position - point;
            d.y = 0f;
            return d.squaredLength;
        }

        // The block of the layer nearest the layer's centre, horizontally;
        // null for a layer without blocks.
        public BlockRecord CentreBlock(LayerRecord layer)
        {
            return BlockNearest(layer, LayerCentre(layer));
        }

        public BlockRecord BlockNearestLayerCentre(LayerRecord a, LayerRecord b)
        {
            return BlockNearest(a, LayerCentre(b));
        }

        private static BlockRecord BlockNearest(LayerRecord layer, Vector3 point)
        {
            BlockRecord best = null;
            float bestDistance = 100000f;
            for (int k = 0; k < layer.blockCount; ++k)
            {
                float d = HorizontalSqrDistance(layer.blocks[k], point);
                if (d < bestDistance)
                {
                    bestDistance = d;
                    best = layer.blocks[k];
                }
            }
            return best;
        }

        // Which blocks of the layer lie under the centre of the layer above.
        // Under an empty layer every block counts as carrying.
        public void CheckCentreSupport(LayerRecord layer)
        {
            layer.centreSupported = false;
            Vector3 above;
            bool hasCentre = TryLayerCentre(layers[layer.index + 1], out above);
            for (int k = 0; k < layer.blockCount; ++k)
            {
                BlockRecord block = layer.blocks[k];
                if (hasCentre && Math.Abs(HorizontalSqrDistance(block, above)) >= kCentreSupportSqr)
                    block.offCentre = 1;
                else
                {
                    block.offCentre = 0;
                    layer.centreSupported = true;
                }
            }
        }

        public int HighestGradeInLayer(LayerRecord layer)
        {
            int best = -1;
            topGradeCount = 0;
            for (int k = 0; k < layer.blockCount; ++k)
            {
                int grade = layer.blocks[k].grade;
                if (grade == best)
                    topGradeCount += 1;
                if (grade > best)
                {
                    best = grade;
                    topGradeCount = 1;
                }
            }
            return best;
        }

        public void AssignFrictionClasses(LayerRecord layer)
        {
            int n = layer.blockCount;
            int b = HighestGradeInLayer(layer);
            int m = topGradeCount;
            if (n == 1)
            {
                layer.blocks[0].frictionClass = 3;
            }
            else if (n == 2)
            {
                int c = -1;
                for (int j = 0; j < 2; ++j)
                    if (layer.blocks[j].offCentre == 0)
                        c = j;
                if (c != -1 && layer.blocks[c].grade == b)
                {
                    layer.blocks[c].frictionClass = 3;
                    BlockRecord other = layer.blocks[1 - c];
                    other.frictionClass = 2 - (b - other.grade);
                }
                else
                {
                    layer.blocks[0].frictionClass = 2;
                    layer.blocks[1].frictionClass = 2;
                }
            }
            else if (n == 3)
            {
                int e = CentreBlock(layer).slot;
                int ge = layer.blocks[e].grade;
                for (int j = 0; j < 3; ++j)
                {
                    BlockRecord block = layer.blocks[j];
                    int d = b - block.grade;
                    if (m == 3)
                        block.frictionClass = 2;
                    else if (m == 2)
                    {
                        if (j == e)
                            block.frictionClass = ge == b ? 3 : 2 - d;
                        else
                            block.frictionClass = ge == b ? 2 - d : 3 - d;
                    }
                    else
                        block.frictionClass = block.grade == b ? 3 : 2 - d;
                }
            }
        }

        public void ApplyLayerFriction(LayerRecord layer)
        {
            bool belowTop = layer.index < layerCount - 1;
            for (int k = 0; k < layer.blockCount; ++k)
            {
                BlockRecord block = layer.blocks[k];
                if (belowTop)
                    SetBlockFriction(block, staticFrictionTable[block.frictionClass] * kClassScale,
                                     dynamicFrictionTable[block.frictionClass] * kClassScale);
                else
                    SetBlockFriction(block, kTopStatic, kTopDynamic);
            }
        }

        public void ApplyFrictionClass(LayerRecord layer, int frictionClass)
        {
            for (int k = 0; k < layer.blockCount; ++k)
                SetBlockFriction(layer.blocks[k], staticFrictionTable[frictionClass] * kClassScale,
                                 dynamicFrictionTable[frictionClass] * kClassScale);
        }

        // By layer index, as the picker prepares a push and ends a selection.
        public void RestoreLayerFriction(int index)
        {
            ApplyLayerFriction(layers[index]);
        }

        public void SetLayerFrictionClass(int index, int frictionClass)
        {
            ApplyFrictionClass(layers[index], frictionClass);
        }

        public void SetLayerFriction(int index, float value)
        {
            SetLayerFriction(layers[index], value);
        }

        public void SetLayerFriction(LayerRecord layer, float value)
        {
            for (int k = 0; k < layer.blockCount; ++k)
                SetBlockFriction(layer.blocks[k], value, value);
        }

        public void ReapplyAllLayerFriction()
        {
            for (int i = totalBlocks - 1; i >= 0; --i)
                ApplyLayerFriction(layers[i]);
        }

        public static void SetBlockFriction(BlockRecord block, float staticFriction, float dynamicFriction)
        {
            PhysicMaterial material = block.gameObject.collider.material;
            material.staticFriction = staticFriction;
            material.dynamicFriction = dynamicFriction;
        }

        public void RemoveBlockFromLayer(BlockRecord block)
        {
            // A removed block keeps its old layer index until it is placed
            // again (the snapshot of a tower that fell while it was carried
            // holds it so): a second removal would take the block that
            // moved into its slot out of the layer, though it still lies there.
            if (block.layerIndex == -1 || LayerIndexOf(block) == -1)
                return;
            LayerRecord layer = layers[block.layerIndex];
            layer.blockCount -= 1;
            BlockRecord moved = layer.blocks[layer.blockCount];
            layer.blocks[block.slot] = moved;
            moved.slot = block.slot;
            SetBlockFriction(block, kLooseStatic, kLooseDynamic);
            CheckCentreSupport(layer);
            AssignFrictionClasses(layer);
            ApplyLayerFriction(layer);
        }

        // Whether the block lies over the layer's footprint: a ray straight
        // down through the block against a box fitted to the layer.
        public bool RestsOnLayer(BlockRecord block, LayerRecord layer)
        {
            if (layer.blockCount == 0)
                return false;
            FitBoxToLayer(layer);
            RaycastHit hit;
            Vector3 origin = block.gameObject.transform.position + new Vector3(0f, 100f, 0f);
            return layerBox.Raycast(new Ray(origin, new Vector3(0f, -1f, 0f)), out hit, 200f);
        }

        // Shapes the layer box like the layer (which must hold blocks) and
        // moves this object onto the block it is measured from: separate
        // blocks are fitted around their centre block, a layer body lends
        // its own box at one block's height. Answers that block.
        public BlockRecord FitBoxToLayer(LayerRecord layer)
        {
            if (!layer.merged || layer.root == null)
            {
                BlockRecord centre = towerBlock.FitLayerBox(layer, layerBox);
                transform.position = centre.gameObject.transform.position;
                transform.rotation = centre.gameObject.transform.rotation;
                return centre;
            }
            GameObject root = layer.root.gameObject;
            BoxCollider box = (BoxCollider)root.collider;
            transform.position = root.transform.position;
            transform.rotation = root.transform.rotation;
            layerBox.center = box.center;
            Vector3 size = box.size;
            size.y = blockHeight;
            layerBox.size = size;
            return layer.root;
        }

        // ---- queries of the layer bodies ----

        // The mass-weighted centre of layers first to last (each block weighs
        // 2), taken from the top down; zero when they hold no blocks.
        public Vector3 CentreOfMassOfLayers(int first, int last)
        {
            Vector3 c = Vector3.zero;
            float total = 0f;
            for (int i = last; i >= first; --i)
            {
                Vector3 p;
                if (!TryLayerCentre(layers[i], out p))
                    continue;
                float m = kBlockMass * layers[i].blockCount;
                total += m;
                c += (p - c) * (m / total);
            }
            return c;
        }

        // The angle in radians between two directions, each first turned to
        // point upwards.
        public static float AngleBetweenUpAxes(Vector3 u, Vector3 v)
        {
            if (u.y < 0f)
                u = u * -1f;
            if (v.y < 0f)
                v = v * -1f;
            return Mathf.Acos(Mathf.Min(Vector3.Dot(u, v), 1f));
        }
    }
}
