using System;
using System.Collections;

namespace MirelEngine
{
    // The numbered edit operations, the key bindings that name them, and the
    // drawing of the field kept scrolled to its cursor.
    public partial class TextFieldEditor
    {
        public enum EditOperation
        {
            MoveLeft = 0,
            MoveRight = 1,
            MoveUp = 2,
            MoveDown = 3,
            MoveToLineStart = 4,
            MoveToLineEnd = 5,
            MoveToTextStart = 6,
            MoveToTextEnd = 7,
            MovePageUp = 8,
            MovePageDown = 9,
            MoveToVisualLineStart = 10,
            MoveToVisualLineEnd = 11,
            MoveToPreviousWordStart = 12,
            MoveToNextWordEnd = 13,
            MoveToNextParagraph = 14,
            MoveToPreviousParagraph = 15,
            MoveToNextWordStart = 16,
            MoveToPreviousWordEnd = 17,
            SelectLeft = 18,
            SelectRight = 19,
            SelectUp = 20,
            SelectDown = 21,
            SelectToTextStart = 22,
            SelectToTextEnd = 23,
            SelectPageUp = 24,
            SelectPageDown = 25,
            ExtendToVisualLineStart = 26,
            ExtendToVisualLineEnd = 27,
            SelectToVisualLineStart = 28,
            SelectToVisualLineEnd = 29,
            SelectPreviousWord = 30,
            SelectNextWord = 31,
            SelectToPreviousWordEnd = 32,
            SelectToNextWordStart = 33,
            SelectToPreviousParagraph = 34,
            SelectToNextParagraph = 35,
            DeleteForward = 36,
            DeleteBackward = 37,
            DeleteWordBackward = 38,
            DeleteWordForward = 39,
            Cut = 40,
            Copy = 41,
            Paste = 42,
            SelectAll = 43,
            SelectNone = 44,
        }

        internal const string kNoActionPrefix = "Text editor operation without action: ";

        // Key events to boxed operations; built on the first key event any
        // editor handles and kept for the run.
        private static Hashtable s_KeyActions;
        private static Hashtable s_FillingKeyActions;

        // Looks the event up (caps lock aside) and performs its operation;
        // true when the event is bound, whatever the operation did.
        public bool HandleKeyEvent(Event e)
        {
            InitKeyActions();
            EventModifiers modifiers = e.modifiers;
            e.modifiers &= ~(EventModifiers)32;
            bool handled = false;
            if (s_KeyActions.Contains(e))
            {
                PerformOperation((EditOperation)s_KeyActions[e]);
                handled = true;
            }
            e.modifiers = modifiers;
            return handled;
        }

        // True only when a deletion, cut or paste changed the text.
        public bool PerformOperation(EditOperation operation)
        {
            switch (operation)
            {
            case EditOperation.MoveLeft: MoveLeft(); break;
            case EditOperation.MoveRight: MoveRight(); break;
            case EditOperation.MoveUp: MoveUp(); break;
            case EditOperation.MoveDown: MoveDown(); break;
            case EditOperation.MoveToLineStart: MoveToLineStart(); break;
            case EditOperation.MoveToLineEnd: MoveToLineEnd(); break;
            case EditOperation.MoveToTextStart: cursor = anchor = 0; break;
            case EditOperation.MoveToTextEnd: MoveToTextEnd(); break;
            case EditOperation.MoveToVisualLineStart: MoveToVisualLineStart(); break;
            case EditOperation.MoveToVisualLineEnd: MoveToVisualLineEnd(); break;
            case EditOperation.MoveToPreviousWordStart: MoveToPreviousWordStart(); break;
            case EditOperation.MoveToNextWordEnd: MoveToNextWordEnd(); break;
            case EditOperation.MoveToNextParagraph: MoveToNextParagraph(); break;
            case EditOperation.MoveToPreviousParagraph: MoveToPreviousParagraph(); break;
            case EditOperation.MoveToNextWordStart: MoveToNextWordStart(); break;
            case EditOperation.MoveToPreviousWordEnd: MoveToPreviousWordEnd(); break;
            case EditOperation.SelectLeft: SelectLeft(); break;
            case EditOperation.SelectRight: SelectRight(); break;
            case EditOperation.SelectUp: SelectUp(); break;
            case EditOperation.SelectDown: SelectDown(); break;
            case EditOperation.SelectToTextStart: cursor = 0; break;
            case EditOperation.SelectToTextEnd: SelectToTextEnd(); break;
            case EditOperation.ExtendToVisualLineStart: ExtendToVisualLineStart(); break;
            case EditOperation.ExtendToVisualLineEnd: ExtendToVisualLineEnd(); break;
            case EditOperation.SelectToVisualLineStart: SelectToVisualLineStart(); break;
            case EditOperation.SelectToVisualLineEnd: SelectToVisualLineEnd(); break;
            case EditOperation.SelectPreviousWord: SelectPreviousWord(); break;
            case EditOperation.SelectNextWord: SelectNextWord(); break;
            case EditOperation.SelectToPreviousWordEnd: SelectToPreviousWordEnd(); break;
            case EditOperation.SelectToNextWordStart: SelectToNextWordStart(); break;
            case EditOperation.SelectToPreviousParagraph: SelectToPreviousParagraph(); break;
            case EditOperation.SelectToNextParagraph: SelectToNextParagraph(); break;
            case EditOperation.DeleteForward: return DeleteForward();
            case EditOperation.DeleteBackward: return DeleteBackward();
            case EditOperation.DeleteWordBackward: return DeleteWordBackward();
            case EditOperation.DeleteWordForward: return DeleteWordForward();
            case EditOperation.Cut: return Cut();
            case EditOperation.Copy: Copy(); break;
            case EditOperation.Paste: return Paste();
            case EditOperation.SelectAll: SelectAll(); break;
            case EditOperation.SelectNone:
                anchor = cursor;
                ClearCursorMemory();
                break;
            default:
                Debug.Log(kNoActionPrefix + operation);
                break;
            }
            return false;
        }

