using System;
using MirelEngine;

namespace Vexil
{
    // Places 1 to 50 of one of the game's two boards from one of three
    // sources: the host's two lists (sources 0 and 1, fetched a page of 25 at
    // a time with form posts) or the profile's local table (source 2). The
    // ranking is laid out as two stacked lists of 25 rows (rank, name and
    // value cells); places 1 to 3 show medals. The player's own entry (name,
    // rank, score, time) is kept for the screen's own line; a failure ends
    // the list it struck and puts a status text there.
    //
    // A change of board or source waits a second without further change
    // before anything is asked of the host; list 0 is filled first, then
    // list 1, one request at a time; a request unanswered for 30 seconds
    // ends with a status text. Nothing is retried until the next change.
    //
    // The screen hands it the frame through HandleInput (its per-frame
    // update) and draws it in the GUI pass; the element rectangle stays where
    // it was made while MoveBy scrolls the cells.
    public partial class LeaderboardClient : GuiWidget
    {
        public const int rowsPerPage = 25;
        private const int kColumnRank = 0, kColumnName = 1, kColumnValue = 2;
        private const float kDotInterval = 0.3f;

        // What the client reads of the engine and the game: the frame time,
        // the host's root, the device's identifier, the post and the
        // achievement tracker, unless a test puts its own in place.
        public static Func<float> frameTime = () => Time.deltaTime;
        public static Func<string> hostRoot = () => SysInfoLibPlugin.SI_GetLeaderboardHostRoot(0);
        public static Func<string> hardwareId = SysInfoLibPlugin.SI_GetHardwareID;
        public static Func<string, RequestForm, WWW> post = (url, form) => new WWW(url, form);
        public static Action<int> evaluate = e => AchievementTracker.Evaluate(e, 0);

        // One cell of a column: its text, whether it shows, where.
        public sealed class Cell
        {
            public string text = "";
            public bool visible = true;
            public Rect rect;
        }

        // cells[list][column][row]
        private readonly Cell[][][] m_Cells;
        private readonly bool[][] m_ColumnVisible;
        private readonly GuiImage[] m_Medals = new GuiImage[3];

        public WWW[] requests = new WWW[2];
        public int[] rowCounts = { 25, 25 };
        public bool[] listLoaded = new bool[2];
        public float[] dotTimers = new float[2];
        public string ownName = "";
        public int source = 4;
        public int board = 3;
        public int totalRows;
        public int activeList;
        public float rowHeight;
        public bool requestPending;
        public float scrollOffset;
        public float requestClock;
        public float requestTimeout = 30.0f;
        public float changeClock = 1.0f;
        public float changeDelay = 1.0f;
        public int ownRank, ownScore;
        public float ownTime;

        public LeaderboardClient(float x, float y, float width, float height, int board, int source,
                                 Texture2D medal1, Texture2D medal2, Texture2D medal3)
        {
            Area = new Rect(x, y, width, height);
            rowHeight = 60f * GuiMetrics.Scale.y;
            // Design rectangles of the rank, name and value columns.
            int[,] columns = { { 10, 80 }, { 100, 340 }, { 350, 250 } };
            m_Cells = new Cell[2][][];
            m_ColumnVisible = new bool[2][];
            for (int list = 0; list < 2; ++list)
            {
                float top = y + rowHeight * rowsPerPage * list;
                m_Cells[list] = new Cell[3][];
                m_ColumnVisible[list] = new[] { true, true, true };
                for (int column = 0; column < 3; ++column)
                {
                    Rect design = GuiMetrics.ScaledRect(columns[column, 0], 0, columns[column, 1], 0);
                    m_Cells[list][column] = new Cell[rowsPerPage];
                    for (int row = 0; row < rowsPerPage; ++row)
                        m_Cells[list][column][row] = new Cell {
                            rect = new Rect(design.x + x, top + design.y + row * rowHeight, design.width, rowHeight)
                        };
                }
            }
            // One rectangle for the three medals, sized by the first.
            Rect medal = medal1 != null ? GuiMetrics.ScaledRectForTexture(90 - medal1.width, 0, medal1)
                                        : GuiMetrics.ScaledRect(90, 0, 0, 0);
            medal = GuiMetrics.OffsetRect(medal.x, medal.y, medal.width, medal.height);
            Texture2D[] textures = { medal1, medal2, medal3 };
            for (int k = 0; k < 3; ++k)
            {
                float medalY = m_Cells[0][kColumnRank][k].rect.y + (rowHeight - medal.height) * 0.5f;
                m_Medals[k] = new GuiImage(medal.x, medalY, medal.width, medal.height, textures[k]);
            }
            SetBoard(board);
            SetSource(source);
        }

