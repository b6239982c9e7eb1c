using System;
using System.Collections;

namespace MirelEngine
{
    // One in-game window: what its last declaration gave, its place in the
    // front-to-back order and whether it was dragged.
    internal class GUIWindow : IComparable
    {
        internal GUIStyle style;
        internal ControlContent title = new ControlContent();
        internal GUI.WindowFunction func;
        internal GUISkin skin;
        internal Rect rect;
        // Smaller is in front.
        internal int depth;
        internal int id;
        // Declared since the last layout event.
        internal bool used;
        // Dragged since the last declaration.
        internal bool moved;
        internal bool forceRect;
        internal Color color;
        internal Color backgroundColor;
        internal Color contentColor;
        internal Matrix4x4 matrix;
        internal int hint;
        internal bool enabled;

        // The window whose function runs, else null.
        internal static GUIWindow current;

        // A new window goes behind the existing ones.
        internal GUIWindow(int id)
        {
            this.id = id;
            hint = ControlContent.StringHash("Window" + id);
            depth = GUIWindowList.current.windows.Count;
        }

        public int CompareTo(object other)
        {
            return depth - ((GUIWindow)other).depth;
        }

        // Runs the window's function in the window's clip and its own
        // control IDs; the focus flag, the clip and the current window are
        // restored also when the function throws.
        internal void Do()
        {
            GUIUtility.GetControlID(hint, GUIFocusKind.Passive);
            current = this;
            GUIClip.Push(rect);
            GUIStyle.showKeyboardFocus = GUI.s_FocusedWindow == id;
            try
            {
                func(id);
            }
            finally
            {
                GUIStyle.showKeyboardFocus = true;
                GUIClip.Pop(Event.current, Event.current.type);
                current = null;
            }
        }

        internal void LoadGUIState()
        {
            GUI.color = color;
            GUI.backgroundColor = backgroundColor;
            GUI.contentColor = contentColor;
            GUI.matrix = matrix;
            GUI.skin = skin;
            GUI.enabled = enabled;
        }
    }

    // The windows of one GUI, by window ID.
    internal class GUIWindowList
    {
        internal Hashtable windows = new Hashtable();

        // The list of the running pass.
        internal static GUIWindowList current = new GUIWindowList();
        // The lists of other containers than the game's own GUI.
        internal static Hashtable byContainer;

        internal GUIWindow Get(int id)
        {
            GUIWindow window = (GUIWindow)windows[id];
            if (window == null)
                Debug.LogError("There is no GUI window with the ID " + id);
            return window;
        }
    }

    // Where the pointer and the window were when a window drag began.
    internal class WindowDragState
    {
        internal Vector2 dragStartPos;
        internal Rect dragStartRect;
    }

    // Movable, focusable windows: declared in the GUI code, laid out and
    // drawn above it after it, and given input before it.
    public partial class GUI
    {
        public delegate void WindowFunction(int id);

        private static bool s_WindowsReordered;
        private static GUIWindowList s_GameWindowList;
        // The drag states of the windows' drag handles, by the handle's
        // control ID: apart from the other controls' state objects, so that
        // no other control's ID can take them.
        private static readonly Hashtable s_WindowDragStates = new Hashtable();
        private static readonly Rect s_WholeWindow = new Rect(0, 0, 10000, 10000);

        public static Rect Window(int id, Rect clientRect, WindowFunction func, string text)
        {
            return DoWindow(id, clientRect, func, ControlContent.Temp(text), s_Skin.window, true);
        }

        public static Rect Window(int id, Rect clientRect, WindowFunction func, Texture image)
        {
            return DoWindow(id, clientRect, func, ControlContent.Temp(image), s_Skin.window, true);
        }

        public static Rect Window(int id, Rect clientRect, WindowFunction func, ControlContent content)
        {
            return DoWindow(id, clientRect, func, content, s_Skin.window, true);
        }

        public static Rect Window(int id, Rect clientRect, WindowFunction func, string text, GUIStyle style)
        {
            return DoWindow(id, clientRect, func, ControlContent.Temp(text), style, true);
        }

        public static Rect Window(int id, Rect clientRect, WindowFunction func, Texture image, GUIStyle style)
        {
            return DoWindow(id, clientRect, func, ControlContent.Temp(image), style, true);
        }

        public static Rect Window(int id, Rect clientRect, WindowFunction func, ControlContent title, GUIStyle style)
        {
            return DoWindow(id, clientRect, func, title, style, true);
        }

        // Declares the window for this pass; its function runs later, when
        // the windows take their events. A dragged window keeps its dragged
        // rectangle for one declaration: the caller stores what comes back.
        internal static Rect DoWindow(int id, Rect clientRect, WindowFunction func, ControlContent title,
                                      GUIStyle style, bool forceRect)
        {
            GUIUtility.CheckOnGUI();
            GUIWindowList list = GUIWindowList.current;
            GUIWindow win = (GUIWindow)list.windows[id];
            if (win == null)
            {
                win = new GUIWindow(id);
                list.windows[id] = win;
                s_WindowsReordered = true;
            }
            if (!win.moved)
                win.rect = clientRect;
            win.moved = false;
            win.style = style;
            win.title.text = title.text;
            win.title.image = title.image;
            win.title.tooltip = title.tooltip;
            win.func = func;
            win.used = true;
            win.enabled = enabled;
            win.color = color;
            win.backgroundColor = backgroundColor;
            win.contentColor = contentColor;
            win.matrix = matrix;
            win.skin = s_Skin;
            win.forceRect = forceRect;
            return win.rect;
        }

