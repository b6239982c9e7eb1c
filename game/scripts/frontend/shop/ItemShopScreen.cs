using MirelEngine;

namespace Vexil
{
    // The shop before a target game (screen 9): four items, each bought at
    // most once a visit with the profile's coins and given back for the full
    // price with a second tap. The balance and the item counts are the
    // screen's own while it is open; leaving writes the counts and adds what
    // was spent or refunded to the profile's coins, then goes back or starts
    // the game.
    // Where the shop's parts lie on the 640 x 960 design grid (every value
    // is scaled by the layout scale as it is drawn), its tints and timing.
    public sealed class ItemShopLayout
    {
        public const int Rows = 4, Buttons = 7;
        public readonly Vector2 Header = new Vector2(235f, 22f);
        public readonly Vector2 CoinPanel = new Vector2(67f, 22f);
        // The balance's box: the coin panel's, moved right and up.
        public readonly Vector2 BalanceShift = new Vector2(84f, -8f);
        // The panel behind the rows (its middle pieces: enough to hold the
        // four rows) and its title badge, which leans like the owned stamps.
        public readonly Vector2 Panel = new Vector2(26f, 183f);
        public readonly int PanelMiddles = 8;
        public readonly Vector2 TitleBadge = new Vector2(152f, 164f);
        public readonly float Lean = -4.4f;
        // A row: its left edge, its name's indent, the width of its texts,
        // the step between description lines, its rule and its tint band.
        // Every text of a row stays inside the row's picture: the name and
        // the price centred NameCentre below its top, the description's
        // lines from DescriptionTop on (the boxes are a row high, their
        // texts centred in them).
        public readonly float RowX = 68f, NameIndent = 136f, TextWidth = 370f, LineStep = 30f;
        public readonly float NameCentre = 24f, DescriptionTop = 60f;
        // The price's box: up to the coin beside it.
        public readonly float PriceWidth = 64f;
        public readonly float RuleWidth = 506f, RuleHeight = 4f, TintHeight = 140f;
        // The row picture's rim: inside it the picture is opaque all over.
        public readonly float RowRim = 8f;
        // The row picture's texels the rule and the tint band are drawn
        // with: its corner and its middle.
        public readonly Rect RuleTexel = new Rect(0f, 0f, 0f, 0f), TintTexel = new Rect(0.5f, 0.5f, 0f, 0f);
        // The owned stamp's centre across the rows.
        public readonly float StampX = 321f;
        // Label styles: names and the balance, prices and descriptions.
        public readonly int NameStyle = 2, DetailStyle = 1;
        // An item's button takes taps across this many icon widths (its row).
        public readonly float RowHitIcons = 4f;
        public readonly float PopInSpeed = 12f;
        // The order the buttons are built in: the rows bottom to top, back,
        // the hidden button, play.
        public readonly int[] BuildOrder = { 4, 3, 2, 1, 0, 6, 5 };
        // An owned row's tint, and an unaffordable one's (its alpha grows to
        // LockAlpha at LockSpeed a second, as its stamp grows in).
        public readonly Color OwnedTint = new Color(0.0156f, 0.2314f, 0.0156f, 0.211764f);
        public readonly Color LockTint = new Color(0.7176f, 0.7216f, 0.7255f, 0f);
        public readonly float LockSpeed = 4f, LockAlpha = 0.222721f;
        public readonly Vector2 StampStart = new Vector2(0.01f, 0.01f);
    }

    public class ItemShopScreen : ScreenBase
    {
        public static readonly ItemShopLayout Layout = new ItemShopLayout();

        public static readonly string[] kTextureNames = {
            "FrontEnd/ShopHeader", "FrontEnd/ShopCoinPanel", "FrontEnd/ShopItems", "FrontEnd/ShopRow",
            "FrontEnd/ShopOwned",  "FrontEnd/MenuHidden",    "FrontEnd/SetupPlay", "FrontEnd/ShopCoin",
        };
        public const string kTitleCaption = "Shop";
        public static readonly string[] kItemNames = { "Spare hand", "Steady tower", "Shield", "More time" };
        public static readonly string[][] kItemLines = {
            new string[] { "Take back a block", "that went wrong." },
            new string[] { "The tower sways less", "for one game." },
            new string[] { "One fall of the tower", "does not count." },
            new string[] { "Adds time when", "the clock runs low." },
        };
        public const int kBack = 0, kPlay = 5;

