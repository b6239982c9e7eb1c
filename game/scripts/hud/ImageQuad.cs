using MirelEngine;

namespace Vexil
{
    // A screen image: a game object with a GUI texture sized from its
    // texture.
    public class ImageQuad
    {
        public GameObject gameObject;
        public GUITexture guiTexture;
    }
}
