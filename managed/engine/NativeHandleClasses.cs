using System;
using System.Runtime.InteropServices;

namespace MirelEngine
{
    // Classes whose first field is a native record they own. The calls that
    // create, use and release each record belong to the class's own feature.

    [StructLayout(LayoutKind.Sequential)]
    public partial class AnimationCurve
    {
        internal IntPtr m_Ptr;
    }

    [StructLayout(LayoutKind.Sequential)]
    public partial class AnimationEvent
    {
        internal IntPtr m_Ptr;
        internal int m_OwnsData;
    }

    [StructLayout(LayoutKind.Sequential)]
    public partial class AsyncOperation : YieldInstruction
    {
        internal IntPtr m_Ptr;
    }

    public partial class AssetBundleRequest : AsyncOperation
    {
    }

    public partial class AssetBundleCreateRequest : AsyncOperation
    {
    }

    [StructLayout(LayoutKind.Sequential)]
    public sealed partial class Coroutine : YieldInstruction
    {
        internal IntPtr m_Ptr;
    }

    [StructLayout(LayoutKind.Sequential)]
    public partial class iPhoneKeyboard
    {
        internal IntPtr m_Keyboard;
    }

    // A GUI control-ID list over a native list record.
    [StructLayout(LayoutKind.Sequential)]
    public partial class IDList
    {
        internal IntPtr m_Ptr;
        // The controls of the last key-down pass that take keyboard focus.
        internal System.Collections.ArrayList m_Focusable = new System.Collections.ArrayList();

        public IDList(IntPtr nativeList)
        {
            m_Ptr = nativeList;
        }
    }
}
