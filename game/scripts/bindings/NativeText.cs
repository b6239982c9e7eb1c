using System;
using System.Runtime.InteropServices;
using System.Text;

namespace Vexil
{
    // The native modules hand back texts as fresh NUL-terminated UTF-8
    // buffers from the C allocator (or null). A binding takes each one here:
    // it becomes a managed string (null stays null) and the buffer is freed,
    // once. A buffer that is not UTF-8 is an error naming the entry point,
    // never a silently altered text.
    public static class NativeText
    {
        private static readonly UTF8Encoding s_Strict = new UTF8Encoding(false, true);

        public static string Take(IntPtr text, string entryPoint)
        {
            if (text == IntPtr.Zero)
                return null;
            try
            {
                int length = 0;
                while (Marshal.ReadByte(text, length) != 0)
                    ++length;
                byte[] bytes = new byte[length];
                Marshal.Copy(text, bytes, 0, length);
                try
                {
                    return s_Strict.GetString(bytes);
                }
                catch (DecoderFallbackException)
                {
                    throw new InvalidOperationException(entryPoint + " returned a text that is not UTF-8");
                }
            }
            finally
            {
                Marshal.FreeHGlobal(text);
            }
        }
    }
}
