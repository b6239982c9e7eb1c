using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // One piece of encoded sound.
    public class AudioClip : Object
    {
        // Seconds; 0 for a clip without sound.
        public extern float length
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // Samples per second; 0 for a clip without sound.
        public extern int frequency
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }
}