        // ---- the element ----

        // The cells and medals scroll; the element rectangle stays.
        public override void MoveBy(Vector2 offset)
        {
            scrollOffset += offset.y;
            foreach (Cell[][] list in m_Cells)
                foreach (Cell[] column in list)
                    foreach (Cell cell in column)
                        cell.rect = new Rect(cell.rect.x + offset.x, cell.rect.y + offset.y, cell.rect.width,
                                             cell.rect.height);
            foreach (GuiImage medal in m_Medals)
                medal.MoveBy(offset);
        }

        // The per-frame update; the pointer is not read.
        public override void HandleInput(SmallDataRecord ps, bool blocked)
        {
            Update();
        }

        public Cell GetCell(int list, int column, int row)
        {
            return m_Cells[list][column][row];
        }

        public bool IsColumnVisible(int list, int column)
        {
            return m_ColumnVisible[list][column];
        }

        public bool IsMedalVisible(int k)
        {
            return m_Medals[k].Visible;
        }

        // ---- the own entry ----

        public float GetOwnTime() { return ownTime; }
        public int GetOwnScore() { return ownScore; }
        public int GetOwnRank() { return ownRank; }
        public string GetOwnName() { return ownName; }

        public void SetOwnEntry(string name, int rank, int score, float time)
        {
            ownName = name;
            ownRank = rank;
            ownScore = score;
            ownTime = time;
        }

        // ---- board and source ----

        public int GetBoard() { return board; }
        public int GetSource() { return source; }

        public void SetBoard(int b)
        {
            if (b == board)
                return;
            if (source != 2)
                changeClock = 0f;
            board = b;
            EvaluateViewAchievement();
            Refresh();
        }

        public void SetSource(int s)
        {
            if (s == source)
                return;
            if (s != 2)
                changeClock = 0f;
            source = s;
            EvaluateViewAchievement();
            Refresh();
        }

        // Events 36 to 43: the board and source being looked at.
        public void EvaluateViewAchievement()
        {
            int[,] events = { { 36, 42, 37 }, { 39, 43, 40 } };
            if ((board == 0 || board == 1) && source >= 0 && source <= 2)
                evaluate(events[board, source]);
        }

        // ---- extent ----

        public float GetListTop() { return Area.y; }
        public float GetListBottom() { return Area.y + (rowCounts[0] + rowCounts[1]) * rowHeight; }
        public float GetScrolledTop() { return GetListTop() + scrollOffset; }
        public float GetScrolledBottom() { return GetListBottom() + scrollOffset; }

        // ---- the lists ----

        private void Refresh()
        {
            totalRows = 0;
            activeList = 0;
            rowCounts[0] = rowCounts[1] = rowsPerPage;
            listLoaded[0] = listLoaded[1] = false;
            requestPending = false;
            requestClock = 0f;
            SetOwnEntry(placeholderName, 0, 0, 0f);
            ResetList(0);
            ResetList(1);
        }

        private void ResetList(int list)
        {
            SetListShown(list, true);
            dotTimers[list] = 0f;
            for (int row = 0; row < rowsPerPage; ++row)
            {
                m_Cells[list][kColumnName][row].text = placeholderName;
                m_Cells[list][kColumnRank][row].text = RankText(list * rowsPerPage + row + 1);
                m_Cells[list][kColumnValue][row].text = "";
            }
        }

        private static string RankText(int rank)
        {
            return rank.ToString(System.Globalization.CultureInfo.InvariantCulture) + pointText;
        }

