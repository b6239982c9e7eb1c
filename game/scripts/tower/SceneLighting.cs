using MirelEngine;

namespace Vexil
{
    // Dresses the play scene for the device: one of four pairs of scene
    // model and overlay, the light turned for the scene variant, and on the
    // oldest devices one scene object switched off and a brighter ambient
    // light. Keeps the two instances so that the overlay can be darkened,
    // faded back in, or both destroyed.
    public class SceneLighting : MonoBehaviour
    {
        private const string kLightObject = "Sun";
        private const string kLowEndHiddenObject = "SceneExtras";
        // Scene model and overlay paths by group and variant.
        private const string kModelVariant = "Scene/ModelVariant", kOverlayVariant = "Scene/OverlayVariant";
        private const string kModel = "Scene/Model", kOverlay = "Scene/Overlay";
        private const string kLowModelVariant = "Scene/LowModelVariant", kLowOverlayVariant = "Scene/LowOverlayVariant";
        private const string kLowModel = "Scene/LowModel", kLowOverlay = "Scene/LowOverlay";
        private const float kLowEndAmbientScale = 3.5f;

        public static GameObject SceneObject;
        public static GameObject OverlayObject;

        public static void SetUpScene()
        {
            ApplicationController controller = null;
            GameObject application = GameObject.Find(TowerBuilder.kApplicationObject);
            if (application != null)
                controller = (ApplicationController)application.GetComponent(typeof(ApplicationController));
            GameObject light = GameObject.Find(kLightObject);
            bool lowEnd = !(SysInfoLibPlugin.SI_GetPlatform() != 0 && SysInfoLibPlugin.SI_GetPlatform() != 4
                            && SysInfoLibPlugin.SI_GetPlatform() != 5 && SysInfoLibPlugin.SI_GetPlatform() != 6);
            bool variant = controller.UseSceneVariant();

            string modelPath = lowEnd ? (variant ? kLowModelVariant : kLowModel) : (variant ? kModelVariant : kModel);
            string overlayPath = lowEnd ? (variant ? kLowOverlayVariant : kLowOverlay)
                                        : (variant ? kOverlayVariant : kOverlay);
            Object model = TowerBuilder.LoadResource(modelPath, typeof(GameObject));
            if (lowEnd)
                SceneObject = (GameObject)Instantiate(model);
            else
                SceneObject = (GameObject)Instantiate(model, new Vector3(0f, -0.01f, 0f), Quaternion.identityRotation);
            // The prefabs wait inactive in the level; their instances take part.
            SceneObject.active = true;
            StaticBatching.Combine(SceneObject);

            Object overlay = TowerBuilder.LoadResource(overlayPath, typeof(GameObject));
            Vector3 overlayPosition = new Vector3(0f, lowEnd ? 0.01f : -0.04f, 0f);
            OverlayObject = (GameObject)Instantiate(overlay, overlayPosition, Quaternion.identityRotation);
            OverlayObject.active = true;

            if (variant)
                light.transform.rotation = Quaternion.FromEulerDegrees(33.61964f, lowEnd ? 30f : 310f, 324.6f);
            if (!lowEnd)
                return;
            GameObject hidden = GameObject.Find(kLowEndHiddenObject);
            hidden.active = false;
            Color ambient = RenderSettings.ambientLight;
            ambient.r *= kLowEndAmbientScale;
            RenderSettings.ambientLight = ambient;
            ambient = RenderSettings.ambientLight;
            ambient.g *= kLowEndAmbientScale;
            RenderSettings.ambientLight = ambient;
            ambient = RenderSettings.ambientLight;
            ambient.b *= kLowEndAmbientScale;
            RenderSettings.ambientLight = ambient;
        }

        public static void DestroySceneObjects()
        {
            if (OverlayObject != null)
                Destroy(OverlayObject);
            OverlayObject = null;
            if (SceneObject != null)
                Destroy(SceneObject);
            SceneObject = null;
        }

        // The overlay adds its colour to what lies under it, so a black
        // overlay adds nothing: its renderer is off while it is black (the
        // rasteriser would otherwise go over the plinth's surround every
        // frame for no pixel) and on again once it fades in.
        public static void FadeInOverlay()
        {
            if (OverlayObject == null)
                return;
            Renderer renderer = TowerBuilder.RendererOf(OverlayObject);
            Material material = renderer.material;
            material.color = Color.Lerp(material.color, Color.white, 0.03f);
            renderer.enabled = true;
        }

        public static void HideOverlay()
        {
            if (OverlayObject == null)
                return;
            Renderer renderer = TowerBuilder.RendererOf(OverlayObject);
            renderer.material.color = Color.black;
            renderer.enabled = false;
        }
    }
}
