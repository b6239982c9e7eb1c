using MirelEngine;

namespace Vexil
{
    // Friends and their pictures as the panel sees them.
    public interface IFriendSource
    {
        int Count();
        string Name(int index);
        void RequestPicture(int index);
        bool RequestingPicture(int index);
        bool PictureFailed(int index);
        bool HavePicture(int index);
        int PictureByteSize(int index);
        // Copies the picture's PNG bytes into buffer; false when they do not
        // fit or there are none.
        bool CopyPicture(int index, byte[] buffer);
        int PictureWidth(int index);
        int PictureHeight(int index);
        void ClearPicture(int index);
    }

    // The social module's friend list.
    public class SocialModuleFriends : IFriendSource
    {
        public int Count()
        {
            return SocialLibPlugin.SL_GetFacebookFriendCount();
        }

        public string Name(int index)
        {
            return SocialLibPlugin.SL_GetFacebookFriendName(index);
        }

        public void RequestPicture(int index)
        {
            SocialLibPlugin.SL_RequestFacebookFriendProfilePic(index);
        }

        public bool RequestingPicture(int index)
        {
            return SocialLibPlugin.SL_RequestingFacebookFriendProfilePic(index);
        }

        public bool PictureFailed(int index)
        {
            return SocialLibPlugin.SL_FacebookFriendProfilePicRequestFailed(index);
        }

        public bool HavePicture(int index)
        {
            return SocialLibPlugin.SL_HaveFacebookFriendProfilePic(index);
        }

        public int PictureByteSize(int index)
        {
            return SocialLibPlugin.SL_GetFacebookFriendProfilePicPNGByteSize(index);
        }

        public bool CopyPicture(int index, byte[] buffer)
        {
            return SocialLibPlugin.SL_GetFacebookFriendProfilePicPNG(index, buffer);
        }

        public int PictureWidth(int index)
        {
            return SocialLibPlugin.SL_GetFacebookFriendProfilePicPNGWidth(index);
        }

        public int PictureHeight(int index)
        {
            return SocialLibPlugin.SL_GetFacebookFriendProfilePicPNGHeight(index);
        }

        public void ClearPicture(int index)
        {
            SocialLibPlugin.SL_ClearFacebookFriendProfilePic(index);
        }
    }

    public partial class SocialFriendsPanel
    {
        // Per row: this page's request for the row was started by the panel
        // and is still counted in RequestsInFlight.
        private bool[] m_Counted = new bool[kRows];

        public virtual void UpdatePanel(SmallDataRecord ps)
        {
            if (!(ConfirmEnabled && Confirming))
                Selected = -1;
            if (!Visible || FriendButtons == null)
                return;
            if (PageDirty)
            {
                LayoutPage();
                PageDirty = false;
            }
            if (PictureDelay > 0f)
                PictureDelay -= GuiElementOutput.Current.FrameTime();
            else
                PollPictures();
            bool moving = List.IsMoving();
            for (int k = 0; k < PageEnd - PageFirst; ++k)
                FriendButtons[k].HandleInput(ps, moving);
            PreviousButton.HandleInput(ps, moving);
            NextButton.HandleInput(ps, moving);
            if (Confirming)
            {
                ConfirmButton.HandleInput(ps, false);
                CancelButton.HandleInput(ps, false);
                if (ps.wentDown || ps.isDown)
                {
                    ConfirmButton.HandlePointer(ps.position, false);
                    CancelButton.HandlePointer(ps.position, false);
                }
                else if (ps.wentUp)
                {
                    if (ConfirmButton.HandlePointer(ps.position, true))
                        Confirming = false;
                    else if (CancelButton.HandlePointer(ps.position, true))
                    {
                        Selected = -1;
                        Confirming = false;
                    }
                }
            }
            else
            {
                if (!List.IsMoving())
                {
                    if (ps.wentDown || ps.isDown)
                    {
                        for (int k = 0; k < PageEnd - PageFirst; ++k)
                            FriendButtons[k].HandlePointer(ps.position, false);
                        PreviousButton.HandlePointer(ps.position, false);
                        NextButton.HandlePointer(ps.position, false);
                    }
                    else if (ps.wentUp)
                        HandleRelease(ps.position);
                    else
                        ClearTouches();
                }
                List.UpdateScroll(ps);
            }
            if (List.IsMoving())
                ClearTouches();
        }

        private void HandleRelease(Vector3 position)
        {
            if (PreviousButton.HandlePointer(position, true))
            {
                PreviousPage();
                return;
            }
            if (NextButton.HandlePointer(position, true))
            {
                NextPage();
                return;
            }
            for (int k = 0; k < PageEnd - PageFirst; ++k)
            {
                if (!FriendButtons[k].HandlePointer(position, true))
                    continue;
                Selected = PageFirst + k;
                if (ConfirmEnabled)
                {
                    string name = Friends.Name(Selected) ?? "";
                    Message = (MessageTemplate ?? "").Replace(kNamePlaceholder, name);
                    ConfirmLabel.SetText(Message);
                    Confirming = true;
                }
                return;
            }
        }

        private void ClearTouches()
        {
            for (int k = 0; k < PageEnd - PageFirst; ++k)
                FriendButtons[k].Touched = false;
            PreviousButton.Touched = false;
            NextButton.Touched = false;
        }

