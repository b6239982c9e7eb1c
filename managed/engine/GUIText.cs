using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // A text drawn in screen space with a texture font.
    public class GUIText : GUIElement
    {
        // Setting null stores the empty text.
        public extern string text
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // Reading gives the element its own copy of the material it draws with.
        public extern Material material
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern Font font
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // 0 left, 1 centre, 2 right: how lines sit within the widest.
        public extern int alignment
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // 0 to 8, upper left to lower right: the point of the text's box at
        // the position.
        public extern int anchor
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }
    }
}
