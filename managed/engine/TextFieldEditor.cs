using System;
using System.Collections;

namespace MirelEngine
{
    // The editing state behind a text field and the operations on it: the
    // cursor and the anchor (the other end of the selection) are character
    // indices into the content's text; pixel positions come from the style.
    public partial class TextFieldEditor : IGUIFocusable
    {
        // How a word or line drag selection snaps.
        public enum DragSnap : byte
        {
            Words = 0,
            Lines = 1,
        }

        public enum CharClass
        {
            Word = 0,
            Symbol = 1,
            Space = 3,
        }

        // The keyboard opened for this field; null when none.
        public iPhoneKeyboard keyboardOnScreen;
        public ControlContent content = new ControlContent();
        public GUIStyle style = GUIStyle.none;
        private string m_SavedText;
        public int cursor;
        public int anchor;
        public int controlID;
        public Rect position;
        public bool multiline;
        // Copy and cut are refused.
        public bool isPasswordField;
        public Vector2 scrollOffset = new Vector2(0, 0);
        public Vector2 graphicalCursorPos;
        public Vector2 graphicalAnchorPos;
        private bool m_DragSelectsWholeWords;
        private int m_DoubleClickPosition;
        private DragSnap m_DragSnap;
        // The next keyboard selection step turns the selection round.
        private bool m_JustSelected;
        // A second cursor for dropping the selection elsewhere; -1 when none.
        private int m_AltCursor = -1;
        private int m_SavedCursor;
        private int m_SavedAnchor;
        // What the field held when it opened its keyboard: a keyboard closed
        // without done brings it back.
        internal string textBeforeKeyboard = "";

        private string text
        {
            get { return content.text ?? ""; }
            set { content.text = value; }
        }

        private int length
        {
            get { return text.Length; }
        }

        // --- set-up, focus and state ---

        public virtual void OnFocus()
        {
            if (multiline)
                cursor = anchor = 0;
            else
                SelectAll();
        }

        public virtual void OnLostFocus()
        {
            scrollOffset = new Vector2(0, 0);
        }

        public void ClearCursorMemory()
        {
            m_AltCursor = -1;
        }

        public void SaveBackup()
        {
            m_SavedText = text;
            m_SavedCursor = cursor;
            m_SavedAnchor = anchor;
        }

        public void Undo()
        {
            text = m_SavedText;
            cursor = m_SavedCursor;
            anchor = m_SavedAnchor;
        }

        public void ClampPositions()
        {
            int n = length;
            cursor = Math.Max(0, Math.Min(cursor, n));
            anchor = Math.Max(0, Math.Min(anchor, n));
            if (m_AltCursor > n)
                m_AltCursor = n;
        }

        public void UpdateGraphicalPositions()
        {
            graphicalCursorPos = style.GetCursorPixelPosition(position, content, cursor);
            graphicalAnchorPos = style.GetCursorPixelPosition(position, content, anchor);
        }

        public void SetDragSelectsWholeWords(bool flag)
        {
            m_DragSelectsWholeWords = flag;
            m_DoubleClickPosition = cursor;
        }

        public void SetDragSnap(DragSnap snap)
        {
            m_DragSnap = snap;
        }

        // --- queries ---

        public bool hasSelection
        {
            get { return cursor != anchor; }
        }

        public string selectedText
        {
            get
            {
                LowerToLength();
                if (cursor == anchor)
                    return "";
                int from = Math.Min(cursor, anchor);
                return text.Substring(from, Math.Max(cursor, anchor) - from);
            }
        }

        public bool CanPaste()
        {
            return !String.IsNullOrEmpty(GUIUtility.systemCopyBuffer);
        }

        public bool IsOverSelection(Vector2 point)
        {
            int p = IndexAt(point + scrollOffset);
            return p > Math.Min(cursor, anchor) && p < Math.Max(cursor, anchor);
        }

        public int GetVisualLineStart(int index)
        {
            Vector2 point = style.GetCursorPixelPosition(position, content, index);
            point.x = 0;
            return IndexAt(point);
        }

