using System;
using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // How DrawTexture fits a texture into its rectangle.
    public enum ScaleMode
    {
        StretchToFill = 0,
        ScaleAndCrop = 1,
        ScaleToFit = 2,
    }

    // The immediate-mode GUI: its global settings and the simple controls.
    public partial class GUI
    {
        private static bool s_Enabled = true;
        private static Color s_Color = new Color(1, 1, 1, 1);
        private static Color s_BackgroundColor = new Color(1, 1, 1, 1);
        private static Color s_ContentColor = new Color(1, 1, 1, 1);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Internal_UpdateColors(ref Color color, ref Color backgroundColor,
                                                                       ref Color contentColor);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_SetEnabled(bool enabled);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void InternalRepaintEditorWindow();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void InitializeGUIClipTexture();

        // The material images and backgrounds are drawn with: it multiplies
        // them by the clip texture.
        public static extern Material blendMaterial
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static extern Material blitMaterial
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static extern int depth
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        internal static extern bool usePageScrollbars
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static bool enabled
        {
            get { return s_Enabled; }
            set
            {
                s_Enabled = value;
                Internal_SetEnabled(value);
            }
        }

        public static Color color
        {
            get { return s_Color; }
            set
            {
                s_Color = value;
                UpdateColors();
            }
        }

        public static Color backgroundColor
        {
            get { return s_BackgroundColor; }
            set
            {
                s_BackgroundColor = value;
                UpdateColors();
            }
        }

        public static Color contentColor
        {
            get { return s_ContentColor; }
            set
            {
                s_ContentColor = value;
                UpdateColors();
            }
        }

        private static void UpdateColors()
        {
            INTERNAL_CALL_Internal_UpdateColors(ref s_Color, ref s_BackgroundColor, ref s_ContentColor);
        }

        // --- state of the GUI pass ---

        private static GUISkin s_Skin;
        private static bool s_Changed;
        private static string s_KeyboardTooltip = "";
        private static string s_LastTooltip = "";
        private static string s_MouseTooltip = "";
        private static Rect s_TooltipRect;
        internal static int s_FocusedWindow = -1;

        // Each control kind numbers its controls with a hint of its own.
        private static readonly int s_BoxHint = ControlContent.StringHash("Box");
        private static readonly int s_ButtonHint = ControlContent.StringHash("Button");
        private static readonly int s_RepeatButtonHint = ControlContent.StringHash("repeatButton");
        private static readonly int s_ToggleHint = ControlContent.StringHash("Toggle");

        public static GUISkin skin
        {
            get
            {
                GUIUtility.CheckOnGUI();
                return s_Skin;
            }
            set
            {
                GUIUtility.CheckOnGUI();
                if (!value)
                    value = GUIUtility.GetDefaultSkin();
                s_Skin = value;
                if (value)
                    value.MakeCurrent();
            }
        }

        public static bool changed
        {
            get { return s_Changed; }
            set { s_Changed = value; }
        }

        public static Matrix4x4 matrix
        {
            get { return GUIClip.GetMatrix(); }
            set { GUIClip.SetMatrix(Event.current, Event.current.type, value); }
        }

        public static string tooltip
        {
            get
            {
                if (s_MouseTooltip.Length > 0)
                    return s_MouseTooltip;
                if (s_KeyboardTooltip.Length > 0)
                    return s_KeyboardTooltip;
                return s_LastTooltip;
            }
            set
            {
                s_MouseTooltip = value;
                s_KeyboardTooltip = value;
                s_LastTooltip = value;
            }
        }

        internal static string lastTooltip
        {
            get { return s_LastTooltip; }
            set { s_LastTooltip = value; }
        }

        internal static string mouseTooltip
        {
            get { return s_MouseTooltip; }
        }

        internal static Rect tooltipRect
        {
            get { return s_TooltipRect; }
            set { s_TooltipRect = value; }
        }

        internal static void ResetGUIState()
        {
            s_Color = new Color(1, 1, 1, 1);
            s_BackgroundColor = new Color(1, 1, 1, 1);
            s_ContentColor = new Color(1, 1, 1, 1);
            enabled = true;
            s_KeyboardTooltip = "";
            s_MouseTooltip = "";
            UpdateColors();
        }

        public static void NameNextControl(string name)
        {
            GUIUtility.SetNextControlName(name);
        }

        public static string GetFocusedControlName()
        {
            return GUIUtility.GetNameOfFocusedControl();
        }

        public static void FocusNamedControl(string name)
        {
            GUIUtility.FocusControl(name);
        }

        public static void FocusWindow(int windowID)
        {
            GUIUtility.CheckOnGUI();
            s_FocusedWindow = windowID;
        }

        // --- the simple controls ---

        private static bool ContainsMouse(Rect position)
        {
            return position.ContainsPoint(Event.current.mousePosition);
        }

        public static void Label(Rect position, string text)
        {
            Label(position, ControlContent.Temp(text), s_Skin.label);
        }

        public static void Label(Rect position, Texture image)
        {
            Label(position, ControlContent.Temp(image), s_Skin.label);
        }

        public static void Label(Rect position, ControlContent content)
        {
            Label(position, content, s_Skin.label);
        }

        public static void Label(Rect position, string text, GUIStyle style)
        {
            Label(position, ControlContent.Temp(text), style);
        }

        public static void Label(Rect position, Texture image, GUIStyle style)
        {
            Label(position, ControlContent.Temp(image), style);
        }

        public static void Label(Rect position, ControlContent content, GUIStyle style)
        {
            GUIUtility.CheckOnGUI();
            DoLabel(position, content, style);
        }

        internal static void DoLabel(Rect position, ControlContent content, GUIStyle style)
        {
            if (Event.current.type != EventType.Repaint)
                return;
            style.Draw(position, content, false, false, false, false);
            if (ContainsMouse(position) && !String.IsNullOrEmpty(content.tooltip))
            {
                s_MouseTooltip = s_LastTooltip = content.tooltip;
                Vector2 corner = GUIUtility.GUIToScreenPoint(new Vector2(position.x, position.y));
                s_TooltipRect = new Rect(corner.x, corner.y, position.width, position.height);
            }
        }

        public static void DrawTexture(Rect position, Texture image)
        {
            DrawTexture(position, image, ScaleMode.StretchToFill, true, 0);
        }

        public static void DrawTexture(Rect position, Texture image, ScaleMode scaleMode)
        {
            DrawTexture(position, image, scaleMode, true, 0);
        }

        public static void DrawTexture(Rect position, Texture image, ScaleMode scaleMode, bool alphaBlend)
        {
            DrawTexture(position, image, scaleMode, alphaBlend, 0);
        }

        public static void DrawTexture(Rect position, Texture image, ScaleMode scaleMode, bool alphaBlend,
                                       float imageRatio)
        {
            if (Event.current.type != EventType.Repaint)
                return;
            Rect screen, source;
            if (!TextureRects(position, image, scaleMode, imageRatio, out screen, out source))
                return;
            Graphics.DrawTexture(screen, image, source, 0, 0, 0, 0, s_Color, alphaBlend ? blendMaterial : blitMaterial);
        }

        // Where a texture drawn by a scale mode lands and which part of it
        // shows; false for an unknown mode.
        internal static bool TextureRects(Rect position, Texture image, ScaleMode scaleMode, float imageRatio,
                                          out Rect screen, out Rect source)
        {
            if (imageRatio == 0)
                imageRatio = (float)image.width / (float)image.height;
            float destRatio = position.width / position.height;
            screen = position;
            source = new Rect(0, 0, 1, 1);
            switch (scaleMode)
            {
            case ScaleMode.StretchToFill:
                return true;
            case ScaleMode.ScaleAndCrop:
                if (imageRatio < destRatio)
                {
                    float s = imageRatio / destRatio;
                    source = new Rect(0, (1 - s) * 0.5f, 1, s);
                }
                else
                {
                    float s = destRatio / imageRatio;
                    source = new Rect(0.5f - s * 0.5f, 0, s, 1);
                }
                return true;
            case ScaleMode.ScaleToFit:
                if (imageRatio < destRatio)
                {
                    float s = imageRatio / destRatio;
                    screen = new Rect(position.x + position.width * (1 - s) * 0.5f, position.y, s * position.width,
                                      position.height);
                }
                else
                {
                    float s = destRatio / imageRatio;
                    screen = new Rect(position.x, position.y + position.height * (1 - s) * 0.5f, position.width,
                                      s * position.height);
                }
                return true;
            }
            return false;
        }

        public static void Box(Rect position, string text)
        {
            Box(position, ControlContent.Temp(text), s_Skin.box);
        }

        public static void Box(Rect position, Texture image)
        {
            Box(position, ControlContent.Temp(image), s_Skin.box);
        }

        public static void Box(Rect position, ControlContent content)
        {
            Box(position, content, s_Skin.box);
        }

        public static void Box(Rect position, string text, GUIStyle style)
        {
            Box(position, ControlContent.Temp(text), style);
        }

        public static void Box(Rect position, Texture image, GUIStyle style)
        {
            Box(position, ControlContent.Temp(image), style);
        }

        public static void Box(Rect position, ControlContent content, GUIStyle style)
        {
            GUIUtility.CheckOnGUI();
            int id = GUIUtility.GetControlID(s_BoxHint, GUIFocusKind.Passive);
            if (Event.current.type == EventType.Repaint)
                style.Draw(position, content, id);
        }

        public static bool Button(Rect position, string text)
        {
            return Button(position, ControlContent.Temp(text), s_Skin.button);
        }

        public static bool Button(Rect position, Texture image)
        {
            return Button(position, ControlContent.Temp(image), s_Skin.button);
        }

        public static bool Button(Rect position, ControlContent content)
        {
            return Button(position, content, s_Skin.button);
        }

        public static bool Button(Rect position, string text, GUIStyle style)
        {
            return Button(position, ControlContent.Temp(text), style);
        }

        public static bool Button(Rect position, Texture image, GUIStyle style)
        {
            return Button(position, ControlContent.Temp(image), style);
        }

        // Fires once: on the release inside of a press that started inside.
        public static bool Button(Rect position, ControlContent content, GUIStyle style)
        {
            GUIUtility.CheckOnGUI();
            int id = GUIUtility.GetControlID(s_ButtonHint, GUIFocusKind.Native, position);
            Event evt = Event.current;
            switch (evt.FilteredTypeForControl(id))
            {
            case EventType.MouseDown:
                if (ContainsMouse(position))
                {
                    GUIUtility.hotControl = id;
                    evt.Use();
                }
                return false;
            case EventType.MouseUp:
                if (GUIUtility.hotControl == id)
                {
                    GUIUtility.hotControl = 0;
                    evt.Use();
                    return ContainsMouse(position);
                }
                return false;
            case EventType.MouseDrag:
                if (GUIUtility.hotControl == id)
                    evt.Use();
                return false;
            case EventType.Repaint:
                style.Draw(position, content, id);
                return false;
            }
            return false;
        }

        public static bool RepeatButton(Rect position, string text)
        {
            return DoRepeatButton(position, ControlContent.Temp(text), s_Skin.button, GUIFocusKind.Native);
        }

        public static bool RepeatButton(Rect position, Texture image)
        {
            return DoRepeatButton(position, ControlContent.Temp(image), s_Skin.button, GUIFocusKind.Native);
        }

        public static bool RepeatButton(Rect position, ControlContent content)
        {
            return DoRepeatButton(position, content, s_Skin.button, GUIFocusKind.Native);
        }

        public static bool RepeatButton(Rect position, string text, GUIStyle style)
        {
            return DoRepeatButton(position, ControlContent.Temp(text), style, GUIFocusKind.Native);
        }

        public static bool RepeatButton(Rect position, Texture image, GUIStyle style)
        {
            return DoRepeatButton(position, ControlContent.Temp(image), style, GUIFocusKind.Native);
        }

        public static bool RepeatButton(Rect position, ControlContent content, GUIStyle style)
        {
            return DoRepeatButton(position, content, style, GUIFocusKind.Native);
        }

        // True on every repaint while held inside, and on the release inside.
        internal static bool DoRepeatButton(Rect position, ControlContent content, GUIStyle style, GUIFocusKind focusKind)
        {
            GUIUtility.CheckOnGUI();
            int id = GUIUtility.GetControlID(s_RepeatButtonHint, focusKind, position);
            Event evt = Event.current;
            switch (evt.FilteredTypeForControl(id))
            {
            case EventType.MouseDown:
                if (ContainsMouse(position))
                {
                    GUIUtility.hotControl = id;
                    evt.Use();
                }
                return false;
            case EventType.MouseUp:
                if (GUIUtility.hotControl == id)
                {
                    GUIUtility.hotControl = 0;
                    evt.Use();
                    return ContainsMouse(position);
                }
                return false;
            case EventType.Repaint:
                style.Draw(position, content, id);
                return id == GUIUtility.hotControl && ContainsMouse(position);
            }
            return false;
        }

        public static bool Toggle(Rect position, bool value, string text)
        {
            return Toggle(position, value, ControlContent.Temp(text), s_Skin.toggle);
        }

        public static bool Toggle(Rect position, bool value, Texture image)
        {
            return Toggle(position, value, ControlContent.Temp(image), s_Skin.toggle);
        }

        public static bool Toggle(Rect position, bool value, ControlContent content)
        {
            return Toggle(position, value, content, s_Skin.toggle);
        }

        public static bool Toggle(Rect position, bool value, string text, GUIStyle style)
        {
            return Toggle(position, value, ControlContent.Temp(text), style);
        }

        public static bool Toggle(Rect position, bool value, Texture image, GUIStyle style)
        {
            return Toggle(position, value, ControlContent.Temp(image), style);
        }

        public static bool Toggle(Rect position, bool value, ControlContent content, GUIStyle style)
        {
            GUIUtility.CheckOnGUI();
            int id = GUIUtility.GetControlID(s_ToggleHint, GUIFocusKind.Native, position);
            return DoToggle(position, id, value, content, style);
        }

        internal static bool DoToggle(Rect position, int id, bool value, ControlContent content, GUIStyle style)
        {
            Event evt = Event.current;
            switch (evt.FilteredTypeForControl(id))
            {
            case EventType.MouseDown:
                if (ContainsMouse(position))
                {
                    GUIUtility.hotControl = id;
                    evt.Use();
                }
                break;
            case EventType.MouseUp:
                if (GUIUtility.hotControl == id)
                {
                    GUIUtility.hotControl = 0;
                    evt.Use();
                    if (ContainsMouse(position))
                    {
                        s_Changed = true;
                        return !value;
                    }
                }
                break;
            case EventType.MouseDrag:
                if (GUIUtility.hotControl == id)
                    evt.Use();
                break;
            case EventType.Repaint:
                style.Draw(position, content, id, value);
                break;
            }
            return value;
        }

    }
}
