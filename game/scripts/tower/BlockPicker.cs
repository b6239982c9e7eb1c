using MirelEngine;

namespace Vexil
{
    // Turns a touch into a selected block of the tower. It owns the 54
    // invisible picking proxies (trigger boxes in physics layer 8, which a ray
    // from the camera hits in place of the moving block bodies), the
    // selection (the held block, where and on which side it was grabbed), the
    // highlight on the held block, the camera framings of the held block and
    // the preparation of the neighbouring layers before a push. It has no
    // per-frame work of its own: the play scripts call it.
    public class BlockPicker : MonoBehaviour
    {
        public const string kPlayFieldObject = "Gameplay";
        public const string kProxyPrefix = "PickProxy";
        public const string kColourProperty = "_Color";
        public const int kNothingHeld = -10;
        public const int kProxyLayerMask = 1 << 8;
        public const float kRayLength = 100f;
        public const float kEndGrab = 1.3f;
        public static readonly Vector3 kGrabBoxSize = new Vector3(3f, 0.5f, 1f);

        public BlockRecord selected;
        public GameObject proxyPrefab;
        public GameObject[] proxies;
        public int selectedIndex = kNothingHeld;
        public Vector3 grabPointLocal;
        public int grabSide;
        public int raycastSide;
        public Vector3 grabPoint;
        public float grabDistance;

        public static ApplicationController App;
        public static TowerBuilder Builder;
        public static CameraOrbit Orbit;
        public static TowerBlock Tower;
        public static PointerInput Pointer;
        public static RandomTargetMode TargetMode;
        public static Color[] HighlightColours = { new Color(1f, 1f, 1f, 1f), new Color(1f, 0.45f, 0.45f, 1f),
                                                   new Color(1f, 0.3f, 0.3f, 1f), new Color(1f, 0f, 0f, 1f) };

        void Start()
        {
            GameObject application = GameObject.Find(TowerBuilder.kApplicationObject);
            if (application != null)
                App = (ApplicationController)application.GetComponent(typeof(ApplicationController));
            TargetMode = (RandomTargetMode)GetComponent(typeof(RandomTargetMode));
            Pointer = (PointerInput)GetComponent(typeof(PointerInput));
            Builder = (TowerBuilder)GetComponent(typeof(TowerBuilder));
            Tower = (TowerBlock)GetComponent(typeof(TowerBlock));
            Camera main = Camera.main;
            Orbit = main != null ? (CameraOrbit)main.GetComponent(typeof(CameraOrbit)) : null;
            selectedIndex = kNothingHeld;
            enabled = false;
        }

        public void CreatePickProxies()
        {
            TowerBuilder builder = (TowerBuilder)GetComponent(typeof(TowerBuilder));
            proxies = new GameObject[TowerBuilder.kTowerBlocks];
            for (int i = 0; i < proxies.Length; ++i)
            {
                GameObject proxy = (GameObject)Instantiate(proxyPrefab, Vector3.zero, Quaternion.identityRotation);
                proxy.name = kProxyPrefix + i;
                BlockTag tag = (BlockTag)proxy.GetComponent(typeof(BlockTag));
                tag.index = i;
                tag.block = builder.blockRecords[i];
                BoxCollider box = (BoxCollider)proxy.collider;
                box.center = Vector3.zero;
                box.size = new Vector3(builder.blockLength, builder.blockHeight, builder.blockWidth);
                proxy.active = false;
                proxies[i] = proxy;
            }
        }

        public void ShowPickProxies()
        {
            for (int i = 0; i < proxies.Length; ++i)
            {
                proxies[i].active = true;
                Transform block = Builder.blockRecords[i].gameObject.transform;
                proxies[i].transform.position = block.position;
                proxies[i].transform.rotation = block.rotation;
            }
        }

        public void HidePickProxies()
        {
            for (int i = 0; i < proxies.Length; ++i)
                proxies[i].active = false;
        }

