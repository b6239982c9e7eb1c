using System.Text;
using System.Text.RegularExpressions;
using MirelEngine;

namespace Vexil
{
    // Placeholder of the cached remote word list: the words that Parse is
    // given (no download, no cache file), masked by Censor, and the word
    // wrap of typed messages.
    public class CachedRemoteText : MonoBehaviour
    {
        private static string[] s_Words = new string[0];

        public static void Parse(string list)
        {
            s_Words = list.Split(new char[] { ' ', '\n' }, System.StringSplitOptions.RemoveEmptyEntries);
            System.Array.Sort(s_Words, (a, b) => b.Length.CompareTo(a.Length));
        }

        public static string Censor(string text)
        {
            foreach (string word in s_Words)
                text = Regex.Replace(text, Regex.Escape(word), m => new string('*', m.Length),
                                     RegexOptions.IgnoreCase | RegexOptions.CultureInvariant);
            return text;
        }

        public static string WrapText(string text, int maxWidth)
        {
            StringBuilder result = new StringBuilder();
            int lineLength = 0;
            foreach (string word in text.Split(' '))
            {
                if (lineLength + word.Length + 1 <= maxWidth)
                {
                    if (result.Length > 0)
                        result.Append(' ');
                    result.Append(word);
                    lineLength += word.Length + 1;
                }
                else
                {
                    result.Append('\n').Append(word);
                    lineLength = word.Length;
                }
            }
            return result.ToString();
        }
    }
}
