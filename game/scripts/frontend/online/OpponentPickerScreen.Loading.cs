using System;
using System.Text;
using MirelEngine;

namespace Vexil
{
    // Loading the picker's tabs, one step a frame for each source: the
    // recent opponents come from the profile at once; the platform friends
    // go to the game server twenty at a time, which answers with the user
    // id of each friend who plays; then each opponent's name is asked for,
    // one request at a time, the opponents are sorted by name and a row is
    // built for each.
    //
    // Requests are signed like the online client's and posted through its
    // transport; their values are built when a request is posted. A request
    // that has no answer after the client's request time-out fails the tab,
    // as does a reply that does not read: the tab is then ready and empty
    // and one line says why.
    public partial class OpponentPickerScreen
    {
        public const int kLookupBatch = 20;
        // Names as the server keeps them: longer ones are cut.
        public const int kMaxNameLength = 32;
        public const string kFallbackName = "Player";
        public const string kRemovedName = "(account closed)";

        // Whether a posted request is still on its way; tests stand in for
        // the engine's web request here.
        public static Func<WWW, bool> requestRunning;

        private static float FrameSeconds()
        {
            return GuiElementOutput.Current.FrameTime();
        }

        public void UpdateSource(int index)
        {
            OpponentSource s = Sources[index];
            switch (s.State)
            {
            case OpponentSource.kFinding:
                if (s.Kind == OpponentSource.kRecent)
                    FindRecentOpponents(s);
                else if (s.Kind == OpponentSource.kSocial || s.Kind == OpponentSource.kGameCentre)
                    FindPlatformFriends(s);
                break;
            case OpponentSource.kNaming:
                FetchNextName(s);
                break;
            case OpponentSource.kReady:
                RefreshRows(s);
                break;
            }
        }

        // ---- requests ----

        // The signed part of the picker's forms (after the client version
        // and, for a name, the opponent): own user id, application, account
        // name, password digest (only with a password), device digest, the
        // request's time, nonce and session, and the signature over id, name
        // and device digest.
        public RequestForm SignedForm(string opponent)
        {
            RequestForm form = AsyncPlayClient.NewForm();
            if (opponent != null)
                form.AddField(WireFormat.FieldOpponentId, opponent);
            string userId = AsyncPlayClient.Invariant(HasClient() ? AsyncClient.GetPlayerId() : -1);
            string name = AsyncPlayClient.AccountName();
            string password = AsyncPlayClient.AccountPassword();
            string device = AsyncPlayClient.DeviceHash();
            form.AddField(WireFormat.FieldPlayerId, userId);
            form.AddField(WireFormat.FieldAppName, AsyncPlayClient.settings("app_name") ?? "");
            form.AddField(WireFormat.FieldAccountName, name);
            if (!string.IsNullOrEmpty(password))
                form.AddField(WireFormat.FieldPasswordHash, AsyncPlayClient.PasswordHash(password));
            form.AddField(WireFormat.FieldDeviceHash, device);
            form.AddField(WireFormat.FieldSignature, AsyncPlayClient.ProveForm(form, userId, name, device));
            return form;
        }

        private static void Post(OpponentSource s, string path, RequestForm form)
        {
            s.Session = AsyncPlayClient.sessionToken;
            s.Request = AsyncPlayClient.Send(path, form);
            s.Posted = true;
            s.RequestWaited = 0f;
        }

        // The reply of the source's request once it has finished, else null;
        // timedOut when it has waited too long (the request is dropped). The
        // reply is read as every request of the client's is. A request
        // refused for want of a session waits for the client's sign-in again
        // (once, until a reply is taken) and, with a new session, is posted
        // again; without one, the refusal is the reply.
        private AsyncPlayClient.Reply TakeReply(OpponentSource s, out bool timedOut)
        {
            timedOut = false;
            if (s.Renewing)
                return null;
            if (s.HeldReply != null)
            {
                AsyncPlayClient.Reply held = s.HeldReply;
                s.HeldReply = null;
                s.Posted = false;
                return held;
            }
            if (requestRunning(s.Request))
            {
                s.RequestWaited += FrameSeconds();
                if (s.RequestWaited < AsyncPlayClient.requestTimeout)
                    return null;
                s.DropRequest();
                timedOut = true;
                return null;
            }
            AsyncPlayClient.Reply reply = AsyncPlayClient.Finished(s.Request);
            s.DropRequest();
            if (!RequestOutcome.Of(reply, false, s.Session).SessionLost || s.Resent || !HasClient())
            {
                s.Resent = false;
                return reply;
            }
            s.Resent = true;
            s.HeldReply = reply;
            s.Renewing = true;
            // Nothing new is posted while the client signs in.
            s.Posted = true;
            AsyncClient.Renewal.Ask(s.Session, ok => {
                s.Renewing = false;
                if (!ok)
                    return;
                s.HeldReply = null;
                s.Posted = false;
                s.BatchEnd = s.BatchStart;
            });
            return null;
        }

