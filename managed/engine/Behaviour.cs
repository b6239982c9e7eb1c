using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // A component that can be switched on and off.
    public class Behaviour : Component
    {
        // The stored switch: an enabled behaviour of an inactive game object
        // reads true. Setting it joins or leaves the per-frame updates.
        public extern bool enabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }
    }
}
