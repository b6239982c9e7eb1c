using System;

namespace MirelEngine
{
    // Marks a script method that other peers may call.
    [AttributeUsage(AttributeTargets.Method, AllowMultiple = false)]
    public sealed class RPC : Attribute
    {
    }
}