        // Whether the client has already logged what is wrong with a reply:
        // a transfer error with its message, a text without a status prefix.
        private static bool AlreadyLogged(AsyncPlayClient.Reply reply)
        {
            if (reply == null)
                return false;
            if (reply.networkFailure)
                return reply.text != null;
            return !string.IsNullOrEmpty(reply.text) && !reply.Valid;
        }

        // The source ready and empty, with one line saying why (none
        // without a why, or when the client has said it).
        private void FailSource(OpponentSource s, AsyncPlayClient.Reply reply, string why)
        {
            if (why != null && !AlreadyLogged(reply))
                Debug.LogWarning("The opponent list " + s.Kind + " stays empty: " + why);
            s.DropRequest();
            s.Count = 0;
            s.Names = new string[0];
            s.StatusTexts = new string[0];
            s.OpponentIds = new int[0];
            s.PlatformIndexes = new int[0];
            s.PlatformNames = s.Kind == OpponentSource.kRecent ? null : new string[0];
            s.BatchStart = s.BatchEnd = s.NextName = 0;
            BuildRows(s);
            s.State = OpponentSource.kReady;
            s.RowsDirty = false;
            s.Changed = true;
        }

        // A name as it can be shown: without control characters, cut to the
        // longest name the server keeps.
        public static string CleanName(string name)
        {
            if (name == null)
                return null;
            StringBuilder kept = new StringBuilder(Math.Min(name.Length, kMaxNameLength));
            foreach (char c in name)
            {
                if (c < ' ' || c == '\x7f')
                    continue;
                kept.Append(c);
                if (kept.Length == kMaxNameLength)
                    break;
            }
            return kept.ToString();
        }

        // A platform identifier that the look-up's list could not carry
        // (empty, a separator or a control character in it) goes as one that
        // matches nobody, so that the reply's entries keep their places.
        private static string ListableId(string id)
        {
            if (string.IsNullOrEmpty(id) || id.Length > 256)
                return "-";
            foreach (char c in id)
                if (c < ' ' || c == '\x7f' || c == WireFormat.FriendListSeparator[0] || c == '|' || c == '~')
                    return "-";
            return id;
        }

        // ---- finding ----

        private void FindRecentOpponents(OpponentSource s)
        {
            s.NextName = 0;
            s.Count = ProfileManager.GetFriendCount();
            if (s.Count < 1)
            {
                s.Count = 0;
                s.Names = new string[0];
                s.StatusTexts = new string[0];
                s.OpponentIds = new int[0];
                s.PlatformIndexes = new int[0];
                BuildRows(s);
                s.State = OpponentSource.kReady;
            }
            else
            {
                s.Names = new string[s.Count];
                s.StatusTexts = new string[s.Count];
                s.OpponentIds = new int[s.Count];
                s.PlatformIndexes = new int[s.Count];
                for (int i = 0; i < s.Count; ++i)
                {
                    s.OpponentIds[i] = ProfileManager.GetFriendId(i);
                    s.PlatformIndexes[i] = i;
                }
                s.State = OpponentSource.kNaming;
            }
            s.PlatformNames = null;
            s.Changed = true;
        }

        private void FindPlatformFriends(OpponentSource s)
        {
            if (!platform.Ready(s.Kind))
                return;
            if (!s.Posted)
            {
                PostLookup(s);
                return;
            }
            bool timedOut;
            AsyncPlayClient.Reply reply = TakeReply(s, out timedOut);
            if (timedOut)
            {
                FailSource(s, null, "the friends look-up had no answer");
                return;
            }
            if (reply == null)
                return;
            if (reply.networkFailure || !reply.Valid)
            {
                FailSource(s, reply, "the friends look-up failed");
                return;
            }
            int? status = reply.Int(0), found = reply.Int(1);
            if (status != 1)
            {
                FailSource(s, reply, "the server refused the friends look-up (" + reply.Line(1) + ")");
                return;
            }
            if (found == null)
            {
                FailSource(s, reply, "the friends look-up's reply does not read");
                return;
            }
            if (found == 1 && !TakeLookupEntries(s, reply))
                return;
            if (s.BatchEnd < platform.FriendCount(s.Kind))
                return;
            CompleteSearch(s);
        }

