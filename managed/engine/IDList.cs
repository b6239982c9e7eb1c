using System;
using System.Collections;
using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // The control IDs of one script's GUI (or of the in-game windows): the
    // same hints asked for in the same order get the same IDs in every
    // event of a frame. Key-down passes also list the focusable controls in
    // order, for keyboard navigation.
    public partial class IDList
    {
        internal static Hashtable s_StateObjects = new Hashtable();
        internal static Hashtable s_NamedControls = new Hashtable();
        internal static string s_NextName;

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void ResetIdx(IDList list);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int CalculateNextFromHintList(IDList list, int hint);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_SkipToControlID(IDList list, int controlID);

        public int GetNext(int hint, GUIFocusKind focus)
        {
            return GetNext(hint, focus, GUIUtility.s_DummyRect);
        }

        public int GetNext(int hint, GUIFocusKind focus, Rect position)
        {
            Event evt = Event.current;
            if (evt != null && evt.type == EventType.Used)
                return -1;
            int id = CalculateNextFromHintList(this, hint);
            if (s_NextName != null)
            {
                s_NamedControls[s_NextName] = new GUIFocusRecord(id);
                s_NextName = null;
            }
            if (evt == null || evt.type == EventType.Layout || evt.rawType != EventType.KeyDown || !GUI.enabled)
                return id;
            if (focus == GUIFocusKind.Keyboard)
            {
                m_Focusable.Add(id);
                GUIUtility.RecordForTabSearch(id);
            }
            if (!position.Equals(GUIUtility.s_DummyRect))
            {
                // The view that holds the focused control is the one that
                // scrolls when the focus moves on.
                if (id == GUIUtility.keyboardControl)
                    GUIUtility.s_FocusScrollView = GUI.GetTopScrollView();
                GUIUtility.s_FocusRects[id] = position;
            }
            return id;
        }

        public void SkipToControlID(int controlID)
        {
            Internal_SkipToControlID(this, controlID);
        }

        internal static void Reset(IDList list, bool clear)
        {
            if (list == null)
                Debug.LogError("GUI control-ID list is missing");
            else if (list.m_Focusable == null)
                Debug.LogError("GUI control-ID list has no focusable list");
            ResetIdx(list);
            if (clear)
                list.m_Focusable.Clear();
        }

        internal object GetStateObject(Type t, int controlID)
        {
            object o = s_StateObjects[controlID];
            if (o == null || o.GetType() != t)
            {
                if (o != null)
                    Debug.LogWarning("GUI state object of control " + controlID + " replaced: a " + o.GetType().Name +
                                     " by a " + t.Name);
                o = Activator.CreateInstance(t);
                s_StateObjects[controlID] = o;
            }
            return o;
        }

        internal object QueryStateObject(Type t, int controlID)
        {
            object o = s_StateObjects[controlID];
            return t.IsInstanceOfType(o) ? o : null;
        }

        internal static object StateObjectFor(int controlID)
        {
            return s_StateObjects[controlID];
        }
    }
}
