using System;
using System.Collections;

namespace MirelEngine
{
    // What a scroll view keeps between passes, one per scroll view control.
    public class ScrollAreaState
    {
        // The view's area, in the clip space it was begun in.
        public Rect position;
        // The content's origin and the size that shows of it.
        public Rect visibleRect;
        public Vector2 scrollPosition;
        // The kept scroll position replaces the caller's at the next begin.
        public bool apply;
        public bool hasScrollTo;
        public Rect scrollTo;
        // Where the content's origin (0, 0) lay on the screen at the last
        // begin.
        internal Vector2 screenOrigin;

        // Scrolls just far enough to bring the rectangle, given in the
        // content's space, into view; the view moves at its next begin.
        public void ScrollTo(Rect target)
        {
            hasScrollTo = true;
            scrollTo = target;
            Rect visible = new Rect(visibleRect.x + scrollPosition.x, visibleRect.y + scrollPosition.y,
                                    visibleRect.width, visibleRect.height);
            if (target.right > visible.right)
                scrollPosition.x += target.right - visible.right;
            if (target.x < visible.x)
                scrollPosition.x -= visible.x - target.x;
            if (target.bottom > visible.bottom)
                scrollPosition.y += target.bottom - visible.bottom;
            if (target.y < visible.y)
                scrollPosition.y -= visible.y - target.y;
            apply = true;
            hasScrollTo = false;
        }
    }

    // Groups move the origin of the controls inside them to their corner and
    // clip them to their rectangle; scroll views do the same with a scroll
    // offset and scrollbars where the content is larger than the area.
    public partial class GUI
    {
        private static readonly int s_GroupHint = ControlContent.StringHash("BeginGroup");
        private static readonly int s_ScrollViewHint = ControlContent.StringHash("scrollView");

        // The states of the open scroll views, innermost on top.
        private static Stack s_ScrollViewStates = new Stack();

        // How far one notch of the scroll wheel scrolls, in pixels.
        private const float kScrollWheelStep = 20;

        public static void BeginGroup(Rect position)
        {
            BeginGroup(position, ControlContent.none, GUIStyle.none);
        }

        public static void BeginGroup(Rect position, string text)
        {
            BeginGroup(position, ControlContent.Temp(text), GUIStyle.none);
        }

        public static void BeginGroup(Rect position, Texture image)
        {
            BeginGroup(position, ControlContent.Temp(image), GUIStyle.none);
        }

        public static void BeginGroup(Rect position, ControlContent content)
        {
            BeginGroup(position, content, GUIStyle.none);
        }

        public static void BeginGroup(Rect position, GUIStyle style)
        {
            BeginGroup(position, ControlContent.none, style);
        }

        public static void BeginGroup(Rect position, string text, GUIStyle style)
        {
            BeginGroup(position, ControlContent.Temp(text), style);
        }

        public static void BeginGroup(Rect position, Texture image, GUIStyle style)
        {
            BeginGroup(position, ControlContent.Temp(image), style);
        }

        public static void BeginGroup(Rect position, ControlContent content, GUIStyle style)
        {
            GUIUtility.CheckOnGUI();
            int id = GUIUtility.GetControlID(s_GroupHint, GUIFocusKind.Passive);
            if (content != ControlContent.none || style != GUIStyle.none)
            {
                if (Event.current.type == EventType.Repaint)
                    style.Draw(position, content, id);
                else if (ContainsMouse(position))
                    GUIUtility.mouseUsed = true;
            }
            GUIClip.Push(position, new Vector2(0, 0));
        }

        public static void EndGroup()
        {
            GUIClip.Pop(Event.current, Event.current.type);
        }

        public static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect)
        {
            return BeginScrollView(position, scrollPosition, viewRect, false, false, s_Skin.horizontalScrollbar,
                                   s_Skin.verticalScrollbar, s_Skin.scrollView);
        }

