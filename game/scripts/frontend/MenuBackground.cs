using MirelEngine;

namespace Vexil
{
    // The front end's background: one screen-sized quad drawn every frame by
    // the background camera with one of two materials (variant 0 behind the
    // main menu, 1 behind every other screen). It sits on the front-end
    // controller's object, which initialises it once and picks the variant
    // when it opens a screen.
    //
    // The drawing state is class-wide: a second instance shares it.
    //
    // The background camera clears nothing (nothing in the front end tests
    // or writes depth). Where the quad does not
    // reach (a view wider than it, or before a material is chosen) the edge
    // material fills what is left with the front end's colour, so that
    // every pixel is drawn once a frame and none keeps an older frame.
    //
    // A screen whose wholly opaque panels hide parts of the background says
    // which (coverSource): just before the background camera culls, when
    // the frame's scrolling and layout are done, the quad is rebuilt
    // without those rectangles, so that the rasteriser does not fill pixels
    // that the panels draw over anyway. What shows of the background stays
    // as it was.
    public class MenuBackground : MonoBehaviour
    {
        public const string kCameraName = "BackgroundCamera";
        public const string kTintedMaterialName = "FrontEnd/BackgroundOverlay";
        public const string kEdgeMaterialName = "FrontEnd/BackgroundEdge";
        public static readonly string[] kMaterialNames = { "FrontEnd/BackgroundMenu", "FrontEnd/BackgroundScreen" };
        // Design units of the quad: the 320 x 480 reference screen, wider in
        // the tablet's display class.
        public const float kHalfWidth = 160f, kHalfWidthWide = 192f, kHalfHeight = 240f, kDepth = 5f;
        public const float kOverlayHalfSize = 300f, kOverlayDepth = 4f;
        // Smoothing of the device tilt: the previous value weighs 5/6, and a
        // tilt of 1 g moves the target by 300 units.
        public const float kTiltGain = 300f;

        public static ApplicationController appController;
        public static Camera backgroundCamera;
        public static Mesh backgroundMesh;
        public static Material backgroundMaterial;
        public static Material tintedMaterial;
        public static Mesh overlayMesh;
        public static Material edgeMaterial;
        public static Mesh edgeMesh;
        // The view's half width (camera units) and whether the quad was
        // drawn that the edge mesh was last built for.
        public static float edgeHalfWidth = -1f;
        public static bool edgeAroundQuad;
        public static Vector3 tiltTarget, tiltOffset;
        public static Matrix4x4 tiltMatrix;
        // The screen rectangles (GUI pixels, y down) that the shown screen's
        // opaque panels will cover in this frame's GUI pass: written into
        // the array, their number returned. Null: nothing is covered.
        public static System.Func<Rect[], int> coverSource;
        public const int kMostCovers = 4;
        // Held back from each covered edge: the pixels there stay drawn, so
        // that no rounding of an edge can open a gap beside a panel.
        public const float kCoverInset = 1f;
        public static float quadHalfWidth = kHalfWidth;
        public static Rect[] covers = new Rect[kMostCovers];
        // The cut-outs the quad was last built with, in quad units.
        public static Rect[] holes = new Rect[0];
        // A popup's copy of the screen is drawn over the whole view in this
        // frame: the quad is left empty. Whether it is.
        public static bool hiddenByCopy, emptied;

        static MenuBackground()
        {
            ResetClassState();
        }

        // No tilt, nothing covered. The camera, meshes and materials follow
        // the objects that Initialise finds and makes.
        public static void ResetClassState()
        {
            tiltTarget = tiltOffset = Vector3.zero;
            tiltMatrix = Matrix4x4.identity;
            coverSource = null;
            hiddenByCopy = false;
        }

        // The variant loaded: 2 until the first SetMaterialVariant, which
        // therefore always loads.
        public int materialVariant = 2;
        // How often a background material was loaded.
        public int materialLoads;

