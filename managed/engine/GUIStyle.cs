using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace MirelEngine
{
    // One interaction state of a style: its background and text colour. A
    // change re-applies the owning style, so that its native copy follows.
    [StructLayout(LayoutKind.Sequential)]
    [Serializable]
    [SerializePrivateVariables]
    public sealed class GUIStyleLook
    {
        internal Texture2D m_Background;
        internal Color m_TextColor = new Color(0, 0, 0, 1);
        [NonSerialized]
        internal GUIStyle m_Owner;

        public Texture2D background
        {
            get { return m_Background; }
            set
            {
                m_Background = value;
                if (m_Owner != null)
                    m_Owner.Apply();
            }
        }

        public Color textColor
        {
            get { return m_TextColor; }
            set
            {
                m_TextColor = value;
                if (m_Owner != null)
                    m_Owner.Apply();
            }
        }
    }

    public partial class RectInsets
    {
        partial void NotifySourceStyle()
        {
            if (m_SourceStyle != null)
                m_SourceStyle.Apply();
        }
    }

    // How one kind of GUI element looks. The managed style is the master
    // copy; its native record (first field) holds what drawing and measuring
    // read, refreshed by Apply after every change.
    [StructLayout(LayoutKind.Sequential)]
    [Serializable]
    [SerializePrivateVariables]
    public partial class GUIStyle
    {
        internal IntPtr m_Ptr;
        internal string m_Name = "";
        internal GUIStyleLook m_Normal = new GUIStyleLook();
        internal GUIStyleLook m_Hover = new GUIStyleLook();
        internal GUIStyleLook m_Active = new GUIStyleLook();
        internal GUIStyleLook m_Focused = new GUIStyleLook();
        internal GUIStyleLook m_OnNormal = new GUIStyleLook();
        internal GUIStyleLook m_OnHover = new GUIStyleLook();
        internal GUIStyleLook m_OnActive = new GUIStyleLook();
        internal GUIStyleLook m_OnFocused = new GUIStyleLook();
        internal RectInsets m_Border = new RectInsets();
        internal RectInsets m_Padding = new RectInsets();
        internal RectInsets m_Margin = new RectInsets();
        internal RectInsets m_Overflow = new RectInsets();
        internal Font m_Font;
        internal int m_ImagePosition;
        internal int m_Alignment;
        internal bool m_WordWrap;
        internal int m_Clipping = 1;
        internal Vector2 m_ContentOffset;
        internal Vector2 m_ClipOffset;
        internal float m_FixedWidth;
        internal float m_FixedHeight;
        internal int m_FontSize;
        internal int m_FontStyle;
        internal bool m_StretchWidth = true;
        internal bool m_StretchHeight;

        private static GUIStyle s_None;
        internal static bool showKeyboardFocus = true;

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Init(GUIStyle style);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Cleanup(GUIStyle style);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_ApplyToCache(GUIStyle style);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_Draw(GUIStyle style, ref Rect position, string text, Texture image,
                                                 bool isHover, bool isActive, bool on, bool hasKeyboardFocus);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_DrawWithTextSelection(GUIStyle style, ref Rect position, string text,
                                                                  Texture image, bool isHover, bool isActive,
                                                                  bool on, bool hasKeyboardFocus,
                                                                  bool drawSelectionAsComposition, int firstSelected,
                                                                  int lastSelected, ref Color cursorColor,
                                                                  ref Color selectionColor);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Internal_DrawCursor(GUIStyle style, ref Rect position, string text,
                                                                     Texture image, int index, ref Color cursorColor);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_CalcSize(GUIStyle style, string text, Texture image, out Vector2 size);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_CalcMinMaxWidth(GUIStyle style, string text, Texture image,
                                                            out float minWidth, out float maxWidth);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Internal_GetCursorPixelPosition(GUIStyle style, ref Rect position,
                                                                                  string text, Texture image,
                                                                                  int index, out Vector2 point);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int INTERNAL_CALL_Internal_GetCursorStringIndex(GUIStyle style, ref Rect position,
                                                                              string text, Texture image,
                                                                              ref Vector2 point);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern float Internal_GetLineHeight(GUIStyle style);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern float Internal_GetCursorFlashOffset();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void SetDefaultFont(Font font);

        public GUIStyle()
        {
            Init(this);
            foreach (GUIStyleLook look in Looks())
                look.m_Owner = this;
            foreach (RectInsets insets in Insets())
                insets.m_SourceStyle = this;
            Apply();
        }

        ~GUIStyle()
        {
            Cleanup(this);
        }

        private GUIStyleLook[] Looks()
        {
            return new GUIStyleLook[] { m_Normal, m_Hover, m_Active, m_Focused, m_OnNormal, m_OnHover, m_OnActive,
                                        m_OnFocused };
        }

        private RectInsets[] Insets()
        {
            return new RectInsets[] { m_Border, m_Padding, m_Margin, m_Overflow };
        }

        public static GUIStyle none
        {
            get
            {
                if (s_None == null)
                    s_None = new GUIStyle();
                return s_None;
            }
        }

        public string name
        {
            get { return m_Name; }
            set { m_Name = value; }
        }

        public GUIStyleLook normal { get { return m_Normal; } }
        public GUIStyleLook hover { get { return m_Hover; } }
        public GUIStyleLook active { get { return m_Active; } }
        public GUIStyleLook focused { get { return m_Focused; } }
        public GUIStyleLook onNormal { get { return m_OnNormal; } }
        public GUIStyleLook onHover { get { return m_OnHover; } }
        public GUIStyleLook onActive { get { return m_OnActive; } }
        public GUIStyleLook onFocused { get { return m_OnFocused; } }
        public RectInsets border { get { return m_Border; } }
        public RectInsets padding { get { return m_Padding; } }
        public RectInsets margin { get { return m_Margin; } }
        public RectInsets overflow { get { return m_Overflow; } }

        public Font font
        {
            get { return m_Font; }
            set
            {
                m_Font = value;
                Apply();
            }
        }

        public int imagePosition
        {
            get { return m_ImagePosition; }
            set
            {
                m_ImagePosition = value;
                Apply();
            }
        }

        public int alignment
        {
            get { return m_Alignment; }
            set
            {
                m_Alignment = value;
                Apply();
            }
        }

        public bool wordWrap
        {
            get { return m_WordWrap; }
            set
            {
                m_WordWrap = value;
                Apply();
            }
        }

        public int clipping
        {
            get { return m_Clipping; }
            set
            {
                m_Clipping = value;
                Apply();
            }
        }

        public Vector2 contentOffset
        {
            get { return m_ContentOffset; }
            set
            {
                m_ContentOffset = value;
                Apply();
            }
        }

        public Vector2 clipOffset
        {
            get { return m_ClipOffset; }
            set
            {
                m_ClipOffset = value;
                Apply();
            }
        }

        public float fixedWidth
        {
            get { return m_FixedWidth; }
            set
            {
                m_FixedWidth = value;
                Apply();
            }
        }

        public float fixedHeight
        {
            get { return m_FixedHeight; }
            set
            {
                m_FixedHeight = value;
                Apply();
            }
        }

        public bool stretchWidth
        {
            get { return m_StretchWidth; }
            set { m_StretchWidth = value; }
        }

        public bool stretchHeight
        {
            get { return m_StretchHeight; }
            set { m_StretchHeight = value; }
        }

        public void Apply()
        {
            Internal_ApplyToCache(this);
        }

        public float lineHeight
        {
            get { return Mathf.Round(Internal_GetLineHeight(this)); }
        }

        public void Draw(Rect position, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
        {
            Internal_Draw(this, ref position, null, null, isHover, isActive, on, hasKeyboardFocus);
        }

        public void Draw(Rect position, ControlContent content, bool isHover, bool isActive, bool on,
                         bool hasKeyboardFocus)
        {
            Internal_Draw(this, ref position, content.text, content.image, isHover, isActive, on, hasKeyboardFocus);
        }

        public void Draw(Rect position, ControlContent content, int controlID)
        {
            Draw(position, content, controlID, false);
        }

        public void Draw(Rect position, ControlContent content, int controlID, bool on)
        {
            bool containsMouse = position.ContainsPoint(Event.current.mousePosition);
            bool inClip = containsMouse && GUIClip.enabled;
            int hot = GUIUtility.hotControl;
            bool isHover = inClip && (hot == controlID || hot == 0);
            if (inClip)
                GUIUtility.mouseUsed = true;
            bool isActive = controlID == hot && GUI.enabled && containsMouse;
            bool hasKeyboardFocus = controlID == GUIUtility.keyboardControl && GUI.enabled && showKeyboardFocus;
            Internal_Draw(this, ref position, content.text, content.image, isHover, isActive, on, hasKeyboardFocus);
        }

        public Vector2 CalcSize(ControlContent content)
        {
            Vector2 size;
            Internal_CalcSize(this, content.text, content.image, out size);
            return size;
        }

        public void CalcMinMaxWidth(ControlContent content, out float minWidth, out float maxWidth)
        {
            Internal_CalcMinMaxWidth(this, content.text, content.image, out minWidth, out maxWidth);
        }

        public Vector2 GetCursorPixelPosition(Rect position, ControlContent content, int cursorStringIndex)
        {
            Apply();
            Vector2 point;
            INTERNAL_CALL_Internal_GetCursorPixelPosition(this, ref position, content.text, content.image,
                                                          cursorStringIndex, out point);
            return point;
        }

        public int GetCursorStringIndex(Rect position, ControlContent content, Vector2 cursorPixelPosition)
        {
            Apply();
            return INTERNAL_CALL_Internal_GetCursorStringIndex(this, ref position, content.text, content.image,
                                                               ref cursorPixelPosition);
        }

        // The cursor shows for the first half of each flash cycle.
        private static Color CursorColor(GUISettings settings)
        {
            float speed = settings.cursorFlashSpeed;
            float t = Time.realtimeSinceStartup - Internal_GetCursorFlashOffset();
            if (speed == 0 || (t % speed) / speed < 0.5f)
                return settings.cursorColor;
            return new Color(0, 0, 0, 0);
        }

        public void DrawCursor(Rect position, ControlContent content, int controlID, int character)
        {
            Event evt = Event.current;
            if (evt.type != EventType.Repaint)
                return;
            Apply();
            Color cursorColor = CursorColor(GUISettings.Current());
            INTERNAL_CALL_Internal_DrawCursor(this, ref position, content.text, content.image, character,
                                              ref cursorColor);
        }

        public void DrawWithTextSelection(Rect position, ControlContent content, int controlID, int firstSelectedCharacter,
                                          int lastSelectedCharacter)
        {
            DrawWithTextSelection(position, content, controlID, firstSelectedCharacter, lastSelectedCharacter, false);
        }

        public void DrawWithTextSelection(Rect position, ControlContent content, int controlID, int firstSelectedCharacter,
                                          int lastSelectedCharacter, bool drawSelectionAsComposition)
        {
            GUISettings settings = GUISettings.Current();
            Color cursorColor = CursorColor(settings);
            Color selectionColor = settings.selectionColor;
            bool isHover = position.ContainsPoint(Event.current.mousePosition);
            bool isActive = controlID == GUIUtility.hotControl;
            bool hasKeyboardFocus = controlID == GUIUtility.keyboardControl && showKeyboardFocus;
            Internal_DrawWithTextSelection(this, ref position, content.text, content.image, isHover, isActive, false,
                                           hasKeyboardFocus, drawSelectionAsComposition, firstSelectedCharacter,
                                           lastSelectedCharacter, ref cursorColor, ref selectionColor);
        }

        public override string ToString()
        {
            return String.Format("GUIStyle '{0}'", m_Name);
        }
    }
}
