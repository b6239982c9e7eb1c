using System.Runtime.InteropServices;

namespace MirelEngine
{
    // What a coroutine yields to tell the scheduler when to resume it.
    [StructLayout(LayoutKind.Sequential)]
    public partial class YieldInstruction
    {
    }

    [StructLayout(LayoutKind.Sequential)]
    public sealed partial class WaitForSeconds : YieldInstruction
    {
        internal float m_Seconds;

        public WaitForSeconds(float seconds)
        {
            m_Seconds = seconds;
        }
    }

    public sealed partial class WaitForFixedUpdate : YieldInstruction
    {
    }

    public sealed partial class WaitForEndOfFrame : YieldInstruction
    {
    }
}
