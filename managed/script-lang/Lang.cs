using System.Globalization;

namespace MirelScript
{
    // Built-in operations of the script language that compiled scripts call
    // directly.
    public class Lang
    {
        public Lang()
        {
        }

        // The length is tested first: the character is only read from a
        // one-character text.
        public static bool CharEqualsText(char c, string text)
        {
            if (text.Length != 1)
                return false;
            return text[0] == c;
        }

        public static int ArrayLength(System.Array array)
        {
            return array.Length;
        }

        public static int TextLength(string text)
        {
            return text.Length;
        }

        public static int ParseInt(string text)
        {
            return int.Parse(text);
        }

        public static float ParseFloat(string text)
        {
            return float.Parse(text, NumberStyles.Float | NumberStyles.AllowThousands, CultureInfo.CurrentCulture);
        }
    }
}
