using System;

namespace MirelEngine
{
    // The state stream an OnSerializeNetworkView call reads or writes. The
    // engine sets the native pointer for the length of the call and clears
    // it afterwards.
    public class BitStream
    {
        internal IntPtr m_Ptr;
    }
}
