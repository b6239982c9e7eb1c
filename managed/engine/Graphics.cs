using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace MirelEngine
{
    // Drawing from scripts without game objects. A mesh drawn here is drawn
    // in the next render only: a script that wants it every frame draws it
    // every frame.
    public sealed class Graphics
    {
        // The argument records cross by address; the engine reads their
        // fields in this order.
        [StructLayout(LayoutKind.Sequential)]
        internal struct DrawMeshTRArguments
        {
            public MaterialPropertyBlock properties;
            public Material material;
            public Mesh mesh;
            public Camera camera;
            public int layer;
            public int submeshIndex;
            public Quaternion rotation;
            public Vector3 position;
        }

        [StructLayout(LayoutKind.Sequential)]
        internal struct DrawMeshMatrixArguments
        {
            public MaterialPropertyBlock properties;
            public Material material;
            public Mesh mesh;
            public Camera camera;
            public int layer;
            public int submeshIndex;
            public Matrix4x4 matrix;
        }

        // For every camera, the whole mesh, no property block.
        public static void DrawMesh(Mesh mesh, Vector3 position, Quaternion rotation, Material material, int layer)
        {
            DrawMesh(mesh, position, rotation, material, layer, null, 0, null);
        }

        // camera null: every camera draws it.
        public static void DrawMesh(Mesh mesh, Vector3 position, Quaternion rotation, Material material, int layer,
                                    Camera camera, int submeshIndex, MaterialPropertyBlock properties)
        {
            DrawMeshTRArguments arguments = new DrawMeshTRArguments();
            arguments.properties = properties;
            arguments.material = material;
            arguments.mesh = mesh;
            arguments.camera = camera;
            arguments.layer = layer;
            arguments.submeshIndex = submeshIndex;
            arguments.rotation = rotation;
            arguments.position = position;
            Internal_DrawMeshTR(ref arguments, true, true);
        }

        public static void DrawMesh(Mesh mesh, Matrix4x4 matrix, Material material, int layer)
        {
            DrawMesh(mesh, matrix, material, layer, null, 0, null);
        }

        public static void DrawMesh(Mesh mesh, Matrix4x4 matrix, Material material, int layer, Camera camera)
        {
            DrawMesh(mesh, matrix, material, layer, camera, 0, null);
        }

        public static void DrawMesh(Mesh mesh, Matrix4x4 matrix, Material material, int layer, Camera camera,
                                    int submeshIndex, MaterialPropertyBlock properties)
        {
            DrawMeshMatrixArguments arguments = new DrawMeshMatrixArguments();
            arguments.properties = properties;
            arguments.material = material;
            arguments.mesh = mesh;
            arguments.camera = camera;
            arguments.layer = layer;
            arguments.submeshIndex = submeshIndex;
            arguments.matrix = matrix;
            Internal_DrawMeshMatrix(ref arguments, true, true);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_DrawMeshTR(ref DrawMeshTRArguments arguments, bool castShadows,
                                                       bool receiveShadows);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_DrawMeshMatrix(ref DrawMeshMatrixArguments arguments, bool castShadows,
                                                           bool receiveShadows);
    }
}
