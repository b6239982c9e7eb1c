using System;
using System.Collections.Generic;

namespace MirelEngine
{
    public delegate void GUISkinChangedCallback();

    // A font, twenty built-in styles in fixed slots, custom styles and the
    // text-editing settings; finds styles by name without regard to case.
    // The current skin is the one the GUI draws with.
    [Serializable]
    [SerializePrivateVariables]
    public sealed class GUISkin : ScriptableObject
    {
        internal Font m_Font;
        internal GUIStyle m_box;
        internal GUIStyle m_button;
        internal GUIStyle m_toggle;
        internal GUIStyle m_label;
        internal GUIStyle m_textField;
        internal GUIStyle m_textArea;
        internal GUIStyle m_window;
        internal GUIStyle m_horizontalSlider;
        internal GUIStyle m_horizontalSliderThumb;
        internal GUIStyle m_verticalSlider;
        internal GUIStyle m_verticalSliderThumb;
        internal GUIStyle m_horizontalScrollbar;
        internal GUIStyle m_horizontalScrollbarThumb;
        internal GUIStyle m_horizontalScrollbarLeftButton;
        internal GUIStyle m_horizontalScrollbarRightButton;
        internal GUIStyle m_verticalScrollbar;
        internal GUIStyle m_verticalScrollbarThumb;
        internal GUIStyle m_verticalScrollbarUpButton;
        internal GUIStyle m_verticalScrollbarDownButton;
        internal GUIStyle m_ScrollView;
        internal GUIStyle[] m_CustomStyles;
        internal GUISettings m_Settings = new GUISettings();
        [NonSerialized]
        private Dictionary<string, GUIStyle> m_Styles;

        private static GUIStyle ms_Error;
        internal static GUISkin current;
        internal static GUISkinChangedCallback m_SkinChanged;

        public GUISkin()
        {
            m_CustomStyles = new GUIStyle[1];
        }

        public Font font
        {
            get { return m_Font; }
            set
            {
                m_Font = value;
                if (current == this)
                    GUIStyle.SetDefaultFont(m_Font);
                Apply();
            }
        }

        public GUIStyle box { get { return m_box; } set { m_box = value; Apply(); } }
        public GUIStyle button { get { return m_button; } set { m_button = value; Apply(); } }
        public GUIStyle toggle { get { return m_toggle; } set { m_toggle = value; Apply(); } }
        public GUIStyle label { get { return m_label; } set { m_label = value; Apply(); } }
        public GUIStyle textField { get { return m_textField; } set { m_textField = value; Apply(); } }
        public GUIStyle textArea { get { return m_textArea; } set { m_textArea = value; Apply(); } }
        public GUIStyle window { get { return m_window; } set { m_window = value; Apply(); } }
        public GUIStyle horizontalSlider { get { return m_horizontalSlider; } set { m_horizontalSlider = value; Apply(); } }
        public GUIStyle horizontalSliderThumb
        {
            get { return m_horizontalSliderThumb; }
            set { m_horizontalSliderThumb = value; Apply(); }
        }
        public GUIStyle verticalSlider { get { return m_verticalSlider; } set { m_verticalSlider = value; Apply(); } }
        public GUIStyle verticalSliderThumb
        {
            get { return m_verticalSliderThumb; }
            set { m_verticalSliderThumb = value; Apply(); }
        }
        public GUIStyle horizontalScrollbar
        {
            get { return m_horizontalScrollbar; }
            set { m_horizontalScrollbar = value; Apply(); }
        }
        public GUIStyle horizontalScrollbarThumb
        {
            get { return m_horizontalScrollbarThumb; }
            set { m_horizontalScrollbarThumb = value; Apply(); }
        }
        public GUIStyle horizontalScrollbarLeftButton
        {
            get { return m_horizontalScrollbarLeftButton; }
            set { m_horizontalScrollbarLeftButton = value; Apply(); }
        }
        public GUIStyle horizontalScrollbarRightButton
        {
            get { return m_horizontalScrollbarRightButton; }
            set { m_horizontalScrollbarRightButton = value; Apply(); }
        }
        public GUIStyle verticalScrollbar
        {
            get { return m_verticalScrollbar; }
            set { m_verticalScrollbar = value; Apply(); }
        }
        public GUIStyle verticalScrollbarThumb
        {
            get { return m_verticalScrollbarThumb; }
            set { m_verticalScrollbarThumb = value; Apply(); }
        }
        public GUIStyle verticalScrollbarUpButton
        {
            get { return m_verticalScrollbarUpButton; }
            set { m_verticalScrollbarUpButton = value; Apply(); }
        }
        public GUIStyle verticalScrollbarDownButton
        {
            get { return m_verticalScrollbarDownButton; }
            set { m_verticalScrollbarDownButton = value; Apply(); }
        }
        public GUIStyle scrollView { get { return m_ScrollView; } set { m_ScrollView = value; Apply(); } }

