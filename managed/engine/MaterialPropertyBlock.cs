using System;
using System.Runtime.InteropServices;

namespace MirelEngine
{
    // Per-draw property overrides over a native block that this object owns.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class MaterialPropertyBlock
    {
        internal IntPtr m_Ptr;
    }
}
