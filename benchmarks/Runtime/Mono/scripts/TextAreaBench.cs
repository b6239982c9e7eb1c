using MirelEngine;

namespace Bench
{
    // A 5,000-character text area with a selection: one key event and one
    // repaint of the editor, beside a repaint of the same text as a label.
    public static class TextAreaBench
    {
        static GUIStyle s_Style;
        static TextFieldEditor s_Editor;
        static Event s_Key;
        static Event s_Repaint;
        static ControlContent s_Label;
        static readonly Rect s_Area = new Rect(10, 10, 460, 300);

        public static void SetUp()
        {
            s_Style = new GUIStyle();
            s_Style.normal.textColor = new Color(1, 1, 1, 1);
            s_Style.wordWrap = true;
            System.Text.StringBuilder text = new System.Text.StringBuilder();
            for (int i = 0; text.Length < 5000; ++i)
                text.Append(i % 12 == 11 ? "tower\n" : "block ");
            string content = text.ToString(0, 5000);
            s_Editor = new TextFieldEditor();
            s_Editor.style = s_Style;
            s_Editor.position = s_Area;
            s_Editor.multiline = true;
            s_Editor.content.text = content;
            s_Editor.controlID = 5;
            s_Editor.cursor = 2600;
            s_Editor.anchor = 2400;
            s_Label = new ControlContent(content);
            s_Key = Event.ParseKeyDescription("#right");
            s_Repaint = new Event();
            s_Repaint.rawType = EventType.Repaint;
            typeof(GUIUtility)
                .GetField("s_KeyboardControl",
                          System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Static)
                .SetValue(null, 5);
        }

        // The selection grows by one and shrinks back on alternate calls, so
        // that every call handles a bound key and draws the same amount.
        public static void KeyAndRepaint()
        {
            s_Editor.HandleKeyEvent(s_Key);
            if (s_Editor.cursor > 2601)
                s_Editor.cursor = 2600;
            Event.current = s_Repaint;
            GUIClip.Begin(s_Repaint, EventType.Repaint);
            s_Editor.DrawCursor(s_Editor.content.text);
            GUIClip.End(EventType.Repaint);
            Event.current = null;
        }

        public static void Label()
        {
            Event.current = s_Repaint;
            GUIClip.Begin(s_Repaint, EventType.Repaint);
            s_Style.Draw(s_Area, s_Label, false, false, false, false);
            GUIClip.End(EventType.Repaint);
            Event.current = null;
        }
    }
}
