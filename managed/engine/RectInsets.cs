using System;
using System.Runtime.InteropServices;

namespace MirelEngine
{
    // Offsets of a rectangle's four edges in whole pixels (a style's border,
    // padding, margin or overflow). An insets object owned by a style tells
    // the style about every change so that its native copy follows.
    [StructLayout(LayoutKind.Sequential)]
    [Serializable]
    [SerializePrivateVariables]
    public partial class RectInsets
    {
        internal int m_Left;
        internal int m_Right;
        internal int m_Top;
        internal int m_Bottom;
        [NonSerialized]
        internal GUIStyle m_SourceStyle;

        public RectInsets()
        {
        }

        public int left
        {
            get { return m_Left; }
            set
            {
                m_Left = value;
                NotifySourceStyle();
            }
        }

        public int right
        {
            get { return m_Right; }
            set
            {
                m_Right = value;
                NotifySourceStyle();
            }
        }

        public int top
        {
            get { return m_Top; }
            set
            {
                m_Top = value;
                NotifySourceStyle();
            }
        }

        public int bottom
        {
            get { return m_Bottom; }
            set
            {
                m_Bottom = value;
                NotifySourceStyle();
            }
        }

        public int horizontalSum
        {
            get { return m_Left + m_Right; }
        }

        public int verticalSum
        {
            get { return m_Top + m_Bottom; }
        }

        public Rect Expand(Rect rect)
        {
            return new Rect(rect.x - m_Left, rect.y - m_Top, rect.width + m_Left + m_Right,
                            rect.height + m_Top + m_Bottom);
        }

        public Rect Shrink(Rect rect)
        {
            return new Rect(rect.x + m_Left, rect.y + m_Top, rect.width - m_Left - m_Right,
                            rect.height - m_Top - m_Bottom);
        }

        public override string ToString()
        {
            return String.Format("RectInsets (l:{0} r:{1} t:{2} b:{3})", m_Left, m_Right, m_Top, m_Bottom);
        }

        // The style side re-applies m_SourceStyle to its native record when
        // it is not null; until the style's native calls exist this is a
        // no-op.
        partial void NotifySourceStyle();
    }
}