        public void Deselect()
        {
            if (selectedIndex == kNothingHeld)
                return;
            ReleaseAroundSelection();
            selected = null;
            selectedIndex = kNothingHeld;
            GameObject highlight = Builder.highlight;
            highlight.active = false;
            highlight.transform.parent = null;
        }

        // The layers around the held block get their own frictions back and
        // the block its slide sound removed; the block stays selected.
        public void ReleaseAroundSelection()
        {
            if (selectedIndex == kNothingHeld || selected == null || selected.gameObject == null)
                return;
            int layer = selected.layerIndex;
            if (layer > 0)
                Builder.RestoreLayerFriction(layer - 1);
            if (layer >= 0)
            {
                Builder.RestoreLayerFriction(layer);
                Builder.RestoreLayerFriction(layer + 1);
            }
            Object sound = selected.gameObject.GetComponent(typeof(BlockSlideSound));
            if (sound != null)
                Destroy(sound);
        }

        public int SelectedIndex()
        {
            return selectedIndex;
        }

        public BlockRecord SelectedBlock()
        {
            return selectedIndex == kNothingHeld ? null : selected;
        }

        public int CurrentGrabSide()
        {
            return selectedIndex == kNothingHeld ? 0 : grabSide;
        }

        public void FrameSelected()
        {
            Vector3 position = selected.gameObject.transform.position;
            Orbit.targetPitch = 20f;
            Orbit.targetAnchor.y = position.y;
            Orbit.targetCentre = position;
        }

        public void FrameSelectedFromSide()
        {
            FrameSelected();
            Transform block = selected.gameObject.transform;
            float yaw = block.eulerAngles.y;
            float z = block.InverseTransformPoint(new Vector3(0f, block.position.y, 0f)).z;
            switch (grabSide)
            {
            case 0:
                Orbit.targetYaw = z >= 0f ? yaw - 60f : yaw - 120f;
                break;
            case 2:
                Orbit.targetYaw = z <= 0f ? yaw + 120f : yaw + 60f;
                break;
            case 3:
                Orbit.targetYaw = NearerYaw(yaw + 45f, yaw - 45f);
                break;
            default:
                Orbit.targetYaw = NearerYaw(yaw + 235f, yaw - 235f);
                break;
            }
        }

        // Of two yaws, the one the camera turns to by less; the second on a tie.
        private static float NearerYaw(float a, float b)
        {
            return Mathf.Abs(Orbit.AngleDelta(a)) < Mathf.Abs(Orbit.AngleDelta(b)) ? a : b;
        }

        public void FrameSelectedAlongBlock()
        {
            Transform block = selected.gameObject.transform;
            Matrix4x4 m = block.localToWorldMatrix;
            float yaw = Mathf.Atan2(-m[2, 0], m[0, 0]) * 57.29578f;
            Orbit.targetPitch = 30f;
            float target;
            switch (grabSide)
            {
            case 0:
                target = yaw - 90f;
                break;
            case 2:
                target = yaw + 90f;
                break;
            case 3:
                target = yaw;
                break;
            default:
                target = yaw - 180f;
                break;
            }
            if (!ProfileManager.fullMotionEnabled)
                Orbit.targetYaw = target;
            Vector3 position = block.position;
            Orbit.targetAnchor.y = position.y - 4f;
            Orbit.targetCentre = new Vector3(position.x, position.y - 4f, position.z);
        }

        public void SetGrabSide(int side)
        {
            grabSide = side;
        }

        // 0 and 2: the block's +x and -x end; 1 and 3: its +z and -z side.
        // A grab exactly kEndGrab from the centre counts as a side grab.
        public int ComputeGrabSide()
        {
            if (grabPointLocal.x > kEndGrab)
                return 0;
            if (grabPointLocal.x < -kEndGrab)
                return 2;
            return grabPointLocal.z <= 0f ? 3 : 1;
        }

