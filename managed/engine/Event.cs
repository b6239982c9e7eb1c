using System;
using System.Collections.Generic;
using System.Runtime.InteropServices;

namespace MirelEngine
{
    public enum EventType
    {
        MouseDown = 0,
        MouseUp = 1,
        MouseMove = 2,
        MouseDrag = 3,
        KeyDown = 4,
        KeyUp = 5,
        ScrollWheel = 6,
        Repaint = 7,
        Layout = 8,
        DragUpdated = 9,
        DragPerform = 10,
        Ignore = 11,
        Used = 12,
    }

    [Flags]
    public enum EventModifiers
    {
        None = 0,
        Shift = 1,
        Control = 2,
        Alt = 4,
        Command = 8,
        FunctionKey = 64,
    }

    // One input or GUI event. The engine fills the fields as one block from
    // its 48-byte event record, so their order and widths are the record's
    // (checked when the engine assembly loads).
    [StructLayout(LayoutKind.Sequential)]
    public sealed class Event
    {
        private EventType m_Type;
        private Vector2 m_MousePosition;
        private Vector2 m_Delta;
        private int m_Button;
        private EventModifiers m_Modifiers;
        private float m_Pressure;
        private int m_ClickCount;
        private short m_KeyCode;
        private char m_Character;
        private IntPtr m_EventString;

        // The event the GUI is processing; set around every GUI pass.
        public static Event current;
        private static Dictionary<string, int> s_KeyNameTable;

        public EventType rawType
        {
            get { return m_Type; }
            set { m_Type = value; }
        }

        public EventType type
        {
            get
            {
                if (this != current)
                    return m_Type;
                if (!GUI.enabled)
                    return m_Type == EventType.Repaint || m_Type == EventType.Layout || m_Type == EventType.Used
                               ? m_Type
                               : EventType.Ignore;
                // Presses, releases and drops outside the clip are ignored;
                // the clip is asked only for those (every control asks for
                // the type, and the question is a call into the engine).
                if ((m_Type == EventType.MouseDown || m_Type == EventType.MouseUp ||
                     m_Type == EventType.DragUpdated || m_Type == EventType.DragPerform) &&
                    !GUIClip.enabled)
                    return EventType.Ignore;
                return m_Type;
            }
        }

        public EventType FilteredTypeForControl(int controlID)
        {
            if (GUIUtility.hotControl == 0)
                return type;
            switch (m_Type)
            {
                case EventType.MouseDown:
                case EventType.MouseUp:
                case EventType.MouseMove:
                case EventType.MouseDrag:
                    if (!GUI.enabled)
                        return EventType.Ignore;
                    if (GUIClip.enabled || GUIUtility.hotControl == controlID)
                        return m_Type;
                    return EventType.Ignore;
                case EventType.KeyDown:
                case EventType.KeyUp:
                case EventType.ScrollWheel:
                    if (!GUI.enabled)
                        return EventType.Ignore;
                    if (GUIClip.enabled || GUIUtility.hotControl == controlID ||
                        GUIUtility.keyboardControl == controlID)
                        return m_Type;
                    return EventType.Ignore;
                default:
                    return m_Type;
            }
        }

        public Vector2 mousePosition
        {
            get { return m_MousePosition; }
        }

        public Vector2 delta
        {
            get { return m_Delta; }
        }

        public int button
        {
            get { return m_Button; }
        }

        public int clickCount
        {
            get { return m_ClickCount; }
        }

        public EventModifiers modifiers
        {
            get { return m_Modifiers; }
            set { m_Modifiers = value; }
        }

        public char character
        {
            get { return m_Character; }
            set { m_Character = value; }
        }

        public KeyCode keyCode
        {
            get { return (KeyCode)m_KeyCode; }
            set { m_KeyCode = (short)value; }
        }

        public bool shift
        {
            get { return (m_Modifiers & EventModifiers.Shift) != 0; }
        }

        public bool isKey
        {
            get
            {
                EventType filtered = type;
                return filtered == EventType.KeyDown || filtered == EventType.KeyUp;
            }
        }

        public bool isMouse
        {
            get
            {
                EventType filtered = type;
                return filtered == EventType.MouseDown || filtered == EventType.MouseUp ||
                       filtered == EventType.MouseMove || filtered == EventType.MouseDrag;
            }
        }

        public void Use()
        {
            m_Type = EventType.Used;
        }

        // Names of the keys a description may use, by case number.
        private static readonly string[] s_KeyNames = {
            "[0]", "[1]", "[2]", "[3]", "[4]", "[5]", "[6]", "[7]", "[8]", "[9]", "[.]", "[/]", "[-]", "[+]", "[=]",
            "[equals]", "[enter]", "up", "down", "left", "right", "insert", "home", "end", "pgdn", "page up",
            "pageup", "page down", "backspace", "delete", "tab", "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9",
            "f10", "f11", "f12", "f13", "f14", "f15", "[esc]", "return", "space",
        };