        public void Initialise()
        {
            GameObject application = GameObject.Find(ApplicationController.kObjectName);
            appController = application != null
                                ? (ApplicationController)application.GetComponent(typeof(ApplicationController))
                                : null;
            tintedMaterial = (Material)ApplicationController.LoadResource(kTintedMaterialName, typeof(Material));
            edgeMaterial = (Material)ApplicationController.LoadResource(kEdgeMaterialName, typeof(Material));
            edgeHalfWidth = -1f;
            // What a screen of an earlier visit covered is gone with it.
            coverSource = null;
            if (tintedMaterial != null)
            {
                Color colour = tintedMaterial.color;
                colour.r = 0.6f;
                colour.g = 0.6f;
                colour.b = 0.6f;
                tintedMaterial.color = colour;
            }
            GameObject cameraObject = GameObject.Find(kCameraName);
            backgroundCamera = cameraObject != null ? (Camera)cameraObject.GetComponent(typeof(Camera)) : null;
            if (backgroundCamera == null)
                Debug.LogError("The front end has no '" + kCameraName + "' camera: its background is not drawn");

            BuildQuads(appController != null ? appController.resolutionMode : ApplicationController.GetResolutionMode());
            tiltTarget = Vector3.zero;
            if (backgroundCamera != null &&
                backgroundCamera.gameObject.GetComponent(typeof(MenuBackgroundCover)) == null)
                backgroundCamera.gameObject.AddComponent(typeof(MenuBackgroundCover));
        }

        // The background quad (wider in the tablet's display class) and the
        // overlay quad.
        public static void BuildQuads(int resolutionMode)
        {
            float half = resolutionMode == 42 ? kHalfWidthWide : kHalfWidth;
            quadHalfWidth = half;
            edgeHalfWidth = -1f;
            holes = new Rect[0];
            emptied = false;
            Vector3[] vertices = {
                new Vector3(-half, kHalfHeight, kDepth), new Vector3(half, kHalfHeight, kDepth),
                new Vector3(-half, -kHalfHeight, kDepth), new Vector3(half, -kHalfHeight, kDepth)
            };
            Vector2[] uv = { new Vector2(0f, 1f), new Vector2(1f, 1f), new Vector2(0f, 0f), new Vector2(1f, 0f) };
            int[] triangles = { 0, 1, 2, 2, 1, 3 };
            backgroundMesh = new Mesh();
            overlayMesh = new Mesh();
            backgroundMesh.vertices = vertices;
            backgroundMesh.uv = uv;
            backgroundMesh.triangles = triangles;
            vertices[0] = new Vector3(-kOverlayHalfSize, kOverlayHalfSize, kOverlayDepth);
            vertices[1] = new Vector3(kOverlayHalfSize, kOverlayHalfSize, kOverlayDepth);
            vertices[2] = new Vector3(-kOverlayHalfSize, -kOverlayHalfSize, kOverlayDepth);
            vertices[3] = new Vector3(kOverlayHalfSize, -kOverlayHalfSize, kOverlayDepth);
            overlayMesh.vertices = vertices;
            overlayMesh.uv = uv;
            overlayMesh.triangles = triangles;
        }

        // The quad without the rectangles that the cover source names for
        // this frame (screen pixels of a screen width x height, the camera's
        // 480 units high); rebuilt only when they change.
        public static void CutCovers(int width, int height)
        {
            if (backgroundMesh == null || width < 1 || height < 1)
                return;
            if (hiddenByCopy)
            {
                if (!emptied)
                    backgroundMesh.Clear();
                emptied = true;
                return;
            }
            if (emptied)
            {
                emptied = false;
                BuildCutQuad(backgroundMesh, quadHalfWidth, holes);
            }
            int count = coverSource != null ? Mathf.Min(coverSource(covers), kMostCovers) : 0;
            Rect[] wanted = new Rect[count];
            float unit = 2f * kHalfHeight / height;
            int kept = 0;
            for (int i = 0; i < count; ++i)
            {
                Rect c = covers[i];
                float x0 = Mathf.Max(c.x + kCoverInset, 0f), x1 = Mathf.Min(c.x + c.width - kCoverInset, width);
                float y0 = Mathf.Max(c.y + kCoverInset, 0f), y1 = Mathf.Min(c.y + c.height - kCoverInset, height);
                if (x1 <= x0 || y1 <= y0)
                    continue;
                // Quad units, y up: the rectangle from its lower left corner.
                wanted[kept++] = new Rect((x0 - 0.5f * width) * unit, (0.5f * height - y1) * unit, (x1 - x0) * unit,
                                          (y1 - y0) * unit);
            }
            System.Array.Resize(ref wanted, kept);
            if (SameRects(wanted, holes))
                return;
            holes = wanted;
            BuildCutQuad(backgroundMesh, quadHalfWidth, holes);
        }

