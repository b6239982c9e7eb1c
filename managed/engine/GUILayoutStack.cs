using System;
using System.Collections.Generic;
using System.Text;

namespace MirelEngine
{
    // A layout item that arranges its children in a column (vertical) or a
    // row. Sizing runs from the root in four passes: widths bottom-up, then
    // horizontal positions top-down, then the same for heights. Children
    // whose style is the layout engine's space style are spaces: their
    // margins are never used and no spacing is added for them.
    public class GUILayoutStack : GUILayoutItem
    {
        public List<GUILayoutItem> entries = new List<GUILayoutItem>();
        internal RectInsets m_Margin = new RectInsets();
        public bool isVertical = true;
        public bool resetCoords;
        public float spacing;
        public bool isWindow;
        public int windowID = -1;
        // The next child to hand out in an event after the layout event.
        public int cursor;
        public int stretchableCountX = 100;
        public int stretchableCountY = 100;
        public bool heightConstrained;
        public bool widthConstrained;
        public float childMinWidth = 100;
        public float childMaxWidth = 100;
        public float childMinHeight = 100;
        public float childMaxHeight = 100;

        public GUILayoutStack() : base(0, 0, 0, 0, GUIStyle.none)
        {
        }

        public override void ApplyOptions(GUILayoutConstraint[] constraints)
        {
            if (constraints == null)
                return;
            base.ApplyOptions(constraints);
            foreach (GUILayoutConstraint c in constraints)
            {
                switch (c.kind)
                {
                case GUILayoutConstraintKind.FixedWidth:
                case GUILayoutConstraintKind.MinWidth:
                case GUILayoutConstraintKind.MaxWidth:
                    widthConstrained = true;
                    break;
                case GUILayoutConstraintKind.FixedHeight:
                case GUILayoutConstraintKind.MinHeight:
                case GUILayoutConstraintKind.MaxHeight:
                    heightConstrained = true;
                    break;
                case GUILayoutConstraintKind.Spacing:
                    spacing = (float)(int)c.value;
                    break;
                }
            }
        }

        public override void ApplyStyleSettings(GUIStyle style)
        {
            base.ApplyStyleSettings(style);
            RectInsets m = style.margin;
            m_Margin.m_Left = m.left;
            m_Margin.m_Right = m.right;
            m_Margin.m_Top = m.top;
            m_Margin.m_Bottom = m.bottom;
        }

        public override void SetVertical(float y, float height)
        {
            base.SetVertical(y, height);
            if (entries.Count == 0)
                return;
            if (resetCoords)
                y = 0;
            RectInsets padding = m_Style.padding;
            if (isVertical)
            {
                if (m_Style != GUIStyle.none)
                {
                    float topPad = padding.top;
                    float bottomPad = padding.bottom;
                    topPad = Mathf.Max(topPad, entries[0].margin.top);
                    bottomPad = Mathf.Max(bottomPad, entries[entries.Count - 1].margin.bottom);
                    y += topPad;
                    height -= bottomPad + topPad;
                }
                Distribute(y, height, childMinHeight, childMaxHeight, stretchableCountY, false);
            }
            else
            {
                foreach (GUILayoutItem child in entries)
                {
                    RectInsets m = child.margin;
                    float childY, childHeight;
                    if (m_Style != GUIStyle.none)
                    {
                        float top = Mathf.Max(m.top, padding.top);
                        childY = y + top;
                        childHeight = height - Mathf.Max(m.bottom, padding.bottom) - top;
                    }
                    else
                    {
                        childY = y - m_Margin.top + m.top;
                        childHeight = height + m_Margin.top + m_Margin.bottom - (m.top + m.bottom);
                    }
                    if (child.stretchHeight != 0)
                        child.SetVertical(childY, childHeight);
                    else
                        child.SetVertical(childY, Mathf.Clamp(childHeight, child.minHeight, child.maxHeight));
                }
            }
        }

        public override void SetHorizontal(float x, float width)
        {
            base.SetHorizontal(x, width);
            if (entries.Count == 0)
                return;
            if (resetCoords)
                x = 0;
            RectInsets padding = m_Style.padding;
            if (isVertical)
            {
                foreach (GUILayoutItem child in entries)
                {
                    RectInsets m = child.margin;
                    float childX, childWidth;
                    if (m_Style != GUIStyle.none)
                    {
                        float left = Mathf.Max(m.left, padding.left);
                        childX = x + left;
                        childWidth = width - Mathf.Max(m.right, padding.right) - left;
                    }
                    else
                    {
                        float baseX = x - m_Margin.left;
                        float baseWidth = width + m_Margin.left + m_Margin.right;
                        childX = baseX + m.left;
                        childWidth = baseWidth - (m.left + m.right);
                    }
                    if (child.stretchWidth != 0)
                        child.SetHorizontal(childX, childWidth);
                    else
                        child.SetHorizontal(childX, Mathf.Clamp(childWidth, child.minWidth, child.maxWidth));
                }
            }
            else
            {
                if (m_Style != GUIStyle.none)
                {
                    float leftPad = padding.left;
                    float rightPad = padding.right;
                    leftPad = Mathf.Max(leftPad, entries[0].margin.left);
                    rightPad = Mathf.Max(rightPad, entries[entries.Count - 1].margin.right);
                    x += leftPad;
                    width -= rightPad + leftPad;
                }
                Distribute(x, width, childMinWidth, childMaxWidth, stretchableCountX, true);
            }
        }