        public int GetVisualLineEnd(int index)
        {
            Vector2 point = style.GetCursorPixelPosition(position, content, index);
            point.x += 5000;
            return IndexAt(point);
        }

        public static bool IsWordCharacter(char c)
        {
            return Char.IsLetterOrDigit(c) || c == '\'';
        }

        public static CharClass ClassifyCharacter(char c)
        {
            if (Char.IsWhiteSpace(c))
                return CharClass.Space;
            return IsWordCharacter(c) ? CharClass.Word : CharClass.Symbol;
        }

        // Letter-based word ends and starts.
        public int FindNextWordEnd(int p)
        {
            string t = text;
            p = Math.Max(0, p);
            while (p < t.Length && !IsWordCharacter(t[p]))
                ++p;
            while (p < t.Length && IsWordCharacter(t[p]))
                ++p;
            return p;
        }

        public int FindPreviousWordStart(int p)
        {
            string t = text;
            p = Math.Min(p, t.Length) - 1;
            while (p > 0 && !IsWordCharacter(t[p]))
                --p;
            while (p >= 0 && IsWordCharacter(t[p]))
                --p;
            return p + 1;
        }

        // Class-based word starts and ends: a run of one character class,
        // with the spaces after it.
        public int FindNextWordStart(int p)
        {
            string t = text;
            int n = t.Length;
            if (p >= n)
                return n;
            p = Math.Max(0, p);
            char c = t[p];
            CharClass k = ClassifyCharacter(c);
            int i;
            if (k == CharClass.Space)
            {
                if (c == '\t' || c == '\n')
                    return p + 1;
                i = p;
            }
            else
            {
                i = p + 1;
                while (i < n && ClassifyCharacter(t[i]) == k)
                    ++i;
            }
            if (i < n && t[i] == ' ')
                while (i < n && ClassifyCharacter(t[i]) == CharClass.Space)
                    ++i;
            return i;
        }

        public int FindPreviousWordEnd(int p)
        {
            string t = text;
            p = Math.Min(p, t.Length);
            if (p <= 0)
                return 0;
            --p;
            while (p > 0 && t[p] == ' ')
                --p;
            CharClass k = ClassifyCharacter(t[p]);
            if (k != CharClass.Space)
                while (p > 0 && ClassifyCharacter(t[p - 1]) == k)
                    --p;
            return p;
        }

        // The end of the run of characters of the class at p, forward (d = 1)
        // or backward (d = -1).
        public int FindClassRunEnd(int p, int d)
        {
            string t = text;
            if (p < 0 || p >= t.Length)
                return p;
            CharClass k = ClassifyCharacter(t[p]);
            do
            {
                p += d;
                if (p < 0)
                    return 0;
                if (p >= t.Length)
                    return t.Length;
            } while (ClassifyCharacter(t[p]) == k);
            return d > 0 ? p : p + 1;
        }

        // --- editing ---

        public bool DeleteSelection()
        {
            LowerToLength();
            if (cursor == anchor)
                return false;
            int from = Math.Min(cursor, anchor);
            text = text.Remove(from, Math.Max(cursor, anchor) - from);
            cursor = anchor = from;
            ClearCursorMemory();
            return true;
        }

        public void ReplaceSelection(string replacement)
        {
            DeleteSelection();
            text = text.Insert(cursor, replacement);
            cursor = anchor = cursor + replacement.Length;
            ClearCursorMemory();
        }

        public void InsertCharacter(char c)
        {
            ReplaceSelection(c.ToString());
        }

        public bool DeleteForward()
        {
            if (hasSelection)
            {
                DeleteSelection();
                return true;
            }
            LowerToLength();
            if (cursor < 0 || cursor >= length)
                return false;
            text = text.Remove(cursor, 1);
            return true;
        }

        public bool DeleteBackward()
        {
            if (hasSelection)
            {
                DeleteSelection();
                return true;
            }
            LowerToLength();
            if (cursor <= 0)
                return false;
            text = text.Remove(cursor - 1, 1);
            cursor = anchor = cursor - 1;
            ClearCursorMemory();
            return true;
        }