        private static void InitKeyActions()
        {
            if (s_KeyActions == null)
                s_KeyActions = KeyActionsFor((int)Application.platform);
        }

        private static void MapKey(string key, EditOperation operation)
        {
            s_FillingKeyActions[Event.ParseKeyDescription(key)] = operation;
        }

        // The bindings of the platform family: platforms 2, 5 and 7 bind
        // the command and option keys their way, every other platform
        // (the phone among them) the control and command keys its way.
        internal static Hashtable KeyActionsFor(int platform)
        {
            s_FillingKeyActions = new Hashtable();
            MapKey("left", EditOperation.MoveLeft);
            MapKey("right", EditOperation.MoveRight);
            MapKey("up", EditOperation.MoveUp);
            MapKey("down", EditOperation.MoveDown);
            MapKey("#left", EditOperation.SelectLeft);
            MapKey("#right", EditOperation.SelectRight);
            MapKey("#up", EditOperation.SelectUp);
            MapKey("#down", EditOperation.SelectDown);
            MapKey("delete", EditOperation.DeleteForward);
            MapKey("backspace", EditOperation.DeleteBackward);
            MapKey("#backspace", EditOperation.DeleteBackward);
            if (platform == 2 || platform == 5 || platform == 7)
            {
                MapKey("home", EditOperation.MoveToVisualLineStart);
                MapKey("end", EditOperation.MoveToVisualLineEnd);
                MapKey("%left", EditOperation.MoveToPreviousWordStart);
                MapKey("%right", EditOperation.MoveToNextWordEnd);
                MapKey("%up", EditOperation.MoveToPreviousParagraph);
                MapKey("%down", EditOperation.MoveToNextParagraph);
                MapKey("&left", EditOperation.MoveToPreviousWordEnd);
                MapKey("&right", EditOperation.MoveToNextWordStart);
                MapKey("&up", EditOperation.MoveToPreviousParagraph);
                MapKey("&down", EditOperation.MoveToNextParagraph);
                MapKey("#&left", EditOperation.SelectToPreviousWordEnd);
                MapKey("#&right", EditOperation.SelectToNextWordStart);
                MapKey("#&up", EditOperation.SelectToPreviousParagraph);
                MapKey("#&down", EditOperation.SelectToNextParagraph);
                MapKey("#home", EditOperation.SelectToVisualLineStart);
                MapKey("#end", EditOperation.SelectToVisualLineEnd);
                MapKey("&delete", EditOperation.DeleteWordForward);
                MapKey("&backspace", EditOperation.DeleteWordBackward);
                MapKey("%a", EditOperation.SelectAll);
                MapKey("%x", EditOperation.Cut);
                MapKey("%c", EditOperation.Copy);
                MapKey("%v", EditOperation.Paste);
                MapKey("#delete", EditOperation.Cut);
                MapKey("^insert", EditOperation.Copy);
                MapKey("#insert", EditOperation.Paste);
            }
            else
            {
                MapKey("&left", EditOperation.MoveToVisualLineStart);
                MapKey("&right", EditOperation.MoveToVisualLineEnd);
                MapKey("^left", EditOperation.MoveToPreviousWordStart);
                MapKey("^right", EditOperation.MoveToNextWordEnd);
                MapKey("^up", EditOperation.MoveToPreviousParagraph);
                MapKey("^down", EditOperation.MoveToNextParagraph);
                MapKey("%left", EditOperation.MoveToVisualLineStart);
                MapKey("%right", EditOperation.MoveToVisualLineEnd);
                MapKey("%up", EditOperation.MoveToTextStart);
                MapKey("%down", EditOperation.MoveToTextEnd);
                MapKey("#home", EditOperation.SelectToTextStart);
                MapKey("#end", EditOperation.SelectToTextEnd);
                MapKey("#&left", EditOperation.ExtendToVisualLineStart);
                MapKey("#&right", EditOperation.ExtendToVisualLineEnd);
                MapKey("#&up", EditOperation.SelectToPreviousParagraph);
                MapKey("#&down", EditOperation.SelectToNextParagraph);
                MapKey("#^left", EditOperation.SelectPreviousWord);
                MapKey("#^right", EditOperation.SelectNextWord);
                MapKey("#^up", EditOperation.SelectToPreviousParagraph);
                MapKey("#^down", EditOperation.SelectToNextParagraph);
                MapKey("#%left", EditOperation.ExtendToVisualLineStart);
                MapKey("#%right", EditOperation.ExtendToVisualLineEnd);
                MapKey("#%up", EditOperation.SelectToTextStart);
                MapKey("#%down", EditOperation.SelectToTextEnd);
                MapKey("^a", EditOperation.SelectAll);
                MapKey("^x", EditOperation.Cut);
                MapKey("^c", EditOperation.Copy);
                MapKey("^v", EditOperation.Paste);
                MapKey("^d", EditOperation.DeleteForward);
                MapKey("^h", EditOperation.DeleteBackward);
                MapKey("^b", EditOperation.MoveLeft);
                MapKey("^f", EditOperation.MoveRight);
                MapKey("%a", EditOperation.MoveToLineStart);
                MapKey("%e", EditOperation.MoveToLineEnd);
                MapKey("^delete", EditOperation.DeleteWordForward);
                MapKey("^backspace", EditOperation.DeleteWordBackward);
            }
            Hashtable filled = s_FillingKeyActions;
            s_FillingKeyActions = null;
            return filled;
        }