        // The side a finger on the held block takes: the far end (the one
        // farther from the camera) when on the screen it lies beyond
        // kEndGrab along the block's drawn length towards that end;
        // otherwise the grab's side. The grab box stands out above the
        // block, so a ray towards the far end of a block seen along its
        // length meets the box's top part-way along and counts as a side
        // grab, which pushes the block across into its neighbours; on the
        // screen the finger is over that end.
        public int TouchedSide()
        {
            int side = ComputeGrabSide();
            Camera camera = PickCamera();
            if (SelectedBlock() == null || selected.gameObject == null || camera == null)
                return side;
            Transform block = selected.gameObject.transform;
            float half = Builder.blockLength * 0.5f;
            Vector3 c = camera.WorldToScreenPoint(block.position);
            Vector3 plus = block.TransformPoint(new Vector3(half, 0f, 0f));
            Vector3 minus = block.TransformPoint(new Vector3(-half, 0f, 0f));
            bool plusFar = camera.WorldToScreenPoint(plus).z > camera.WorldToScreenPoint(minus).z;
            Vector3 finger = Pointer.GetPosition(0);
            if (AlongToEnd(camera, c, plusFar ? plus : minus, finger) * half > kEndGrab)
                return plusFar ? 0 : 2;
            return side;
        }

        // How far towards the end the finger lies on the screen, as a share
        // of the drawn half-length from the centre c (0 when the end is
        // behind the camera or drawn too short to tell).
        private static float AlongToEnd(Camera camera, Vector3 c, Vector3 end, Vector3 finger)
        {
            Vector3 e = camera.WorldToScreenPoint(end);
            if (c.z <= 0f || e.z <= 0f)
                return 0f;
            Vector2 axis = new Vector2(e.x - c.x, e.y - c.y);
            float least = kMinDrawnHalfLength / ApplicationController.referenceScale.y;
            if (axis.squaredLength < least * least)
                return 0f;
            return ((finger.x - c.x) * axis.x + (finger.y - c.y) * axis.y) / axis.squaredLength;
        }

        // The least half-length, in units of a 480-unit-high screen, that a
        // block must be drawn with for a finger to be told to be over one of
        // its ends.
        public const float kMinDrawnHalfLength = 12f;

        public void Regrab(BlockRecord block, RaycastHit hit)
        {
            selected = block;
            selectedIndex = block.index;
            grabPoint = hit.point;
            grabPointLocal = block.gameObject.transform.InverseTransformPoint(hit.point);
            grabDistance = hit.distance;
            if (App != null && App.IsSoloModeA())
                TargetMode.TargetTouched(block);
        }

        public void SelectWithSmallHighlight(BlockRecord block)
        {
            Deselect();
            selected = block;
            selectedIndex = block.index;
            GameSnapshot.SetBlockIndex(block.index);
            Select(block);
            Builder.highlight.transform.localScale = new Vector3(0.01f, 0.01f, 0.01f);
        }

        public void Select(BlockRecord block)
        {
            if (selectedIndex != kNothingHeld)
                Deselect();
            BeforeSelect(block);
            selected = block;
            selectedIndex = block.index;
            Transform body = block.gameObject.transform;
            grabPointLocal = body.InverseTransformPoint(grabPoint);
            GameSnapshot.SetBlockIndex(block.index);
            grabSide = ComputeGrabSide();

            GameObject highlight = Builder.highlight;
            highlight.active = true;
            highlight.transform.position = body.position;
            highlight.transform.rotation = body.rotation;
            highlight.transform.parent = body;
            highlight.transform.localScale = new Vector3(0.012f, 0.012f, 0.012f);
            HighlightMaterial().SetColor(kColourProperty, HighlightColours[block.frictionClass]);
            block.gameObject.AddComponent(typeof(BlockSlideSound));
        }

        public Material HighlightMaterial()
        {
            return TowerBuilder.RendererOf(Builder.highlight).material;
        }

        // Called with the new block before a selection is stored.
        public void BeforeSelect(BlockRecord block)
        {
        }

