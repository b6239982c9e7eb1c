using MirelEngine;

namespace Vexil
{
    // A page selector: one large page button at a time with its caption above
    // it, an arrow button on each side and, over a page that is not yet
    // available, a lock and a note. A tap on the page button goes to the next
    // page (after the last comes the first); an arrow steps one page. Every
    // change plays the page sound.
    public class GuiButtonStrip : GuiWidget
    {
        public const int kPageSound = 3;
        public const float kArrowSpeed = 12f;
        public const float kArrowDelay = 0.385f;

        public GuiButton LeftArrow;
        public GuiButton RightArrow;
        public GuiButton[] PageButtons;
        public GuiImage[] Captions;
        public GuiImage[] Notes;
        public GuiImage LockImage;
        public int PageCount;
        public int Page;
        public bool ArrowsHiding;

        // Caption and note arrays shorter than the page array are refused
        // before anything is built.
        public GuiButtonStrip(float x, float y, float width, float height, int startPage, Texture[] pageTextures,
                              Texture[] captionTextures, Texture[] noteTextures, Texture lockTexture,
                              Texture leftArrowTexture, Texture rightArrowTexture)
        {
            int pages = pageTextures.Length;
            if (captionTextures.Length < pages || noteTextures.Length < pages)
                throw new System.IndexOutOfRangeException("a page selector of " + pages + " pages has " +
                                                          captionTextures.Length + " captions and " +
                                                          noteTextures.Length + " notes");
            Area = new Rect(x, y, width, height);
            PageCount = pages;
            ArrowsHiding = false;
            Page = startPage >= 0 && startPage < PageCount ? startPage : 0;

            Vector2 scale = GuiMetrics.Scale;
            Vector2 startScale = new Vector2(0.1f, 0.1f);
            LeftArrow = MakeButton(x, y + 67f * scale.y, leftArrowTexture, kArrowSpeed, kArrowDelay, startScale);
            RightArrow = MakeButton(x + 450f * scale.x, y + 67f * scale.y, rightArrowTexture, kArrowSpeed,
                                    kArrowDelay, startScale);

            PageButtons = new GuiButton[pages];
            Captions = new GuiImage[pages];
            Notes = new GuiImage[pages];
            float pageX = x + 74f * scale.x;
            for (int i = 0; i < pages; ++i)
            {
                Texture face = pageTextures[i];
                float faceWidth = face.width * scale.x;
                PageButtons[i] = MakeButton(pageX, y, face, 0f, 0f, new Vector2(1f, 1f));
                Captions[i] = CentredImage(captionTextures[i], pageX + faceWidth / 2f, y - 40f * scale.y);
                Notes[i] = CentredImage(noteTextures[i], pageX + faceWidth / 2f, y + 170f * scale.y);
            }
            LockImage = CentredImage(lockTexture, x + width / 2f, y + 36f * scale.y);
        }

        private static GuiButton MakeButton(float x, float y, Texture texture, float speed, float delay,
                                            Vector2 startScale)
        {
            Vector2 scale = GuiMetrics.Scale;
            float w = texture.width * scale.x, h = texture.height * scale.y;
            return new GuiButton(x, y, w, h, x, y, w, h, 0f, "", 0, texture, speed, delay, startScale);
        }

        private static GuiImage CentredImage(Texture texture, float centreX, float y)
        {
            Vector2 scale = GuiMetrics.Scale;
            float w = texture.width * scale.x, h = texture.height * scale.y;
            return new GuiImage(centreX - w / 2f, y, w, h, texture);
        }

        // Only the buttons move; no screen moves a page selector.
        public override void MoveBy(Vector2 offset)
        {
            RightArrow.MoveBy(offset);
            LeftArrow.MoveBy(offset);
            for (int i = 0; i < PageButtons.Length; ++i)
                PageButtons[i].MoveBy(offset);
        }

        public override void HandleInput(SmallDataRecord ps, bool blocked)
        {
            if (!Visible)
                return;
            LeftArrow.HandleInput(ps, blocked);
            RightArrow.HandleInput(ps, blocked);
            if (ArrowsHiding)
            {
                LeftArrow.ApplyHideStep();
                RightArrow.ApplyHideStep();
            }
            else
            {
                LeftArrow.ApplyShowStep();
                RightArrow.ApplyShowStep();
            }
            if (PageCount == 0)
                return;
            GuiButton page = PageButtons[Page];
            bool pageHit = page.HitTest(ps.position);
            if (ps.isDown || ps.wentUp)
            {
                if (pageHit)
                {
                    page.Touched = !ps.wentUp;
                    LeftArrow.Touched = false;
                    RightArrow.Touched = false;
                }
                else
                {
                    page.Touched = false;
                    LeftArrow.Touched = LeftArrow.HitTest(ps.position) && !ps.wentUp;
                    RightArrow.Touched = RightArrow.HitTest(ps.position) && !ps.wentUp;
                }
            }
            if (!ps.wentUp || blocked)
                return;
            int previous = Page;
            if (pageHit)
                Page = (Page + 1) % PageCount;
            else if (Page > 0 && LeftArrow.HitTest(ps.position))
                Page -= 1;
            else if (Page < PageCount - 1 && RightArrow.HitTest(ps.position))
                Page += 1;
            if (Page != previous)
            {
                GuiElementOutput.Current.StopSound(kPageSound);
                GuiElementOutput.Current.PlaySound(GameAudio.kSound, kPageSound, 1f, 1f, false);
            }
        }

        public override void Draw()
        {
            if (!Visible)
                return;
            if (PageCount > 0)
            {
                PageButtons[Page].Draw();
                Captions[Page].Draw();
                if (!IsPageAvailable(Page))
                {
                    LockImage.Draw();
                    Notes[Page].Draw();
                }
            }
            if (Page > 0)
                LeftArrow.Draw();
            if (Page < PageCount - 1)
                RightArrow.Draw();
        }

        // Page 1 waits for the profile's first content unlock.
        public virtual bool IsPageAvailable(int page)
        {
            if (page == 1)
                return ProfileManager.IsUnlocked(0);
            return true;
        }

        public virtual void SetPage(int page)
        {
            if (page >= 0 && page < PageCount)
                Page = page;
        }

        public virtual int GetPage()
        {
            return Page;
        }

        public virtual void SetArrowsHiding(bool hiding)
        {
            ArrowsHiding = hiding;
            LeftArrow.SetHiding(hiding);
            RightArrow.SetHiding(hiding);
        }
    }
}
