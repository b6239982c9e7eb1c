using System.Runtime.CompilerServices;

namespace MirelEngine
{
    public sealed class Shader : Object
    {
        // The identifier of a property name, the same for the whole run;
        // calls that take it skip the name look-up.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int PropertyToID(string name);
    }
}
