using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // A load running in the background: yield it from a coroutine to resume
    // when it completes. The object holds one reference on the native
    // operation until it is finalized.
    public partial class AsyncOperation
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void InternalDestroy();

        ~AsyncOperation()
        {
            InternalDestroy();
        }
    }
}
