using MirelEngine;

namespace Vexil
{
    // One entry card of a listed page, the block the online games screen
    // shows for each game: an optional header line, a title with a number at
    // its right, a status line, a score line, an action button under the
    // score with a short note beside it, up to two side buttons centred on
    // the entry's height and a thin black divider under it. It is no widget
    // of its own: it builds its parts, hands them to the page's scroll list
    // (which moves, draws and feeds them) and then changes their texts and
    // visibility.
    public class GuiGameEntry
    {
        // Button slots: the alternative right button, (never built), the
        // action button, the left button, the right button.
        public const int kRightAltSlot = 0, kActionSlot = 2, kLeftSlot = 3, kRightSlot = 4;

        // The score line: prefix, first separator, a, second separator, b,
        // then a difference with its sign.
        public const string kScoreLead = "", kScoreBetween = " - ", kScoreAhead = "  +", kScoreBehind = "  -";

        public GuiLabel Header;
        public GuiLabel Title;
        public GuiLabel Number;
        public GuiLabel Note;
        public GuiLabel Status;
        public GuiLabel Score;
        public GuiButton[] Buttons;
        public GuiFramedImage Divider;
        public bool Visible;
        public int EntryId = -1;
        public int Tag;
        public int ScoreA;
        public int ScoreB;
        public bool HasHeader;

        public GuiGameEntry()
        {
        }

        public virtual void SetTitle(string text)
        {
            Title.SetTextFitted(text ?? "");
        }

        public virtual void SetStatus(string text)
        {
            Status.SetTextFitted(text ?? "");
        }

        // swap puts b first and turns the difference's sign; a difference is
        // written only when asked for and not 0.
        public virtual void SetScoreLine(string prefix, int a, int b, int difference, bool showDifference, bool swap)
        {
            if (swap)
            {
                int first = b;
                b = a;
                a = first;
                difference = -difference;
            }
            string text = (prefix ?? "") + kScoreLead + Decimal(a) + kScoreBetween + Decimal(b);
            if (showDifference && difference > 0)
                text += kScoreAhead + Decimal(difference);
            else if (showDifference && difference < 0)
                text += kScoreBehind + Decimal(-difference);
            Score.SetTextFitted(text);
        }

        private static string Decimal(int value)
        {
            return value.ToString(System.Globalization.CultureInfo.InvariantCulture);
        }

        // Takes over another entry's content (its status line excepted).
        public virtual void CopyFrom(GuiGameEntry other)
        {
            Visible = other.Visible;
            EntryId = other.EntryId;
            Tag = other.Tag;
            ScoreA = other.ScoreA;
            ScoreB = other.ScoreB;
            HasHeader = other.HasHeader;
            Header.SetText(other.Header.Text);
            Score.SetText(other.Score.Text);
            Number.SetText(other.Number.Text);
            Note.SetText(other.Note.Text);
            SetTitle(other.Title.Text);
            Header.SetVisible(other.Header.Visible);
            Title.SetVisible(other.Title.Visible);
            Score.SetVisible(other.Score.Visible);
            Number.SetVisible(other.Number.Visible);
            Note.SetVisible(other.Note.Visible);
            Divider.SetVisible(other.Divider.Visible);
            foreach (int slot in new int[] { kActionSlot, kLeftSlot, kRightAltSlot, kRightSlot })
                if (slot < other.Buttons.Length && other.Buttons[slot] != null)
                    Buttons[slot].SetVisible(other.Buttons[slot].Visible);
        }

        public virtual void AddTo(GuiScrollList list)
        {
            foreach (GuiButton button in Buttons)
                if (button != null)
                    list.AddItem(button);
            list.AddItem(Title);
            list.AddItem(Status);
            if (HasHeader)
                list.AddItem(Header);
            list.AddItem(Score);
            list.AddItem(Number);
            list.AddItem(Note);
            list.AddItem(Divider);
        }

        public GuiButton Button(int slot)
        {
            return Buttons != null && slot >= 0 && slot < Buttons.Length ? Buttons[slot] : null;
        }

