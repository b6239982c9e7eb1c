using System;

namespace MirelEngine
{
    // The simple controls placed by automatic layout: each takes its
    // rectangle from the layout tree of the running script (or window) and
    // behaves as the GUI control of the same name. Options adjust the sizes
    // the layout gives it.
    public partial class GUILayout
    {
        public static void Label(string text, params GUILayoutOption[] options)
        {
            DoLabel(ControlContent.Temp(text), GUI.skin.label, options);
        }

        public static void Label(string text, GUIStyle style, params GUILayoutOption[] options)
        {
            DoLabel(ControlContent.Temp(text), style, options);
        }

        public static void Label(Texture image, params GUILayoutOption[] options)
        {
            DoLabel(ControlContent.Temp(image), GUI.skin.label, options);
        }

        public static void Label(Texture image, GUIStyle style, params GUILayoutOption[] options)
        {
            DoLabel(ControlContent.Temp(image), style, options);
        }

        public static void Label(ControlContent content, params GUILayoutOption[] options)
        {
            DoLabel(content, GUI.skin.label, options);
        }

        public static void Label(ControlContent content, GUIStyle style, params GUILayoutOption[] options)
        {
            DoLabel(content, style, options);
        }

        public static void Box(string text, params GUILayoutOption[] options)
        {
            DoBox(ControlContent.Temp(text), GUI.skin.box, options);
        }

        public static void Box(string text, GUIStyle style, params GUILayoutOption[] options)
        {
            DoBox(ControlContent.Temp(text), style, options);
        }

        public static void Box(Texture image, params GUILayoutOption[] options)
        {
            DoBox(ControlContent.Temp(image), GUI.skin.box, options);
        }

        public static void Box(Texture image, GUIStyle style, params GUILayoutOption[] options)
        {
            DoBox(ControlContent.Temp(image), style, options);
        }

        public static void Box(ControlContent content, params GUILayoutOption[] options)
        {
            DoBox(content, GUI.skin.box, options);
        }

        public static void Box(ControlContent content, GUIStyle style, params GUILayoutOption[] options)
        {
            DoBox(content, style, options);
        }

        public static bool Button(string text, params GUILayoutOption[] options)
        {
            return DoButton(ControlContent.Temp(text), GUI.skin.button, options);
        }

        public static bool Button(string text, GUIStyle style, params GUILayoutOption[] options)
        {
            return DoButton(ControlContent.Temp(text), style, options);
        }

        public static bool Button(Texture image, params GUILayoutOption[] options)
        {
            return DoButton(ControlContent.Temp(image), GUI.skin.button, options);
        }

        public static bool Button(Texture image, GUIStyle style, params GUILayoutOption[] options)
        {
            return DoButton(ControlContent.Temp(image), style, options);
        }

        public static bool Button(ControlContent content, params GUILayoutOption[] options)
        {
            return DoButton(content, GUI.skin.button, options);
        }

        public static bool Button(ControlContent content, GUIStyle style, params GUILayoutOption[] options)
        {
            return DoButton(content, style, options);
        }

        public static bool RepeatButton(string text, params GUILayoutOption[] options)
        {
            return DoRepeatButton(ControlContent.Temp(text), GUI.skin.button, options);
        }

        public static bool RepeatButton(string text, GUIStyle style, params GUILayoutOption[] options)
        {
            return DoRepeatButton(ControlContent.Temp(text), style, options);
        }

        public static bool RepeatButton(Texture image, params GUILayoutOption[] options)
        {
            return DoRepeatButton(ControlContent.Temp(image), GUI.skin.button, options);
        }

        public static bool RepeatButton(Texture image, GUIStyle style, params GUILayoutOption[] options)
        {
            return DoRepeatButton(ControlContent.Temp(image), style, options);
        }

        public static bool RepeatButton(ControlContent content, params GUILayoutOption[] options)
        {
            return DoRepeatButton(content, GUI.skin.button, options);
        }

        public static bool RepeatButton(ControlContent content, GUIStyle style, params GUILayoutOption[] options)
        {
            return DoRepeatButton(content, style, options);
        }

        public static bool Toggle(bool value, string text, params GUILayoutOption[] options)
        {
            return DoToggle(value, ControlContent.Temp(text), GUI.skin.toggle, options);
        }

        public static bool Toggle(bool value, string text, GUIStyle style, params GUILayoutOption[] options)
        {
            return DoToggle(value, ControlContent.Temp(text), style, options);
        }

