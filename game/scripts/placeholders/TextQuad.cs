using MirelEngine;

namespace Vexil
{
    // Placeholder of a screen text quad: a game object at a screen fraction
    // whose text is recorded (not drawn yet) whenever it changes.
    public class TextQuad
    {
        public GameObject gameObject;
        public string text = "";
        // The engine's text anchors: 6 lower left, 8 lower right.
        public int anchor = 6;

        public void SetText(string value)
        {
            if (value == text)
                return;
            text = value;
            HudCalls.Record("Text:" + gameObject.name + ":" + value);
        }
    }
}
