using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // A textured rectangle drawn in screen space, sized by the transform's
    // scale and moved and grown by a pixel inset.
    public class GUITexture : GUIElement
    {
        public extern Texture texture
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public Rect pixelInset
        {
            get
            {
                Rect inset = new Rect();
                INTERNAL_get_pixelInset(out inset);
                return inset;
            }
            set { INTERNAL_set_pixelInset(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_pixelInset(out Rect value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_set_pixelInset(ref Rect value);
    }
}