        public bool DeleteWordBackward()
        {
            if (hasSelection)
            {
                DeleteSelection();
                return true;
            }
            LowerToLength();
            int p = FindPreviousWordEnd(cursor);
            if (p == cursor)
                return false;
            text = text.Remove(p, cursor - p);
            cursor = anchor = p;
            return true;
        }

        public bool DeleteWordForward()
        {
            if (hasSelection)
            {
                DeleteSelection();
                return true;
            }
            LowerToLength();
            if (cursor < 0 || cursor >= length)
                return false;
            int q = FindNextWordStart(cursor);
            text = text.Remove(cursor, q - cursor);
            return true;
        }

        public void MoveSelectionToAltCursor()
        {
            if (m_AltCursor == -1)
                return;
            int p = Math.Min(m_AltCursor, length);
            string moved = selectedText;
            text = text.Insert(p, moved);
            if (p < cursor)
            {
                cursor += moved.Length;
                anchor += moved.Length;
            }
            DeleteSelection();
            cursor = anchor = p;
            ClearCursorMemory();
        }

        public void Copy()
        {
            if (!hasSelection || isPasswordField)
                return;
            GUIUtility.systemCopyBuffer = selectedText;
        }

        public bool Cut()
        {
            if (isPasswordField)
                return false;
            Copy();
            return DeleteSelection();
        }

        public bool Paste()
        {
            string pasted = GUIUtility.systemCopyBuffer;
            if (String.IsNullOrEmpty(pasted))
                return false;
            ReplaceSelection(pasted);
            return true;
        }

        // --- movement ---

        public void MoveLeft()
        {
            if (hasSelection)
                cursor = anchor = Math.Min(cursor, anchor);
            else
                cursor = anchor = Math.Max(0, cursor - 1);
            ClearCursorMemory();
        }

        public void MoveRight()
        {
            ClearCursorMemory();
            if (hasSelection)
            {
                cursor = anchor = Math.Max(cursor, anchor);
            }
            else
            {
                cursor = anchor = cursor + 1;
                ClampPositions();
            }
        }

        public void MoveUp()
        {
            cursor = anchor = Math.Max(cursor, anchor);
            UpdateGraphicalPositions();
            graphicalCursorPos.y -= 1;
            cursor = anchor = IndexAt(graphicalCursorPos);
            if (cursor <= 0)
                ClearCursorMemory();
        }

        public void MoveDown()
        {
            cursor = anchor = Math.Min(cursor, anchor);
            UpdateGraphicalPositions();
            graphicalCursorPos.y += style.lineHeight + 5;
            cursor = anchor = IndexAt(graphicalCursorPos);
            if (cursor == length)
                ClearCursorMemory();
        }

        public void MoveToLineStart()
        {
            cursor = anchor = LastLineFeed(Math.Min(cursor, anchor) - 1) + 1;
        }

        public void MoveToLineEnd()
        {
            int p = NextLineFeed(Math.Max(cursor, anchor));
            cursor = anchor = p < 0 ? length : p;
        }

        public void MoveToVisualLineStart()
        {
            cursor = anchor = GetVisualLineStart(Math.Min(cursor, anchor));
        }

        public void MoveToVisualLineEnd()
        {
            cursor = anchor = GetVisualLineEnd(Math.Max(cursor, anchor));
        }

        public void MoveToTextStart()
        {
            cursor = anchor = 0;
        }

        public void MoveToTextEnd()
        {
            cursor = anchor = length;
        }

        public void MoveToNextParagraph()
        {
            cursor = Math.Max(cursor, anchor);
            if (cursor < length)
            {
                int p = NextLineFeed(cursor + 1);
                cursor = anchor = p < 0 ? length : p;
            }
        }

        public void MoveToPreviousParagraph()
        {
            cursor = Math.Min(cursor, anchor);
            cursor = anchor = cursor > 1 ? LastLineFeed(cursor - 2) + 1 : 0;
        }

        public void MoveToNextWordEnd()
        {
            cursor = anchor = FindNextWordEnd(Math.Max(cursor, anchor));
            ClearCursorMemory();
        }

