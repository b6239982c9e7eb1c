using System;

namespace MirelEngine
{
    // Toolbars (one row of cells) and selection grids (several rows): one
    // control with one control ID, drawn as a grid of cells of which the
    // selected one is drawn last, in its on state.
    public partial class GUI
    {
        private static readonly int s_ButtonGridHint = ControlContent.StringHash("ButtonGrid");

        public static int Toolbar(Rect position, int selected, string[] texts)
        {
            return Toolbar(position, selected, ControlContent.Temp(texts), s_Skin.button);
        }

        public static int Toolbar(Rect position, int selected, Texture[] images)
        {
            return Toolbar(position, selected, ControlContent.Temp(images), s_Skin.button);
        }

        public static int Toolbar(Rect position, int selected, ControlContent[] contents)
        {
            return Toolbar(position, selected, contents, s_Skin.button);
        }

        public static int Toolbar(Rect position, int selected, string[] texts, GUIStyle style)
        {
            return Toolbar(position, selected, ControlContent.Temp(texts), style);
        }

        public static int Toolbar(Rect position, int selected, Texture[] images, GUIStyle style)
        {
            return Toolbar(position, selected, ControlContent.Temp(images), style);
        }

        // The first, middle and last cells take the styles named after the
        // given one with the skin's cell suffixes, where the skin has them.
        public static int Toolbar(Rect position, int selected, ControlContent[] contents, GUIStyle style)
        {
            GUIStyle first, middle, last;
            FindStyles(ref style, out first, out middle, out last, GUISkinNames.FirstCellSuffix,
                       GUISkinNames.MiddleCellSuffix, GUISkinNames.LastCellSuffix);
            return DoButtonGrid(position, selected, contents, contents.Length, style, first, middle, last);
        }

        public static int SelectionGrid(Rect position, int selected, string[] texts, int columns)
        {
            return SelectionGrid(position, selected, ControlContent.Temp(texts), columns, null);
        }

        public static int SelectionGrid(Rect position, int selected, Texture[] images, int columns)
        {
            return SelectionGrid(position, selected, ControlContent.Temp(images), columns, null);
        }

        public static int SelectionGrid(Rect position, int selected, ControlContent[] contents, int columns)
        {
            return SelectionGrid(position, selected, contents, columns, null);
        }

        public static int SelectionGrid(Rect position, int selected, string[] texts, int columns, GUIStyle style)
        {
            return SelectionGrid(position, selected, ControlContent.Temp(texts), columns, style);
        }

        public static int SelectionGrid(Rect position, int selected, Texture[] images, int columns, GUIStyle style)
        {
            return SelectionGrid(position, selected, ControlContent.Temp(images), columns, style);
        }

        public static int SelectionGrid(Rect position, int selected, ControlContent[] contents, int columns,
                                        GUIStyle style)
        {
            if (style == null)
                style = s_Skin.button;
            return DoButtonGrid(position, selected, contents, columns, style, style, style, style);
        }

        internal static void FindStyles(ref GUIStyle style, out GUIStyle first, out GUIStyle middle,
                                        out GUIStyle last, string firstSuffix, string middleSuffix,
                                        string lastSuffix)
        {
            if (style == null)
                style = s_Skin.button;
            string baseName = style.name;
            middle = s_Skin.FindStyle(baseName + middleSuffix) ?? style;
            first = s_Skin.FindStyle(baseName + firstSuffix) ?? middle;
            last = s_Skin.FindStyle(baseName + lastSuffix) ?? middle;
        }

        // The horizontal room the margins between the cells of one row take.
        internal static int CalcTotalHorizSpacing(int columns, GUIStyle style, GUIStyle first, GUIStyle middle,
                                                  GUIStyle last)
        {
            if (columns < 2)
                return 0;
            if (columns == 2)
                return Math.Max(first.margin.right, last.margin.left);
            int between = Math.Max(middle.margin.left, middle.margin.right);
            return Math.Max(first.margin.right, middle.margin.left) + Math.Max(middle.margin.right, last.margin.left) +
                   between * (columns - 3);
        }

