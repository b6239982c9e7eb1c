using System.IO;
using System.Text;

namespace MirelEngine
{
    // The escaping rules of web requests: URL-encoding for form bodies and
    // URL texts, and the Q form of quoted-printable for non-ASCII names in
    // multipart bodies.
    internal static class WebTextCodec
    {
        private static readonly byte[] s_UpperDigits = Encoding.ASCII.GetBytes("0123456789ABCDEF");
        private static readonly byte[] s_LowerDigits = Encoding.ASCII.GetBytes("0123456789abcdef");
        private const byte kUrlEscape = 37;
        private const byte kUrlSpace = 43;
        // Printable, yet escaped: the separators of URLs and forms.
        private static readonly byte[] s_UrlForbidden = Encoding.ASCII.GetBytes("@&;:<>=?\"'/\\!#%+$,{}|^[]`");
        private const byte kQEscape = 61;
        private const byte kQSpace = 95;
        private static readonly byte[] s_QForbidden = Encoding.ASCII.GetBytes("=_?\"'.,:;<>@[]\\/()");

        public static string UrlEscape(string text, Encoding encoding)
        {
            return Encoding.ASCII.GetString(UrlEscape(encoding.GetBytes(text)));
        }

        public static byte[] UrlEscape(byte[] bytes)
        {
            return Encode(bytes, kUrlEscape, kUrlSpace, s_UrlForbidden, false);
        }

        // The text's own bytes in the encoding are decoded (so that characters
        // outside ASCII left unescaped survive).
        public static string UrlUnescape(string text, Encoding encoding)
        {
            return encoding.GetString(Decode(encoding.GetBytes(text), kUrlEscape, kUrlSpace));
        }

        public static string QuotedPrintableEncode(string text, Encoding encoding)
        {
            return Encoding.ASCII.GetString(Encode(encoding.GetBytes(text), kQEscape, kQSpace, s_QForbidden, true));
        }

        public static bool IsSevenBitText(string text, Encoding encoding)
        {
            return IsSevenBitText(encoding.GetBytes(text));
        }

        public static bool IsSevenBitText(byte[] bytes)
        {
            foreach (byte b in bytes)
            {
                if (b < 32 || b > 126)
                    return false;
            }
            return true;
        }

        public static byte HexDigitsToByte(byte[] input, int offset)
        {
            int result = 0;
            for (int i = 0; i < 2; i++)
            {
                int b = input[offset + i];
                int digit;
                if (b >= 48 && b <= 57)
                    digit = b - 48;
                else if (b >= 65 && b <= 70)
                    digit = b - 55;
                else if (b >= 97 && b <= 102)
                    digit = b - 87;
                else if (b > 15)
                    return 63;
                else
                    digit = b;
                result = result * 16 + digit;
            }
            return (byte)result;
        }

        public static byte[] ByteToHexDigits(byte b, byte[] table)
        {
            return new byte[] { table[b >> 4], table[b & 15] };
        }

        private static bool Contains(byte[] set, byte b)
        {
            foreach (byte member in set)
            {
                if (member == b)
                    return true;
            }
            return false;
        }

        private static byte[] Encode(byte[] input, byte escape, byte space, byte[] forbidden, bool upperCase)
        {
            var output = new MemoryStream(input.Length * 2);
            byte[] table = upperCase ? s_UpperDigits : s_LowerDigits;
            foreach (byte b in input)
            {
                if (b == 32)
                {
                    output.WriteByte(space);
                }
                else if (b < 32 || b > 126 || Contains(forbidden, b))
                {
                    output.WriteByte(escape);
                    output.Write(ByteToHexDigits(b, table), 0, 2);
                }
                else
                {
                    output.WriteByte(b);
                }
            }
            return output.ToArray();
        }

        private static byte[] Decode(byte[] input, byte escape, byte space)
        {
            var output = new MemoryStream(input.Length);
            for (int i = 0; i < input.Length; i++)
            {
                byte b = input[i];
                if (b == space)
                {
                    output.WriteByte(32);
                }
                else if (b == escape && i + 2 < input.Length)
                {
                    output.WriteByte(HexDigitsToByte(input, i + 1));
                    i += 2;
                }
                else
                {
                    output.WriteByte(b);
                }
            }
            return output.ToArray();
        }
    }
}
