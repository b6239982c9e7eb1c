using System.Runtime.InteropServices;
using MirelEngine;

namespace Vexil
{
    // The native debug output: takes a text and shows it nowhere.
    public class DebugUtil : MonoBehaviour
    {
        [DllImport("__Internal")]
        public static extern void Log(string text);
    }
}
