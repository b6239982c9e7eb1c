using System.Collections;
using MirelEngine;

namespace Vexil
{
    // Lets a finger pull the selected block: the block hangs on a soft spring
    // joint whose other end is a kinematic handle, and every frame of the drag
    // the handle goes to the point under the finger on a drag plane through
    // the grab point. The physics decides how the block and the tower move;
    // the dragger never sets a block's pose. While dragged the block has no
    // gravity and more drag; both come back when the finger lifts.
    public class BlockDragger : MonoBehaviour
    {
        public const string kHandleObject = "DragHandle";
        public const float kMarkerSpacing = 0.6f;
        public const float kAnchorSpan = 0.8f;
        // Physics layer 2: bodies the drag's path test ignores.
        public const int kIgnoreRaycastLayerMask = ~(1 << 2);

        public SpringJoint joint;
        public Mesh markerMesh;
        public Vector3[] markerVertices;
        public int[] markerTriangles;
        public Material markerMaterial;
        public float spring = 7f;
        public float damper = 2.7f;
        public float dragAngularDrag = 5f;
        public float maxDistance = 0.2f;
        public bool anchorAtCentre = true;
        public Matrix4x4 axes;
        public int lockedAxes;
        public int planeMode;
        public bool cancelRequested;
        public Color savedHighlightColour;
        public Plane dragPlane;

        public static float BaseSpring = 7f;
        public static float DraggedDrag = 2f;
        public static GameAudio Audio;
        public static TowerBuilder Builder;
        public static BlockPicker Picker;
        public static PointerInput Pointer;
        public static BlockRecord Dragged;
        public static Vector3 PreviousTarget;
        public static Vector3 CurrentTarget;
        public static float MarkerPhase;

        private Rigidbody m_Body;

        // The feel of the block under the pull. A loose block follows the
        // finger at once and scrapes (its slide sound). A gripping block
        // stays where it is while the spring stretches: it creaks once and
        // its highlight gives a little towards the pull, easing back when
        // the pull lets up, so that a player tells the two apart in a turn.
        public const int kCreakClip = 34;
        // The block counts as following once it has moved this far since
        // the grab, and as pulled once the handle is this far from its grab
        // point.
        public const float kFollowing = 0.01f, kPulled = 0.05f;
        // The give: this share of the stretch, at most kMostGive, eased by
        // kGiveEasing of the gap a frame.
        public const float kGiveShare = 0.05f, kMostGive = 0.03f, kGiveEasing = 0.35f;
        public static Vector3 Give;
        // A finger within this share of the view's size from its edge keeps
        // pulling: the camera's centre closes this share of its horizontal
        // gap to the block a frame.
        public const float kEdgeShare = 0.08f, kEdgeFollow = 0.04f;
        private Vector3 m_GrabPosition;
        private bool m_Creaked;

        void Start()
        {
            GameObject application = GameObject.Find(TowerBuilder.kApplicationObject);
            if (application != null)
                Audio = (GameAudio)application.GetComponent(typeof(GameAudio));
            BuildMarkerMesh();
            Builder = (TowerBuilder)GetComponent(typeof(TowerBuilder));
            Picker = (BlockPicker)GetComponent(typeof(BlockPicker));
            Pointer = (PointerInput)GetComponent(typeof(PointerInput));
            enabled = false;
            Dragged = null;
            planeMode = 0;
            lockedAxes = 0;
        }

        public void BuildMarkerMesh()
        {
            markerMesh = new Mesh();
            markerVertices = new Vector3[] { new Vector3(-0.2f, 0f, -0.2f), new Vector3(0f, 0f, 0.2f),
                                             new Vector3(0.3f, 0f, -0.2f) };
            markerTriangles = new int[] { 0, 1, 2 };
            markerMesh.vertices = markerVertices;
            markerMesh.triangles = markerTriangles;
        }

        public void SetAxes(Matrix4x4 value)
        {
            axes = value;
        }

        public void SetPlaneMode(int value)
        {
            planeMode = value;
        }

        public void ClearAxisLocks()
        {
            lockedAxes = 0;
        }

        public void LockAxis(int k)
        {
            lockedAxes |= 1 << k;
        }

        public void SetAnchorAtCentre(bool value)
        {
            anchorAtCentre = value;
        }

        public void Cancel()
        {
            cancelRequested = true;
        }

        public void TryBeginDrag()
        {
            if (!Pointer.IsHeld(0))
                return;
            if (Picker.SelectedBlock() == null)
                return;
            if (Dragged != null)
                return;
            Dragged = Picker.selected;
            Grab();
            cancelRequested = false;
            ComputeDragPlane();
            StartCoroutine("BlockDragCoroutine");
        }