        public GUIStyle[] customStyles
        {
            get { return m_CustomStyles; }
            set
            {
                m_CustomStyles = value;
                Apply();
            }
        }

        public GUISettings settings
        {
            get { return m_Settings; }
        }

        // The style given for names the skin does not hold: red text,
        // stretching in height.
        internal static GUIStyle error
        {
            get
            {
                if (ms_Error == null)
                    ms_Error = new GUIStyle();
                return ms_Error;
            }
        }

        internal void Apply()
        {
            BuildStyleCache();
        }

        private GUIStyle Slot(ref GUIStyle slot)
        {
            if (slot == null)
                slot = new GUIStyle();
            return slot;
        }

        private void BuildStyleCache()
        {
            GUIStyle[] slots = {
                Slot(ref m_box),
                Slot(ref m_button),
                Slot(ref m_toggle),
                Slot(ref m_label),
                Slot(ref m_window),
                Slot(ref m_textField),
                Slot(ref m_textArea),
                Slot(ref m_horizontalSlider),
                Slot(ref m_horizontalSliderThumb),
                Slot(ref m_verticalSlider),
                Slot(ref m_verticalSliderThumb),
                Slot(ref m_horizontalScrollbar),
                Slot(ref m_horizontalScrollbarThumb),
                Slot(ref m_horizontalScrollbarLeftButton),
                Slot(ref m_horizontalScrollbarRightButton),
                Slot(ref m_verticalScrollbar),
                Slot(ref m_verticalScrollbarThumb),
                Slot(ref m_verticalScrollbarUpButton),
                Slot(ref m_verticalScrollbarDownButton),
                Slot(ref m_ScrollView),
            };
            m_Styles = new Dictionary<string, GUIStyle>(StringComparer.OrdinalIgnoreCase);
            for (int i = 0; i < slots.Length; ++i)
            {
                string name = GUISkinNames.Slots[i, 1];
                slots[i].name = name;
                m_Styles[name] = slots[i];
            }
            if (m_CustomStyles != null)
                foreach (GUIStyle style in m_CustomStyles)
                    if (style != null)
                        m_Styles[style.name] = style;
            error.stretchHeight = true;
            error.normal.textColor = new Color(1, 0, 0, 1);
        }

        public GUIStyle FindStyle(string styleName)
        {
            if (this == null)
            {
                Debug.LogError("GUISkin is NULL");
                return null;
            }
            if (m_Styles == null)
                BuildStyleCache();
            GUIStyle style;
            return styleName != null && m_Styles.TryGetValue(styleName, out style) ? style : null;
        }

        public GUIStyle GetStyle(string styleName)
        {
            GUIStyle style = FindStyle(styleName);
            if (style != null)
                return style;
            Debug.LogWarning("Unable to find style '" + styleName + "' in skin '" + name + "' " +
                             (Event.current != null ? Event.current.type.ToString() : "<called outside OnGUI>"));
            return error;
        }

        internal void MakeCurrent()
        {
            current = this;
            GUIStyle.SetDefaultFont(m_Font);
            if (m_SkinChanged != null)
                m_SkinChanged();
        }
    }
}