        private void SetListShown(int list, bool shown)
        {
            rowCounts[list] = shown ? rowsPerPage : 0;
            for (int column = 0; column < 3; ++column)
            {
                m_ColumnVisible[list][column] = shown;
                foreach (Cell cell in m_Cells[list][column])
                    cell.visible = shown;
            }
        }

        private void SetRowShown(int list, int row, bool shown)
        {
            for (int column = 0; column < 3; ++column)
                m_Cells[list][column][row].visible = shown;
        }

        public void Update()
        {
            float dt = frameTime();
            changeClock += dt;
            if (requestPending)
                ReadReply(requests[source == 1 ? 1 : 0]);
            if (!requestPending && changeClock > changeDelay)
            {
                if (!listLoaded[0])
                {
                    activeList = 0;
                    StartRequest();
                }
                else if (!listLoaded[1])
                {
                    activeList = 1;
                    StartRequest();
                }
            }
            if (listLoaded[0] && listLoaded[1])
                return;
            requestClock += dt;
            if (!listLoaded[0])
                AnimateLoading(0);
            if (!listLoaded[1])
                AnimateLoading(1);
            if (requestClock > requestTimeout)
                ShowStatus(timeoutText);
        }

        private void StartRequest()
        {
            if (source == 0 || source == 1)
                RequestHostPage();
            else if (source == 2)
                LoadLocalPage();
        }

        private void RequestHostPage()
        {
            if (requestPending)
                return;
            RequestForm form = new RequestForm();
            form.AddField(listField, ListIdOf(source, board));
            // The device goes by the digest that its record posts carry, so
            // that the host finds the player's own place.
            form.AddField(WireFormat.FieldHardwareId, ProfileManager.Md5Hex(hardwareId() ?? ""));
            form.AddField(offsetField, activeList * rowsPerPage);
            form.AddField(countField, rowsPerPage);
            int index = source == 1 ? 1 : 0;
            if (requests[index] != null)
                requests[index].Dispose();
            requests[index] = post((hostRoot() ?? "") + leaderboardPath, form);
            requestPending = true;
            requestClock = 0f;
        }

        private void ReadReply(WWW request)
        {
            if (!requestPending)
                return;
            if (request == null || request.error != null)
            {
                ShowStatus(connectionErrorText);
                DropRequest();
                return;
            }
            if (!request.isDone)
                return;
            byte[] body = request.bytes;
            Reply reply = body != null && body.Length > kMaxReplyBytes ? new Reply() : ParseReply(request.text, rowsPerPage);
            DropRequest();
            if (!reply.valid)
            {
                ShowStatus(connectionErrorText);
                return;
            }
            if (reply.hasHeader)
            {
                if (reply.ranked)
                    SetOwnEntry(reply.ownName, reply.ownRank, reply.ownScore, reply.ownTime);
                else
                    SetOwnEntry(notRankedText, 0, 0, 0f);
            }
            int c = reply.entries.Count;
            for (int row = 0; row < rowsPerPage; ++row)
            {
                if (row < c)
                {
                    SetRowShown(activeList, row, true);
                    m_Cells[activeList][kColumnName][row].text = reply.entries[row].name;
                    m_Cells[activeList][kColumnRank][row].text = RankText(activeList * rowsPerPage + row + 1);
                    m_Cells[activeList][kColumnValue][row].text =
                        FormatValueCell(reply.entries[row].score, reply.entries[row].time);
                }
                else
                {
                    SetRowShown(activeList, row, false);
                    EndOfList();
                }
            }
            ListFilled(c);
        }

        private void DropRequest()
        {
            int index = source == 1 ? 1 : 0;
            if (requests[index] != null)
                requests[index].Dispose();
            requests[index] = null;
        }

        private void ListFilled(int count)
        {
            totalRows += count;
            if (totalRows == 0)
            {
                ShowStatus(emptyListText);
                EndOfList();
                return;
            }
            rowCounts[activeList] = count;
            listLoaded[activeList] = true;
            requestPending = false;
        }

        private void EndOfList()
        {
            if (activeList != 0)
                return;
            listLoaded[0] = true;
            SetListShown(1, false);
        }

