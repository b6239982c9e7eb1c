using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // A texture that cameras draw into.
    public class RenderTexture : Texture
    {
        // A colour-only texture of width x height in the screen's colour
        // format, sampled point by point; sizes the engine refuses raise
        // MirelException.
        public RenderTexture(int width, int height)
        {
            Internal_Create(this, width, height);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_Create(RenderTexture mono, int width, int height);

        // Copies the pixels of what is being drawn to, from (x, y) up and to
        // the right (pixels from its lower left corner), into the texture,
        // on the device. False when nothing was copied (nothing is drawn on
        // the screen in this frame, or the device makes no render textures).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool GrabScreen(int x, int y);

        public override int width
        {
            get { return Internal_GetWidth(this); }
        }

        public override int height
        {
            get { return Internal_GetHeight(this); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int Internal_GetWidth(RenderTexture mono);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int Internal_GetHeight(RenderTexture mono);
    }
}
