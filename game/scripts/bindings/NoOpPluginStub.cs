using MirelEngine;

namespace Vexil
{
    // A binding with no native module behind it: every member does nothing.
    // Nothing calls it.
    public class NoOpPluginStub : MonoBehaviour
    {
        public static int GetState()
        {
            return 0;
        }

        public static void SetEnabled(int enabled)
        {
        }

        public static void SetText(string text)
        {
        }

        public static void Init()
        {
        }

        public static void Begin()
        {
        }

        public static void End()
        {
        }

        public static void Refresh()
        {
        }

        public static void Flush()
        {
        }
    }
}
