using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // Keeps the two anchors within a distance of each other by a spring.
    public class SpringJoint : Joint
    {
        public extern float spring
        {
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float damper
        {
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float maxDistance
        {
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
