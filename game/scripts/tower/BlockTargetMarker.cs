using System;
using MirelEngine;

namespace Vexil
{
    // Up to four square rings round the highest layers below the tower's top
    // layer index, one a layer, that grow to twice their size and fade out,
    // one after another: the target game shows its combo chain with them.
    // Each ring is a band of four walls drawn every frame as a mesh with its
    // own colour; the component switches itself off once the last ring has
    // finished.
    public class BlockTargetMarker : MonoBehaviour
    {
        public const string kMaterialPath = "Materials/TargetRing";
        public const string kColourProperty = "_Color";
        public const float kEndPhase = 2f;
        // The lowest ring starts at this phase, each further one 0.5 later.
        public const float kFirstPhase = 0.7f, kPhaseStep = 0.5f;
        // Ring sounds 9 to 12 for one to four rings.
        public const int kFirstSound = 8;

        private static readonly Color[] kColours = { new Color(0.71f, 0.36f, 0.36f, 1f),
                                                     new Color(0.33f, 0.64f, 0.43f, 1f),
                                                     new Color(0.57f, 0.31f, 0.67f, 1f),
                                                     new Color(0f, 0.45f, 0.65f, 1f) };
        // Two triangles a wall over its bottom, top, top, bottom vertices,
        // wound so that the wall faces out of the ring.
        private static readonly int[] kTriangles = { 0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7,
                                                     8, 9, 10, 8, 10, 11, 12, 13, 14, 12, 14, 15 };

        public TowerBuilder builder;
        public Mesh ringMesh;
        public Vector3[] ringVertices;
        public Vector2[] ringUVs;
        public Material ringMaterial;
        public int[] ringTriangles;
        public TargetRingSlot[] slots;
        public int targetCount;

        public BlockTargetMarker()
        {
            ringTriangles = (int[])kTriangles.Clone();
            slots = NewSlots();
        }

        private static TargetRingSlot[] NewSlots()
        {
            TargetRingSlot[] made = new TargetRingSlot[4];
            for (int k = 0; k < 4; ++k)
                made[k] = new TargetRingSlot();
            return made;
        }

        // The band's 16 vertices: four walls of a 3 x 3 square, 0.58 high.
        public static Vector3[] BandVertices()
        {
            float[,] corners = { { -1.5f, -1.5f }, { 1.5f, -1.5f }, { 1.5f, 1.5f }, { -1.5f, 1.5f } };
            Vector3[] vertices = new Vector3[16];
            for (int wall = 0; wall < 4; ++wall)
            {
                int next = (wall + 1) % 4;
                vertices[wall * 4] = new Vector3(corners[wall, 0], -0.29f, corners[wall, 1]);
                vertices[wall * 4 + 1] = new Vector3(corners[wall, 0], 0.29f, corners[wall, 1]);
                vertices[wall * 4 + 2] = new Vector3(corners[next, 0], 0.29f, corners[next, 1]);
                vertices[wall * 4 + 3] = new Vector3(corners[next, 0], -0.29f, corners[next, 1]);
            }
            return vertices;
        }

        public static Vector2[] BandUVs()
        {
            Vector2[] uvs = new Vector2[16];
            for (int wall = 0; wall < 4; ++wall)
            {
                uvs[wall * 4] = new Vector2(0f, 0f);
                uvs[wall * 4 + 1] = new Vector2(0f, 1f);
                uvs[wall * 4 + 2] = new Vector2(1f, 1f);
                uvs[wall * 4 + 3] = new Vector2(1f, 0f);
            }
            return uvs;
        }

        // The ring colour of a colour number; another number is an index error
        // that names it.
        public static Color RingColour(int colour)
        {
            if (colour < 0 || colour >= kColours.Length)
                throw new IndexOutOfRangeException("target ring colour " + colour + " is not one of 0 to 3");
            return kColours[colour];
        }

        void Awake()
        {
            builder = (TowerBuilder)GetComponent(typeof(TowerBuilder));
            ringMesh = new Mesh();
            ringVertices = BandVertices();
            ringUVs = BandUVs();
            ringMesh.vertices = ringVertices;
            ringMesh.uv = ringUVs;
            ringMesh.triangles = ringTriangles;
            ringMaterial = (Material)Resources.Load(kMaterialPath, typeof(Material));
            ringMesh.RecalculateBounds();
            slots = NewSlots();
        }

        // The engine starts the component the first time it is enabled,
        // which may be by the first rings: rings in use keep it on.
        void Start()
        {
            if (targetCount == 0)
                enabled = false;
        }

        // Rings on the count highest layers below the top layer index, lowest first.
        public void ShowTargets(int[] colours, int count)
        {
            PlaceRings(colours, count);
            enabled = true;
        }

        // The rings' colours and phases; positions from the tower when there is one.
        public void PlaceRings(int[] colours, int count)
        {
            targetCount = count;
            int layer = builder != null ? builder.layerCount - count : 0;
            for (int k = 0; k < count; ++k)
            {
                TargetRingSlot slot = slots[k];
                slot.colour = RingColour(colours[k]);
                slot.phase = kFirstPhase - kPhaseStep * k;
                if (builder != null)
                {
                    BlockRecord root = builder.CentreBlock(builder.layers[layer]);
                    slot.position = root != null ? root.gameObject.transform.position
                                                 : new Vector3(0f, (layer + 0.5f) * GameplayController.kLayerHeight, 0f);
                }
                layer += 1;
            }
        }

        public void StartPulse()
        {
            enabled = true;
            GameObject application = GameObject.Find(TowerBuilder.kApplicationObject);
            GameAudio audio = application != null ? (GameAudio)application.GetComponent(typeof(GameAudio)) : null;
            if (audio != null)
                GameAudio.PlaySound(1, RingSound(targetCount), 1f, 1f, false);
        }

        public static int RingSound(int count)
        {
            return kFirstSound + count;
        }

        // A ring is drawn once its phase has passed 0: before that its scale
        // would turn the band inside out and its alpha would pass 1.
        public bool IsRingDrawn(int k)
        {
            return slots[k].phase > 0f;
        }

        public static float RingAlpha(float phase)
        {
            return (kEndPhase - phase) * 0.5f;
        }

        void Update()
        {
            for (int k = 0; k < targetCount; ++k)
            {
                if (!IsRingDrawn(k))
                    continue;
                TargetRingSlot slot = slots[k];
                MaterialPropertyBlock properties = new MaterialPropertyBlock();
                properties.Clear();
                properties.AddColor(kColourProperty, new Color(slot.colour.r, slot.colour.g, slot.colour.b,
                                                               RingAlpha(slot.phase)));
                Matrix4x4 matrix = Matrix4x4.TRS(slot.position, Quaternion.identityRotation,
                                                 new Vector3(slot.phase, slot.phase, slot.phase));
                Graphics.DrawMesh(ringMesh, matrix, ringMaterial, 0, null, 0, properties);
            }
            if (AdvanceRings(Time.deltaTime))
                enabled = false;
        }

        // Grows every ring by twice the frame time up to phase 2; true once
        // the last ring has got there.
        public bool AdvanceRings(float dt)
        {
            for (int k = 0; k < targetCount; ++k)
            {
                TargetRingSlot slot = slots[k];
                slot.phase += dt * 2f;
                if (slot.phase > kEndPhase)
                    slot.phase = kEndPhase;
            }
            return targetCount > 0 && slots[targetCount - 1].phase == kEndPhase;
        }

        void OnDestroy()
        {
            slots = null;
            ringVertices = null;
            ringUVs = null;
            ringMesh = null;
        }
    }
}