        private static bool SameRects(Rect[] a, Rect[] b)
        {
            if (a.Length != b.Length)
                return false;
            for (int i = 0; i < a.Length; ++i)
                if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].width != b[i].width || a[i].height != b[i].height)
                    return false;
            return true;
        }

        // The quad of half width half (and kHalfHeight) as bands from the top
        // down: a whole band where no hole is, and beside each hole the parts
        // left and right of it. Holes that share rows with one higher up are
        // left out (drawn over). Each part maps the picture as the whole quad
        // does.
        public static void BuildCutQuad(Mesh mesh, float half, Rect[] cut)
        {
            Rect[] sorted = (Rect[])cut.Clone();
            System.Array.Sort(sorted, (a, b) => (b.y + b.height).CompareTo(a.y + a.height));
            // Each part as left, bottom, right, top.
            var parts = new System.Collections.Generic.List<float[]>();
            float y = kHalfHeight;
            foreach (Rect hole in sorted)
            {
                float top = Mathf.Min(hole.y + hole.height, kHalfHeight), bottom = Mathf.Max(hole.y, -kHalfHeight);
                float left = Mathf.Max(hole.x, -half), right = Mathf.Min(hole.x + hole.width, half);
                if (top > y || bottom >= top || left >= right)
                    continue;
                if (top < y)
                    parts.Add(new float[] { -half, top, half, y });
                if (left > -half)
                    parts.Add(new float[] { -half, bottom, left, top });
                if (right < half)
                    parts.Add(new float[] { right, bottom, half, top });
                y = bottom;
            }
            if (y > -kHalfHeight)
                parts.Add(new float[] { -half, -kHalfHeight, half, y });
            Vector3[] vertices = new Vector3[4 * parts.Count];
            Vector2[] uv = new Vector2[vertices.Length];
            int[] triangles = new int[6 * parts.Count];
            int[] quad = { 0, 1, 2, 2, 1, 3 };
            for (int p = 0; p < parts.Count; ++p)
            {
                float[] r = parts[p];
                // Upper left, upper right, lower left, lower right, as the
                // whole quad's corners.
                float[] xs = { r[0], r[2], r[0], r[2] }, ys = { r[3], r[3], r[1], r[1] };
                for (int k = 0; k < 4; ++k)
                {
                    vertices[4 * p + k] = new Vector3(xs[k], ys[k], kDepth);
                    uv[4 * p + k] = new Vector2((xs[k] + half) / (2f * half), (ys[k] + kHalfHeight) / (2f * kHalfHeight));
                }
                for (int k = 0; k < 6; ++k)
                    triangles[6 * p + k] = 4 * p + quad[k];
            }
            mesh.Clear();
            mesh.vertices = vertices;
            mesh.uv = uv;
            mesh.triangles = triangles;
        }

        // The name of the material that draws a variant on a view of width
        // x height pixels. Where the quad lands texel for pixel (a view 960
        // or 480 high in the phone's display class, whose sides are even so
        // that the quad's edges meet pixel edges), a copy of the picture is
        // sampled point by point, at its own size or at half size: the
        // pixels are those that filtering gives there, and the rasteriser
        // fills them for about a third of the cost. (The view's height alone
        // sets the scale; a view narrower than the quad crops it.)
        public static string MaterialName(int variant, int width, int height)
        {
            string name = kMaterialNames[variant == 0 ? 0 : 1];
            if (quadHalfWidth != kHalfWidth || ApplicationController.GetResolutionMode() == 42 || width % 2 != 0)
                return name;
            if (height == 4 * (int)kHalfHeight)
                return name + "Point";
            if (height == 2 * (int)kHalfHeight)
                return name + "Half";
            return name;
        }

        public void SetMaterialVariant(int variant)
        {
            if (variant == materialVariant)
                return;
            backgroundMaterial = null;
            string name = MaterialName(variant, Screen.width, Screen.height);
            backgroundMaterial = (Material)ApplicationController.LoadResource(name, typeof(Material));
            materialLoads += 1;
            materialVariant = variant;
        }

        void Update()
        {
            bool quad = backgroundMesh != null && backgroundMaterial != null && backgroundCamera != null;
            if (quad)
                Graphics.DrawMesh(backgroundMesh, Matrix4x4.identity, backgroundMaterial, 0, backgroundCamera);
            if (backgroundCamera != null && edgeMaterial != null && Screen.height > 0)
            {
                Mesh edge = EdgeMesh(kHalfHeight * Screen.width / Screen.height, quad);
                if (edge != null)
                    Graphics.DrawMesh(edge, Matrix4x4.identity, edgeMaterial, 0, backgroundCamera);
            }
            FollowTilt(Input.acceleration);
        }

        // What the edge material fills in a view of half width half (camera
        // units, 480 high): the strips left and right of the quad where the
        // view is wider, or the whole view without the quad; null when the
        // quad covers the view. Rebuilt only when either changes.
        public static Mesh EdgeMesh(float half, bool aroundQuad)
        {
            float inner = aroundQuad ? quadHalfWidth : 0f;
            if (half <= inner)
                return null;
            if (edgeMesh != null && half == edgeHalfWidth && aroundQuad == edgeAroundQuad)
                return edgeMesh;
            edgeHalfWidth = half;
            edgeAroundQuad = aroundQuad;
            // A unit past each edge of the view, so that no rounding leaves
            // a column undrawn.
            float outer = half + 1f, top = kHalfHeight + 1f;
            Vector3[] vertices;
            int[] triangles;
            if (aroundQuad)
            {
                vertices = new Vector3[] {
                    new Vector3(-outer, top, kDepth),  new Vector3(-inner, top, kDepth),
                    new Vector3(-outer, -top, kDepth), new Vector3(-inner, -top, kDepth),
                    new Vector3(inner, top, kDepth),   new Vector3(outer, top, kDepth),
                    new Vector3(inner, -top, kDepth),  new Vector3(outer, -top, kDepth)
                };
                triangles = new int[] { 0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7 };
            }
            else
            {
                vertices = new Vector3[] {
                    new Vector3(-outer, top, kDepth), new Vector3(outer, top, kDepth),
                    new Vector3(-outer, -top, kDepth), new Vector3(outer, -top, kDepth)
                };
                triangles = new int[] { 0, 1, 2, 2, 1, 3 };
            }
            if (edgeMesh == null)
                edgeMesh = new Mesh();
            edgeMesh.Clear();
            edgeMesh.vertices = vertices;
            edgeMesh.triangles = triangles;
            return edgeMesh;
        }

        // One frame of the tilt smoothing. The offset is kept for a drawing
        // that follows the device; the background itself stays put.
        public static void FollowTilt(Vector3 acceleration)
        {
            tiltTarget.x = acceleration.x;
            tiltTarget.y = -acceleration.y;
            tiltOffset.x = (5f * tiltOffset.x + kTiltGain * tiltTarget.x) / 6f;
            tiltOffset.y = (5f * tiltOffset.y + kTiltGain * tiltTarget.y) / 6f;
            tiltOffset.z = 0f;
            tiltMatrix = Matrix4x4.TRS(tiltOffset, new Quaternion(0f, 0f, 0f, 1f), Vector3.one);
        }
    }
}
