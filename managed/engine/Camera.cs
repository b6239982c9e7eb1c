using System.Runtime.CompilerServices;

namespace MirelEngine
{
    public class Camera : Behaviour
    {
        // The first enabled camera of an active game object tagged
        // "MainCamera"; null when there is none.
        public static extern Camera main
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }
}
