using System;
using System.Collections;

namespace MirelEngine
{
    // Keeps the automatic-layout trees between the events of a frame: the
    // layout event builds each tree afresh and sizes it, every later event
    // reuses it so that each control finds the rectangle made for it. Trees
    // belong to scripts (by instance ID) and to windows (by window ID), in
    // two separate tables, and stay for the life of the process.
    public static class GUILayoutEngine
    {
        private static Hashtable s_StoredLayouts = new Hashtable();
        private static Hashtable s_StoredWindows = new Hashtable();
        // The working references: the three fields of the selected tree.
        internal static GUILayoutCache current = new GUILayoutCache();
        private static GUIStyle s_SpaceStyle = new GUIStyle();

        // Marks spaces in a stack; it never stretches in width.
        public static GUIStyle spaceStyle
        {
            get
            {
                s_SpaceStyle.stretchWidth = false;
                return s_SpaceStyle;
            }
        }

        public static GUILayoutCache SelectIDList(int id, bool isWindow)
        {
            Hashtable table = isWindow ? s_StoredWindows : s_StoredLayouts;
            GUILayoutCache cache = (GUILayoutCache)table[id];
            if (cache == null)
            {
                cache = new GUILayoutCache();
                table[id] = cache;
            }
            current.topLevel = cache.topLevel;
            current.layoutGroups = cache.layoutGroups;
            current.windows = cache.windows;
            return cache;
        }

        public static void Begin(int instanceID)
        {
            GUILayoutCache cache = SelectIDList(instanceID, false);
            Open(cache);
        }

        public static void BeginWindow(int windowID, GUIStyle style, GUILayoutConstraint[] constraints)
        {
            GUILayoutCache cache = SelectIDList(windowID, true);
            if (Open(cache))
            {
                current.topLevel.style = style;
                current.topLevel.windowID = windowID;
                if (constraints != null)
                    current.topLevel.ApplyOptions(constraints);
            }
        }

        // In the layout event a new root (and window holder) replaces the
        // tree; in any other event the tree sized in the last layout event
        // is handed out again from its first child. Stacks a thrown pass
        // left open are closed, so that each pass starts at the root.
        private static bool Open(GUILayoutCache cache)
        {
            if (Event.current.type == EventType.Layout)
            {
                cache.topLevel = current.topLevel = new GUILayoutStack();
                current.layoutGroups.Clear();
                current.layoutGroups.Push(current.topLevel);
                cache.windows = current.windows = new GUILayoutStack();
                return true;
            }
            current.topLevel = cache.topLevel;
            current.layoutGroups = cache.layoutGroups;
            current.windows = cache.windows;
            current.layoutGroups.Clear();
            current.layoutGroups.Push(current.topLevel);
            current.topLevel.ResetCursor();
            current.windows.ResetCursor();
            return false;
        }

        public static void Layout()
        {
            if (Event.current.type == EventType.Layout)
                LayoutAll();
        }

        public static void LayoutAll()
        {
            GUILayoutStack root = current.topLevel;
            if (root.windowID == -1)
            {
                root.CalcWidth();
                root.SetHorizontal(0, Mathf.Min((float)Screen.width, root.maxWidth));
                root.CalcHeight();
                root.SetVertical(0, Mathf.Min((float)Screen.height, root.maxHeight));
            }
            else
            {
                LayoutSingleGroup(root);
            }
            LayoutFreeGroup(current.windows);
        }

        public static void LayoutFreeGroup(GUILayoutStack stack)
        {
            foreach (GUILayoutItem child in stack.entries)
                LayoutSingleGroup((GUILayoutStack)child);
            stack.ResetCursor();
        }

        // A stack sized on its own: its natural size within the bounds its
        // constraints left, at the place it already has.
        public static void LayoutSingleGroup(GUILayoutStack stack)
        {
            float minW = stack.minWidth, maxW = stack.maxWidth;
            stack.CalcWidth();
            stack.SetHorizontal(stack.rect.x, Mathf.Clamp(stack.maxWidth, minW, maxW));
            float minH = stack.minHeight, maxH = stack.maxHeight;
            stack.CalcHeight();
            stack.SetVertical(stack.rect.y, Mathf.Clamp(stack.maxHeight, minH, maxH));
        }
    }
}
