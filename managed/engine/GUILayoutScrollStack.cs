using System;

namespace MirelEngine
{
    // A stack that may be given less room than its content needs; it then
    // keeps the content's size as its client size and needs scrollbars.
    public class GUILayoutScrollStack : GUILayoutStack
    {
        // A scroll area asks for no more than this unless it was given a
        // minimum of its own.
        internal const float kMinimumVisible = 32;

        public GUIStyle horizontalScrollbar;
        public GUIStyle verticalScrollbar;
        public float calcMinWidth;
        public float calcMaxWidth;
        public float calcMinHeight;
        public float calcMaxHeight;
        public float clientWidth;
        public float clientHeight;
        public bool allowHorizontalScroll = true;
        public bool needsHorizontalScrollbar;
        public bool needsVerticalScrollbar;

        public GUILayoutScrollStack()
        {
            allowHorizontalScroll = true;
        }

        public override void CalcWidth()
        {
            float savedMin = minWidth;
            float savedMax = maxWidth;
            if (allowHorizontalScroll)
            {
                minWidth = 0;
                maxWidth = 0;
            }
            base.CalcWidth();
            calcMinWidth = minWidth;
            calcMaxWidth = maxWidth;
            if (minWidth > kMinimumVisible)
                minWidth = kMinimumVisible;
            if (allowHorizontalScroll)
            {
                if (savedMin != 0)
                    minWidth = savedMin;
                if (savedMax != 0)
                {
                    maxWidth = savedMax;
                    stretchWidth = 0;
                }
            }
        }

        public override void SetHorizontal(float x, float width)
        {
            float w = width;
            if (needsVerticalScrollbar)
                w = width - verticalScrollbar.fixedWidth - verticalScrollbar.margin.left;
            if (allowHorizontalScroll && w < calcMinWidth)
            {
                needsHorizontalScrollbar = true;
                minWidth = calcMinWidth;
                maxWidth = calcMaxWidth;
                base.SetHorizontal(x, calcMinWidth);
                rect.width = width;
                clientWidth = calcMinWidth;
            }
            else
            {
                needsHorizontalScrollbar = false;
                if (allowHorizontalScroll)
                {
                    minWidth = calcMinWidth;
                    maxWidth = calcMaxWidth;
                }
                base.SetHorizontal(x, w);
                rect.width = width;
                clientWidth = w;
            }
        }

        public override void CalcHeight()
        {
            float savedMin = minHeight;
            float savedMax = maxHeight;
            minHeight = 0;
            maxHeight = 0;
            base.CalcHeight();
            calcMinHeight = minHeight;
            calcMaxHeight = maxHeight;
            if (needsHorizontalScrollbar)
            {
                float bar = horizontalScrollbar.fixedHeight + horizontalScrollbar.margin.top;
                minHeight += bar;
                maxHeight += bar;
            }
            if (minHeight > kMinimumVisible)
                minHeight = kMinimumVisible;
            if (savedMin != 0)
                minHeight = savedMin;
            if (savedMax != 0)
            {
                maxHeight = savedMax;
                stretchHeight = 0;
            }
        }

        public override void SetVertical(float y, float height)
        {
            float h = height;
            if (needsHorizontalScrollbar)
                h = height - (horizontalScrollbar.fixedHeight + horizontalScrollbar.margin.top);
            if (h < calcMinHeight)
            {
                if (!needsHorizontalScrollbar && !needsVerticalScrollbar)
                {
                    clientWidth = rect.width - verticalScrollbar.fixedWidth - verticalScrollbar.margin.left;
                    if (clientWidth < calcMinWidth)
                        clientWidth = calcMinWidth;
                    float savedWidth = rect.width;
                    SetHorizontal(rect.x, clientWidth);
                    CalcHeight();
                    rect.width = savedWidth;
                }
                float savedMin = minHeight;
                float savedMax = maxHeight;
                minHeight = calcMinHeight;
                maxHeight = calcMaxHeight;
                base.SetVertical(y, calcMinHeight);
                minHeight = savedMin;
                maxHeight = savedMax;
                rect.height = height;
                clientHeight = calcMinHeight;
            }
            else
            {
                minHeight = calcMinHeight;
                maxHeight = calcMaxHeight;
                base.SetVertical(y, h);
                rect.height = height;
                clientHeight = h;
            }
        }
    }
}
