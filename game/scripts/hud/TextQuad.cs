using MirelEngine;

namespace Vexil
{
    // A screen text: the game object instantiated from the text prefab and
    // its GUI text.
    public class TextQuad
    {
        public GameObject gameObject;
        public GUIText guiText;
    }
}
