using System;
using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // Objects of the data folder by resource path.
    public sealed class Resources
    {
        // The object at the path (case ignored) of the type, or null.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object Load(string path, Type systemTypeInstance);

        public static Object Load(string path)
        {
            return Load(path, typeof(Object));
        }

        // Unloads assets that nothing references any more, in the background.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AsyncOperation UnloadUnusedAssets();
    }
}
