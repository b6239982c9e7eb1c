using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // Base of the engine's textures.
    public class Texture : Object
    {
        // Width in pixels; render textures answer their own.
        public virtual int width
        {
            get { return Internal_GetWidth(this); }
        }

        // Height in pixels; render textures answer their own.
        public virtual int height
        {
            get { return Internal_GetHeight(this); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int Internal_GetWidth(Texture mono);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int Internal_GetHeight(Texture mono);
    }
}
