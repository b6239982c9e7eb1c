using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // The surface of colliders: friction and how two materials combine.
    public class PhysicMaterial : Object
    {
        public extern float dynamicFriction
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float staticFriction
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // 0 average, 1 minimum, 2 multiply, 3 maximum.
        public extern int frictionCombine
        {
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern int bounceCombine
        {
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