        public void BeforePush()
        {
        }

        public void AfterPush()
        {
        }

        // The block under pointer slot 0, through the picking proxies; null
        // when the ray hits none, and then the last grab is kept.
        public BlockRecord PickAtPointer()
        {
            Camera main = Camera.main;
            if (main == null)
                return null;
            Ray ray = main.ScreenPointToRay(Pointer.GetPosition(0));
            RaycastHit hit;
            if (!Physics.Raycast(ray, out hit, kRayLength, kProxyLayerMask))
                return null;
            BlockTag tag = (BlockTag)hit.collider.gameObject.GetComponent(typeof(BlockTag));
            if (tag == null)
                return null;
            grabPoint = hit.point;
            grabDistance = hit.distance;
            return tag.block;
        }

        public void PrepareLayersForPush()
        {
            int layer = selected.layerIndex;
            int top = Builder.layerCount; // the layer being built
            Tower.ReleaseAll();
            // The pushed block and its neighbours above and below move as
            // separate bodies: a layer body left standing would hold the
            // block fast however hard the finger pulls.
            ReleaseLayerBody(layer);
            ReleaseLayerBody(layer + 1);
            if (layer >= 1)
            {
                ReleaseLayerBody(layer - 1);
                Builder.SetLayerFrictionClass(layer - 1, 1);
            }
            if (selected.frictionClass == 0)
            {
                if (layer < top - 2)
                    Builder.SetLayerFriction(layer + 1, 0f);
                if (layer > 0)
                    Builder.SetLayerFriction(layer - 1, 0f);
            }
            Tower.FuseLayers(layer + 3, top - 1, 10);
            Tower.FuseLayers(0, Mathf.Max(layer - 3, 0), top - 1);
        }

        private void ReleaseLayerBody(int index)
        {
            Tower.ReleaseLayer(Builder.layers[index]);
            Builder.ClearLayer(index);
        }

        // Puts the grab box on the held block and casts the pointer's ray
        // against it alone. A miss still stores the empty hit.
        public RaycastHit RaycastSelected(Vector3 size)
        {
            RaycastHit hit;
            CastAtSelected(size, out hit);
            grabPoint = hit.point;
            grabPointLocal = selected.gameObject.transform.InverseTransformPoint(hit.point);
            grabDistance = hit.distance;
            raycastSide = ComputeGrabSide();
            return hit;
        }

        // Whether the ray through pointer slot 0 meets the grab box of that
        // size on the held block; the grab is left as it is.
        public bool PointerOnSelected(Vector3 size)
        {
            if (SelectedBlock() == null || selected.gameObject == null)
                return false;
            RaycastHit hit;
            return CastAtSelected(size, out hit);
        }

        // Keeps the grab box on the held block; a press on it regrabs there.
        public void TrackGrabBox()
        {
            if (!Pointer.WasPressed(0) || SelectedBlock() == null)
            {
                PlaceGrabBox(kGrabBoxSize);
                return;
            }
            RaycastHit hit;
            if (CastAtSelected(kGrabBoxSize, out hit))
                Regrab(selected, hit);
        }

        // Puts the grab box of that size on the held block and casts the ray
        // through pointer slot 0 against it alone.
        private bool CastAtSelected(Vector3 size, out RaycastHit hit)
        {
            PlaceGrabBox(size);
            return Builder.layerBox.Raycast(PickCamera().ScreenPointToRay(Pointer.GetPosition(0)), out hit, kRayLength);
        }

        private void PlaceGrabBox(Vector3 size)
        {
            Transform block = selected.gameObject.transform;
            transform.position = block.position;
            transform.rotation = block.rotation;
            BoxCollider box = Builder.layerBox;
            box.center = Vector3.zero;
            box.size = size;
        }

        public Camera PickCamera()
        {
            Camera own = (Camera)GetComponent(typeof(Camera));
            return own != null ? own : Camera.main;
        }
    }
}
