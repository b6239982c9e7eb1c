using System;
using System.IO;
using System.Runtime.CompilerServices;
using System.Text;

namespace MirelEngine
{
    // The console's standard output as the engine sees it: everything scripts
    // write to the console goes to the engine's standard output.
    public sealed class MirelLogWriter : TextWriter
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void WriteStringToMirelLog(string text);

        public static void Init()
        {
            Console.SetOut(new MirelLogWriter());
        }

        public override Encoding Encoding
        {
            get { return Encoding.UTF8; }
        }

        public override void Write(char value)
        {
            WriteStringToMirelLog(value.ToString());
        }

        public override void Write(string value)
        {
            WriteStringToMirelLog(value);
        }
    }

    // Managed start-up: run once after the runtime is up.
    public static class ManagedStartup
    {
        public static void Init()
        {
            MirelLogWriter.Init();
        }
    }
}