        private void LoadLocalPage()
        {
            if (requestPending)
                return;
            int t = board == 0 ? 0 : 1;
            PMLeaderboardEntry best = ProfileManager.bestScores[t];
            int own = -1;
            for (int i = 0; i < ProfileManager.localTableSize && own < 0; ++i)
            {
                PMLeaderboardEntry entry = ProfileManager.localTables[t, i];
                if (entry.name == best.name && entry.score == best.score && entry.time == best.time)
                    own = i;
            }
            if (own >= 0)
                SetOwnEntry(ProfileManager.localTables[t, own].name, own + 1, ProfileManager.localTables[t, own].score,
                            ProfileManager.localTables[t, own].time);
            else
                SetOwnEntry(notRankedText, 0, 0, 0f);
            int c = 0;
            for (int row = 0; row < rowsPerPage; ++row)
            {
                int idx = activeList * rowsPerPage + row;
                if (idx < ProfileManager.localTableSize)
                {
                    PMLeaderboardEntry entry = ProfileManager.localTables[t, idx];
                    SetRowShown(activeList, row, true);
                    m_Cells[activeList][kColumnName][row].text = entry.name;
                    m_Cells[activeList][kColumnRank][row].text = RankText(idx + 1);
                    m_Cells[activeList][kColumnValue][row].text =
                        FormatValueCell(entry.score.ToString(System.Globalization.CultureInfo.InvariantCulture),
                                        entry.time.ToString(System.Globalization.CultureInfo.InvariantCulture));
                    ++c;
                }
                else
                    SetRowShown(activeList, row, false);
            }
            ListFilled(c);
        }

        private void AnimateLoading(int list)
        {
            dotTimers[list] -= frameTime();
            if (dotTimers[list] > 0f)
                return;
            dotTimers[list] = kDotInterval;
            if (ownScore == 0 && activeList == list && ownName != null)
            {
                if (ownName.EndsWith(loadingEnd, StringComparison.Ordinal) && ownName.Length >= 6)
                    ownName = ownName.Substring(3, ownName.Length - 6);
                else
                    ownName = loadingPrefix + ownName + pointText;
            }
            foreach (Cell cell in m_Cells[list][kColumnName])
            {
                if (cell.text.EndsWith(loadingEnd, StringComparison.Ordinal))
                    cell.text = cell.text.Substring(0, cell.text.Length - 3);
                else
                    cell.text += pointText;
            }
        }

        public void ShowStatus(string text)
        {
            SetOwnEntry(text, 0, 0, 0f);
            Cell[][] cells = m_Cells[activeList];
            cells[kColumnName][0].visible = activeList == 1;
            cells[kColumnRank][0].visible = false;
            cells[kColumnValue][0].visible = false;
            cells[kColumnName][0].text = text;
            for (int row = 1; row < rowsPerPage; ++row)
            {
                SetRowShown(activeList, row, false);
                EndOfList();
            }
            rowCounts[activeList] = 0;
            listLoaded[activeList] = true;
            requestPending = false;
            if (activeList == 0)
            {
                activeList = 1;
                ShowStatus(text);
                activeList = 0;
            }
        }

        // Places 1 to 3 show a medal in place of their rank while list 0
        // counts that many rows.
        public void ShowMedals()
        {
            for (int k = 0; k < 3; ++k)
            {
                m_Cells[0][kColumnRank][k].visible = false;
                m_Medals[k].SetVisible(rowCounts[0] > k);
            }
        }

        public override void Draw()
        {
            ShowMedals();
            // The rows stand on the light panel: dark text.
            GUIStyle style = GuiMetrics.TextStyleAlt;
            for (int list = 0; list < 2; ++list)
                for (int column = 0; column < 3; ++column)
                {
                    if (!m_ColumnVisible[list][column])
                        continue;
                    foreach (Cell cell in m_Cells[list][column])
                        if (cell.visible)
                            GuiElementOutput.Current.DrawLabel(cell.rect, cell.text, style);
                }
            foreach (GuiImage medal in m_Medals)
                if (medal.Texture != null)
                    medal.Draw();
        }
    }
}
