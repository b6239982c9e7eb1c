using System;
using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // The global state of the immediate-mode GUI and the brackets of every
    // GUI pass, which the engine calls around a script's OnGUI.
    public partial class GUIUtility
    {
        internal static int s_HotControl;
        internal static int s_SkinMode;
        internal static int s_OriginalID;
        internal static bool s_InsideGUIPass;
        internal static IDList s_CurrentIDList;
        internal static int s_TabSearchState;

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

        public static int keyboardControl
        {
            get { return s_KeyboardControl; }
            set
            {
                s_KeyboardControl = value;
                SetKeyboardScriptInstanceID(s_OriginalID);
            }
        }

        public static bool mouseUsed
        {
            get { return GetMouseUsed(); }
            set { SetMouseUsed(value); }
        }

        public static int GetControlID(int hint)
        {
            return s_CurrentIDList.GetNext(hint);
        }

        public static int GetControlID(ControlContent content)
        {
            return s_CurrentIDList.GetNext(content.TextHash());
        }

        public static void ExitGUI()
        {
            throw new GUIExitException();
        }

        internal static void BeginGUI(Event evt, int skinMode, int instanceID, bool useLayout, IDList idList)
        {
            s_InsideGUIPass = true;
            s_SkinMode = skinMode;
            s_OriginalID = instanceID;
            Event.current = evt;
            GUIClip.Begin(evt, evt.type);
            s_CurrentIDList = idList;
            if (idList != null)
                IDList.Reset(idList);
        }

        internal static void EndGUI(bool layout, bool windows, IDList idList)
        {
            s_CurrentIDList = idList;
            try
            {
                if (windows)
                    GUI.EndWindows(GetInGameWindowsIDList());
                if (idList != null)
                    IDList.Reset(idList);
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

        internal static bool EndGUIFromException(Exception exception)
        {
            if (exception == null)
                return false;
            if (!(exception is GUIExitException) && !(exception.InnerException is GUIExitException))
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
            return true;
        }

        internal static void BeginTabControlSearch()
        {
            s_TabSearchState = 1;
        }

        internal static void EndTabControlSearch(int direction)
        {
            s_TabSearchState = 0;
        }
    }
}
