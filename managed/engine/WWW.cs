using System;
using System.Collections;
using System.Collections.Generic;
using System.IO;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;
using System.Text;

namespace MirelEngine
{
    // An HTTP request that runs in the background: yield it from a coroutine
    // (or poll isDone), then read the bytes, the text, the headers or the
    // error. With a body it is a POST carrying the given headers; without
    // one a plain GET that sends none of them.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class WWW : IDisposable
    {
        internal IntPtr m_Ptr;

        // Its value selects the text's encoding.
        private const string kEncodingHeader = "CONTENT-TYPE";

        public WWW(string url)
            : this(url, null, null)
        {
        }

        public WWW(string url, RequestForm form)
        {
            string[] flatHeaders = FlattenHeaders(form.headers);
            InitWWW(url, form.data, flatHeaders);
        }

        public WWW(string url, byte[] postData, Hashtable headers)
        {
            string[] flatHeaders = headers == null ? null : FlattenHeaders(headers);
            InitWWW(url, postData, flatHeaders);
        }

        // Cancels the request and lets the native download go.
        public void Dispose()
        {
            DestroyWWW(true);
        }

        ~WWW()
        {
            DestroyWWW(false);
        }

        public extern bool isDone
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // Null when there is none.
        public extern string error
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // Empty until the download is done.
        public extern byte[] bytes
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        private extern string responseHeadersString
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // Names in upper case; a new dictionary on each call.
        public Dictionary<string, string> responseHeaders
        {
            get
            {
                if (!isDone)
                    throw new MirelException("WWW is not finished downloading yet");
                return ParseResponseHeaders(responseHeadersString);
            }
        }

        // The HTTP status of the finished response (200, 404, 500, ...): the
        // number of its status line; 0 when there is none (a request that
        // failed before any answer, or a response without a status line).
        public int responseStatus
        {
            get
            {
                if (!isDone)
                    throw new MirelException("WWW is not finished downloading yet");
                return ParseResponseStatus(responseHeadersString);
            }
        }

        public static int ParseResponseStatus(string text)
        {
            if (text == null || !text.StartsWith("HTTP/", StringComparison.Ordinal))
                return 0;
            int space = text.IndexOf(' ');
            int status = 0, digits = 0;
            for (int i = space + 1; space > 0 && i < text.Length && digits < 3 && char.IsDigit(text[i]); ++i, ++digits)
                status = status * 10 + (text[i] - '0');
            return digits == 3 ? status : 0;
        }

        // The bytes decoded with the response's charset, UTF-8 when it names
        // none or one that is not known.
        public string text
        {
            get
            {
                if (!isDone)
                    throw new MirelException("WWW is not ready downloading yet");
                byte[] data = bytes;
                Dictionary<string, string> headers = responseHeaders;
                Encoding encoding = null;
                string value;
                if (headers.TryGetValue(kEncodingHeader, out value))
                    encoding = EncodingFromContentType(value);
                if (encoding == null)
                    encoding = Encoding.UTF8;
                return encoding.GetString(data);
            }
        }

        public static Dictionary<string, string> ParseResponseHeaders(string text)
        {
            if (text == null)
                throw new ArgumentException("The response headers text is null");
            var headers = new Dictionary<string, string>();
            using (var reader = new StringReader(text))
            {
                string line;
                while ((line = reader.ReadLine()) != null)
                {
                    int separator = line.IndexOf(": ", StringComparison.Ordinal);
                    if (separator == -1)
                        continue;
                    headers[line.Substring(0, separator).ToUpper()] = line.Substring(separator + 2);
                }
            }
            return headers;
        }

        public static string EscapeUrlText(string text)
        {
            return EscapeUrlText(text, Encoding.UTF8);
        }

        public static string EscapeUrlText(string text, Encoding encoding)
        {
            if (text == null)
                return null;
            if (text == "")
                return "";
            return WebTextCodec.UrlEscape(text, encoding);
        }

        public static string UnescapeUrlText(string text)
        {
            return UnescapeUrlText(text, Encoding.UTF8);
        }

        public static string UnescapeUrlText(string text, Encoding encoding)
        {
            if (text == null)
                return null;
            if (text.IndexOf('%') == -1 && text.IndexOf('+') == -1)
                return text;
            return WebTextCodec.UrlUnescape(text, encoding);
        }

        // The charset parameter of a content type, or a value that is an
        // encoding name itself; null when neither names a known encoding.
        private static Encoding EncodingFromContentType(string value)
        {
            string name = value.Trim();
            foreach (string part in value.Split(';'))
            {
                string parameter = part.Trim();
                if (parameter.StartsWith("charset=", StringComparison.OrdinalIgnoreCase))
                {
                    name = parameter.Substring(8).Trim().Trim('"');
                    break;
                }
            }
            try
            {
                return Encoding.GetEncoding(name);
            }
            catch (Exception)
            {
                return null;
            }
        }

        private static string[] FlattenHeaders(Hashtable headers)
        {
            var flat = new string[headers.Count * 2];
            int i = 0;
            foreach (DictionaryEntry entry in headers)
            {
                flat[i++] = entry.Key.ToString();
                flat[i++] = entry.Value.ToString();
            }
            return flat;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void InitWWW(string url, byte[] postData, string[] headers);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void DestroyWWW(bool cancel);
    }
}