        public void MoveToPreviousWordStart()
        {
            cursor = anchor = FindPreviousWordStart(Math.Min(cursor, anchor));
        }

        public void MoveToNextWordStart()
        {
            ClearCursorMemory();
            if (hasSelection)
                MoveRight();
            else
                cursor = anchor = FindNextWordStart(cursor);
        }

        public void MoveToPreviousWordEnd()
        {
            ClearCursorMemory();
            if (hasSelection)
                MoveLeft();
            else
                cursor = anchor = FindPreviousWordEnd(cursor);
        }

        public void MoveCursorToPosition(Vector2 point)
        {
            anchor = IndexAt(point + scrollOffset);
            Event current = Event.current;
            if (current == null || !current.shift)
                cursor = anchor;
            ClampPositions();
        }

        public void MoveAltCursorToPosition(Vector2 point)
        {
            m_AltCursor = IndexAt(point + scrollOffset);
            ClampPositions();
        }

        // --- selection: only the cursor moves unless said ---

        public void SelectLeft()
        {
            if (m_JustSelected && cursor > anchor)
                Swap();
            m_JustSelected = false;
            cursor = Math.Max(0, cursor - 1);
        }

        public void SelectRight()
        {
            if (m_JustSelected && cursor < anchor)
                Swap();
            m_JustSelected = false;
            cursor = Math.Min(length, cursor + 1);
        }

        public void SelectUp()
        {
            UpdateGraphicalPositions();
            graphicalCursorPos.y -= 1;
            cursor = IndexAt(graphicalCursorPos);
        }

        public void SelectDown()
        {
            UpdateGraphicalPositions();
            graphicalCursorPos.y += style.lineHeight + 5;
            cursor = IndexAt(graphicalCursorPos);
        }

        public void SelectToTextStart()
        {
            cursor = 0;
        }

        public void SelectToTextEnd()
        {
            cursor = length;
        }

        public void SelectToVisualLineStart()
        {
            ClearCursorMemory();
            cursor = GetVisualLineStart(cursor);
        }

        public void SelectToVisualLineEnd()
        {
            ClearCursorMemory();
            cursor = GetVisualLineEnd(cursor);
        }

        public void ExtendToVisualLineStart()
        {
            ExtendFromOuterEnd(cursor < anchor, GetVisualLineStart);
        }

        public void ExtendToVisualLineEnd()
        {
            ExtendFromOuterEnd(cursor > anchor, GetVisualLineEnd);
        }

        // Grows the selection from its end on the side it grows toward: from
        // the cursor where the cursor is that end, else from the anchor, the
        // cursor becoming the anchor.
        private void ExtendFromOuterEnd(bool cursorIsOuter, Func<int, int> edgeFrom)
        {
            ClearCursorMemory();
            if (cursorIsOuter)
            {
                cursor = edgeFrom(cursor);
            }
            else
            {
                int old = cursor;
                cursor = edgeFrom(anchor);
                anchor = old;
            }
        }

        public void SelectToNextWordStart()
        {
            ClearCursorMemory();
            cursor = FindNextWordStart(cursor);
        }

        public void SelectToPreviousWordEnd()
        {
            ClearCursorMemory();
            cursor = FindPreviousWordEnd(cursor);
        }

        public void SelectNextWord()
        {
            ClearCursorMemory();
            int a = anchor;
            if (cursor < a)
            {
                anchor = cursor;
                MoveToNextWordEnd();
                anchor = a;
                cursor = Math.Min(cursor, a);
            }
            else
            {
                anchor = cursor;
                MoveToNextWordEnd();
                anchor = a;
            }
        }

        public void SelectPreviousWord()
        {
            ClearCursorMemory();
            int a = anchor;
            if (cursor > a)
            {
                anchor = cursor;
                MoveToPreviousWordStart();
                anchor = a;
                cursor = Math.Max(cursor, a);
            }
            else
            {
                anchor = cursor;
                MoveToPreviousWordStart();
                anchor = a;
            }
        }