        // Shows what the entry holds. The right button (slot 4) ends as
        // showRight says; the action and left buttons as hideAction and
        // showLeft say.
        public virtual void Fill(int entryId, string title, int tag, string note, string header, int number, int scoreA,
                                 int scoreB, string status, bool hideAction, bool showLeft, bool showRight)
        {
            EntryId = entryId;
            Tag = tag;
            ScoreA = scoreA;
            ScoreB = scoreB;
            SetTitle(title);
            SetStatus(status);
            SetScoreLine("", ScoreA, ScoreB, 0, false, false);
            Number.SetText(Decimal(number));
            Note.SetText(note ?? "");
            if (HasHeader)
                Header.SetText(header ?? "");
            if (Button(kRightAltSlot) != null)
                Buttons[kRightAltSlot].SetVisible(true);
            if (Button(kActionSlot) != null)
                Buttons[kActionSlot].SetVisible(!hideAction);
            if (Button(kLeftSlot) != null)
                Buttons[kLeftSlot].SetVisible(showLeft);
            SetVisible(true, true, true);
            if (Button(kRightSlot) != null)
                Buttons[kRightSlot].SetVisible(showRight);
        }

        // The arguments in the order the screens pass them; two floats are
        // not read here (the row pitch's header height and the layout
        // offset's y).
        public virtual void Build(float frameX, float frameY, float frameWidth, float frameHeight, float entryTop,
                                  float indent, float entryHeight, float gap, float lineHeight, float unusedHeight,
                                  int slotCount, bool hasHeader, bool makeRightButton, bool makeRightButtonAlt,
                                  bool makeLeftButton, float scaleX, float scaleY, float offsetX, float unusedOffsetY,
                                  Texture actionTexture, Texture rightAltTexture, Texture leftTexture,
                                  Texture rightTexture, Texture dividerTexture, float animSpeed, float startScaleX,
                                  float startScaleY)
        {
            Buttons = new GuiButton[slotCount];
            EntryId = -1;
            Vector2 startScale = new Vector2(startScaleX, startScaleY);
            Header = new GuiLabel(frameX, frameY, frameWidth, frameHeight, "", 1, false);
            Header.Alignment = 0;
            Header.SetVisible(hasHeader);
            SetHasHeader(hasHeader);
            float y0 = entryTop + 12f * scaleY;
            Title = Hidden(new GuiLabel(frameX + indent, y0, 0.7f * frameWidth - indent, lineHeight, "", 1, false), 0);
            Number = Hidden(new GuiLabel(478f * scaleX - indent, y0, indent, lineHeight, "", 1, false), 2);
            float statusY = y0 + 0.6f * lineHeight;
            Status = Hidden(new GuiLabel(frameX + indent, statusY, frameWidth - indent, lineHeight, "", 3, false), 0);
            float scoreY = statusY + 0.4f * lineHeight;
            Score = Hidden(new GuiLabel(frameX + indent, scoreY, frameWidth - indent, lineHeight, "", 3, false), 0);
            float actionY = scoreY + 0.4f * lineHeight;
            float aw = Width(actionTexture) * scaleX, ah = Height(actionTexture) * scaleY;
            if (kActionSlot < slotCount)
            {
                Buttons[kActionSlot] = new GuiButton(frameX + indent, actionY, aw, ah, frameX + indent, actionY, aw, ah,
                                                     0f, "", 1, actionTexture, animSpeed, 0f, startScale);
                Buttons[kActionSlot].SetVisible(false);
            }
            Note = Hidden(new GuiLabel(frameX + indent + aw, actionY, 200f * scaleX, lineHeight, "", 3, false), 2);
            if (makeLeftButton && kLeftSlot < slotCount)
            {
                float w = Width(leftTexture) * scaleX, h = Height(leftTexture) * scaleY;
                float x = frameX + indent - offsetX, y = entryTop + 0.5f * entryHeight - 0.5f * h;
                Buttons[kLeftSlot] =
                    new GuiButton(x, y, w, h, x, y, w, h, 0f, "", 1, leftTexture, 2f * animSpeed, 0f, startScale);
                Buttons[kLeftSlot].SetVisible(false);
            }
            if (makeRightButton && !makeRightButtonAlt && kRightSlot < slotCount)
            {
                Buttons[kRightSlot] = SideButton(entryTop, entryHeight, scaleX, scaleY, rightTexture, animSpeed,
                                                 startScale);
                Buttons[kRightSlot].Label.Alignment = GuiLabel.kMiddleLeft;
            }
            if (makeRightButtonAlt && !makeRightButton && kRightAltSlot < slotCount)
            {
                Buttons[kRightAltSlot] = SideButton(entryTop, entryHeight, scaleX, scaleY, rightAltTexture, animSpeed,
                                                    startScale);
                Buttons[kRightAltSlot].SetVisible(false);
            }
            Divider = new GuiFramedImage(frameX + indent, entryTop + entryHeight - 0.5f * gap,
                                         frameWidth - 2f * indent, 4f * scaleY, dividerTexture);
            Divider.SetTint(new Color(0f, 0f, 0f, 1f));
            SetVisible(false, false, false);
        }

