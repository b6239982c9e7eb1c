using MirelEngine;

namespace Vexil
{
    // A height to beat beside the tower: a textured bar that rises to a
    // number of layers, a small pointer at the tower's own height and a
    // label with a text and the bar's height at its top. While shown, the
    // orbit camera looks at the tower from a fixed overview; hiding gives
    // the camera back its earlier targets. The marker hides itself when the
    // finger drags away or lifts. The component's enabled flag is its state.
    public class TowerHeightMarker : MonoBehaviour
    {
        public const string kLabelName = "HeightMarkerLabel";
        public const string kMaterialPath = "Materials/HeightMarker";
        public const string kSeparator = ": ";
        public const float kLayerHeight = 0.58f;
        public const int kLabelLayer = 9;
        public const float kHideDrag = 20f;
        public static readonly Vector3 kBarPosition = new Vector3(-2.7f, 0f, 2.7f);

        public TowerBuilder builder;
        public PointerInput pointer;
        public CameraOrbit orbit;
        public ApplicationController appController;
        public Mesh markerMesh;
        public Vector3[] vertices;
        public Vector2[] uvs;
        public Material markerMaterial;
        public TextQuad label;
        public string labelText = "";
        // The bar's two triangles (0-1-2, 0-2-3) and the pointer's.
        public int[] triangles;
        public Matrix4x4 markerMatrix;
        public int targetLayers;
        public float shownLayers;
        public float towerLayers;
        public Vector3 savedCentre;
        public Vector3 savedAnchor;
        public float savedPitch;
        public float savedDistance;
        // Whether a Show has saved the camera's targets for Hide to restore.
        public bool targetsSaved;

        public TowerHeightMarker()
        {
            triangles = new int[] { 0, 1, 2, 0, 2, 3, 4, 5, 6 };
        }

        void Start()
        {
            GameObject application = GameObject.Find(TowerBuilder.kApplicationObject);
            if (application != null)
                appController = (ApplicationController)application.GetComponent(typeof(ApplicationController));
            builder = (TowerBuilder)GetComponent(typeof(TowerBuilder));
            pointer = (PointerInput)GetComponent(typeof(PointerInput));
            orbit = (CameraOrbit)Camera.main.gameObject.GetComponent(typeof(CameraOrbit));
            CreateMarkerMesh();
            label = QuadBuilder.CreateTextQuad(kLabelName, kLabelLayer);
            HudSetup.infoTextDisplay.ApplyTextStyle(label);
            label.gameObject.transform.position = QuadBuilder.ToScreenFraction(new Vector3(190f, 220f, 6f));
            label.gameObject.active = true;
            Hide();
        }

        public void CreateMarkerMesh()
        {
            targetLayers = 24;
            shownLayers = 0f;
            markerMesh = new Mesh();
            vertices = new Vector3[7];
            uvs = new Vector2[7];
            float s = 24f;
            vertices[0] = new Vector3(-1f, 0f, 0f);
            vertices[1] = new Vector3(-1f, kLayerHeight * s, 0f);
            vertices[2] = new Vector3(0f, kLayerHeight * s, 0f);
            uvs[0] = new Vector2(0.1f, 0f);
            uvs[1] = new Vector2(0.1f, 0.25f * s);
            uvs[2] = new Vector2(1f, 0.25f * s);
            uvs[3] = new Vector2(1f, 0f);
            uvs[4] = new Vector2(0f, 0.99f);
            uvs[5] = new Vector2(0f, 1f);
            uvs[6] = new Vector2(1f, 1f);
            markerMesh.vertices = vertices;
            markerMesh.uv = uvs;
            markerMesh.triangles = triangles;
            markerMaterial = (Material)Resources.Load(kMaterialPath, typeof(Material));
        }

        public void Show(int height, string text)
        {
            shownLayers = 0f;
            towerLayers = 0f;
            targetLayers = height;
            enabled = true;
            savedCentre = orbit.targetCentre;
            savedAnchor = orbit.targetAnchor;
            savedPitch = orbit.targetPitch;
            savedDistance = orbit.targetDistance;
            targetsSaved = true;
            Vector3 centre = orbit.targetCentre;
            centre.x = 0f;
            centre.z = 0f;
            orbit.targetCentre = centre;
            Vector3 anchor = orbit.targetAnchor;
            anchor.y = (height - 4) * kLayerHeight;
            orbit.targetAnchor = anchor;
            orbit.targetDistance = 14f;
            orbit.targetPitch = 30f;
            orbit.targetYaw = 225f;
            labelText = text;
            label.guiText.anchor = 8;
        }

        // Gives the camera back the targets a Show found; a marker hidden
        // without having been shown leaves the camera alone.
        public void Hide()
        {
            if (targetsSaved)
            {
                orbit.targetCentre = savedCentre;
                orbit.targetAnchor = savedAnchor;
                orbit.targetPitch = savedPitch;
                orbit.targetDistance = savedDistance;
                targetsSaved = false;
            }
            label.gameObject.active = false;
            enabled = false;
        }

        // The label: the holder's name, the separator and the bar's height;
        // without a name the height alone.
        public static string LabelText(string name, int layers)
        {
            return string.IsNullOrEmpty(name) ? layers.ToString() : name + kSeparator + layers;
        }

        void Update()
        {
            // The engine runs Start and then Update in the component's first
            // frame even when Start has hidden it: a hidden marker draws and
            // shows nothing.
            if (!enabled)
                return;
            shownLayers = (shownLayers * 7f + targetLayers) * 0.125f;
            towerLayers = (towerLayers * 15f + builder.layerCount) * 0.0625f;
            int k = checked((int)(shownLayers + 0.2f));
            label.gameObject.active = true;
            float s = shownLayers, t = towerLayers;
            vertices[0] = new Vector3(-1f, 0f, 0f);
            vertices[1] = new Vector3(-1f, kLayerHeight * s, 0f);
            vertices[2] = new Vector3(0f, kLayerHeight * s, 0f);
            vertices[3] = new Vector3(0f, 0f, 0f);
            vertices[4] = new Vector3(0f, kLayerHeight * t, 0f);
            vertices[5] = new Vector3(0.5f, kLayerHeight * t + 0.25f, 0f);
            vertices[6] = new Vector3(0.5f, kLayerHeight * t - 0.25f, 0f);
            uvs[0] = new Vector2(0.1f, 0f);
            uvs[1] = new Vector2(0.1f, 0.25f * s);
            uvs[2] = new Vector2(1f, 0.25f * s);
            uvs[3] = new Vector2(1f, 0f);
            markerMesh.vertices = vertices;
            markerMesh.uv = uvs;
            markerMesh.RecalculateBounds();
            Camera main = Camera.main;
            float yaw = main.transform.eulerAngles.y;
            markerMatrix = Matrix4x4.TRS(kBarPosition, Quaternion.FromEulerDegrees(0f, yaw, 0f), Vector3.one);
            Vector3 p = main.WorldToScreenPoint(new Vector3(kBarPosition.x, kLayerHeight * shownLayers, kBarPosition.z));
            Vector2 ratio = ApplicationController.referenceScale;
            label.gameObject.transform.position = QuadBuilder.ToScreenFraction(new Vector3(p.x * ratio.x, p.y * ratio.y, 6f));
            string text = LabelText(labelText, k);
            if (label.guiText.text != text)
                label.guiText.text = text;
            Graphics.DrawMesh(markerMesh, markerMatrix, markerMaterial, 0);
            if (pointer.GetDragOffset(0).length > kHideDrag)
                Hide();
            else if (pointer.WasReleased(0))
                Hide();
        }
    }
}
