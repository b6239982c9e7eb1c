using System;

namespace MirelEngine
{
    // Thrown to leave the running GUI pass at once; the pass ends without
    // the exception being reported.
    public sealed class GUIExitException : Exception
    {
    }
}