        // Draws the field with the text given (the password field's mask,
        // for one), the input method's composition text in place of the
        // selection, and the text scrolled so that the cursor shows.
        public void DrawCursor(string newText)
        {
            string remembered = content.text;
            string composition = GUIUtility.compositionString;
            int n = newText.Length;
            int from = Math.Max(0, Math.Min(cursor, n));
            int to = Math.Max(from, Math.Min(anchor, n));
            if (!String.IsNullOrEmpty(composition))
                content.text = newText.Substring(0, from) + composition + newText.Substring(to);
            else
                content.text = newText;

            graphicalCursorPos = style.GetCursorPixelPosition(new Rect(0, 0, position.width, position.height), content,
                                                              cursor);
            float lineHeight = style.lineHeight;
            GUIUtility.textFieldCursorPos =
                new Vector2(graphicalCursorPos.x + position.x, graphicalCursorPos.y + position.y + lineHeight);

            RectInsets padding = style.padding;
            Rect r = padding.Shrink(position);
            Vector2 size = style.CalcSize(content);
            if (size.x < r.width)
            {
                scrollOffset.x = 0;
            }
            else
            {
                if (scrollOffset.x + r.width < graphicalCursorPos.x + 1)
                    scrollOffset.x = graphicalCursorPos.x - r.width;
                if (graphicalCursorPos.x < scrollOffset.x + padding.left)
                    scrollOffset.x = graphicalCursorPos.x - padding.left;
            }
            if (size.y < r.height)
            {
                scrollOffset.y = 0;
            }
            else
            {
                if (scrollOffset.y + r.height + padding.top < graphicalCursorPos.y + lineHeight)
                    scrollOffset.y = graphicalCursorPos.y - r.height - padding.top + lineHeight;
                if (graphicalCursorPos.y < scrollOffset.y + padding.top)
                    scrollOffset.y = graphicalCursorPos.y - padding.top;
            }
            if (scrollOffset.y > 0 && size.y - scrollOffset.y < r.height)
                scrollOffset.y = size.y - r.height - padding.top - padding.bottom;
            if (scrollOffset.y < 0)
                scrollOffset.y = 0;

            style.contentOffset = -scrollOffset;
            style.clipOffset = scrollOffset;
            if (!String.IsNullOrEmpty(composition))
                style.DrawWithTextSelection(position, content, controlID, cursor, cursor + composition.Length, true);
            else
                style.DrawWithTextSelection(position, content, controlID, cursor, anchor);
            if (m_AltCursor != -1)
                style.DrawCursor(position, content, controlID, m_AltCursor);
            style.contentOffset = new Vector2(0, 0);
            style.clipOffset = new Vector2(0, 0);
            content.text = remembered;
        }
    }
}