        private void PostLookup(OpponentSource s)
        {
            int total = platform.FriendCount(s.Kind);
            s.BatchStart = s.BatchEnd;
            s.BatchEnd = Math.Min(s.BatchStart + kLookupBatch, total);
            if (s.BatchEnd <= s.BatchStart)
            {
                if (s.BatchStart == 0)
                    FailSource(s, null, null);
                else
                    CompleteSearch(s);
                return;
            }
            StringBuilder ids = new StringBuilder();
            for (int i = s.BatchStart; i < s.BatchEnd; ++i)
            {
                if (i > s.BatchStart)
                    ids.Append(WireFormat.FriendListSeparator);
                ids.Append(ListableId(platform.FriendId(s.Kind, i)));
            }
            RequestForm form = SignedForm(null);
            form.AddField(WireFormat.FieldPlatform,
                          s.Kind == OpponentSource.kSocial ? WireFormat.PlatformSocial : WireFormat.PlatformGameCentre);
            form.AddField(WireFormat.FieldFriendIds, ids.ToString());
            Post(s, WireFormat.PathFriendLookup, form);
        }

        // The batch's entries, one user id per friend in batch order: a
        // friend who plays is added with its place in the platform's list.
        // A list short of the batch or an entry that is no number fails the
        // tab.
        private bool TakeLookupEntries(OpponentSource s, AsyncPlayClient.Reply reply)
        {
            string list = reply.Line(2);
            int size = s.BatchEnd - s.BatchStart;
            string[] entries = list != null ? list.Split(WireFormat.FriendListSeparator[0]) : new string[0];
            if (entries.Length != size)
            {
                FailSource(s, reply, "the look-up answered " + entries.Length + " of " + size + " friends");
                return false;
            }
            int[] ids = new int[size];
            for (int j = 0; j < size; ++j)
            {
                int? id = AsyncPlayClient.ParseInt(entries[j]);
                if (id == null)
                {
                    FailSource(s, reply, "a look-up entry is no number");
                    return false;
                }
                ids[j] = id.Value;
            }
            for (int j = 0; j < size; ++j)
            {
                if (ids[j] < 0)
                    continue;
                s.OpponentIds = Grown(s.OpponentIds, ids[j]);
                s.PlatformIndexes = Grown(s.PlatformIndexes, s.BatchStart + j);
                s.Count += 1;
            }
            return true;
        }

        private static int[] Grown(int[] values, int added)
        {
            int n = values != null ? values.Length : 0;
            int[] grown = new int[n + 1];
            for (int i = 0; i < n; ++i)
                grown[i] = values[i];
            grown[n] = added;
            return grown;
        }

        private void CompleteSearch(OpponentSource s)
        {
            s.BatchStart = s.NextName = s.BatchEnd = 0;
            if (s.OpponentIds == null || s.Count == 0)
            {
                s.OpponentIds = new int[0];
                s.PlatformIndexes = new int[0];
                s.Count = 0;
            }
            s.Names = new string[s.Count];
            s.StatusTexts = new string[s.Count];
            s.PlatformNames = new string[s.Count];
            for (int i = 0; i < s.Count; ++i)
                s.PlatformNames[i] = CleanName(platform.FriendName(s.Kind, s.PlatformIndexes[i]));
            s.Changed = true;
            if (s.Count == 0)
            {
                BuildRows(s);
                s.State = OpponentSource.kReady;
            }
            else
                s.State = OpponentSource.kNaming;
        }

        // ---- names ----

        private void FetchNextName(OpponentSource s)
        {
            if (!s.Posted)
            {
                Post(s, WireFormat.PathPlayerName, SignedForm(AsyncPlayClient.Invariant(s.OpponentIds[s.NextName])));
                return;
            }
            bool timedOut;
            AsyncPlayClient.Reply reply = TakeReply(s, out timedOut);
            if (timedOut)
            {
                FailSource(s, null, "a name request had no answer");
                return;
            }
            if (reply == null)
                return;
            if (reply.networkFailure)
                s.Names[s.NextName] = kFallbackName;
            else if (!reply.Valid)
            {
                FailSource(s, reply, "a name reply does not read");
                return;
            }
            else
            {
                int? status = reply.Int(0);
                if (status == 1)
                    s.Names[s.NextName] = CleanName(AsyncPlayClient.StripAccountTag(reply.Line(1)));
                else if (status == 0)
                {
                    int? code = reply.Int(1);
                    if (code == 12)
                    {
                        ShowBox(kAccountProblemMessage, kAccountProblemText, FrontEndController.kPopupOk);
                        s.Count = 0;
                    }
                    else if (code == 5)
                    {
                        ShowBox(kServerProblemMessage, "", FrontEndController.kPopupOk);
                        s.Count = 0;
                    }
                    else if (code == 4)
                        s.Names[s.NextName] = kRemovedName;
                }
            }
            s.NextName += 1;
            if (s.NextName < s.Count)
                return;
            SortByName(s);
            BuildRows(s);
            s.State = OpponentSource.kReady;
            s.RowsDirty = true;
            s.Changed = true;
        }

