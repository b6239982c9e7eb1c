using MirelEngine;

namespace Vexil
{
    // A popup over a screen that stands still: what lies under the popup's
    // frame (the background, the screen and the dimming over all of it) is
    // drawn from one copy, written without blending, while the screen stays
    // as it was: one opaque picture in place of every layer under the
    // popup.
    //
    // The shown screen says what its picture depends on (underKeySource):
    // numbers that change whenever it would draw anything differently, or
    // none while it moves. Just before the background is drawn, the frame's
    // numbers (with the view's size) are compared with those of the copy:
    // the same under a popup, and the background, the screen and the
    // dimming are left out and the copy drawn; otherwise the frame draws
    // them all. The copy is taken once for those numbers, mostly before any
    // popup shows: once they have stayed the same for kStillFrames frames
    // while the screen idles, at the end of its repaint the screen is
    // copied as it is, dimmed all over, copied again (the copy) and put
    // back from the first copy, so that no pixel of the frame changes.
    // Under a popup with no copy for the screen as it stands, the first
    // frame that draws every layer dims the whole screen and is copied
    // after the dimming. (Other frames that draw every layer leave the
    // dimming out under the opaque middle of the popup's frame; the copy
    // is dimmed there too: the frame hides it either way.)
    public partial class FrontEndController
    {
        public const int kMostUnderKey = 128;
        // Frames the screen's numbers stay the same before it is copied.
        public const int kStillFrames = 10;

        // Fills the array with the shown screen's numbers and gives their
        // count; -1 while the screen moves. Null: nothing is ever copied.
        public static System.Func<int[], int> underKeySource;
        private static readonly ScreenCopy s_UnderCopy = new ScreenCopy(kMostUnderKey + 2);
        // This frame draws from the copy; this frame's repaint takes it.
        public static bool underFromCopy, underCopyDue;
        private static int[] s_UnderKey = new int[kMostUnderKey + 2];
        private static int s_UnderKeyLength = -1;
        // How long the numbers have stayed the same.
        private static readonly KeyWatch s_UnderWatch = new KeyWatch(kMostUnderKey + 2);
        private static FrontEndController s_PopupOwner;
        // The frame the decision is for, and whether a popup was up then.
        private static int s_DecidedFrame = -1;
        private static bool s_DecidedUnderPopup;
        // The screen as it was, copied in the idle frame that takes the copy
        // to be put back; let go in a later frame (kept while no frame has
        // pixels to copy).
        private static RenderTexture s_PutBack;
        private static int s_PutBackFrame = -1;

        // The copy is forgotten; with release, its texture is let go too
        // (a popup that follows on the same screen reuses it: making it
        // again costs the driver more than the copy itself).
        public static void ResetUnderCopy(bool release)
        {
            underFromCopy = underCopyDue = false;
            s_UnderKeyLength = -1;
            s_UnderWatch.Forget();
            s_UnderCopy.Forget(release);
            if (release)
                ReleasePutBack();
        }

        private static void ReleasePutBack()
        {
            if (s_PutBack == null)
                return;
            Object.Destroy(s_PutBack);
            s_PutBack = null;
            s_PutBackFrame = -1;
        }

        // Just before the background is drawn: whether this frame draws from
        // the copy or takes one. Gives whether the background is left out.
        public static bool DecideUnderCopy(int width, int height)
        {
            underFromCopy = underCopyDue = false;
            s_DecidedFrame = Time.frameCount;
            FrontEndController owner = s_PopupOwner;
            s_DecidedUnderPopup = owner != null && owner.popupShown;
            if (s_PutBackFrame >= 0 && s_PutBackFrame != Time.frameCount)
                ReleasePutBack();
            if (underKeySource == null || width < 1 || height < 1)
            {
                ResetUnderCopy(underKeySource == null);
                return false;
            }
            s_UnderKeyLength = FillKey(underKeySource, s_UnderKey, width, height);
            int heldFor = s_UnderWatch.Note(s_UnderKey, s_UnderKeyLength);
            if (heldFor < 0)
                return false;
            bool copied = s_UnderCopy.Holds(s_UnderKey, s_UnderKeyLength);
            if (copied && s_DecidedUnderPopup)
            {
                underFromCopy = true;
                return true;
            }
            // Under a popup the screen waits for it: the first frame that
            // draws every layer is copied.
            underCopyDue = !copied && (s_DecidedUnderPopup || heldFor >= kStillFrames);
            return false;
        }

        // The view's size and the numbers SOURCE gives for the shown screen;
        // -1 while the screen moves. The popup's copy and the still copy
        // both key on these.
        private static int FillKey(System.Func<int[], int> source, int[] into, int width, int height)
        {
            into[0] = width;
            into[1] = height;
            int count = source(s_ScreenKey);
            if (count < 0 || count > kMostUnderKey)
                return -1;
            for (int i = 0; i < count; ++i)
                into[2 + i] = s_ScreenKey[i];
            return 2 + count;
        }

        private static int[] s_ScreenKey = new int[kMostUnderKey];

        // In the repaint, in place of the screen: the copy over the whole
        // view, when this frame draws from it.
        public static bool DrawUnderFromCopy()
        {
            RenderTexture copy = s_UnderCopy.Texture;
            if (!underFromCopy || copy == null || !IsDecidedRepaint())
                return false;
            s_UnderCopy.Draw(new Rect(0f, 0f, copy.width, copy.height));
            return true;
        }

        private static bool IsDecidedRepaint()
        {
            return s_DecidedFrame == Time.frameCount && Event.current != null &&
                   Event.current.type == EventType.Repaint;
        }

        // At the end of a copying screen's repaint, while no popup is up: in
        // a frame that takes the copy, the screen copied, dimmed all over,
        // copied as the copy, and put back as it was.
        public void TakeUnderCopyWhileIdle()
        {
            if (!underCopyDue || s_DecidedUnderPopup || popupShown || !IsDecidedRepaint())
                return;
            underCopyDue = false;
            int width = s_UnderKey[0], height = s_UnderKey[1];
            GuiImage dim = dimTexture != null ? MakeDimImage() : null;
            if (dim == null)
            {
                GrabUnderCopy();
                return;
            }
            // Not copied (a frame whose pixels are not drawn): a later frame
            // tries again.
            if (!ScreenCopy.Grab(ref s_PutBack, width, height))
                return;
            s_PutBackFrame = Time.frameCount;
            DrawWholeDim(dim, kDimColour);
            GrabUnderCopy();
            ScreenCopy.DrawOpaque(s_PutBack, new Rect(0f, 0f, width, height));
        }

        // Under a popup, after the screen: the dimming (over the whole
        // screen in a frame that takes the copy, then copied; round the
        // popup's frame otherwise), unless this frame draws from the copy.
        private void DrawUnderPopupDim()
        {
            if (underFromCopy)
                return;
            bool taking = underCopyDue && s_DecidedUnderPopup && IsDecidedRepaint();
            if (dimImage != null)
            {
                if (taking)
                    DrawWholeDim(dimImage, kDimColour);
                else
                    DrawDimAround(dimImage, PanelOpaqueRect(), kDimColour);
            }
            if (!taking)
                return;
            underCopyDue = false;
            GrabUnderCopy();
        }

        // The copy of what is drawn now, for this frame's numbers.
        private static void GrabUnderCopy()
        {
            // Not copied (a frame whose pixels are not drawn): a later frame
            // draws every layer and tries again.
            s_UnderCopy.Take(s_UnderKey, s_UnderKeyLength, s_UnderKey[0], s_UnderKey[1]);
        }
    }
}