        public static bool Toggle(bool value, Texture image, params GUILayoutOption[] options)
        {
            return DoToggle(value, ControlContent.Temp(image), GUI.skin.toggle, options);
        }

        public static bool Toggle(bool value, Texture image, GUIStyle style, params GUILayoutOption[] options)
        {
            return DoToggle(value, ControlContent.Temp(image), style, options);
        }

        public static bool Toggle(bool value, ControlContent content, params GUILayoutOption[] options)
        {
            return DoToggle(value, content, GUI.skin.toggle, options);
        }

        public static bool Toggle(bool value, ControlContent content, GUIStyle style, params GUILayoutOption[] options)
        {
            return DoToggle(value, content, style, options);
        }

        private static void DoLabel(ControlContent content, GUIStyle style, GUILayoutOption[] options)
        {
            GUI.Label(GUILayoutUtility.GetRect(content, style, options), content, style);
        }

        private static void DoBox(ControlContent content, GUIStyle style, GUILayoutOption[] options)
        {
            GUI.Box(GUILayoutUtility.GetRect(content, style, options), content, style);
        }

        private static bool DoButton(ControlContent content, GUIStyle style, GUILayoutOption[] options)
        {
            return GUI.Button(GUILayoutUtility.GetRect(content, style, options), content, style);
        }

        private static bool DoRepeatButton(ControlContent content, GUIStyle style, GUILayoutOption[] options)
        {
            return GUI.DoRepeatButton(GUILayoutUtility.GetRect(content, style, options), content, style,
                                      GUIFocusKind.Native);
        }

        private static bool DoToggle(bool value, ControlContent content, GUIStyle style, GUILayoutOption[] options)
        {
            return GUI.Toggle(GUILayoutUtility.GetRect(content, style, options), value, content, style);
        }

        // --- groups and spaces ---

        public static void BeginHorizontal(params GUILayoutOption[] options)
        {
            BeginHorizontal(GUIStyle.none, options);
        }

        public static void BeginHorizontal(GUIStyle style, params GUILayoutOption[] options)
        {
            GUILayoutStack stack = GUILayoutUtility.BeginLayoutGroup(style, options, typeof(GUILayoutStack));
            stack.isVertical = false;
        }

        public static void EndHorizontal()
        {
            GUILayoutUtility.EndLayoutGroup();
        }

        public static void BeginVertical(params GUILayoutOption[] options)
        {
            BeginVertical(GUIStyle.none, options);
        }

        public static void BeginVertical(GUIStyle style, params GUILayoutOption[] options)
        {
            GUILayoutStack stack = GUILayoutUtility.BeginLayoutGroup(style, options, typeof(GUILayoutStack));
            stack.isVertical = true;
        }

        public static void EndVertical()
        {
            GUILayoutUtility.EndLayoutGroup();
        }

        // A fixed gap along the open group.
        public static void Space(float pixels)
        {
            GUILayoutUtility.Space(pixels, false);
        }

        // A gap that takes the room the open group has left over.
        public static void FlexibleSpace()
        {
            GUILayoutUtility.Space(0, true);
        }

        // --- options ---

        public static GUILayoutOption Width(float width)
        {
            return new GUILayoutOption(GUILayoutConstraintKind.FixedWidth, width);
        }

        public static GUILayoutOption Height(float height)
        {
            return new GUILayoutOption(GUILayoutConstraintKind.FixedHeight, height);
        }

        public static GUILayoutOption MinWidth(float minWidth)
        {
            return new GUILayoutOption(GUILayoutConstraintKind.MinWidth, minWidth);
        }

        public static GUILayoutOption MaxWidth(float maxWidth)
        {
            return new GUILayoutOption(GUILayoutConstraintKind.MaxWidth, maxWidth);
        }

        public static GUILayoutOption MinHeight(float minHeight)
        {
            return new GUILayoutOption(GUILayoutConstraintKind.MinHeight, minHeight);
        }

        public static GUILayoutOption MaxHeight(float maxHeight)
        {
            return new GUILayoutOption(GUILayoutConstraintKind.MaxHeight, maxHeight);
        }

        public static GUILayoutOption ExpandWidth(bool expand)
        {
            return new GUILayoutOption(GUILayoutConstraintKind.StretchWidth, expand ? 1 : 0);
        }

        public static GUILayoutOption ExpandHeight(bool expand)
        {
            return new GUILayoutOption(GUILayoutConstraintKind.StretchHeight, expand ? 1 : 0);
        }
    }
}
