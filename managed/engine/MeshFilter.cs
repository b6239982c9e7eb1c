using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // Holds the mesh that the game object's mesh renderer draws.
    public sealed class MeshFilter : Component
    {
        // Setting also hands the mesh to the game object's mesh renderer.
        public extern Mesh sharedMesh
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }
    }
}
