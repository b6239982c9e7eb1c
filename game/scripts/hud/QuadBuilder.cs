using System;
using MirelEngine;

namespace Vexil
{
    // The screen elements every heads-up display draws with: meshes of many
    // atlas-textured rectangles (drawn by their owner on the HUD camera),
    // text quads instantiated from a shared prefab and image quads sized
    // from their texture; conversions between reference pixels and viewport
    // fractions, and a hit test against a mesh's rectangles.
    //
    // The HUD is laid out for a portrait reference screen of 320 x 480.
    // Callers give reference pixels from its bottom-left corner; HUD space
    // (what the mesh vertices hold) has its origin at the screen centre, one
    // unit a 480th of the screen height, y from -240 to 240 and x from
    // -halfScreenWidth to halfScreenWidth, which follows the screen's shape.
    // Never attached to an object: everything is static.
    public class QuadBuilder : MonoBehaviour
    {
        // Half the HUD width in reference pixels; the HUD set-up keeps
        // halfScreenWidth = 160 x horizontalScale.
        public static float halfScreenWidth = 160f;
        public static float horizontalScale = 1f;
        // The prefab with a GUI text that every text quad is made from.
        public static GameObject textPrefab;

        public const string kImageQuadName = "ImageQuad";
        // The local scale that sizes an instantiated text for the reference
        // screen.
        public static readonly Vector3 kTextScale = new Vector3(0.3115f, 0.21f, 1f);
        // The engine's lower-left text anchor.
        public const int kAnchorLowerLeft = 6;

        public QuadBuilder()
        {
        }

        // A mesh of n quads, every vertex and UV zero: quad i's triangles are
        // 4i, 4i+1, 4i+2 and 4i+2, 4i+1, 4i+3.
        public static QuadMesh BuildQuadMesh(int count, Material material)
        {
            QuadMesh q = new QuadMesh();
            q.mesh = new Mesh();
            q.material = material;
            q.vertices = new Vector3[4 * count];
            q.uv = new Vector2[4 * count];
            int[] triangles = new int[6 * count];
            for (int i = 0; i < count; ++i)
            {
                int v = 4 * i, t = 6 * i;
                triangles[t] = v;
                triangles[t + 1] = v + 1;
                triangles[t + 2] = v + 2;
                triangles[t + 3] = v + 2;
                triangles[t + 4] = v + 1;
                triangles[t + 5] = v + 3;
            }
            q.mesh.vertices = q.vertices;
            q.mesh.uv = q.uv;
            q.mesh.triangles = triangles;
            return q;
        }

        public static PixelRect[] CreatePixelRects(int count)
        {
            PixelRect[] rects = new PixelRect[count];
            for (int i = 0; i < count; ++i)
                rects[i] = new PixelRect();
            return rects;
        }

        // 1 / the main texture's size, or 1 without a material or texture
        // (the rectangle's values are then UVs already).
        private static Vector2 TexelScale(Material material)
        {
            Texture texture = material != null ? material.mainTexture : null;
            if (texture == null)
                return new Vector2(1f, 1f);
            return new Vector2(1f / (float)texture.width, 1f / (float)texture.height);
        }

        public static void SetUvFromTexture(QuadMesh q, int i, PixelRect r)
        {
            Vector2 s = TexelScale(q.material);
            int v = 4 * i;
            q.uv[v] = new Vector2(r.xMin * s.x, r.yMax * s.y);
            q.uv[v + 1] = new Vector2(r.xMax * s.x, r.yMax * s.y);
            q.uv[v + 2] = new Vector2(r.xMin * s.x, r.yMin * s.y);
            q.uv[v + 3] = new Vector2(r.xMax * s.x, r.yMin * s.y);
            q.mesh.uv = q.uv;
        }

        public static void SetFullUv(QuadMesh q, int i)
        {
            int v = 4 * i;
            q.uv[v] = new Vector2(0f, 1f);
            q.uv[v + 1] = new Vector2(1f, 1f);
            q.uv[v + 2] = new Vector2(0f, 0f);
            q.uv[v + 3] = new Vector2(1f, 0f);
            q.mesh.uv = q.uv;
        }

        // The rectangle as fractions of the material's main texture.
        public static Rect UvRectFromPixels(Material material, PixelRect r)
        {
            Vector2 s = TexelScale(material);
            return new Rect(r.xMin * s.x, r.yMin * s.y, (r.xMax - r.xMin) * s.x, (r.yMax - r.yMin) * s.y);
        }

        private static void SetQuad(QuadMesh q, int i, float left, float right, float top, float bottom, float z)
        {
            int v = 4 * i;
            q.vertices[v] = new Vector3(left, top, z);
            q.vertices[v + 1] = new Vector3(right, top, z);
            q.vertices[v + 2] = new Vector3(left, bottom, z);
            q.vertices[v + 3] = new Vector3(right, bottom, z);
        }

        // corner is the bottom-left corner; the quad keeps its distance from
        // the screen's left edge and nothing is scaled.
        public static void SetQuadLeft(QuadMesh q, int i, Vector3 corner, Vector3 size)
        {
            float left = corner.x - halfScreenWidth;
            SetQuad(q, i, left, left + size.x, corner.y + size.y - 240f, corner.y - 240f, corner.z);
        }