        public void SelectToNextParagraph()
        {
            ClearCursorMemory();
            bool behind = cursor < anchor;
            if (cursor < length)
            {
                int p = NextLineFeed(cursor + 1);
                cursor = p < 0 ? length : p;
                if (behind && cursor > anchor)
                    cursor = anchor;
            }
        }

        public void SelectToPreviousParagraph()
        {
            ClearCursorMemory();
            bool ahead = cursor > anchor;
            if (cursor > 1)
            {
                cursor = LastLineFeed(cursor - 2) + 1;
                if (ahead && cursor < anchor)
                    cursor = anchor;
            }
            else
            {
                cursor = anchor = 0;
            }
        }

        public void SelectAll()
        {
            cursor = 0;
            anchor = length;
            ClearCursorMemory();
        }

        public void SelectNone()
        {
            anchor = cursor;
            ClearCursorMemory();
        }

        public void SelectCurrentWord()
        {
            ClearCursorMemory();
            anchor = cursor;
            int n = length;
            if (n == 0)
                return;
            // An index at or past the end selects the word before it.
            if (cursor >= n)
                cursor = n - 1;
            if (anchor >= n)
                anchor = n - 1;
            cursor = FindClassRunEnd(cursor, 1);
            anchor = FindClassRunEnd(anchor, -1);
            m_JustSelected = true;
        }

        public void SelectCurrentParagraph()
        {
            ClearCursorMemory();
            if (cursor < length)
            {
                int p = NextLineFeed(cursor);
                cursor = p < 0 ? length : p + 1;
            }
            if (anchor != 0)
                anchor = LastLineFeed(anchor - 1) + 1;
        }

        // A drag from the double-click position; with whole words or lines
        // both ends snap. The line-feed searches stay inside the text: where
        // a search would start before it nothing is found, and where it would
        // start past it the search starts at the last character.
        public void SelectToPosition(Vector2 point)
        {
            int p = IndexAt(point + scrollOffset);
            if (!m_DragSelectsWholeWords)
            {
                cursor = p;
                return;
            }
            int n = length;
            if (m_DragSnap == DragSnap.Words)
            {
                if (p < m_DoubleClickPosition)
                {
                    cursor = FindClassRunEnd(p, -1);
                    anchor = FindClassRunEnd(m_DoubleClickPosition, 1);
                }
                else
                {
                    if (p >= n)
                        p = n - 1;
                    cursor = FindClassRunEnd(p, 1);
                    // A double-click at the text's start has no character
                    // before it: the anchor stays at the start.
                    anchor = Math.Max(0, FindClassRunEnd(m_DoubleClickPosition - 1, -1));
                }
                return;
            }
            if (p < m_DoubleClickPosition)
            {
                cursor = p <= 0 ? 0 : LastLineFeed(p - 2) + 1;
                anchor = Math.Max(0, LastLineFeed(m_DoubleClickPosition));
            }
            else
            {
                if (p < n)
                {
                    int next = NextLineFeed(p + 1);
                    cursor = next < 0 ? n : next + 1;
                }
                else
                {
                    cursor = n;
                }
                anchor = LastLineFeed(m_DoubleClickPosition - 2) + 1;
            }
        }

        // --- helpers ---

        private int IndexAt(Vector2 point)
        {
            return style.GetCursorStringIndex(position, content, point);
        }

        private void Swap()
        {
            int t = cursor;
            cursor = anchor;
            anchor = t;
        }

        private void LowerToLength()
        {
            int n = length;
            if (cursor > n)
                cursor = n;
            if (anchor > n)
                anchor = n;
        }

        // The first line feed at or after the index; -1 when none.
        private int NextLineFeed(int from)
        {
            string t = text;
            if (from >= t.Length)
                return -1;
            return t.IndexOf('\n', Math.Max(0, from));
        }

        // The last line feed at or before the index; -1 when none.
        private int LastLineFeed(int atOrBefore)
        {
            string t = text;
            if (atOrBefore < 0 || t.Length == 0)
                return -1;
            return t.LastIndexOf('\n', Math.Min(atOrBefore, t.Length - 1));
        }
    }
}