        public static void DragWindow()
        {
            DragWindow(s_WholeWindow);
        }

        // Makes the rectangle, in the window's own space, a handle that
        // drags the current window.
        public static void DragWindow(Rect position)
        {
            GUIUtility.CheckOnGUI();
            GUIWindow win = GUIWindow.current;
            if (win == null)
            {
                Debug.LogError("GUI.DragWindow can only be called inside a window function");
                return;
            }
            int id = GUIUtility.GetControlID(GUIFocusKind.Passive);
            WindowDragState state = (WindowDragState)s_WindowDragStates[id];
            if (state == null)
            {
                state = new WindowDragState();
                s_WindowDragStates[id] = state;
            }
            Event evt = Event.current;
            switch (evt.FilteredTypeForControl(id))
            {
            case EventType.MouseDown:
                if (ContainsMouse(position) && GUIUtility.hotControl == 0)
                {
                    GUIUtility.hotControl = id;
                    evt.Use();
                    Vector2 corner = win.matrix.MultiplyPoint(new Vector3(win.rect.x, win.rect.y, 0));
                    state.dragStartPos = GUIClip.GetAbsoluteMousePosition() - corner;
                    state.dragStartRect = win.rect;
                }
                break;
            case EventType.MouseUp:
                if (GUIUtility.hotControl == id)
                {
                    GUIUtility.hotControl = 0;
                    evt.Use();
                }
                break;
            case EventType.MouseDrag:
                if (GUIUtility.hotControl == id)
                {
                    Vector3 p = win.matrix.inverse.MultiplyPoint(GUIClip.GetAbsoluteMousePosition() -
                                                                 state.dragStartPos);
                    win.rect = new Rect(p.x, p.y, state.dragStartRect.width, state.dragStartRect.height);
                    win.moved = true;
                    evt.Use();
                }
                break;
            }
        }

        public static void BringWindowToFront(int windowID)
        {
            GUIUtility.CheckOnGUI();
            GUIWindow win = GUIWindowList.current.Get(windowID);
            if (win == null)
                return;
            int front = 0;
            foreach (GUIWindow other in GUIWindowList.current.windows.Values)
                front = Math.Min(front, other.depth);
            win.depth = front - 1;
            s_WindowsReordered = true;
        }

        public static void BringWindowToBack(int windowID)
        {
            GUIUtility.CheckOnGUI();
            GUIWindow win = GUIWindowList.current.Get(windowID);
            if (win == null)
                return;
            int back = 0;
            foreach (GUIWindow other in GUIWindowList.current.windows.Values)
                back = Math.Max(back, other.depth);
            win.depth = back + 1;
            s_WindowsReordered = true;
        }

        public static void UnfocusWindow()
        {
            GUIUtility.CheckOnGUI();
            s_FocusedWindow = -1;
        }

        // The current list's windows, front to back.
        internal static ArrayList GetSortedWindows()
        {
            ArrayList sorted = new ArrayList(GUIWindowList.current.windows.Values);
            sorted.Sort();
            return sorted;
        }

        // The frontmost window under the mouse, each tried under its own
        // matrix (which stays set: the caller restores the matrix).
        internal static GUIWindow FindWindowUnderMouse()
        {
            foreach (GUIWindow win in GetSortedWindows())
            {
                matrix = win.matrix;
                if (win.rect.ContainsPoint(Event.current.mousePosition))
                    return win;
            }
            return null;
        }

        private static GUIWindow FocusedWindow()
        {
            return (GUIWindow)GUIWindowList.current.windows[s_FocusedWindow];
        }

