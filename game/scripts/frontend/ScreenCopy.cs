using MirelEngine;

namespace Vexil
{
    // One copy of the whole view on the device and the numbers its picture
    // was drawn from: taken at the end of a frame's drawing and drawn over
    // the view, without blending, in later frames whose numbers are the
    // same.
    public sealed class ScreenCopy
    {
        public RenderTexture Texture;
        private readonly int[] m_Key;
        private int m_KeyLength = -1;

        public ScreenCopy(int mostNumbers)
        {
            m_Key = new int[mostNumbers];
        }

        // Whether it holds the picture of these numbers.
        public bool Holds(int[] key, int length)
        {
            if (Texture == null || m_KeyLength < 0 || length != m_KeyLength)
                return false;
            for (int i = 0; i < length; ++i)
                if (key[i] != m_Key[i])
                    return false;
            return true;
        }

        // The picture is forgotten; with release, the texture is let go too.
        public void Forget(bool release)
        {
            m_KeyLength = -1;
            if (!release || Texture == null)
                return;
            Object.Destroy(Texture);
            Texture = null;
        }

        // Copies the view of width x height, drawn from these numbers. A frame
        // whose pixels are not drawn copies nothing, and the copy then holds
        // no picture.
        public void Take(int[] key, int length, int width, int height)
        {
            m_KeyLength = -1;
            if (length > m_Key.Length || !Grab(ref Texture, width, height))
                return;
            System.Array.Copy(key, m_Key, length);
            m_KeyLength = length;
        }

        // The copy over RECT.
        public void Draw(Rect rect)
        {
            if (Texture != null)
                DrawOpaque(Texture, rect);
        }

        // TEXTURE over RECT, written without blending.
        public static void DrawOpaque(Texture texture, Rect rect)
        {
            Material opaque =
                (Material)ApplicationController.LoadResource(ScreenBase.kOpaqueMaterialName, typeof(Material));
            GuiElementOutput.Current.DrawTexture(rect, texture, new Rect(0f, 0f, 1f, 1f), GuiImage.kDefaultTint, opaque);
        }

        // Copies the view into copy, made (again) at width x height where it
        // is not that size; false when the frame's pixels are not drawn.
        public static bool Grab(ref RenderTexture copy, int width, int height)
        {
            if (copy != null && (copy.width != width || copy.height != height))
            {
                Object.Destroy(copy);
                copy = null;
            }
            if (copy == null)
                copy = new RenderTexture(width, height);
            return copy.GrabScreen(0, 0);
        }
    }

    // A screen's numbers frame after frame, and how long they have stayed
    // the same: a copy is taken only of numbers that have held for a few
    // frames, not of a pose a screen only passes through.
    public sealed class KeyWatch
    {
        private readonly int[] m_Last;
        private int m_LastLength = -1;
        private int m_Since;

        public KeyWatch(int mostNumbers)
        {
            m_Last = new int[mostNumbers];
        }

        // This frame's numbers (a negative length: none, the screen moves);
        // gives the frames they have been the same, 0 in the frame they
        // changed, -1 for none.
        public int Note(int[] key, int length)
        {
            if (length < 0 || length > m_Last.Length)
            {
                m_LastLength = -1;
                return -1;
            }
            bool same = length == m_LastLength;
            for (int i = 0; same && i < length; ++i)
                same = key[i] == m_Last[i];
            if (!same)
            {
                System.Array.Copy(key, m_Last, length);
                m_LastLength = length;
                m_Since = Time.frameCount;
            }
            return Time.frameCount - m_Since;
        }

        public void Forget()
        {
            m_LastLength = -1;
        }
    }
}
