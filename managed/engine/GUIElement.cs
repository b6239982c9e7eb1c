using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // A flat item (a text or a texture) that the cameras' GUI layers draw in
    // screen pixels over the scene.
    public class GUIElement : Behaviour
    {
        // Whether the screen position (x and y) lies in the element's
        // rectangle for the camera, or for the whole window without one.
        public bool HitTest(Vector3 screenPosition, Camera camera)
        {
            Vector3 position = screenPosition;
            return INTERNAL_CALL_HitTest(this, ref position, camera);
        }

        // The element's rectangle in pixels of the whole window.
        public Rect GetScreenRect()
        {
            return GetScreenRect(null);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool INTERNAL_CALL_HitTest(GUIElement self, ref Vector3 screenPosition, Camera camera);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern Rect GetScreenRect(Camera camera);
    }
}