        // Before a GUI's own code: the window under the mouse, or the focused
        // one, takes the event first. A mouse down focuses the window it hits
        // and brings it to the front.
        internal static void BeginWindows(Event evt, int skinMode, IDList idList, int containerKey)
        {
            GUIWindowList list;
            if (containerKey == 0)
            {
                if (s_GameWindowList == null)
                    s_GameWindowList = new GUIWindowList();
                list = s_GameWindowList;
            }
            else
            {
                if (GUIWindowList.byContainer == null)
                    GUIWindowList.byContainer = new Hashtable();
                list = (GUIWindowList)GUIWindowList.byContainer[containerKey];
                if (list == null)
                {
                    list = new GUIWindowList();
                    GUIWindowList.byContainer[containerKey] = list;
                }
            }
            GUIWindowList.current = list;
            GUILayoutCache savedLayout = SaveLayoutCache();
            Matrix4x4 savedMatrix = matrix;
            EventType type = Event.current.type;
            GUIWindow target = null;
            switch (type)
            {
            case EventType.Layout:
                foreach (GUIWindow win in list.windows.Values)
                    win.used = false;
                break;
            case EventType.MouseDown:
            {
                s_FocusedWindow = -1;
                foreach (GUIWindow win in GetSortedWindows())
                {
                    matrix = win.matrix;
                    if (win.rect.ContainsPoint(Event.current.mousePosition))
                    {
                        s_FocusedWindow = win.id;
                        win.depth = -1;
                        target = win;
                        break;
                    }
                }
                if (target != null || s_WindowsReordered)
                {
                    int depth = 0;
                    foreach (GUIWindow win in GetSortedWindows())
                        win.depth = depth++;
                    s_WindowsReordered = false;
                }
                break;
            }
            case EventType.MouseUp:
            case EventType.MouseDrag:
                target = GUIUtility.hotControl == 0 ? FindWindowUnderMouse() : FocusedWindow();
                break;
            case EventType.DragUpdated:
            case EventType.DragPerform:
            case kDragExitedEventType:
                target = FindWindowUnderMouse();
                break;
            case EventType.Repaint:
                return;
            default:
                target = FocusedWindow();
                break;
            }
            if (target != null)
            {
                target.LoadGUIState();
                IDList savedList = GUIUtility.s_CurrentIDList;
                bool isLayout = type == EventType.Layout;
                GUIUtility.SwitchIDList(idList, target.id, true, isLayout, true);
                try
                {
                    target.Do();
                }
                finally
                {
                    GUIUtility.SwitchIDList(savedList, 0, false, isLayout, false);
                }
                GUIUtility.SetDidGUIWindowsEatLastEvent(true);
            }
            matrix = savedMatrix;
            RestoreLayoutCache(savedLayout);
        }

        // The layout engine's working references, kept around the windows
        // so that the script's own tree is current again after them.
        private static GUILayoutCache SaveLayoutCache()
        {
            GUILayoutCache saved = new GUILayoutCache();
            saved.topLevel = GUILayoutEngine.current.topLevel;
            saved.layoutGroups = GUILayoutEngine.current.layoutGroups;
            saved.windows = GUILayoutEngine.current.windows;
            return saved;
        }

        private static void RestoreLayoutCache(GUILayoutCache saved)
        {
            GUILayoutEngine.current.topLevel = saved.topLevel;
            GUILayoutEngine.current.layoutGroups = saved.layoutGroups;
            GUILayoutEngine.current.windows = saved.windows;
        }

        // The third drag event kind: a drag that left the GUI.
        private const EventType kDragExitedEventType = (EventType)15;

        // After a GUI's own code: on layout the declared windows run and the
        // undeclared ones are dropped; on repaint the windows are drawn back
        // to front over that GUI, each frame and then its function.
        internal static void EndWindows(IDList idList)
        {
            GUILayoutCache savedLayout = SaveLayoutCache();
            try
            {
                DoEndWindows(idList);
            }
            finally
            {
                RestoreLayoutCache(savedLayout);
            }
        }

        private static void DoEndWindows(IDList idList)
        {
            ResetGUIState();
            GUIWindowList list = GUIWindowList.current;
            IDList savedList = GUIUtility.s_CurrentIDList;
            switch (Event.current.type)
            {
            case EventType.Layout:
            {
                Hashtable declared = new Hashtable();
                try
                {
                    foreach (GUIWindow win in new ArrayList(list.windows.Values))
                    {
                        if (!win.used)
                            continue;
                        // A window declared with its size keeps exactly that
                        // size in its layout.
                        GUILayoutConstraint[] size = null;
                        if (win.forceRect)
                            size = new GUILayoutConstraint[] { GUILayout.Width(win.rect.width),
                                                               GUILayout.Height(win.rect.height) };
                        GUILayoutEngine.BeginWindow(win.id, win.style, size);
                        win.LoadGUIState();
                        GUIUtility.SwitchIDList(idList, win.id, true, true, true);
                        win.Do();
                        GUILayoutEngine.LayoutAll();
                        declared[win.id] = win;
                    }
                }
                finally
                {
                    GUIUtility.SwitchIDList(savedList, 0, false, true, false);
                }
                list.windows = declared;
                break;
            }
            case EventType.Repaint:
            {
                ArrayList sorted = GetSortedWindows();
                sorted.Reverse();
                try
                {
                    foreach (GUIWindow win in sorted)
                    {
                        win.LoadGUIState();
                        bool containsMouse = ContainsMouse(win.rect);
                        if (win.style != GUIStyle.none)
                            win.style.Draw(win.rect, win.title, containsMouse, false, s_FocusedWindow == win.id, false);
                        if (containsMouse)
                            GUIUtility.mouseUsed = true;
                        GUIUtility.SwitchIDList(idList, win.id, true, false, true);
                        win.Do();
                    }
                }
                finally
                {
                    GUIUtility.SwitchIDList(savedList, 0, false, false, false);
                }
                break;
            }
            }
        }
    }
}