        // Per row, top to bottom: button, profile index, achievement value,
        // row y, name dy, price point, coin point, description point and
        // lines, divider y, tint y, stamp y.
        public static readonly int[] kRowButtons = { 4, 3, 2, 1 };
        public static readonly int[] kRowProfileIndex = { 1, 2, 0, 3 };
        public static readonly int[] kRowAchievement = { 2, 3, 1, 4 };
        private static readonly int[] kRowY = { 266, 405, 547, 685 };
        private static readonly int[] kPriceX = { 504, 480, 480, 480 };
        private static readonly int[,] kCoinPoint = { { 549, 262 }, { 549, 406 }, { 549, 545 }, { 549, 685 } };
        private static readonly int kDescriptionX = 204;
        private static readonly int[] kDividerY = { 815, 535, 675, 395 };
        private static readonly int[] kTintY = { 256, 396, 537, 676 };
        private static readonly int[] kStampY = { 326, 466, 606, 746 };
        // Buttons 0 to 6: position, delay; item sheet quarters of 1 to 4.
        private static readonly float[,] kButtonTable = {
            { 4, 865, 0.423f }, { 70, 685, 0.385f }, { 70, 547, 0.22f }, { 81, 405, 0.319f },
            { 70, 266, 0.18f }, { 432, 834, 0.479f }, { 494, 834, 0.479f },
        };
        private static readonly Rect[] kSheetQuarters = {
            new Rect(0f, 0f, 0f, 0f), new Rect(0.5f, 0f, 0.5f, 0.5f), new Rect(0f, 0f, 0.5f, 0.5f),
            new Rect(0f, 0.5f, 0.5f, 0.5f), new Rect(0.5f, 0.5f, 0.5f, 0.5f),
        };

        public ApplicationController App;
        public GuiButton[] Buttons;
        public GuiImageStrip PanelStrip;
        public GuiIconLabel TitleLabel;
        public GuiLabel TextLabel;
        public Texture2D HeaderTexture, CoinPanelTexture, ItemSheetTexture, RowTexture, OwnedStampTexture,
            HiddenButtonTexture, PlayTexture, CoinIconTexture;
        public Texture2D PanelTopTexture, PanelTileTexture, PanelBottomTexture, PanelBadgeTexture, BackButtonTexture;
        // What the rows' opaque middles are written with (no blending); the
        // panel's tiles are not drawn under them.
        public Material RowOpaqueMaterial;
        public Color OwnedTint;
        public Color[] LockTint = new Color[4];
        public int Balance;
        // What the profile held when the screen opened: leaving adds the
        // difference, so coins granted meanwhile are kept.
        public int StartBalance;
        public int[] Prices = { 50, 100, 150, 250 };
        public int[] Counts = new int[4];
        public bool Leaving;
        public int NextAction;
        public bool[] Locked = new bool[4];
        public float[] LockProgress = new float[4];
        public float[] LockSpeed = new float[4];
        public Vector2[] StampScale = new Vector2[4];
        public float LockAlphaMax = 0.222721f;

        protected override void OpenScreen()
        {
            AsyncPlayClient client;
            FrontEnd = FrontEndController.ForScreen(this, "The item shop", out App, out client);
            if (FrontEnd == null)
                return;
            if (!FrontEnd.PrepareScreen("The item shop"))
                return;
            LoadTextures();
            BuildGui();
        }

        public void LoadTextures()
        {
            HeaderTexture = FrontEndController.LoadTexture(kTextureNames[0]);
            CoinPanelTexture = FrontEndController.LoadTexture(kTextureNames[1]);
            ItemSheetTexture = FrontEndController.LoadTexture(kTextureNames[2]);
            RowTexture = FrontEndController.LoadTexture(kTextureNames[3]);
            OwnedStampTexture = FrontEndController.LoadTexture(kTextureNames[4]);
            HiddenButtonTexture = FrontEndController.LoadTexture(kTextureNames[5]);
            PlayTexture = FrontEndController.LoadTexture(kTextureNames[6]);
            CoinIconTexture = FrontEndController.LoadTexture(kTextureNames[7]);
            PanelTopTexture = FrontEndController.LoadTexture(GameSetupScreen.kPanelTopName);
            PanelTileTexture = FrontEndController.LoadTexture(GameSetupScreen.kPanelTileName);
            PanelBottomTexture = FrontEndController.LoadTexture(GameSetupScreen.kPanelBottomName);
            PanelBadgeTexture = FrontEndController.LoadTexture(GameSetupScreen.kPanelBadgeName);
            BackButtonTexture = FrontEndController.LoadTexture(GameSetupScreen.kBackButtonName);
        }

