using System.Collections;
using System.Collections.Generic;
using System.IO;
using System.Text;

namespace MirelEngine
{
    // Form fields for a WWW request: the body and its content type.
    public sealed class RequestForm
    {
        private List<byte[]> m_FieldData = new List<byte[]>();
        private List<string> m_FieldNames = new List<string>();
        private List<string> m_FileNames = new List<string>();
        private List<string> m_ContentTypes = new List<string>();
        private byte[] m_Boundary;
        private bool m_ContainsFiles;

        public RequestForm()
        {
            // Each byte one of 0-9, A-Z, a-z, equally likely.
            m_Boundary = new byte[40];
            for (int i = 0; i < m_Boundary.Length; i++)
            {
                int r = Random.Range(48, 110);
                if (r > 57)
                    r += 7;
                if (r > 90)
                    r += 6;
                m_Boundary[i] = (byte)r;
            }
        }

        public void AddField(string fieldName, string value)
        {
            AddField(fieldName, value, Encoding.UTF8);
        }

        public void AddField(string fieldName, string value, Encoding encoding)
        {
            m_FieldNames.Add(fieldName);
            m_FileNames.Add(null);
            m_FieldData.Add(encoding.GetBytes(value));
            m_ContentTypes.Add("text/plain; charset=\"" + encoding.WebName + "\"");
        }

        public void AddField(string fieldName, int i)
        {
            AddField(fieldName, i.ToString());
        }

        public Hashtable headers
        {
            get
            {
                var table = new Hashtable();
                if (m_ContainsFiles)
                    table["Content-Type"] = "multipart/form-data; boundary=\"" + Encoding.UTF8.GetString(m_Boundary) +
                                            "\"";
                else
                    table["Content-Type"] = "application/x-www-form-urlencoded";
                return table;
            }
        }

        public byte[] data
        {
            get { return m_ContainsFiles ? MultipartBody() : UrlEncodedBody(); }
        }

        // Tests: a known boundary, and the multipart body.
        private void UseBoundaryForTests(string boundary, bool containsFiles)
        {
            m_Boundary = Encoding.ASCII.GetBytes(boundary);
            m_ContainsFiles = containsFiles;
        }

        private byte[] UrlEncodedBody()
        {
            var body = new MemoryStream(1024);
            for (int i = 0; i < m_FieldNames.Count; i++)
            {
                byte[] name = WebTextCodec.UrlEscape(Encoding.UTF8.GetBytes(m_FieldNames[i]));
                byte[] value = WebTextCodec.UrlEscape(m_FieldData[i]);
                if (i > 0)
                    body.WriteByte((byte)'&');
                body.Write(name, 0, name.Length);
                body.WriteByte((byte)'=');
                body.Write(value, 0, value.Length);
            }
            return body.ToArray();
        }

        private byte[] MultipartBody()
        {
            byte[] crlf = { 13, 10 };
            byte[] dashes = { 45, 45 };
            var body = new MemoryStream(1024);
            for (int i = 0; i < m_FieldNames.Count; i++)
            {
                Write(body, crlf);
                Write(body, dashes);
                Write(body, m_Boundary);
                Write(body, crlf);
                Write(body, Encoding.UTF8.GetBytes("Content-Type: " + m_ContentTypes[i]));
                Write(body, crlf);
                Write(body, Encoding.UTF8.GetBytes("Content-Disposition: form-data; name=\"" +
                                                   HeaderName(m_FieldNames[i]) + "\""));
                if (m_FileNames[i] != null)
                    Write(body, Encoding.UTF8.GetBytes("; filename=\"" + HeaderName(m_FileNames[i]) + "\""));
                Write(body, crlf);
                Write(body, crlf);
                Write(body, m_FieldData[i]);
            }
            Write(body, crlf);
            Write(body, dashes);
            Write(body, m_Boundary);
            Write(body, dashes);
            Write(body, crlf);
            return body.ToArray();
        }

        private static void Write(MemoryStream stream, byte[] bytes)
        {
            stream.Write(bytes, 0, bytes.Length);
        }

        // Names that are not plain printable ASCII, or that could be read as
        // an encoded word, go as an RFC 2047 encoded word.
        private static string HeaderName(string name)
        {
            if (WebTextCodec.IsSevenBitText(name, Encoding.UTF8) && name.IndexOf("=?") == -1)
                return name;
            return "=?" + Encoding.UTF8.WebName + "?Q?" + WebTextCodec.QuotedPrintableEncode(name, Encoding.UTF8) +
                   "?=";
        }
    }
}