        // The plane through the grab point whose normal is the axes' column
        // that the plane mode names.
        public void ComputeDragPlane()
        {
            if (planeMode < 0 || planeMode > 2)
                return;
            int column = 2 - planeMode;
            Vector3 normal = new Vector3(axes[0, column], axes[1, column], axes[2, column]).normalized;
            dragPlane = new Plane(normal, Picker.grabPoint);
        }

        public void Grab()
        {
            GameObject block = Dragged.gameObject;
            Material highlight = Picker.HighlightMaterial();
            savedHighlightColour = highlight.GetColor(BlockPicker.kColourProperty);
            highlight.SetColor(BlockPicker.kColourProperty, new Color(1f, 1f, 1f, 1f));
            if (joint == null)
            {
                GameObject handle = new GameObject(kHandleObject);
                Rigidbody handleBody = (Rigidbody)handle.AddComponent("Rigidbody");
                joint = (SpringJoint)handle.AddComponent("SpringJoint");
                handleBody.isKinematic = true;
            }
            Transform body = block.transform;
            Picker.grabPoint = block.collider.ClosestPointOnBounds(Picker.grabPoint);
            Picker.grabPointLocal = body.InverseTransformPoint(Picker.grabPoint);
            joint.transform.position = Picker.grabPoint;
            Vector3 origin = block.rigidbody.transform.position;
            if (anchorAtCentre)
                joint.anchor = origin - Picker.grabPoint;
            else
            {
                Vector3 local = body.InverseTransformPoint(Picker.grabPoint);
                if (!(local.x <= kAnchorSpan && local.x >= -kAnchorSpan))
                    local.x = 0f;
                joint.anchor = origin - body.TransformPoint(local);
            }
            PreviousTarget = CurrentTarget = Picker.grabPoint;
            m_GrabPosition = body.position;
            m_Creaked = false;
            Give = Vector3.zero;
            joint.spring = spring;
            joint.damper = damper;
            joint.maxDistance = maxDistance;
            joint.connectedBody = block.rigidbody;
        }

        public IEnumerator BlockDragCoroutine()
        {
            SpringJoint j = joint;
            m_Body = j.connectedBody;
            Rigidbody r = m_Body;
            float drag = r.drag, angularDrag = r.angularDrag;
            r.drag = DraggedDrag;
            r.angularDrag = dragAngularDrag;
            r.useGravity = false;
            while (Pointer.GetCount() != 0)
            {
                if (cancelRequested || !FingerStaysOnDrag())
                    break;
                DragFrame(j, r);
                yield return null;
            }
            cancelRequested = false;
            r.drag = drag;
            r.angularDrag = angularDrag;
            if (Audio != null)
                GameAudio.StopSound(BlockSlideSound.kClip);
            Release();
        }

        // The drag goes on while one finger holds it. A second finger (the
        // view's gestures) lets the block go. A finger that leaves the view
        // keeps the drag: the mouse of a window goes on past the window's
        // edge with its button held, and its release still comes, as a
        // finger that slides to the edge of a phone's screen stays on the
        // glass until it lifts.
        public static bool FingerStaysOnDrag()
        {
            return Pointer.GetCount() == 1;
        }

        // Where the finger is for the drag: a finger outside the view stands
        // at the view's edge, so the handle goes no further than the view
        // shows.
        public static Vector3 FingerInView()
        {
            Vector3 p = Pointer.GetPosition(0);
            p.x = Mathf.Clamp(p.x, 0f, (float)Screen.width);
            p.y = Mathf.Clamp(p.y, 0f, (float)Screen.height);
            return p;
        }

