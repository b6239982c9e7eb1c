using System;
using System.Collections;
using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // Whether a control takes part in keyboard navigation.
    public enum GUIFocusKind
    {
        Native = 0,
        Keyboard = 1,
        Passive = 2,
    }

    // Where a tab search is: before the keyboard control, on it, past the
    // one after it.
    internal enum GUITabSearchState
    {
        Idle = 0,
        BeforeKeyboardControl = 1,
        OnKeyboardControl = 2,
        AfterNextControl = 3,
    }

    // A state object told when its control gains or loses keyboard focus.
    public interface IGUIFocusable
    {
        void OnFocus();
        void OnLostFocus();
    }

    // A named control: where it lives and whose GUI drew it.
    internal sealed class GUIFocusRecord
    {
        internal int windowID;
        internal int controlID;
        internal int scriptInstanceID;

        internal GUIFocusRecord(int controlID)
        {
            windowID = GUIWindowCurrentID();
            this.controlID = controlID;
            scriptInstanceID = GUIUtility.s_OriginalID;
        }

        // The window whose function runs, -1 outside windows.
        private static int GUIWindowCurrentID()
        {
            return GUIWindow.current != null ? GUIWindow.current.id : -1;
        }

        internal void Focus()
        {
            GUIUtility.keyboardControl = controlID;
            GUI.FocusWindow(windowID);
            GUIUtility.SetKeyboardScriptInstanceID(scriptInstanceID);
        }
    }

    // The global state of the immediate-mode GUI and the brackets of every
    // GUI pass, which the engine calls around a script's OnGUI.
    public partial class GUIUtility
    {
        internal static readonly Rect s_DummyRect = new Rect(0, 0, 1, 1);
        internal static object s_FocusScrollView;
        internal static Hashtable s_FocusRects = new Hashtable();
        internal static int s_TabSearchState;
        internal static int s_First, s_Previous, s_Next, s_Last;
        internal static IDList s_CurrentIDList;
        internal static int s_HotControl;
        internal static int s_SkinMode;
        internal static int s_OriginalID;
        internal static bool s_InsideGUIPass;
        internal static Vector2 s_ScreenOffset;

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void SetHasKeyboardControl(bool value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern bool GetMouseUsed();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void SetMouseUsed(bool used);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void SetDidGUIWindowsEatLastEvent(bool ate);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void SetKeyboardScriptInstanceID(int instanceID);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern bool CurrentScriptHasKeyboardFocus();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern int GetKeyboardDirection();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void SetKeyboardDirection(int direction);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern IDList GetInGameWindowsIDList();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern Object Internal_LoadSkin(int index);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_ExitGUI();

        public static extern string systemCopyBuffer
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        internal static extern bool textFieldInput
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_get_textFieldCursorPos(out Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_set_textFieldCursorPos(ref Vector2 value);

        internal static extern string compositionString
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        internal static Vector2 textFieldCursorPos
        {
            get
            {
                Vector2 value;
                INTERNAL_get_textFieldCursorPos(out value);
                return value;
            }
            set { INTERNAL_set_textFieldCursorPos(ref value); }
        }

        public static int hotControl
        {
            get { return s_HotControl; }
            set { s_HotControl = value; }
        }

        // Setting it tells the old control's focusable state object that it
        // lost focus before telling the new one's that it gained it.
        public static int keyboardControl
        {
            get { return s_KeyboardControl; }
            set
            {
                IGUIFocusable old = IDList.StateObjectFor(s_KeyboardControl) as IGUIFocusable;
                if (old != null)
                    old.OnLostFocus();
                s_KeyboardControl = value;
                SetKeyboardScriptInstanceID(s_OriginalID);
                IGUIFocusable focused = IDList.StateObjectFor(value) as IGUIFocusable;
                if (focused != null)
                    focused.OnFocus();
            }
        }

        public static bool mouseUsed
        {
            get { return GetMouseUsed(); }
            set { SetMouseUsed(value); }
        }

        public static int scriptInstanceID
        {
            get { return s_OriginalID; }
        }

        // --- control IDs ---

        public static int GetControlID(GUIFocusKind focus)
        {
            return s_CurrentIDList.GetNext(0, focus);
        }

        public static int GetControlID(int hint, GUIFocusKind focus)
        {
            return s_CurrentIDList.GetNext(hint, focus);
        }

        public static int GetControlID(ControlContent contents, GUIFocusKind focus)
        {
            return s_CurrentIDList.GetNext(contents.TextHash(), focus);
        }

        public static int GetControlID(GUIFocusKind focus, Rect position)
        {
            return s_CurrentIDList.GetNext(0, focus, position);
        }

        public static int GetControlID(int hint, GUIFocusKind focus, Rect position)
        {
            return s_CurrentIDList.GetNext(hint, focus, position);
        }

        public static int GetControlID(ControlContent contents, GUIFocusKind focus, Rect position)
        {
            return s_CurrentIDList.GetNext(contents.TextHash(), focus, position);
        }

        public static object GetStateObject(Type t, int controlID)
        {
            return s_CurrentIDList.GetStateObject(t, controlID);
        }

        public static object QueryStateObject(Type t, int controlID)
        {
            return s_CurrentIDList.QueryStateObject(t, controlID);
        }

        internal static void SkipToControlID(int id)
        {
            s_CurrentIDList.SkipToControlID(id);
        }

        // --- focus ---

        internal static void FocusControl(string name)
        {
            GUIFocusRecord record = IDList.s_NamedControls[name] as GUIFocusRecord;
            if (record != null && record.controlID != keyboardControl)
                record.Focus();
        }

        internal static string GetNameOfFocusedControl()
        {
            if (keyboardControl < 0)
                return "";
            foreach (DictionaryEntry entry in IDList.s_NamedControls)
                if (((GUIFocusRecord)entry.Value).controlID == keyboardControl)
                    return (string)entry.Key;
            return "";
        }

        internal static void SetNextControlName(string name)
        {
            IDList.s_NextName = name;
        }

        internal static void MoveFocus(int from, bool forward, bool mayLeave)
        {
            ArrayList list = s_CurrentIDList.m_Focusable;
            int n = from == -1 ? -1 : list.IndexOf(from);
            if (n == -1)
                n = forward ? -1 : list.Count;
            n += forward ? 1 : -1;
            if (n >= list.Count)
            {
                if (mayLeave)
                {
                    SetKeyboardDirection(1);
                    return;
                }
                if (list.Count > 0)
                    keyboardControl = (int)list[0];
            }
            else if (n < 0)
            {
                if (mayLeave)
                {
                    SetKeyboardDirection(-1);
                    return;
                }
                if (list.Count > 0)
                    keyboardControl = (int)list[list.Count - 1];
            }
            else
            {
                keyboardControl = (int)list[n];
            }
        }

        // Moves the focus on and scrolls the view that held the focused
        // control so that the newly focused one shows.
        public static void MoveKeyboardFocus(bool forward)
        {
            int old = keyboardControl;
            MoveFocus(old, forward, true);
            if (keyboardControl == old)
                return;
            ScrollAreaState view = s_FocusScrollView as ScrollAreaState;
            object rectangle = s_FocusRects[keyboardControl];
            if (view != null && rectangle != null)
                view.ScrollTo((Rect)rectangle);
        }

        internal static void HandleTabKey()
        {
            Event evt = Event.current;
            if (evt.rawType != EventType.KeyDown || evt.keyCode != KeyCode.Tab)
                return;
            if (s_CurrentIDList.m_Focusable.Contains(keyboardControl))
                MoveFocus(keyboardControl, !evt.shift, false);
        }

        // --- points and the matrix ---

        public static Vector2 GUIToScreenPoint(Vector2 guiPoint)
        {
            Vector2 p = GUIClip.Unclip(guiPoint);
            return new Vector2(p.x + s_ScreenOffset.x, p.y + s_ScreenOffset.y);
        }

        public static Vector2 ScreenToGUIPoint(Vector2 screenPoint)
        {
            Vector2 p = GUIClip.Clip(screenPoint);
            return new Vector2(p.x - s_ScreenOffset.x, p.y - s_ScreenOffset.y);
        }

        public static void RotateAroundPivot(float angle, Vector2 pivotPoint)
        {
            Matrix4x4 m = GUI.matrix;
            GUI.matrix = Matrix4x4.identity;
            Vector2 p = GUIClip.Unclip(pivotPoint);
            Vector3 pivot = new Vector3(p.x, p.y, 0);
            Vector3 one = new Vector3(1, 1, 1);
            GUI.matrix = Matrix4x4.TRS(pivot, Quaternion.AngleAxis(angle, new Vector3(0, 0, 1)), one) *
                         Matrix4x4.TRS(new Vector3(-p.x, -p.y, 0), Quaternion.identityRotation, one) * m;
        }

        public static void ScaleAroundPivot(Vector2 scale, Vector2 pivotPoint)
        {
            Matrix4x4 m = GUI.matrix;
            Vector2 p = GUIClip.Unclip(pivotPoint);
            Vector3 one = new Vector3(1, 1, 1);
            GUI.matrix = Matrix4x4.TRS(new Vector3(p.x, p.y, 0), Quaternion.identityRotation,
                                       new Vector3(scale.x, scale.y, 1)) *
                         Matrix4x4.TRS(new Vector3(-p.x, -p.y, 0), Quaternion.identityRotation, one) * m;
        }

        public static void ExitGUI()
        {
            throw new GUIExitException();
        }

        // --- skins ---

        // Null while the data holds no built-in skin.
        internal static GUISkin GetDefaultSkin()
        {
            return LoadSkin(s_SkinMode);
        }

        internal static GUISkin LoadSkin(int index)
        {
            return (GUISkin)Internal_LoadSkin(index);
        }

        internal static void CheckOnGUI()
        {
            if (!s_InsideGUIPass)
                throw new ArgumentException("You can only call GUI functions from inside OnGUI.");
        }

        internal static void ClearFocusRectangles()
        {
            s_FocusRects.Clear();
            s_FocusScrollView = null;
        }

        internal static void SwitchIDList(IDList list, int id, bool isWindow, bool isLayout, bool reset)
        {
            s_CurrentIDList = list;
            GUILayoutEngine.SelectIDList(id, isWindow);
            if (reset && list != null)
                IDList.Reset(list, isLayout);
        }

        // --- the pass bracket ---

        internal static void BeginGUI(Event evt, int skinMode, int instanceID, bool useLayout, IDList idList)
        {
            s_InsideGUIPass = true;
            s_SkinMode = skinMode;
            s_OriginalID = instanceID;
            GUI.skin = null;
            Event.current = evt;
            GUI.lastTooltip = "";
            GUI.ResetGUIState();
            GUIClip.Begin(evt, evt.type);
            SwitchIDList(idList, instanceID, false, evt.type == EventType.Layout, true);
            if (useLayout)
                GUILayoutEngine.Begin(instanceID);
            GUI.changed = false;
        }

        internal static void EndGUI(bool layout, bool windows, IDList idList)
        {
            s_CurrentIDList = idList;
            try
            {
                if (layout && Event.current.type == EventType.Layout)
                    GUILayoutEngine.Layout();
                if (windows)
                    GUI.EndWindows(GetInGameWindowsIDList());
                SwitchIDList(idList, s_OriginalID, false, false, true);
                GUIClip.End(Event.current.type);
            }
            finally
            {
                Event.current = null;
                Internal_ExitGUI();
                s_InsideGUIPass = false;
                s_CurrentIDList = null;
            }
        }

        // Any exception ends the clip stack and the pass, so that the next
        // pass starts balanced; only the exit exception counts as handled.
        internal static bool EndGUIFromException(Exception exception)
        {
            if (exception == null)
                return false;
            try
            {
                GUIClip.EndThroughException();
            }
            finally
            {
                Internal_ExitGUI();
                s_InsideGUIPass = false;
                s_CurrentIDList = null;
            }
            return exception is GUIExitException || exception.InnerException is GUIExitException;
        }

        // --- keyboard navigation between scripts ---

        internal static void BeginTabControlSearch()
        {
            s_First = s_Previous = s_Next = s_Last = 0;
            s_TabSearchState = (int)GUITabSearchState.BeforeKeyboardControl;
        }

        internal static void EndTabControlSearch(int direction)
        {
            if (s_TabSearchState == (int)GUITabSearchState.Idle)
                Debug.LogError("EndTabControlSearch without a tab search: " + direction);
            if (direction == 1)
            {
                if (s_TabSearchState == 1 || s_TabSearchState == 2)
                    s_KeyboardControl = s_First;
                else if (s_TabSearchState == 3)
                    s_KeyboardControl = s_Next;
                else
                    Debug.Log("Tab search ended in state " + s_TabSearchState);
            }
            else if (direction == -1)
            {
                // Backward from the first control lands on the control
                // recorded as last, which is only recorded past the control
                // after the keyboard control: with fewer such controls, and
                // whenever the keyboard control was not met, it is 0.
                if (s_TabSearchState == 1)
                    s_KeyboardControl = s_Last;
                else if (s_TabSearchState == 2 || s_TabSearchState == 3)
                    s_KeyboardControl = s_Previous != 0 ? s_Previous : s_Last;
                else
                    Debug.Log("Tab search ended in state " + s_TabSearchState);
            }
        }

        // A focusable control met by a key-down pass during a tab search.
        internal static void RecordForTabSearch(int id)
        {
            switch (s_TabSearchState)
            {
            case 1:
                if (s_First == 0)
                    s_First = id;
                if (id == s_KeyboardControl)
                    s_TabSearchState = 2;
                else
                    s_Previous = id;
                break;
            case 2:
                s_Next = id;
                s_TabSearchState = 3;
                break;
            case 3:
                s_Last = id;
                break;
            }
        }
    }
}
