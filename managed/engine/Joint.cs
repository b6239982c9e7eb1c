using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // Ties the body of its game object to another body, or to the world.
    public class Joint : Component
    {
        // The other body; null ties the body to the world.
        public extern Rigidbody connectedBody
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // In the game object's local space.
        public Vector3 anchor
        {
            set { INTERNAL_set_anchor(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_set_anchor(ref Vector3 value);
    }
}