        public static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect,
                                              bool alwaysShowHorizontal, bool alwaysShowVertical)
        {
            return BeginScrollView(position, scrollPosition, viewRect, alwaysShowHorizontal, alwaysShowVertical,
                                   s_Skin.horizontalScrollbar, s_Skin.verticalScrollbar, s_Skin.scrollView);
        }

        public static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect,
                                              GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar)
        {
            return BeginScrollView(position, scrollPosition, viewRect, false, false, horizontalScrollbar,
                                   verticalScrollbar, s_Skin.scrollView);
        }

        public static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect,
                                              bool alwaysShowHorizontal, bool alwaysShowVertical,
                                              GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar)
        {
            return BeginScrollView(position, scrollPosition, viewRect, alwaysShowHorizontal, alwaysShowVertical,
                                   horizontalScrollbar, verticalScrollbar, s_Skin.scrollView);
        }

        public static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect,
                                              bool alwaysShowHorizontal, bool alwaysShowVertical,
                                              GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar,
                                              GUIStyle background)
        {
            GUIUtility.CheckOnGUI();
            int id = GUIUtility.GetControlID(s_ScrollViewHint, GUIFocusKind.Passive);
            ScrollAreaState state = (ScrollAreaState)GUIUtility.GetStateObject(typeof(ScrollAreaState), id);
            if (state.apply)
            {
                scrollPosition = state.scrollPosition;
                state.apply = false;
            }
            // NaN (a script's 0 / 0) would pass through the scrollbars' clamps
            // into the clip and every rectangle in the view: it scrolls to the
            // start instead. Infinities are kept; the bars clamp them to the
            // far end. A negative size is an empty area or empty content.
            if (float.IsNaN(scrollPosition.x))
                scrollPosition.x = 0;
            if (float.IsNaN(scrollPosition.y))
                scrollPosition.y = 0;
            position.width = NonNegative(position.width);
            position.height = NonNegative(position.height);
            viewRect.width = NonNegative(viewRect.width);
            viewRect.height = NonNegative(viewRect.height);
            state.position = position;
            state.scrollPosition = scrollPosition;
            state.visibleRect =
                new Rect(viewRect.x, viewRect.y,
                         position.width - verticalScrollbar.fixedWidth + verticalScrollbar.margin.left,
                         position.height - horizontalScrollbar.fixedHeight + horizontalScrollbar.margin.top);
            s_ScrollViewStates.Push(state);

            Rect clip = position;
            Event evt = Event.current;
            switch (evt.type)
            {
            case EventType.Layout:
                // The IDs the two scrollbars take in the other events.
                for (int bar = 0; bar < 2; ++bar)
                    ReserveScrollbarIDs();
                break;
            case EventType.Used:
                break;
            default:
            {
                bool needH = alwaysShowHorizontal;
                bool needV = alwaysShowVertical;
                if (needH || viewRect.width > clip.width)
                {
                    clip.height -= horizontalScrollbar.fixedHeight + horizontalScrollbar.margin.top;
                    needH = true;
                }
                if (needV || viewRect.height > clip.height)
                {
                    clip.width -= verticalScrollbar.fixedWidth + verticalScrollbar.margin.left;
                    needV = true;
                    // The vertical bar may leave too little width.
                    if (!needH && viewRect.width > clip.width)
                    {
                        clip.height -= horizontalScrollbar.fixedHeight + horizontalScrollbar.margin.top;
                        needH = true;
                    }
                }
                if (evt.type == EventType.Repaint && background != GUIStyle.none)
                    background.Draw(position, ContainsMouse(position), false, needH && needV, false);
                if (needH && horizontalScrollbar != GUIStyle.none)
                {
                    scrollPosition.x = HorizontalScrollbar(
                        new Rect(position.x, position.y + position.height - horizontalScrollbar.fixedHeight, clip.width,
                                 horizontalScrollbar.fixedHeight),
                        scrollPosition.x, clip.width, 0, viewRect.width, horizontalScrollbar);
                }
                else
                {
                    ReserveScrollbarIDs();
                    scrollPosition.x = 0;
                }
                if (needV)
                {
                    scrollPosition.y = VerticalScrollbar(
                        new Rect(clip.x + clip.width + verticalScrollbar.margin.left, clip.y,
                                 verticalScrollbar.fixedWidth, clip.height),
                        scrollPosition.y, clip.height, 0, viewRect.height, verticalScrollbar);
                }
                else
                {
                    ReserveScrollbarIDs();
                    scrollPosition.y = 0;
                }
                break;
            }
            }
            GUIClip.Push(clip, new Vector2(Mathf.Round(-scrollPosition.x - viewRect.x),
                                           Mathf.Round(-scrollPosition.y - viewRect.y)));
            state.screenOrigin = GUIClip.Unclip(new Vector2(0, 0));
            return scrollPosition;
        }

        // Negative and NaN sizes as 0.
        private static float NonNegative(float size)
        {
            return size > 0 ? size : 0;
        }

        // The three control IDs of a scrollbar that is not shown.
        private static void ReserveScrollbarIDs()
        {
            GUIUtility.GetControlID(s_SliderHint, GUIFocusKind.Passive);
            GUIUtility.GetControlID(s_RepeatButtonHint, GUIFocusKind.Passive);
            GUIUtility.GetControlID(s_RepeatButtonHint, GUIFocusKind.Passive);
        }

        // Scrolls by the wheel over the view; the new position takes effect at
        // the view's next begin, where the scrollbars clamp it.
        public static void EndScrollView()
        {
            if (s_ScrollViewStates.Count == 0)
                throw new InvalidOperationException("EndScrollView without a matching BeginScrollView");
            ScrollAreaState state = (ScrollAreaState)s_ScrollViewStates.Peek();
            GUIUtility.CheckOnGUI();
            Event evt = Event.current;
            GUIClip.Pop(evt, evt.type);
            s_ScrollViewStates.Pop();
            if (evt.type == EventType.ScrollWheel && state.position.ContainsPoint(evt.mousePosition))
            {
                state.scrollPosition.x += evt.delta.x * kScrollWheelStep;
                state.scrollPosition.y += evt.delta.y * kScrollWheelStep;
                state.apply = true;
                evt.Use();
            }
        }

        internal static ScrollAreaState GetTopScrollView()
        {
            return s_ScrollViewStates.Count != 0 ? (ScrollAreaState)s_ScrollViewStates.Peek() : null;
        }

        // Scrolls the innermost open scroll view so that the rectangle, in
        // the current clip space, becomes visible.
        public static void ScrollTo(Rect position)
        {
            ScrollAreaState view = GetTopScrollView();
            if (view == null)
                throw new NullReferenceException("ScrollTo needs an open scroll view");
            Rect onScreen = GUIClip.Unclip(position);
            view.ScrollTo(new Rect(onScreen.x - view.screenOrigin.x, onScreen.y - view.screenOrigin.y, onScreen.width,
                                   onScreen.height));
        }
    }
}