        private static Vector2 S
        {
            get { return ApplicationController.layoutScale; }
        }

        private static float Tw(Texture t)
        {
            return t != null ? t.width * S.x : 0f;
        }

        private static float Th(Texture t)
        {
            return t != null ? t.height * S.y : 0f;
        }

        public void BuildGui()
        {
            Vector2 s = S;
            Root = new GuiRoot();
            Buttons = new GuiButton[ItemShopLayout.Buttons];
            Balance = ProfileManager.coins;
            StartBalance = Balance;
            ItemShopLayout l = Layout;
            for (int row = 0; row < ItemShopLayout.Rows; ++row)
                Counts[row] = ProfileManager.counters[kRowProfileIndex[row]];
            PanelStrip = new GuiImageStrip(l.Panel.x * s.x, l.Panel.y * s.y, Tw(PanelTopTexture), Th(PanelTopTexture),
                                           l.PanelMiddles, 0f, PanelTopTexture, PanelTileTexture, PanelBottomTexture,
                                           true);
            DrawTilesFromHalfRun(PanelStrip);
            RowOpaqueMaterial = (Material)ApplicationController.LoadResource(kOpaqueMaterialName, typeof(Material));
            if (RowOpaqueMaterial != null && RowTexture != null)
                PanelStrip.TileHoles = RowInteriors();
            CoverBackground();
            CopyWhileStill();
            TitleLabel = new GuiIconLabel(l.TitleBadge.x * s.x, l.TitleBadge.y * s.y, Tw(PanelBadgeTexture),
                                          Th(PanelBadgeTexture), l.Lean, PanelBadgeTexture, kTitleCaption);
            TextLabel = new GuiLabel(l.TitleBadge.x * s.x, l.TitleBadge.y * s.y, Tw(PanelBadgeTexture),
                                     Th(PanelBadgeTexture), "", l.DetailStyle, false);
            foreach (int i in l.BuildOrder)
                Buttons[i] = BuildButton(i);
            Pointer = FrontEnd.GetPointerState();
            OwnedTint = l.OwnedTint;
            for (int row = 0; row < ItemShopLayout.Rows; ++row)
            {
                LockTint[row] = l.LockTint;
                Locked[row] = false;
                LockSpeed[row] = l.LockSpeed;
                StampScale[row] = new Vector2(1f, 1f);
            }
            Leaving = false;
            UpdateLockStates();
            LockAlphaMax = l.LockAlpha;
        }

        private GuiButton BuildButton(int i)
        {
            Vector2 s = S;
            float x = kButtonTable[i, 0] * s.x, y = kButtonTable[i, 1] * s.y;
            float delay = kButtonTable[i, 2];
            Texture texture;
            float w, h, hitW;
            if (i >= 1 && i <= 4)
            {
                // A quarter of the item sheet.
                texture = ItemSheetTexture;
                w = Tw(texture) / 2f;
                h = Th(texture) / 2f;
                hitW = w * Layout.RowHitIcons;
            }
            else
            {
                texture = i == 0 ? BackButtonTexture : i == 5 ? PlayTexture : HiddenButtonTexture;
                w = Tw(texture);
                h = Th(texture);
                hitW = w;
            }
            GuiButton button = new GuiButton(x, y, w, h, x, y, hitW, h, 0f, "", 0, texture, Layout.PopInSpeed, delay,
                                             new Vector2(1f, 1f));
            if (i >= 1 && i <= 4)
                button.Image.UvRect = kSheetQuarters[i];
            // In the centred layout play keeps to the screen's right edge.
            if (i >= 5)
                button.MoveTo(new Vector2(x + 2f * ApplicationController.layoutOffset.x, button.Area.y));
            if (i == 6)
                button.Visible = false;
            return button;
        }

        private bool Affordable(int row)
        {
            return Balance >= Prices[row];
        }

        public void UpdateLockStates()
        {
            for (int k = 0; k < ItemShopLayout.Rows; ++k)
            {
                if (!Locked[k] && Balance < Prices[k] && Counts[k] < 1)
                {
                    Locked[k] = true;
                    LockProgress[k] = 0f;
                    StampScale[k] = Layout.StampStart;
                }
                else if (Balance >= Prices[k])
                    Locked[k] = false;
            }
        }