        private void ShowBox(int message, string text, int buttons)
        {
            if (FrontEnd != null)
                FrontEnd.ShowPopup(message, text, buttons, 0);
        }

        // A stable sort by the culture's order of the names (an absent name
        // first); the opponents' other values move with their names.
        public static void SortByName(OpponentSource s)
        {
            bool swapped = true;
            while (swapped)
            {
                swapped = false;
                for (int i = 0; i + 1 < s.Count; ++i)
                {
                    if (string.Compare(s.Names[i], s.Names[i + 1], StringComparison.CurrentCulture) <= 0)
                        continue;
                    Swap(s.Names, i);
                    if (s.PlatformNames != null)
                        Swap(s.PlatformNames, i);
                    Swap(s.OpponentIds, i);
                    Swap(s.PlatformIndexes, i);
                    swapped = true;
                }
            }
        }

        private static void Swap<T>(T[] values, int i)
        {
            T kept = values[i];
            values[i] = values[i + 1];
            values[i + 1] = kept;
        }

        // ---- rows ----

        public void BuildRows(OpponentSource s)
        {
            Vector2 sc = ApplicationController.layoutScale;
            s.Rows = new LobbyEntry[s.Count];
            Vector2 offset = PageList != null ? PageList.Offset : new Vector2(0f, 0f);
            s.List = new GuiScrollList(offset.x, offset.y, Screen.width, 1f, Math.Max(s.Count * 5, 1));
            float x0 = PanelStrip.Area.x + RowLeft;
            float pw = Tw(PlayTexture) * sc.x, ph = Th(PlayTexture) * sc.y;
            float rw = Tw(RemoveTexture) * sc.x, rh = Th(RemoveTexture) * sc.y;
            for (int i = 0; i < s.Count; ++i)
            {
                float top = i * RowHeight + EditButton.Area.y + EditButton.Area.height + 10f * sc.y;
                LobbyEntry row = new LobbyEntry();
                row.NameLabel = new GuiLabel(x0, top, RowWidth - pw, RowHeight * 0.75f, "", 2, false);
                row.NameLabel.Alignment = 3;
                AddRowElement(s, row.NameLabel, x0, top);
                row.StatusLabel = new GuiLabel(x0, top + RowHeight * 0.75f, RowWidth, RowHeight * 0.25f, "", 3, false);
                row.StatusLabel.Alignment = 6;
                AddRowElement(s, row.StatusLabel, x0, top + RowHeight * 0.75f);
                float px = x0 + RowWidth - pw, py = top + RowHeight * 0.5f - ph * 0.5f;
                row.PlayButton = new GuiButton(px, py, pw, ph, px, py, pw, ph, 0f, "", 0, PlayTexture, RowButtonSpeed,
                                               0.01f, RowButtonStartScale);
                AddRowElement(s, row.PlayButton, px, py);
                float ry = top + 30f * sc.y;
                row.RemoveButton = new GuiButton(x0, ry, rw, rh, x0, ry, rw, rh, 0f, "", 0, RemoveTexture,
                                                 RowButtonSpeed, 0.01f, RowButtonStartScale);
                AddRowElement(s, row.RemoveButton, x0, ry);
                row.Separator = new GuiFramedImage(x0, top + RowHeight, PanelStrip.Area.width - 2f * RowLeft, 4f * sc.y,
                                                   SeparatorTexture);
                row.Separator.SetTint(new Color(0f, 0f, 0f, 1f));
                AddRowElement(s, row.Separator, x0, top + RowHeight);
                s.Rows[i] = row;
            }
        }

        private static void AddRowElement(OpponentSource s, GuiWidget element, float x, float y)
        {
            element.SetVisible(false);
            element.MoveTo(new Vector2(x, y));
            s.List.AddItem(element);
        }

        // The rows take their texts once after they were built.
        private void RefreshRows(OpponentSource s)
        {
            if (!s.RowsDirty || s.Rows == null)
                return;
            for (int i = 0; i < s.Count && i < s.Rows.Length; ++i)
            {
                LobbyEntry row = s.Rows[i];
                row.SetTexts(s.Names[i], s.StatusTexts[i] ?? "");
                row.SetVisible(true, true);
                row.RemoveButton.SetVisible(false);
                row.PlayButton.SetVisible(true);
            }
            s.RowsDirty = false;
        }
    }
}
