namespace MirelEngine
{
    // What a control shows: a text, an image and a tooltip.
    public class ControlContent
    {
        private string m_Text = "";
        private Texture m_Image;
        private string m_Tooltip = "";

        public static ControlContent none = new ControlContent("");
        private static ControlContent s_Text = new ControlContent();
        private static ControlContent s_Image = new ControlContent();
        private static ControlContent s_TextImage = new ControlContent();

        public ControlContent()
        {
        }

        public ControlContent(string text)
        {
            m_Text = text;
        }

        public ControlContent(Texture image)
        {
            m_Image = image;
        }

        public string text
        {
            get { return m_Text; }
            set { m_Text = value; }
        }

        public Texture image
        {
            get { return m_Image; }
            set { m_Image = value; }
        }

        public string tooltip
        {
            get { return m_Tooltip; }
            set { m_Tooltip = value; }
        }

        // Shared temporaries: overwritten by the next call of their kind.
        internal static ControlContent Temp(string text)
        {
            s_Text.m_Text = text;
            return s_Text;
        }

        internal static ControlContent Temp(Texture image)
        {
            s_Image.m_Image = image;
            return s_Image;
        }

        internal static ControlContent Temp(string text, Texture image)
        {
            s_TextImage.m_Text = text;
            s_TextImage.m_Image = image;
            return s_TextImage;
        }

        internal static ControlContent[] Temp(string[] texts)
        {
            ControlContent[] contents = new ControlContent[texts.Length];
            for (int i = 0; i < texts.Length; ++i)
                contents[i] = new ControlContent(texts[i]);
            return contents;
        }

        internal static ControlContent[] Temp(Texture[] images)
        {
            ControlContent[] contents = new ControlContent[images.Length];
            for (int i = 0; i < images.Length; ++i)
                contents[i] = new ControlContent(images[i]);
            return contents;
        }

        // The hint that control IDs of content are asked for with.
        public int TextHash()
        {
            if (string.IsNullOrEmpty(m_Text))
                return 0;
            return unchecked(StringHash(m_Text) * 37);
        }

        // h = h * 31 + c over the UTF-16 units: the same on every runtime.
        internal static int StringHash(string text)
        {
            int hash = 0;
            foreach (char c in text)
                hash = unchecked(hash * 31 + c);
            return hash;
        }
    }
}