        protected override bool IsBuilt()
        {
            return Buttons != null;
        }

        // The shop stands still once its buttons have come in, none is
        // pressed, and every row's lock has faded in: then what it draws
        // follows from the balance, each row's count, tint and stamp, and
        // each button's pose.
        protected override int StillKey(int[] into)
        {
            if (Leaving || Buttons == null || 1 + 4 * ItemShopLayout.Rows + 10 * Buttons.Length > into.Length)
                return -1;
            int n = 0;
            into[n++] = Balance;
            for (int row = 0; row < ItemShopLayout.Rows; ++row)
            {
                if (Locked[row] && (LockProgress[row] < 1f || StampScale[row].x < 1f || StampScale[row].y < 1f))
                    return -1;
                into[n++] = Counts[row] | (Locked[row] ? 1 << 30 : 0);
                into[n++] = KeyOf(LockTint[row].a);
                into[n++] = KeyOf(StampScale[row].x);
                into[n++] = KeyOf(StampScale[row].y);
            }
            foreach (GuiButton b in Buttons)
                if (!AddButtonKey(b, into, ref n))
                    return -1;
            return n;
        }

        protected override void StepScreen()
        {
            Root.OnPointer(Pointer);
            if (!Leaving)
                Pointer = FrontEnd.GetPointerState();
            if (Pointer.wentDown || Pointer.isDown)
            {
                for (int row = ItemShopLayout.Rows - 1; row >= 0; --row)
                    if (Affordable(row) || Counts[row] > 0)
                        Buttons[kRowButtons[row]].HandlePointer(Pointer.position, false);
                Buttons[0].HandlePointer(Pointer.position, false);
                Buttons[5].HandlePointer(Pointer.position, false);
            }
            if (Pointer.wentUp && !Leaving)
                HandleTaps();
            float dt = GuiElementOutput.Current.FrameTime();
            for (int row = 0; row < ItemShopLayout.Rows; ++row)
            {
                if (!Locked[row])
                    continue;
                LockProgress[row] = Mathf.Min(LockProgress[row] + LockSpeed[row] * dt, 1f);
                LockTint[row].a = LockAlphaMax * LockProgress[row];
                StampScale[row] = new Vector2(Mathf.Min(StampScale[row].x + LockSpeed[row] * dt, 1f),
                                              Mathf.Min(StampScale[row].y + LockSpeed[row] * dt, 1f));
            }
            if (!Leaving)
            {
                for (int i = 0; i < Buttons.Length; ++i)
                {
                    Buttons[i].HandleInput(Pointer, false);
                    Buttons[i].ApplyShowStep();
                }
                return;
            }
            Root.OnClose();
            Pointer.wentUp = false;
            int atRest = 0;
            for (int i = 0; i < Buttons.Length; ++i)
            {
                Buttons[i].SetHiding(true);
                Buttons[i].HandleInput(Pointer, false);
                Buttons[i].ApplyHideStep();
                if (Buttons[i].AnimState == 0)
                    ++atRest;
            }
            if (atRest == Buttons.Length)
                Leave();
        }

        private void HandleTaps()
        {
            Vector3 p = Pointer.position;
            for (int row = ItemShopLayout.Rows - 1; row >= 0; --row)
            {
                GuiButton button = Buttons[kRowButtons[row]];
                if (!Affordable(row) || Counts[row] > 0)
                {
                    if (Counts[row] > 0 && button.HandlePointer(p, true))
                    {
                        Balance += Prices[row];
                        Counts[row] -= 1;
                    }
                }
                else if (button.HandlePointer(p, true))
                {
                    Balance -= Prices[row];
                    Counts[row] += 1;
                    AchievementTracker.Evaluate(21, kRowAchievement[row]);
                }
            }
            if (Buttons[0].HandlePointer(p, true))
            {
                Leaving = true;
                NextAction = kBack;
            }
            if (Buttons[5].HandlePointer(p, true))
            {
                Leaving = true;
                NextAction = kPlay;
            }
            UpdateLockStates();
        }

        // Writes the item counts (profile indexes 3, 2, 0, 1) and the coins,
        // then goes back or into the game.
        private void Leave()
        {
            foreach (int row in new int[] { 3, 1, 2, 0 })
                ProfileManager.SetCounter(kRowProfileIndex[row], Counts[row]);
            ProfileManager.coins += Balance - StartBalance;
            ProfileManager.changeCount += 1;
            CloseScreen();
            if (NextAction == kPlay)
            {
                FrontEnd.OpenScreen(ApplicationController.kGameScreen);
                if (App != null)
                    App.StartCoroutine_Auto(App.LoadGameLevel());
            }
            else
                FrontEnd.ReturnToPreviousScreen();
        }

