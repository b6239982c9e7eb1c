using MirelEngine;

namespace Vexil
{
    // Placeholder of the screen quad builder: an image quad is an empty game
    // object (nothing is drawn yet) at screen fractions of the 320 x 480
    // reference screen.
    public static class QuadBuilder
    {
        public static Object textQuadPrefab;

        public static GameObject CreateImageQuad(Texture2D texture, int layer, float screenScale)
        {
            GameObject quad = new GameObject("ImageQuad");
            quad.layer = layer;
            HudCalls.Record("CreateImageQuad");
            return quad;
        }

        public static TextQuad CreateTextQuad(string name, int layer)
        {
            TextQuad quad = new TextQuad();
            quad.gameObject = new GameObject(name);
            quad.gameObject.layer = layer;
            HudCalls.Record("CreateTextQuad:" + name);
            return quad;
        }

        public static Vector3 ToScreenFraction(Vector3 p)
        {
            return new Vector3(p.x / 320f, p.y / 480f, p.z);
        }
    }
}
