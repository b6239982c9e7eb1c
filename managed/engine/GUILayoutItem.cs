using System;

namespace MirelEngine
{
    // A leaf of an automatic-layout tree: a style, the sizes it may take,
    // its stretch weights (0 = fixed) and the rectangle it was given.
    public class GUILayoutItem
    {
        internal GUIStyle m_Style = GUIStyle.none;
        public float minWidth;
        public float maxWidth;
        public float minHeight;
        public float maxHeight;
        public Rect rect = new Rect(0, 0, 0, 0);
        public int stretchWidth;
        public int stretchHeight;

        // The indentation of the text form of nested stacks.
        internal static int s_Indent;

        public GUILayoutItem(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle style)
        {
            this.minWidth = minWidth;
            this.maxWidth = maxWidth;
            this.minHeight = minHeight;
            this.maxHeight = maxHeight;
            this.style = style != null ? style : GUIStyle.none;
        }

        public GUIStyle style
        {
            get { return m_Style; }
            set
            {
                m_Style = value;
                ApplyStyleSettings(value);
            }
        }

        public virtual void ApplyOptions(GUILayoutConstraint[] constraints)
        {
            if (constraints == null)
                return;
            foreach (GUILayoutConstraint c in constraints)
            {
                switch (c.kind)
                {
                case GUILayoutConstraintKind.FixedWidth:
                    minWidth = maxWidth = (float)c.value;
                    stretchWidth = 0;
                    break;
                case GUILayoutConstraintKind.FixedHeight:
                    minHeight = maxHeight = (float)c.value;
                    stretchHeight = 0;
                    break;
                case GUILayoutConstraintKind.MinWidth:
                    minWidth = (float)c.value;
                    if (maxWidth < minWidth)
                        maxWidth = minWidth;
                    break;
                case GUILayoutConstraintKind.MaxWidth:
                    maxWidth = (float)c.value;
                    if (minWidth > maxWidth)
                        minWidth = maxWidth;
                    stretchWidth = 0;
                    break;
                case GUILayoutConstraintKind.MinHeight:
                    minHeight = (float)c.value;
                    if (maxHeight < minHeight)
                        maxHeight = minHeight;
                    break;
                case GUILayoutConstraintKind.MaxHeight:
                    maxHeight = (float)c.value;
                    if (minHeight > maxHeight)
                        minHeight = maxHeight;
                    stretchHeight = 0;
                    break;
                case GUILayoutConstraintKind.StretchWidth:
                    stretchWidth = (int)c.value;
                    break;
                case GUILayoutConstraintKind.StretchHeight:
                    stretchHeight = (int)c.value;
                    break;
                }
            }
            if (maxWidth != 0 && maxWidth < minWidth)
                maxWidth = minWidth;
            if (maxHeight != 0 && maxHeight < minHeight)
                maxHeight = minHeight;
        }

        public virtual void ApplyStyleSettings(GUIStyle style)
        {
            stretchWidth = style.fixedWidth == 0 && style.stretchWidth ? 1 : 0;
            stretchHeight = style.fixedHeight == 0 && style.stretchHeight ? 1 : 0;
            m_Style = style;
        }

        public virtual void SetVertical(float y, float height)
        {
            rect.y = y;
            rect.height = height;
        }

        public virtual void SetHorizontal(float x, float width)
        {
            rect.x = x;
            rect.width = width;
        }

        public virtual void CalcHeight()
        {
        }

        public virtual void CalcWidth()
        {
        }

        public virtual RectInsets margin
        {
            get { return m_Style.margin; }
        }

        public override string ToString()
        {
            return new string(' ', s_Indent) + GetType().Name + " '" + m_Style.name + "' " + rect + " width " +
                   minWidth + "-" + maxWidth + (stretchWidth != 0 ? "+" : "") + " height " + minHeight + "-" +
                   maxHeight + (stretchHeight != 0 ? "+" : "");
        }
    }
}
