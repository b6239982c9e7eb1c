using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // Text or raw bytes of the data folder.
    public class TextAsset : Object
    {
        // The text up to its first zero byte, read as UTF-8.
        public extern string text
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // Every byte, zero bytes included.
        public extern byte[] bytes
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public override string ToString()
        {
            return text;
        }
    }
}