        private static GuiButton SideButton(float entryTop, float entryHeight, float scaleX, float scaleY,
                                            Texture texture, float animSpeed, Vector2 startScale)
        {
            float w = Width(texture) * scaleX, h = Height(texture) * scaleY;
            float x = 478f * scaleX, y = entryTop + 0.5f * entryHeight - 0.5f * h;
            return new GuiButton(x, y, w, h, x, y, w, h, 0f, "", 1, texture, animSpeed, 0f, startScale);
        }

        private static GuiLabel Hidden(GuiLabel label, int alignment)
        {
            label.Alignment = alignment;
            label.SetVisible(false);
            return label;
        }

        private static float Width(Texture t)
        {
            return t != null ? t.width : 0f;
        }

        private static float Height(Texture t)
        {
            return t != null ? t.height : 0f;
        }

        // Moves the parts (sizes kept) to an entry whose top is at y.
        public virtual void Layout(float x, float y, float scaleX, float scaleY, float lineHeight, float entryHeight,
                                   float gap, float rightShift)
        {
            float y0 = y + 12f * scaleY;
            float titleY;
            if (HasHeader)
            {
                Move(Header, x, y0);
                Move(Number, x + Title.Area.width, y0);
                titleY = y0 + 0.7f * lineHeight;
            }
            else
            {
                Move(Number, x + Title.Area.width, y0);
                titleY = y0;
            }
            Move(Title, x, titleY);
            float statusY = titleY + 0.7f * lineHeight;
            Move(Status, x, statusY);
            float scoreY = statusY + 0.4f * lineHeight;
            Move(Score, x, scoreY);
            float actionY = scoreY + 0.4f * lineHeight;
            GuiButton action = Button(kActionSlot);
            Move(action, x, actionY);
            if (Note != null)
                Move(Note, HasHeader ? Note.Area.x : x + (action != null ? action.Area.width : 0f), actionY);
            GuiButton left = Button(kLeftSlot);
            if (left != null)
                Move(left, left.Area.x, y + 0.5f * entryHeight - 0.5f * left.Area.height);
            foreach (int slot in new int[] { kRightAltSlot, kRightSlot })
            {
                GuiButton right = Button(slot);
                if (right != null)
                    Move(right, x + 504f * scaleX - right.Area.width + rightShift,
                         y + 0.5f * entryHeight - 0.5f * right.Area.height);
            }
            if (Divider != null)
                Move(Divider, Divider.Area.x, y + entryHeight - 0.5f * gap);
        }

        private static void Move(GuiWidget part, float x, float y)
        {
            if (part != null)
                part.MoveTo(new Vector2(x, y));
        }

        // keepAction and keepLeft leave those two buttons as they are; an
        // entry hidden shows nothing any more.
        public virtual void SetVisible(bool visible, bool keepAction, bool keepLeft)
        {
            Visible = visible;
            if (!visible)
                EntryId = -1;
            if (HasHeader && Header != null)
                Header.SetVisible(visible);
            foreach (GuiWidget part in new GuiWidget[] { Title, Status, Score, Number, Note, Divider })
                if (part != null)
                    part.SetVisible(visible);
            if (Buttons == null)
                return;
            for (int slot = 0; slot < Buttons.Length; ++slot)
            {
                if (Buttons[slot] == null)
                    continue;
                if ((slot == kActionSlot && keepAction) || (slot == kLeftSlot && keepLeft))
                    continue;
                Buttons[slot].SetVisible(visible);
            }
        }

        public virtual void SetHasHeader(bool hasHeader)
        {
            HasHeader = hasHeader;
        }

        public virtual bool IsVisible()
        {
            return Visible;
        }
    }
}