        public virtual void LayoutPage()
        {
            Vector2 s = ApplicationController.layoutScale;
            int rows = TileCountFor(PageEnd - PageFirst);
            Frame.Rebuild(PanelTop, PanelTile, PanelBottom, rows);
            List.SetBounds(0f, 0f, GuiElementOutput.Current.ScreenWidth(),
                           (H(PanelTop) + rows * TileHeight + H(PanelBottom)) * s.y * Layout.ListSlack);
            for (int k = 0; k < kRows; ++k)
            {
                int i = PageFirst + k;
                Rect r = RowRect(k);
                PictureDone[k] = false;
                m_Counted[k] = false;
                GuiButton b = FriendButtons[k];
                if (i < PageEnd)
                {
                    b.SetText(Friends.Name(i) ?? "");
                    b.Image.SetTexture(PlaceholderTexture);
                    b.Visible = true;
                }
                else
                    b.Visible = false;
                b.Image.Area = r;
                b.Area = r;
            }
            PageCaption.SetText(kCaptionText1 + (Page + 1).ToString() + kCaptionText2 + PageCount.ToString());
        }

        public virtual void PollPictures()
        {
            for (int i = PageFirst; i < PageEnd; ++i)
            {
                int k = i - PageFirst;
                if (PictureDone[k])
                    continue;
                if (Friends.PictureFailed(i))
                {
                    // The placeholder stays. Only a request this page
                    // counted is taken off the count: a fetch that failed
                    // before the page was shown never was on it.
                    PictureDone[k] = true;
                    Uncount(k);
                }
                else if (!Friends.HavePicture(i) && !Friends.RequestingPicture(i) && RequestsInFlight < MaxRequests)
                {
                    Friends.RequestPicture(i);
                    ++RequestsInFlight;
                    m_Counted[k] = true;
                }
            }
            for (int i = PageFirst; i < PageEnd; ++i)
            {
                int k = i - PageFirst;
                if (PictureDone[k] || !Friends.HavePicture(i))
                    continue;
                ShowPicture(k, i);
                PictureDone[k] = true;
                Uncount(k);
            }
        }

        private void Uncount(int k)
        {
            if (m_Counted[k] && RequestsInFlight > 0)
                --RequestsInFlight;
            m_Counted[k] = false;
        }

        private void ShowPicture(int k, int i)
        {
            Rect box = RowRect(k);
            float side = box.height;
            int size = Friends.PictureByteSize(i);
            byte[] bytes = new byte[size > 0 ? size : 0];
            float w = side, h = side;
            if (Friends.CopyPicture(i, bytes))
            {
                int pw = Friends.PictureWidth(i), ph = Friends.PictureHeight(i);
                if (pw > 0 && ph > 0)
                {
                    w = pw;
                    h = ph;
                }
            }
            Rect fitted = FitPicture(box, w, h);
            if (bytes.Length > 0)
            {
                Pictures[k].LoadImage(bytes);
                Pictures[k].Compress(false);
            }
            GuiButton b = FriendButtons[k];
            b.Image.SetTexture(Pictures[k]);
            b.Image.Area = fitted;
            b.Area = fitted;
        }

        // The picture's shape inside the square box: the longer side fills
        // it, the shorter one is centred.
        public static Rect FitPicture(Rect box, float w, float h)
        {
            Rect r = box;
            float side = box.height;
            if (h >= w)
            {
                r.width = side * w / h;
                r.x += (side - r.width) / 2f;
            }
            else
            {
                r.height = side * h / w;
                r.y += (side - r.height) / 2f;
            }
            return r;
        }

        public override void Draw()
        {
            if (!Visible || FriendButtons == null)
                return;
            DrawShade(new Rect(0f, 0f, GuiElementOutput.Current.ScreenWidth(), GuiElementOutput.Current.ScreenHeight()));
            Frame.Draw();
            Title.Draw();
            PreviousButton.Draw();
            NextButton.Draw();
            PageCaption.Draw();
            Vector2 s = ApplicationController.layoutScale;
            SocialFriendsLayout l = Layout;
            float lh = l.RuleHeight * s.y;
            for (int k = 0; k < PageEnd - PageFirst; ++k)
            {
                FriendButtons[k].Draw();
                // The rule in the middle of the gap under the row.
                float y = l.ListTop + List.Offset.y +
                          (H(PanelTop) + PictureGap / 2f - lh / 2f + (PictureSize + PictureGap) * (k + 1)) * s.y;
                DrawShade(new Rect(FrameLeft + l.RuleLeft * FrameWidth, y, l.RuleWidth * FrameWidth, lh));
            }
        }

        private void DrawShade(Rect area)
        {
            GuiElementOutput.Current.DrawTexture(area, ShadeTexture, area, Layout.Shade, null);
        }

        public virtual void DrawConfirmation()
        {
            if (!Visible || !Confirming || ConfirmFrame == null)
                return;
            DrawShade(new Rect(0f, 0f, GuiElementOutput.Current.ScreenWidth(), GuiElementOutput.Current.ScreenHeight()));
            ConfirmFrame.Draw();
            ConfirmLabel.Draw();
            ConfirmButton.Draw();
            CancelButton.Draw();
        }

        public virtual void Release()
        {
            ReleasePagePictures();
            if (FriendButtons != null)
                for (int k = 0; k < kRows; ++k)
                {
                    FriendButtons[k] = null;
                    Pictures[k] = null;
                }
            ShadeTexture = null;
            PictureDone = null;
            Pictures = null;
            List = null;
            Frame = null;
            Title = null;
            PageCaption = null;
            PreviousButton = null;
            NextButton = null;
            FriendButtons = null;
            ConfirmFrame = null;
            ConfirmLabel = null;
            ConfirmButton = null;
            CancelButton = null;
        }
    }
}