        public void CloseScreen()
        {
            HeaderTexture = CoinPanelTexture = ItemSheetTexture = RowTexture = OwnedStampTexture = null;
            HiddenButtonTexture = CoinIconTexture = null;
            LeaveScreen();
        }

        // ---- drawing ----

        // The panel's middle tiles are opaque: the background is not drawn
        // under them.
        protected override GuiImageStrip CoveringStrip(int index)
        {
            return index == 0 ? PanelStrip : null;
        }

        protected override void DrawPass(bool repaint)
        {
            if (App != null && App.primarySkin != null)
                GUI.skin = App.primarySkin;
            DrawScreen(repaint);
        }

        private Rect Offset(float x, float y, float w, float h)
        {
            return GuiMetrics.OffsetRect(x, y, w, h);
        }

        public void DrawScreen(bool repaint)
        {
            Vector2 s = S;
            ItemShopLayout l = Layout;
            GuiElementOutput output = GuiElementOutput.Current;
            Root.OnAttach(ApplicationController.referenceWidth, App != null ? App.GetCurrentScreen() : 0);
            Rect coinPanel = Offset(l.CoinPanel.x * s.x, l.CoinPanel.y * s.y, Tw(CoinPanelTexture), Th(CoinPanelTexture));
            if (repaint)
            {
                if (HeaderTexture != null)
                    output.DrawWholeTexture(Offset(l.Header.x * s.x, l.Header.y * s.y, Tw(HeaderTexture),
                                                   Th(HeaderTexture)),
                                            HeaderTexture);
                if (CoinPanelTexture != null)
                    output.DrawWholeTexture(coinPanel, CoinPanelTexture);
            }
            DrawText(new Rect(coinPanel.x + l.BalanceShift.x * s.x, coinPanel.y + l.BalanceShift.y * s.y,
                              coinPanel.width, coinPanel.height),
                     l.NameStyle, GuiLabel.kMiddleCentre, Balance.ToString());
            PanelStrip.Draw();
            TitleLabel.Draw();
            float rowH = Th(RowTexture);
            for (int row = 0; row < ItemShopLayout.Rows; ++row)
            {
                Rect rowRect = Offset(l.RowX * s.x, kRowY[row] * s.y, Tw(RowTexture), rowH);
                if (repaint && RowTexture != null)
                    DrawRow(rowRect);
                // A text box a row high, centred on the text's line.
                float nameTop = (kRowY[row] + l.NameCentre) * s.y - rowH / 2f;
                DrawText(Offset(l.RowX * s.x + l.NameIndent * s.x, nameTop, l.TextWidth * s.x, rowH), l.NameStyle,
                         GuiLabel.kMiddleLeft, kItemNames[row]);
                DrawText(Offset(kPriceX[row] * s.x, nameTop, l.PriceWidth * s.x, rowH), l.DetailStyle,
                         GuiLabel.kMiddleLeft, Prices[row].ToString());
                if (repaint && CoinIconTexture != null)
                    output.DrawWholeTexture(new Rect(kCoinPoint[row, 0] * s.x + ApplicationController.layoutOffset.x,
                                                     kCoinPoint[row, 1] * s.y + ApplicationController.layoutOffset.y,
                                                     Tw(CoinIconTexture), Th(CoinIconTexture)),
                                            CoinIconTexture);
                string[] lines = kItemLines[row];
                for (int line = 0; line < lines.Length; ++line)
                    DrawText(Offset(kDescriptionX * s.x,
                                    (kRowY[row] + l.DescriptionTop + l.LineStep * line) * s.y - rowH / 2f,
                                    l.TextWidth * s.x, rowH),
                             l.DetailStyle, GuiLabel.kMiddleLeft, lines[line]);
                if (repaint && RowTexture != null)
                    output.DrawTexture(Offset(l.RowX * s.x, kDividerY[row] * s.y, l.RuleWidth * s.x, l.RuleHeight * s.y),
                                       RowTexture, l.RuleTexel, GuiImage.kDefaultTint, null);
                Buttons[kRowButtons[row]].Draw();
            }
            for (int row = 0; row < ItemShopLayout.Rows; ++row)
            {
                bool bought = Counts[row] > 0;
                if (!bought && Affordable(row))
                    continue;
                if (repaint && RowTexture != null)
                    output.DrawTexture(Offset(l.RowX * s.x, kTintY[row] * s.y, l.RuleWidth * s.x, l.TintHeight * s.y),
                                       RowTexture, l.TintTexel, bought ? OwnedTint : LockTint[row], null);
                if (bought && repaint && OwnedStampTexture != null)
                    DrawStamp(row);
            }
            Buttons[0].Draw();
            Buttons[5].Draw();
        }