        // The right edge's reference position is stretched about the screen
        // centre, the width is not.
        public static void SetQuadRight(QuadMesh q, int i, Vector3 corner, Vector3 size)
        {
            float right = (corner.x + size.x) * horizontalScale - halfScreenWidth;
            SetQuad(q, i, right - size.x, right, corner.y + size.y - 240f, corner.y - 240f, corner.z);
        }

        public static void SetQuadCentred(QuadMesh q, int i, Vector3 centre, Vector3 size)
        {
            float w2 = size.x * 0.5f, h2 = size.y * 0.5f;
            float cx = centre.x * horizontalScale - halfScreenWidth;
            SetQuad(q, i, cx - w2, cx + w2, centre.y + h2 - 240f, centre.y - h2 - 240f, centre.z);
        }

        // Four corners in vertex order, unscaled.
        public static void SetQuadCorners(QuadMesh q, int i, Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3)
        {
            int v = 4 * i;
            q.vertices[v] = new Vector3(p0.x - halfScreenWidth, p0.y - 240f, p0.z);
            q.vertices[v + 1] = new Vector3(p1.x - halfScreenWidth, p1.y - 240f, p1.z);
            q.vertices[v + 2] = new Vector3(p2.x - halfScreenWidth, p2.y - 240f, p2.z);
            q.vertices[v + 3] = new Vector3(p3.x - halfScreenWidth, p3.y - 240f, p3.z);
        }

        // Trades the left and right vertices' x: the two triangles turn
        // their backs, so a material that culls back faces no longer draws
        // the quad and the hit test no longer finds it; a second call brings
        // it back.
        public static void MirrorQuad(QuadMesh q, int i)
        {
            int v = 4 * i;
            float x = q.vertices[v].x;
            q.vertices[v].x = q.vertices[v + 1].x;
            q.vertices[v + 1].x = x;
            x = q.vertices[v + 2].x;
            q.vertices[v + 2].x = q.vertices[v + 3].x;
            q.vertices[v + 3].x = x;
        }

        public static void UpdateVertices(QuadMesh q)
        {
            q.mesh.vertices = q.vertices;
            q.mesh.RecalculateBounds();
        }

        // The quad under a point in reference pixels (z ignored), -1 for
        // none; edges are outside and the last hit quad wins. Reads the
        // working vertices, so positions not yet uploaded count.
        public static int HitTestQuads(QuadMesh q, Vector3 point)
        {
            float x = point.x * horizontalScale - halfScreenWidth;
            float y = point.y - 240f;
            int result = -1;
            int count = q.mesh.vertexCount;
            for (int k = 0; k < count; k += 4)
            {
                Vector3 topLeft = q.vertices[k];
                if (topLeft.x < x && x < q.vertices[k + 1].x && y < topLeft.y && q.vertices[k + 2].y < y)
                    result = k / 4;
            }
            return result;
        }

        // The viewport position of a reference-pixel position, z kept.
        public static Vector3 ToScreenFraction(Vector3 p)
        {
            return new Vector3(p.x / 320f, p.y / 480f, p.z);
        }

        // A text quad named after its first text, anchored at its lower
        // left; the caller places it with ToScreenFraction.
        public static TextQuad CreateTextQuad(string text, int layer)
        {
            if (textPrefab == null)
                throw new ArgumentException("QuadBuilder.CreateTextQuad: textPrefab is not set");
            GameObject made = (GameObject)Instantiate(textPrefab, Vector3.zero, Quaternion.identityRotation);
            made.name = text;
            made.layer = layer;
            TextQuad quad = new TextQuad();
            quad.gameObject = made;
            quad.guiText = (GUIText)made.GetComponent(typeof(GUIText));
            quad.guiText.text = text;
            quad.guiText.anchor = kAnchorLowerLeft;
            made.transform.localScale = kTextScale;
            return quad;
        }

        public static void ShowTextQuad(TextQuad quad)
        {
            quad.gameObject.active = true;
        }

        public static void HideTextQuad(TextQuad quad)
        {
            quad.gameObject.active = false;
        }

        // An image quad whose inset is the texture's size times the factors
        // (the textures are made for a 640-wide screen).
        public static ImageQuad CreateImageQuad(Texture texture, int layer, float fx, float fy)
        {
            GameObject made = new GameObject();
            made.name = kImageQuadName;
            made.layer = layer;
            Transform t = made.transform;
            Vector3 scale = t.localScale;
            scale.x = 0f;
            t.localScale = scale;
            scale = t.localScale;
            scale.y = 0f;
            t.localScale = scale;
            scale = t.localScale;
            scale.z = 1f;
            t.localScale = scale;
            ImageQuad quad = new ImageQuad();
            quad.gameObject = made;
            quad.guiTexture = (GUITexture)made.AddComponent(typeof(GUITexture));
            Rect inset = quad.guiTexture.pixelInset;
            inset.width = texture.width * fx;
            quad.guiTexture.pixelInset = inset;
            inset = quad.guiTexture.pixelInset;
            inset.height = texture.height * fy;
            quad.guiTexture.pixelInset = inset;
            quad.guiTexture.texture = texture;
            return quad;
        }

        // Nothing calls it: the gameplay controller writes the field.
        public static void SetTextPrefab(GameObject prefab)
        {
            textPrefab = prefab;
        }
    }
}
