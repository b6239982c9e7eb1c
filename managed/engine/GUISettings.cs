using System;
using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // Text-editing settings of a skin: click selection, cursor and selection
    // colours and the cursor's flash speed.
    [Serializable]
    [SerializePrivateVariables]
    public sealed class GUISettings
    {
        internal bool m_DoubleClickSelectsWord = true;
        internal bool m_TripleClickSelectsLine = true;
        internal Color m_CursorColor = new Color(1, 1, 1, 1);
        internal float m_CursorFlashSpeed = -1;
        internal Color m_SelectionColor = new Color(0.5f, 0.5f, 1, 1);

        private static GUISettings s_Default;

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern float Internal_GetCursorFlashSpeed();

        public bool doubleClickSelectsWord
        {
            get { return m_DoubleClickSelectsWord; }
            set { m_DoubleClickSelectsWord = value; }
        }

        public bool tripleClickSelectsLine
        {
            get { return m_TripleClickSelectsLine; }
            set { m_TripleClickSelectsLine = value; }
        }

        public Color cursorColor
        {
            get { return m_CursorColor; }
            set { m_CursorColor = value; }
        }

        // Seconds per blink cycle; a negative value takes the engine's.
        public float cursorFlashSpeed
        {
            get { return m_CursorFlashSpeed >= 0 ? m_CursorFlashSpeed : Internal_GetCursorFlashSpeed(); }
            set { m_CursorFlashSpeed = value; }
        }

        public Color selectionColor
        {
            get { return m_SelectionColor; }
            set { m_SelectionColor = value; }
        }

        // The settings the styles draw cursors and selections with.
        internal static GUISettings Current()
        {
            if (s_Default == null)
                s_Default = new GUISettings();
            return s_Default;
        }
    }
}