        internal static int DoButtonGrid(Rect position, int selected, ControlContent[] contents, int columns,
                                         GUIStyle style, GUIStyle first, GUIStyle middle, GUIStyle last)
        {
            GUIUtility.CheckOnGUI();
            int count = contents.Length;
            if (count == 0)
                return selected;
            // A column count below one would divide by zero below: it is
            // read as one column.
            if (columns < 1)
                columns = 1;
            int id = GUIUtility.GetControlID(s_ButtonGridHint, GUIFocusKind.Native, position);
            int rows = count / columns;
            if (count % columns != 0)
                ++rows;
            float horizSpacing = CalcTotalHorizSpacing(columns, style, first, middle, last);
            float vertSpacing = Math.Max(style.margin.top, style.margin.bottom) * (rows - 1);
            float cellWidth = (position.width - horizSpacing) / columns;
            float cellHeight = (position.height - vertSpacing) / rows;
            if (style.fixedWidth != 0)
                cellWidth = style.fixedWidth;
            if (style.fixedHeight != 0)
                cellHeight = style.fixedHeight;

            Event evt = Event.current;
            switch (evt.FilteredTypeForControl(id))
            {
            case EventType.MouseDown:
                if (ContainsMouse(position))
                {
                    Rect[] cells = CalcMouseRects(position, count, columns, cellWidth, cellHeight, style, first, middle,
                                                  last, false);
                    if (GetButtonGridMouseSelection(cells, evt.mousePosition, true) != -1)
                    {
                        GUIUtility.hotControl = id;
                        evt.Use();
                    }
                }
                break;
            case EventType.MouseDrag:
                if (GUIUtility.hotControl == id)
                    evt.Use();
                break;
            case EventType.MouseUp:
                if (GUIUtility.hotControl == id)
                {
                    GUIUtility.hotControl = 0;
                    evt.Use();
                    Rect[] cells = CalcMouseRects(position, count, columns, cellWidth, cellHeight, style, first, middle,
                                                  last, false);
                    int result = GetButtonGridMouseSelection(cells, evt.mousePosition, true);
                    s_Changed = true;
                    return result;
                }
                break;
            case EventType.Repaint:
                DrawButtonGrid(position, selected, contents, columns, cellWidth, cellHeight, id, style, first, middle,
                               last);
                break;
            }
            return selected;
        }

        // The grid is drawn in a clip of its own, in that clip's space.
        private static void DrawButtonGrid(Rect position, int selected, ControlContent[] contents, int columns,
                                           float cellWidth, float cellHeight, int id, GUIStyle style, GUIStyle first,
                                           GUIStyle middle, GUIStyle last)
        {
            int count = contents.Length;
            GUIClip.Push(position);
            try
            {
                Rect local = new Rect(0, 0, position.width, position.height);
                Rect[] cells =
                    CalcMouseRects(local, count, columns, cellWidth, cellHeight, style, first, middle, last, false);
                Vector2 mouse = Event.current.mousePosition;
                int hot = GUIUtility.hotControl;
                int hoverCell = GetButtonGridMouseSelection(cells, mouse, hot == id);
                GUIUtility.mouseUsed = GUIUtility.mouseUsed || local.ContainsPoint(mouse);
                bool mayHover = hot == id || (GUIClip.enabled && hot == 0);
                GUIStyle selectedStyle = null;
                for (int i = 0; i < count; ++i)
                {
                    GUIStyle cellStyle = count == 1 ? style : (i == 0 ? first : (i == count - 1 ? last : middle));
                    if (i == selected)
                    {
                        selectedStyle = cellStyle;
                        continue;
                    }
                    cellStyle.Draw(cells[i], contents[i], i == hoverCell && mayHover, hot == id && s_Enabled, false,
                                   false);
                }
                if (selected >= 0 && selected < count)
                    selectedStyle.Draw(cells[selected], contents[selected], selected == hoverCell && mayHover,
                                       hot == id || (selected == hoverCell && hot == 0), true, false);
            }
            finally
            {
                GUIClip.Pop(Event.current, Event.current.type);
            }
        }

        // The cells' rectangles, left to right and row by row; their left and
        // right edges fall on whole pixels.
        internal static Rect[] CalcMouseRects(Rect area, int count, int columns, float cellWidth, float cellHeight,
                                              GUIStyle style, GUIStyle first, GUIStyle middle, GUIStyle last,
                                              bool addBorders)
        {
            Rect[] cells = new Rect[count];
            // The spacing after a cell is figured with the style of the
            // first cell throughout, as the cells were always laid out.
            GUIStyle current = count > 1 ? first : style;
            float x = area.x;
            float y = area.y;
            int column = 0;
            for (int i = 0; i < count; ++i)
            {
                Rect r = new Rect(x, y, cellWidth, cellHeight);
                if (addBorders)
                    r = current.margin.Expand(r);
                float left = Mathf.Round(r.x);
                r.width = Mathf.Round(r.x + r.width) - left;
                r.x = left;
                cells[i] = r;
                GUIStyle next = i == count - 2 ? last : middle;
                x += cellWidth + Math.Max(current.margin.right, next.margin.left);
                if (++column >= columns)
                {
                    column = 0;
                    y += cellHeight + Math.Max(style.margin.top, style.margin.bottom);
                    x = area.x;
                }
            }
            return cells;
        }

        // The cell under the point; with findNearest, else the cell nearest
        // to it (the first of equally near ones).
        internal static int GetButtonGridMouseSelection(Rect[] cells, Vector2 point, bool findNearest)
        {
            for (int i = 0; i < cells.Length; ++i)
                if (cells[i].ContainsPoint(point))
                    return i;
            if (!findNearest)
                return -1;
            float best = 10000000;
            int nearest = -1;
            for (int i = 0; i < cells.Length; ++i)
            {
                Rect r = cells[i];
                float nx = Mathf.Clamp(point.x, r.x, r.x + r.width);
                float ny = Mathf.Clamp(point.y, r.y, r.y + r.height);
                float dx = point.x - nx;
                float dy = point.y - ny;
                float distance = dx * dx + dy * dy;
                if (distance < best)
                {
                    best = distance;
                    nearest = i;
                }
            }
            return nearest;
        }
    }
}
