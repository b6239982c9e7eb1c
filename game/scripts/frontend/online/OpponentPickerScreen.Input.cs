using MirelEngine;

namespace Vexil
{
    // The picker's frame: the three sources load side by side, the page is
    // laid out again when one changed, the page and the current list scroll
    // under the finger, the buttons animate and take taps on release, the
    // edit mode pops the remove buttons in and out, and the back button
    // leaves once it and the edit button have hidden.
    public partial class OpponentPickerScreen
    {
        protected override bool IsBuilt()
        {
            return Sources != null && FrontEnd != null;
        }

        protected override void StepScreen()
        {
            bool changed = false;
            for (int i = 0; i < Sources.Length; ++i)
            {
                UpdateSource(i);
                if (Closed)
                    return;
                if (Sources[i].State == OpponentSource.kReady)
                    UpdateStatusTexts(i);
                changed |= Sources[i].Changed;
                Sources[i].Changed = false;
            }
            if (changed)
                LayOut();
            Pointer = FrontEnd.GetPointerState();
            Root.OnPointer(Pointer);
            if (EditButton.Visible && EditMode == kEditLeaving)
            {
                StepLeaveEditMode();
                return;
            }
            if (EditButton.Visible && EditMode == kEditEntering)
            {
                StepEnterEditMode();
                return;
            }
            if (Closing)
                StepClosing();
            else if (StepInput())
                UpdateMessageBox();
        }

        public void LayOut()
        {
            OpponentSource s = Current();
            if (s == null)
                return;
            Vector2 sc = ApplicationController.layoutScale;
            float oy = ApplicationController.layoutOffset.y;
            bool rows = s.State == OpponentSource.kReady && s.Count >= 1;
            if (s.State == OpponentSource.kFinding || s.State == OpponentSource.kNaming)
                InfoLabel.SetText(kLoadingText);
            else
                InfoLabel.SetText(rows ? "" : kEmptyText);
            int tiles = 1;
            if (rows && PanelTileTexture != null && PanelTileTexture.height > 0)
                tiles = System.Math.Max(
                    (int)((72f * sc.y + RowHeight * (s.Count + 1)) / (PanelTileTexture.height * sc.y)), 1);
            if (PanelTopTexture != null && PanelTileTexture != null && PanelBottomTexture != null)
                PanelStrip.Rebuild(PanelTopTexture, PanelTileTexture, PanelBottomTexture, tiles);
            if (s.List == null)
                s.Changed = true;
            else
            {
                float h = System.Math.Max(PanelStrip.GetTotalHeight() + 260f * sc.y, Screen.height);
                s.List.SetBounds(0f, -oy, s.List.Bounds.width, h);
                s.List.ScrollTo(new Vector2(0f, -oy));
                PageList.SetBounds(0f, -oy, PageList.Bounds.width, h);
                PageList.ScrollTo(new Vector2(0f, -oy));
            }
            EditButton.SetVisible(s.Kind == OpponentSource.kRecent && s.Count > 0 && s.State == OpponentSource.kReady);
        }

        private GuiButton[] Tabs()
        {
            return new GuiButton[] { RecentTab, FriendsTab, GameCentreTab };
        }

        // False when the frame's update ends here (a row acted).
        private bool StepInput()
        {
            OpponentSource s = Current();
            bool ready = s.State == OpponentSource.kReady && s.Rows != null;
            bool boxShown = FrontEnd.IsPopupShown();
            if (ready && !boxShown)
            {
                PageList.UpdateScroll(Pointer);
                if (s.List != null)
                    s.List.UpdateScroll(Pointer);
            }
            bool moving = PageList.IsMoving();
            bool blocked = moving || boxShown;
            if (!moving)
                BackPosition = new Vector2(BackHome.x, BackHome.y);
            else
            {
                BackPosition = new Vector2(BackHome.x - BackHome.width, BackHome.y);
                if (ready)
                    for (int i = 0; i < s.Count; ++i)
                    {
                        s.Rows[i].RemoveButton.Touched = false;
                        s.Rows[i].PlayButton.Touched = false;
                    }
                EditButton.Touched = false;
                foreach (GuiButton tab in Tabs())
                    tab.Touched = false;
            }
            BackButton.GlideTo(BackPosition);
            foreach (GuiButton button in new GuiButton[] { RecentTab, FriendsTab, GameCentreTab, BackButton, EditButton })
            {
                button.HandleInput(Pointer, moving);
                button.ApplyShowStep();
            }
            if (ready)
                for (int i = 0; i < s.Count; ++i)
                {
                    s.Rows[i].RemoveButton.HandleInput(Pointer, moving);
                    s.Rows[i].RemoveButton.ApplyShowStep();
                    s.Rows[i].PlayButton.HandleInput(Pointer, moving);
                    s.Rows[i].PlayButton.ApplyShowStep();
                }
            if ((Pointer.isDown || Pointer.wentDown) && !blocked)
            {
                foreach (GuiButton button in new GuiButton[] { BackButton, EditButton, RecentTab, FriendsTab, GameCentreTab })
                    button.HandlePointer(Pointer.position, false);
                if (ready)
                    for (int i = 0; i < s.Count; ++i)
                    {
                        s.Rows[i].RemoveButton.HandlePointer(Pointer.position, false);
                        s.Rows[i].PlayButton.HandlePointer(Pointer.position, false);
                    }
            }
            if (!Pointer.wentUp || blocked)
                return true;
            if (ready)
                for (int i = 0; i < s.Count; ++i)
                {
                    if (s.Rows[i].PlayButton.HandlePointer(Pointer.position, true))
                    {
                        StartGame(i);
                        return false;
                    }
                    if (s.Rows[i].RemoveButton.HandlePointer(Pointer.position, true))
                    {
                        RemoveOpponent(CurrentSource, i);
                        return false;
                    }
                }
            if (BackButton.HandlePointer(Pointer.position, true))
            {
                Closing = true;
                if (ready)
                    for (int i = 0; i < s.Count; ++i)
                    {
                        s.Rows[i].PlayButton.SetHiding(true);
                        s.Rows[i].RemoveButton.SetHiding(true);
                    }
                BackButton.SetHiding(true);
                EditButton.SetHiding(true);
            }
            if (EditButton.HandlePointer(Pointer.position, true))
                ToggleEditMode();
            if (RecentTab.HandlePointer(Pointer.position, true))
                SelectSource(0);
            if (FriendsTab.HandlePointer(Pointer.position, true))
                SelectSource(1);
            if (GameCentreTab.HandlePointer(Pointer.position, true))
                SelectSource(2);
            return true;
        }

