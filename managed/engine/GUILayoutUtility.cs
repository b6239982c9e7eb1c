using System;

namespace MirelEngine
{
    // How automatic-layout controls get their rectangles. In the layout
    // event each control adds an item (or a stack, for a group) to the open
    // stack of the current tree and gets a placeholder rectangle; in every
    // later event of the frame it takes the next item of the open stack and
    // the rectangle the layout event computed for it.
    public static class GUILayoutUtility
    {
        private static readonly Rect s_LayoutRect = new Rect(0, 0, 1, 1);

        private static GUILayoutStack TopGroup()
        {
            GUIUtility.CheckOnGUI();
            return GUILayoutEngine.current.layoutGroups.Peek();
        }

        // The next item of the open stack in an event after the layout
        // event; a pass that draws other controls than its layout event did
        // is refused with the place where the two parted.
        private static GUILayoutItem NextItem(GUILayoutStack group)
        {
            if (group.cursor >= group.entries.Count)
                throw new ArgumentException("GUI layout: control " + group.cursor + " asked for in a group of " +
                                            group.entries.Count + " in the " + Event.current.type +
                                            " event; the layout event drew fewer controls");
            return group.entries[group.cursor++];
        }

        // The rectangle of a control showing content in a style.
        public static Rect GetRect(ControlContent content, GUIStyle style, GUILayoutOption[] options)
        {
            GUILayoutStack group = TopGroup();
            if (Event.current.type == EventType.Layout)
            {
                Vector2 size = style.CalcSize(content);
                GUILayoutItem item = new GUILayoutItem(size.x, size.x, size.y, size.y, style);
                item.ApplyOptions(options);
                group.entries.Add(item);
                return s_LayoutRect;
            }
            return NextItem(group).rect;
        }

        // The rectangle of an item of a given size; width and height of 0
        // with a stretching style take what is left.
        public static Rect GetRect(float width, float height, GUIStyle style, GUILayoutOption[] options)
        {
            GUILayoutStack group = TopGroup();
            if (Event.current.type == EventType.Layout)
            {
                GUILayoutItem item = new GUILayoutItem(width, width, height, height, style);
                item.ApplyOptions(options);
                group.entries.Add(item);
                return s_LayoutRect;
            }
            return NextItem(group).rect;
        }

        // Opens a stack of the given kind (a GUILayoutStack or a class
        // derived from it) inside the open one.
        public static GUILayoutStack BeginLayoutGroup(GUIStyle style, GUILayoutOption[] options, Type layoutType)
        {
            GUILayoutStack group = TopGroup();
            GUILayoutStack stack;
            if (Event.current.type == EventType.Layout)
            {
                stack = (GUILayoutStack)Activator.CreateInstance(layoutType);
                stack.style = style != null ? style : GUIStyle.none;
                stack.ApplyOptions(options);
                group.entries.Add(stack);
            }
            else
            {
                stack = NextItem(group) as GUILayoutStack;
                if (stack == null || stack.GetType() != layoutType)
                    throw new ArgumentException("GUI layout: a group opened in the " + Event.current.type +
                                                " event where the layout event drew another control");
                stack.ResetCursor();
            }
            GUILayoutEngine.current.layoutGroups.Push(stack);
            return stack;
        }

        public static void EndLayoutGroup()
        {
            GUIUtility.CheckOnGUI();
            if (GUILayoutEngine.current.layoutGroups.Count <= 1)
            {
                Debug.LogError("GUI layout: a group ended that was never begun");
                return;
            }
            GUILayoutEngine.current.layoutGroups.Pop();
        }

        // A space of the given size along the open stack, or a flexible
        // space that takes what the stack has left.
        internal static void Space(float pixels, bool flexible)
        {
            GUILayoutStack group = TopGroup();
            if (Event.current.type != EventType.Layout)
            {
                NextItem(group);
                return;
            }
            GUIStyle space = GUILayoutEngine.spaceStyle;
            GUILayoutItem item;
            if (group.isVertical)
            {
                item = new GUILayoutItem(0, 0, pixels, pixels, space);
                if (flexible)
                    item.stretchHeight = 1;
            }
            else
            {
                item = new GUILayoutItem(pixels, pixels, 0, 0, space);
                if (flexible)
                    item.stretchWidth = 1;
            }
            group.entries.Add(item);
        }
    }
}
