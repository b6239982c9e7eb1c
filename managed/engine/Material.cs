using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // A shader with its property values.
    public class Material : Object
    {
        // The "_Color" property.
        public Color color
        {
            get { return GetColor("_Color"); }
            set { SetColor("_Color", value); }
        }

        // The "_MainTex" property; null when none is assigned.
        public Texture mainTexture
        {
            get { return GetTexture("_MainTex"); }
        }

        public void SetColor(string propertyName, Color color)
        {
            INTERNAL_CALL_SetColor(this, propertyName, ref color);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_SetColor(Material self, string propertyName, ref Color color);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Color GetColor(string propertyName);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Texture GetTexture(string propertyName);
    }
}
