using System.Runtime.InteropServices;

namespace MirelEngine
{
    // One input of Mesh.CombineMeshes: a sub-mesh of a mesh, moved by a
    // matrix.
    [StructLayout(LayoutKind.Sequential)]
    public struct MeshCombineItem
    {
        public Mesh mesh;
        public int subMeshIndex;
        public Matrix4x4 transform;
    }
}
