namespace MirelEngine
{
    // Text fields, password fields and text areas, edited through the
    // on-screen keyboard: a press in the field opens it with the field's
    // text, and while it is open every repaint shows what is typed.
    public partial class GUI
    {
        // The field that last opened the keyboard; -1 when none did.
        internal static int hotTextField = -1;

        public static string TextField(Rect position, string text)
        {
            return DoTextFieldOverload(position, text, -1, s_Skin.textField, false);
        }

        public static string TextField(Rect position, string text, int maxLength)
        {
            return DoTextFieldOverload(position, text, maxLength, s_Skin.textField, false);
        }

        public static string TextField(Rect position, string text, GUIStyle style)
        {
            return DoTextFieldOverload(position, text, -1, style, false);
        }

        // Multi-line, unlike the other text field overloads: kept so, as
        // scripts written for it expect.
        public static string TextField(Rect position, string text, int maxLength, GUIStyle style)
        {
            return DoTextFieldOverload(position, text, maxLength, style, true);
        }

        public static string TextField(Rect position, ControlContent content, int maxLength, GUIStyle style)
        {
            GUIUtility.CheckOnGUI();
            ControlContent temp = ControlContent.Temp(content.text, content.image);
            int id = GUIUtility.GetControlID(GUIFocusKind.Keyboard, position);
            DoTextField(position, id, temp, false, maxLength, style, null);
            return temp.text;
        }

        public static string TextArea(Rect position, string text)
        {
            return DoTextFieldOverload(position, text, -1, s_Skin.textArea, true);
        }

        public static string TextArea(Rect position, string text, int maxLength)
        {
            return DoTextFieldOverload(position, text, maxLength, s_Skin.textArea, true);
        }

        public static string TextArea(Rect position, string text, GUIStyle style)
        {
            return DoTextFieldOverload(position, text, -1, style, true);
        }

        // Single-line, unlike the other text area overloads: kept so, as
        // scripts written for it expect.
        public static string TextArea(Rect position, string text, int maxLength, GUIStyle style)
        {
            return DoTextFieldOverload(position, text, maxLength, style, false);
        }

        public static string PasswordField(Rect position, string password, char maskChar)
        {
            return PasswordField(position, password, maskChar, -1, s_Skin.textField);
        }

        public static string PasswordField(Rect position, string password, char maskChar, int maxLength)
        {
            return PasswordField(position, password, maskChar, maxLength, s_Skin.textField);
        }

        public static string PasswordField(Rect position, string password, char maskChar, GUIStyle style)
        {
            return PasswordField(position, password, maskChar, -1, style);
        }

        // Shows the mask, edits the password itself in a secure keyboard, and
        // returns the password as passed in until the keyboard is done.
        public static string PasswordField(Rect position, string password, char maskChar, int maxLength,
                                           GUIStyle style)
        {
            GUIUtility.CheckOnGUI();
            string shown = PasswordFieldGetStrToShow(password, maskChar);
            ControlContent content = ControlContent.Temp(shown);
            bool oldChanged = s_Changed;
            s_Changed = false;
            int id = GUIUtility.GetControlID(GUIFocusKind.Keyboard);
            DoTextField(position, id, content, false, maxLength, style, password, maskChar);
            string result = s_Changed ? content.text : password;
            s_Changed = s_Changed || oldChanged;
            return result;
        }

        internal static string PasswordFieldGetStrToShow(string password, char maskChar)
        {
            EventType type = Event.current.type;
            if (type == EventType.Repaint || type == EventType.MouseDown)
                return "".PadRight(password.Length, maskChar);
            return password;
        }

        private static string DoTextFieldOverload(Rect position, string text, int maxLength, GUIStyle style,
                                                  bool multiline)
        {
            GUIUtility.CheckOnGUI();
            ControlContent content = ControlContent.Temp(text);
            int id = GUIUtility.GetControlID(GUIFocusKind.Keyboard, position);
            DoTextField(position, id, content, multiline, maxLength, style, null);
            return content.text;
        }

        private static string CutToLength(string text, int maxLength)
        {
            if (text != null && maxLength >= 0 && text.Length > maxLength)
                return text.Substring(0, maxLength);
            return text;
        }

        // The shared routine: the result is the content's text afterwards.
        // secureText is the password of a password field, else null.
        internal static void DoTextField(Rect position, int id, ControlContent content, bool multiline, int maxLength,
                                         GUIStyle style, string secureText)
        {
            DoTextField(position, id, content, multiline, maxLength, style, secureText, '*');
        }

        private static void DoTextField(Rect position, int id, ControlContent content, bool multiline, int maxLength,
                                        GUIStyle style, string secureText, char maskChar)
        {
            if (content.text == null)
                content.text = "";
            content.text = CutToLength(content.text, maxLength);
            GUIUtility.CheckOnGUI();
            TextFieldEditor editor = (TextFieldEditor)GUIUtility.GetStateObject(typeof(TextFieldEditor), id);
            editor.content.text = content.text;
            editor.SaveBackup();
            editor.position = position;
            editor.style = style;
            editor.multiline = multiline;
            editor.controlID = id;
            editor.ClampPositions();

            Event evt = Event.current;
            switch (evt.FilteredTypeForControl(id))
            {
            case EventType.MouseDown:
                if (!position.ContainsPoint(evt.mousePosition))
                    break;
                GUIUtility.hotControl = id;
                if (hotTextField != -1 && hotTextField != id)
                {
                    // The other field stops following the keyboard.
                    TextFieldEditor other =
                        GUIUtility.QueryStateObject(typeof(TextFieldEditor), hotTextField) as TextFieldEditor;
                    if (other != null)
                        other.keyboardOnScreen = null;
                }
                hotTextField = id;
                if (GUIUtility.keyboardControl != id)
                    GUIUtility.keyboardControl = id;
                string opened = secureText ?? content.text;
                editor.textBeforeKeyboard = opened;
                editor.keyboardOnScreen = iPhoneKeyboard.Open(opened, iPhoneKeyboardKind.Default, true, multiline,
                                                              secureText != null);
                evt.Use();
                break;
            case EventType.Repaint:
                iPhoneKeyboard keyboard = editor.keyboardOnScreen;
                if (keyboard != null)
                {
                    if (keyboard.done)
                    {
                        content.text = CutToLength(keyboard.text, maxLength);
                        editor.keyboardOnScreen = null;
                        s_Changed = true;
                    }
                    else if (!keyboard.active)
                    {
                        // Closed without done: the edit is cancelled, the
                        // text from before it comes back and the field stops
                        // following the keyboard.
                        content.text = CutToLength(editor.textBeforeKeyboard, maxLength);
                        editor.keyboardOnScreen = null;
                    }
                    else
                    {
                        content.text = CutToLength(keyboard.text, maxLength);
                    }
                }
                if (secureText != null)
                {
                    // The typed password shows masked like the one passed in.
                    string typed = content.text;
                    content.text = "".PadRight(typed.Length, maskChar);
                    style.Draw(position, content, id, false);
                    content.text = typed;
                }
                else
                {
                    style.Draw(position, content, id, false);
                }
                break;
            }
        }
    }
}