        // One frame of the drag: the handle to the point under the finger.
        public void DragFrame(SpringJoint j, Rigidbody r)
        {
            ComputeDragPlane();
            PreviousTarget = CurrentTarget;
            // A finger ray that misses the plane keeps the last target: the
            // handle never jumps to the origin and yanks the block.
            Vector3 target = CurrentTarget;
            Camera main = Camera.main;
            if (main != null)
            {
                Ray ray = main.ScreenPointToRay(FingerInView());
                float enter;
                if (dragPlane.IntersectRay(ray, out enter) && enter > 0f)
                    target = ray.PointAtDistance(enter);
            }
            Vector3 grab = Picker.grabPoint;
            if ((lockedAxes & 1) != 0)
                target.x = grab.x;
            if ((lockedAxes & 2) != 0)
                target.y = grab.y;
            if ((lockedAxes & 4) != 0)
                target.z = grab.z;
            CurrentTarget = target;

            Vector3 p = Dragged.gameObject.transform.position;
            Vector3 d = target - p;
            float length = d.length;
            d = length > 0.00001f ? d * (1f / length) : Vector3.zero;
            RaycastHit hit;
            bool blocked = length > 0f && Physics.Raycast(p, d, out hit, length, kIgnoreRaycastLayerMask)
                           && hit.rigidbody != r;
            Vector3 delta = CurrentTarget - PreviousTarget;
            int kind = Dragged.frictionClass;
            if ((lockedAxes & 2) != 0)
            {
                int twist = 60 - 15 * (3 - kind);
                float sign = Random.Range(0, 2) == 0 ? -1f : 1f;
                r.AddRelativeTorque(sign * delta.squaredLength * twist, 0f, 0f);
            }
            else
            {
                float floor = (Builder.layerCount - 2) * 0.58f;
                if (target.y < floor)
                    target.y = floor;
            }
            j.spring = BaseSpring + 15f * delta.length + 0.5f * (3 - kind);
            if (!(blocked && (lockedAxes & 2) != 0))
                j.transform.position = target;
            DrawTrail(j.transform.position);
            ShowGrip(j.transform.position);
            FollowToEdge();
        }

        // The view ends where a block is not yet out: a finger that has
        // taken the block's end to the view's edge and rests there goes on
        // pulling, as the camera's centre eases after the block, so that
        // the point under the finger moves on out and the handle with it. A
        // block that does not follow (a gripping one) leaves the camera
        // where it is.
        private void FollowToEdge()
        {
            CameraOrbit orbit = BlockPicker.Orbit;
            if (orbit == null)
                return;
            Vector3 p = Pointer.GetPosition(0);
            float mx = Screen.width * kEdgeShare, my = Screen.height * kEdgeShare;
            if (p.x > mx && p.x < Screen.width - mx && p.y > my && p.y < Screen.height - my)
                return;
            Vector3 block = Dragged.gameObject.transform.position;
            orbit.targetCentre.x += (block.x - orbit.targetCentre.x) * kEdgeFollow;
            orbit.targetCentre.z += (block.z - orbit.targetCentre.z) * kEdgeFollow;
        }

        // The gripping block's creak and give (see kCreakClip).
        private void ShowGrip(Vector3 handle)
        {
            Transform block = Dragged.gameObject.transform;
            Vector3 grab = block.TransformPoint(Picker.grabPointLocal);
            Vector3 pull = handle - grab;
            pull.y = 0f;
            float stretch = pull.length;
            Vector3 wanted = Vector3.zero;
            if ((block.position - m_GrabPosition).length < kFollowing && stretch > kPulled)
            {
                wanted = pull * (Mathf.Min(stretch * kGiveShare, kMostGive) / stretch);
                if (!m_Creaked)
                {
                    m_Creaked = true;
                    if (Audio != null)
                        GameAudio.PlaySound(BlockSlideSound.kEffectKind, kCreakClip, 1f, 1f, false);
                }
            }
            Give += (wanted - Give) * kGiveEasing;
            PlaceHighlight(block);
        }

        // The highlight sits on the block, moved by the give.
        private void PlaceHighlight(Transform block)
        {
            Transform highlight = Builder.highlight.transform;
            if (highlight.parent == block)
                highlight.position = block.position + Give;
        }

        private void DrawTrail(Vector3 handle)
        {
            Vector3 g = Dragged.gameObject.transform.TransformPoint(Picker.grabPointLocal);
            Vector3 v = g - handle;
            float length = v.length;
            v = v.normalized;
            MarkerPhase += (0.1f * length) * (0.1f * length);
            float yaw = Mathf.Atan2(-v.x, -v.z) * 57.295776f;
            Quaternion rotation = Quaternion.AngleAxis(yaw, new Vector3(0f, 1f, 0f));
            if (MarkerPhase > kMarkerSpacing)
                MarkerPhase = 0f;
            if (markerMaterial == null)
                return;
            for (int i = 0; i < length / kMarkerSpacing; ++i)
                Graphics.DrawMesh(markerMesh, g - v * (kMarkerSpacing * i) - v * MarkerPhase, rotation,
                                  markerMaterial, 0);
        }

        public void Release()
        {
            Picker.HighlightMaterial().SetColor(BlockPicker.kColourProperty, savedHighlightColour);
            Give = Vector3.zero;
            if (Dragged != null && Dragged.gameObject != null)
                PlaceHighlight(Dragged.gameObject.transform);
            if (joint.connectedBody != null)
            {
                if (Dragged != null)
                    joint.connectedBody.useGravity = true;
                Dragged = null;
                joint.connectedBody = null;
            }
        }
    }
}