        // A key-down event from a short description: optional modifier
        // prefixes ("#" shift, "^" control, "&" alt, "%" command) and a key name.
        public static Event ParseKeyDescription(string description)
        {
            Event evt = new Event();
            evt.m_Type = EventType.KeyDown;
            if (string.IsNullOrEmpty(description))
                return evt;
            int index = 0;
            for (; index < description.Length; ++index)
            {
                char prefix = description[index];
                if (prefix == '#')
                    evt.m_Modifiers |= EventModifiers.Shift;
                else if (prefix == '^')
                    evt.m_Modifiers |= EventModifiers.Control;
                else if (prefix == '&')
                    evt.m_Modifiers |= EventModifiers.Alt;
                else if (prefix == '%')
                    evt.m_Modifiers |= EventModifiers.Command;
                else
                    break;
            }
            string name = description.Substring(index).ToLower();
            if (s_KeyNameTable == null)
            {
                s_KeyNameTable = new Dictionary<string, int>(49);
                for (int i = 0; i < s_KeyNames.Length; ++i)
                    s_KeyNameTable[s_KeyNames[i]] = i;
            }
            int row;
            if (s_KeyNameTable.TryGetValue(name, out row))
            {
                ApplyKeyRow(evt, row);
                return evt;
            }
            if (name.Length == 1)
            {
                evt.m_Character = name[0];
                evt.m_KeyCode = (short)name[0];
                if (evt.m_Modifiers != EventModifiers.None)
                    evt.m_Character = '\0';
                return evt;
            }
            try
            {
                evt.m_KeyCode = (short)(KeyCode)Enum.Parse(typeof(KeyCode), name, true);
            }
            catch (ArgumentException)
            {
                Debug.LogError("Unable to find key name that matches '" + name + "'");
            }
            return evt;
        }

        private static void ApplyKeyRow(Event evt, int row)
        {
            char character = '\0';
            int keyCode;
            bool function = true;
            if (row <= 9)
            {
                character = (char)('0' + row);
                keyCode = 256 + row;
                function = false;
            }
            else if (row <= 16)
            {
                char[] characters = {'.', '/', '-', '+', '=', '=', '\n'};
                int[] codes = {266, 267, 269, 270, 272, 272, 271};
                character = characters[row - 10];
                keyCode = codes[row - 10];
                function = false;
            }
            else if (row <= 29)
            {
                int[] codes = {273, 274, 276, 275, 277, 278, 279, 281, 280, 280, 281, 8, 127};
                keyCode = codes[row - 17];
            }
            else if (row == 30)
            {
                keyCode = 9;
                function = false;
            }
            else if (row <= 45)
            {
                keyCode = 282 + (row - 31);
            }
            else
            {
                char[] characters = {'\0', '\n', ' '};
                int[] codes = {27, 13, 32};
                character = characters[row - 46];
                keyCode = codes[row - 46];
                function = false;
            }
            evt.m_Character = character;
            evt.m_KeyCode = (short)keyCode;
            if (function)
                evt.m_Modifiers |= EventModifiers.FunctionKey;
        }

        public override int GetHashCode()
        {
            int hash = 1;
            if (isKey)
                hash = (ushort)m_KeyCode;
            if (isMouse)
                hash = m_MousePosition.GetHashCode();
            return (hash * 37) | (int)m_Modifiers;
        }

        public override bool Equals(object other)
        {
            if (other == null)
                return false;
            if (ReferenceEquals(this, other))
                return true;
            if (other.GetType() != GetType())
                return false;
            Event e = (Event)other;
            if (type != e.type || m_Modifiers != e.m_Modifiers)
                return false;
            if (isKey)
                return m_KeyCode == e.m_KeyCode;
            if (isMouse)
                return m_MousePosition == e.m_MousePosition;
            return false;
        }

        public override string ToString()
        {
            if (isKey)
            {
                if (m_Character == '\0')
                    return string.Format("Event:{0}   Character:\\0   Modifiers:{1}   KeyCode:{2}", type, m_Modifiers,
                                         keyCode);
                return "Event:" + type + "   Character:" + (int)m_Character + "   Modifiers:" + m_Modifiers +
                       "   KeyCode:" + keyCode;
            }
            if (isMouse)
                return string.Format("Event: {0}   Position: {1} Modifiers: {2}", type, m_MousePosition, m_Modifiers);
            return "" + type;
        }
    }
}