        // A row's picture: its opaque middle without blending (the panel's
        // tiles are not drawn under it), its rim blended, each part showing
        // its part of the picture.
        private void DrawRow(Rect row)
        {
            GuiElementOutput output = GuiElementOutput.Current;
            if (RowOpaqueMaterial == null)
            {
                output.DrawWholeTexture(row, RowTexture);
                return;
            }
            Vector2 s = S;
            float rx = Layout.RowRim * s.x, ry = Layout.RowRim * s.y;
            float u = Layout.RowRim / RowTexture.width, v = Layout.RowRim / RowTexture.height;
            Color neutral = GuiImage.kDefaultTint;
            output.DrawTexture(new Rect(row.x + rx, row.y + ry, row.width - 2f * rx, row.height - 2f * ry), RowTexture,
                               new Rect(u, v, 1f - 2f * u, 1f - 2f * v), neutral, RowOpaqueMaterial);
            output.DrawTexture(new Rect(row.x, row.y, row.width, ry), RowTexture, new Rect(0f, 1f - v, 1f, v), neutral, null);
            output.DrawTexture(new Rect(row.x, row.y + ry, rx, row.height - 2f * ry), RowTexture,
                               new Rect(0f, v, u, 1f - 2f * v), neutral, null);
            output.DrawTexture(new Rect(row.x + row.width - rx, row.y + ry, rx, row.height - 2f * ry), RowTexture,
                               new Rect(1f - u, v, u, 1f - 2f * v), neutral, null);
            output.DrawTexture(new Rect(row.x, row.y + row.height - ry, row.width, ry), RowTexture, new Rect(0f, 0f, 1f, v),
                               neutral, null);
        }

        // The screen pixels the rows' opaque middles are written to, as the
        // device rounds their edges.
        private Rect[] RowInteriors()
        {
            Vector2 s = S;
            ItemShopLayout l = Layout;
            float rx = l.RowRim * s.x, ry = l.RowRim * s.y;
            Rect[] holes = new Rect[ItemShopLayout.Rows];
            for (int row = 0; row < ItemShopLayout.Rows; ++row)
            {
                Rect r = Offset(l.RowX * s.x, kRowY[row] * s.y, Tw(RowTexture), Th(RowTexture));
                float x0 = Mathf.Floor(r.x + rx + 0.5f), x1 = Mathf.Floor(r.x + r.width - rx + 0.5f);
                float y0 = Mathf.Floor(r.y + ry + 0.5f), y1 = Mathf.Floor(r.y + r.height - ry + 0.5f);
                holes[row] = new Rect(x0, y0, Mathf.Max(x1 - x0, 0f), Mathf.Max(y1 - y0, 0f));
            }
            return holes;
        }

        private void DrawText(Rect area, int style, int alignment, string text)
        {
            TextLabel.Area = area;
            TextLabel.Style = style;
            TextLabel.Alignment = alignment;
            TextLabel.SetText(text);
            TextLabel.Draw();
        }

        private void DrawStamp(int row)
        {
            Vector2 s = S;
            float w = Tw(OwnedStampTexture), h = Th(OwnedStampTexture);
            float x = Layout.StampX;
            Vector2 pivot = GuiMetrics.OffsetPoint(x * s.x, kStampY[row] * s.y);
            Rect rect = GuiMetrics.OffsetRect(x * s.x - w / 2f, kStampY[row] * s.y - h / 2f, w, h);
            Matrix4x4 saved = GUI.matrix;
            try
            {
                GUIUtility.RotateAroundPivot(Layout.Lean, pivot);
                GUIUtility.ScaleAroundPivot(StampScale[row], pivot);
                GuiElementOutput.Current.DrawWholeTexture(rect, OwnedStampTexture);
            }
            finally
            {
                GUI.matrix = saved;
            }
        }
    }
}