        // Hands out positions and sizes along the stack's own direction:
        // every child between its minimum and maximum by one shared
        // fraction, what is left over by stretch weight, margins collapsed
        // to the larger of two neighbours, positions and sizes rounded.
        private void Distribute(float pos, float size, float childMin, float childMax, int stretchable, bool horizontal)
        {
            float inner = size - spacing * (entries.Count - 1);
            float t = 0;
            if (childMin != childMax)
                t = Mathf.Clamp((inner - childMin) / (childMax - childMin), 0, 1);
            float extra = 0;
            if (inner > childMax && stretchable > 0)
                extra = (inner - childMax) / stretchable;
            GUIStyle space = GUILayoutEngine.spaceStyle;
            float lastMargin = 0;
            bool first = true;
            foreach (GUILayoutItem child in entries)
            {
                float s = horizontal ? Mathf.Lerp(child.minWidth, child.maxWidth, t) + extra * child.stretchWidth
                                     : Mathf.Lerp(child.minHeight, child.maxHeight, t) + extra * child.stretchHeight;
                if (child.style != space)
                {
                    RectInsets m = child.margin;
                    float before = horizontal ? m.left : m.top;
                    if (first)
                    {
                        before = 0;
                        first = false;
                    }
                    pos += Mathf.Max(lastMargin, before);
                    lastMargin = horizontal ? m.right : m.bottom;
                }
                if (horizontal)
                    child.SetHorizontal(Mathf.Round(pos), Mathf.Round(s));
                else
                    child.SetVertical(Mathf.Round(pos), Mathf.Round(s));
                pos += s + spacing;
            }
        }

        public override void CalcHeight()
        {
            if (entries.Count == 0)
            {
                maxHeight = minHeight = m_Style.padding.top + m_Style.padding.bottom;
                return;
            }
            childMinHeight = childMaxHeight = 0;
            stretchableCountY = 0;
            int topMargin = 0, bottomMargin = 0;
            GUIStyle space = GUILayoutEngine.spaceStyle;
            if (isVertical)
            {
                SumAlong(false, out topMargin, out bottomMargin);
            }
            else
            {
                // Side by side: the tallest child, compared without margins.
                bool seen = false;
                foreach (GUILayoutItem child in entries)
                {
                    child.CalcHeight();
                    RectInsets m = child.margin;
                    if (child.style != space)
                    {
                        if (!seen)
                        {
                            topMargin = m.top;
                            bottomMargin = m.bottom;
                            seen = true;
                        }
                        else
                        {
                            topMargin = Mathf.Min(topMargin, m.top);
                            bottomMargin = Mathf.Min(bottomMargin, m.bottom);
                        }
                        childMinHeight = Mathf.Max(childMinHeight, child.minHeight);
                        childMaxHeight = Mathf.Max(childMaxHeight, child.maxHeight);
                    }
                    stretchableCountY += child.stretchHeight;
                }
            }
            float topPad = 0, bottomPad = 0;
            if (m_Style != GUIStyle.none || widthConstrained)
            {
                topPad = Mathf.Max(m_Style.padding.top, topMargin);
                bottomPad = Mathf.Max(m_Style.padding.bottom, bottomMargin);
            }
            else
            {
                m_Margin.m_Top = topMargin;
                m_Margin.m_Bottom = bottomMargin;
            }
            minHeight = Mathf.Max(minHeight, childMinHeight + topPad + bottomPad);
            if (maxHeight == 0)
            {
                stretchHeight += stretchableCountY + (m_Style.stretchHeight ? 1 : 0);
                maxHeight = childMaxHeight + topPad + bottomPad;
            }
            else
            {
                stretchHeight = 0;
            }
            maxHeight = Mathf.Max(maxHeight, minHeight);
            if (m_Style.fixedHeight != 0)
            {
                maxHeight = minHeight = m_Style.fixedHeight;
                stretchHeight = 0;
            }
        }