        private void StepClosing()
        {
            OpponentSource s = Current();
            bool moving = PageList.IsMoving();
            Root.OnClose();
            if (s.State == OpponentSource.kReady && s.Rows != null)
                for (int i = 0; i < s.Count; ++i)
                {
                    s.Rows[i].RemoveButton.ApplyHideStep();
                    s.Rows[i].RemoveButton.HandleInput(Pointer, moving);
                    s.Rows[i].PlayButton.ApplyHideStep();
                    s.Rows[i].PlayButton.HandleInput(Pointer, moving);
                }
            BackButton.ApplyHideStep();
            BackButton.HandleInput(Pointer, moving);
            EditButton.ApplyHideStep();
            EditButton.HandleInput(Pointer, moving);
            if (!BackButton.IsIdle() || !EditButton.IsIdle())
                return;
            Closing = false;
            FrontEnd.ShowPopup(kLeavingMessage, "", FrontEndController.kPopupNotice, 0);
            Close();
            FrontEnd.ReturnToPreviousScreen();
        }

        // ---- edit mode ----

        private float EditX0()
        {
            return PanelStrip.Area.x + RowLeft;
        }

        private float EditX1()
        {
            return EditX0() + (Tw(RemoveTexture) + 10f) * ApplicationController.layoutScale.x;
        }

        public void ToggleEditMode()
        {
            if (EditMode == kEditOff)
            {
                EditMode = kEditEntering;
                EditButton.Image.Texture = DoneTexture;
                BeginEnterEditMode();
            }
            else if (EditMode == kEditOn)
            {
                EditMode = kEditLeaving;
                EditButton.Image.Texture = EditTexture;
                BeginLeaveEditMode();
            }
        }

        private static void MoveLabelX(GuiLabel label, float x)
        {
            if (label != null)
                label.MoveTo(new Vector2(x, label.Area.y));
        }

        public void BeginEnterEditMode()
        {
            OpponentSource s = Current();
            float x1 = EditX1();
            for (int i = 0; s.Rows != null && i < s.Count; ++i)
            {
                LobbyEntry row = s.Rows[i];
                if (row.RemoveButton != null)
                {
                    row.RemoveButton.SetVisible(true);
                    row.RemoveButton.AnimState = 0;
                    row.RemoveButton.AnimTime = 0f;
                    row.RemoveButton.SetHiding(false);
                }
                if (row.PlayButton != null)
                    row.PlayButton.SetHiding(true);
                MoveLabelX(row.NameLabel, x1);
                MoveLabelX(row.StatusLabel, x1);
                row.SetTexts(s.Names[i], s.StatusTexts[i] ?? "");
            }
        }

        public void StepEnterEditMode()
        {
            OpponentSource s = Current();
            int idle = 0;
            for (int i = 0; s.Rows != null && i < s.Count; ++i)
            {
                LobbyEntry row = s.Rows[i];
                row.RemoveButton.HandleInput(Pointer, false);
                row.RemoveButton.ApplyShowStep();
                row.PlayButton.HandleInput(Pointer, false);
                row.PlayButton.ApplyHideStep();
                if (row.RemoveButton.IsIdle() && row.PlayButton.IsIdle())
                    ++idle;
            }
            if (idle >= s.Count)
                EditMode = kEditOn;
        }

        public void BeginLeaveEditMode()
        {
            OpponentSource s = Current();
            for (int i = 0; s.Rows != null && i < s.Count; ++i)
            {
                LobbyEntry row = s.Rows[i];
                if (row.RemoveButton != null)
                    row.RemoveButton.SetHiding(true);
                if (row.PlayButton != null)
                {
                    row.PlayButton.SetVisible(true);
                    row.PlayButton.AnimState = 0;
                    row.PlayButton.AnimTime = 0f;
                    row.PlayButton.SetHiding(false);
                }
            }
        }

        public void StepLeaveEditMode()
        {
            OpponentSource s = Current();
            int idle = 0;
            for (int i = 0; s.Rows != null && i < s.Count; ++i)
            {
                LobbyEntry row = s.Rows[i];
                row.RemoveButton.HandleInput(Pointer, false);
                row.RemoveButton.ApplyHideStep();
                row.PlayButton.HandleInput(Pointer, false);
                row.PlayButton.ApplyShowStep();
                if (row.RemoveButton.IsIdle() && row.PlayButton.IsIdle())
                    ++idle;
            }
            if (idle < s.Count)
                return;
            EditMode = kEditOff;
            float x0 = EditX0();
            for (int i = 0; s.Rows != null && i < s.Count; ++i)
            {
                MoveLabelX(s.Rows[i].NameLabel, x0);
                MoveLabelX(s.Rows[i].StatusLabel, x0);
                s.Rows[i].SetTexts(s.Names[i], s.StatusTexts[i] ?? "");
            }
        }
    }
}
