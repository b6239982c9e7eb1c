using MirelEngine;

namespace Vexil
{
    // One engine mesh of n textured screen rectangles and the working copies
    // of its vertices (HUD space, 4 per quad: top-left, top-right,
    // bottom-left, bottom-right) and UVs. The material's main texture is the
    // atlas whose size turns pixel rectangles into UVs.
    public class QuadMesh
    {
        public Mesh mesh;
        public Material material;
        public Vector3[] vertices;
        public Vector2[] uv;
    }
}
