using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // A running coroutine as scripts see it: yield it to wait for its end.
    public sealed partial class Coroutine
    {
        private Coroutine()
        {
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void ReleaseCoroutine();

        ~Coroutine()
        {
            ReleaseCoroutine();
        }
    }
}