        public override void CalcWidth()
        {
            if (entries.Count == 0)
            {
                maxWidth = minWidth = m_Style.padding.left + m_Style.padding.right;
                return;
            }
            childMinWidth = childMaxWidth = 0;
            stretchableCountX = 0;
            int leftMargin = 0, rightMargin = 0;
            GUIStyle space = GUILayoutEngine.spaceStyle;
            if (isVertical)
            {
                // One above the other: the widest child with its margins,
                // less the margins all children share.
                bool seen = false;
                foreach (GUILayoutItem child in entries)
                {
                    child.CalcWidth();
                    RectInsets m = child.margin;
                    if (child.style != space)
                    {
                        if (!seen)
                        {
                            leftMargin = m.left;
                            rightMargin = m.right;
                            seen = true;
                        }
                        else
                        {
                            leftMargin = Mathf.Min(leftMargin, m.left);
                            rightMargin = Mathf.Min(rightMargin, m.right);
                        }
                        childMinWidth = Mathf.Max(childMinWidth, child.minWidth + m.left + m.right);
                        childMaxWidth = Mathf.Max(childMaxWidth, child.maxWidth + m.left + m.right);
                    }
                    stretchableCountX += child.stretchWidth;
                }
                childMinWidth -= leftMargin + rightMargin;
                childMaxWidth -= leftMargin + rightMargin;
            }
            else
            {
                SumAlong(true, out leftMargin, out rightMargin);
            }
            float leftPad = 0, rightPad = 0;
            if (m_Style != GUIStyle.none || heightConstrained)
            {
                leftPad = Mathf.Max(m_Style.padding.left, leftMargin);
                rightPad = Mathf.Max(m_Style.padding.right, rightMargin);
            }
            else
            {
                m_Margin.m_Left = leftMargin;
                m_Margin.m_Right = rightMargin;
            }
            minWidth = Mathf.Max(minWidth, childMinWidth + leftPad + rightPad);
            if (maxWidth == 0)
            {
                stretchWidth += stretchableCountX + (m_Style.stretchWidth ? 1 : 0);
                maxWidth = childMaxWidth + leftPad + rightPad;
            }
            else
            {
                stretchWidth = 0;
            }
            maxWidth = Mathf.Max(maxWidth, minWidth);
            if (m_Style.fixedWidth != 0)
            {
                maxWidth = minWidth = m_Style.fixedWidth;
                stretchWidth = 0;
            }
        }

        // The children one after the other along the stack's direction:
        // their sizes, a spacing between two and the larger of two facing
        // margins; the first child's leading and the last one's trailing
        // margin come back for the stack's padding.
        private void SumAlong(bool horizontal, out int leading, out int trailing)
        {
            GUIStyle space = GUILayoutEngine.spaceStyle;
            int gap = 0;
            bool first = true;
            float sumMin = 0, sumMax = 0;
            int stretchable = 0;
            foreach (GUILayoutItem child in entries)
            {
                if (horizontal)
                    child.CalcWidth();
                else
                    child.CalcHeight();
                RectInsets m = child.margin;
                float childMin = horizontal ? child.minWidth : child.minHeight;
                float childMax = horizontal ? child.maxWidth : child.maxHeight;
                if (child.style == space)
                {
                    sumMin += childMin;
                    sumMax += childMax;
                }
                else
                {
                    if (first)
                    {
                        gap = 0;
                        first = false;
                    }
                    else
                    {
                        gap = Mathf.Max(gap, horizontal ? m.left : m.top);
                    }
                    sumMin += childMin + spacing + gap;
                    sumMax += childMax + spacing + gap;
                    gap = horizontal ? m.right : m.bottom;
                }
                stretchable += horizontal ? child.stretchWidth : child.stretchHeight;
            }
            sumMin -= spacing;
            sumMax -= spacing;
            RectInsets firstMargin = entries[0].margin;
            leading = horizontal ? firstMargin.left : firstMargin.top;
            trailing = gap;
            if (horizontal)
            {
                childMinWidth = sumMin;
                childMaxWidth = sumMax;
                stretchableCountX = stretchable;
            }
            else
            {
                childMinHeight = sumMin;
                childMaxHeight = sumMax;
                stretchableCountY = stretchable;
            }
        }

        public override RectInsets margin
        {
            get { return m_Margin; }
        }

        public void ResetCursor()
        {
            cursor = 0;
        }

        public override string ToString()
        {
            StringBuilder text = new StringBuilder(base.ToString());
            text.Append(isVertical ? " vertical" : " horizontal");
            s_Indent += 4;
            foreach (GUILayoutItem child in entries)
                text.Append('\n').Append(child.ToString());
            s_Indent -= 4;
            return text.ToString();
        }
    }
}
