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
    public class MenuBackground : MonoBehaviour
    {
        public const string kCameraName = "BackgroundCamera";
        public const string kTintedMaterialName = "FrontEnd/BackgroundOverlay";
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
        public static Vector3 tiltTarget, tiltOffset;
        public static Matrix4x4 tiltMatrix = Matrix4x4.identity;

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
        }

        // The background quad (wider in the tablet's display class) and the
        // overlay quad.
        public static void BuildQuads(int resolutionMode)
        {
            float half = resolutionMode == 42 ? kHalfWidthWide : kHalfWidth;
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

        public void SetMaterialVariant(int variant)
        {
            if (variant == materialVariant)
                return;
            backgroundMaterial = null;
            string name = kMaterialNames[variant == 0 ? 0 : 1];
            backgroundMaterial = (Material)ApplicationController.LoadResource(name, typeof(Material));
            materialLoads += 1;
            materialVariant = variant;
        }

        void Update()
        {
            if (backgroundMesh != null && backgroundMaterial != null && backgroundCamera != null)
                Graphics.DrawMesh(backgroundMesh, Matrix4x4.identity, backgroundMaterial, 0, backgroundCamera);
            FollowTilt(Input.acceleration);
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
