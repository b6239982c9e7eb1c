using MirelEngine;

namespace Vexil
{
    // A screen that stands still, with no popup over it: the whole view (the
    // background and the screen) is copied once, at the end of the screen's
    // repaint, and later frames draw that copy alone, written without
    // blending, while the screen stays as it was.
    //
    // The shown screen says what its picture depends on (stillKeySource):
    // numbers that change whenever it would draw anything differently, or
    // none while anything on it moves. Just before the background is drawn
    // the frame's numbers (with the view's size) are compared with those of
    // the copy: the same, and the background and the screen's layout and
    // repaint are left out and the copy drawn; otherwise the frame draws them
    // all and, once its numbers have stayed the same for a few frames, is
    // copied.
    public partial class FrontEndController
    {
        // Fills the array with the shown screen's numbers and gives their
        // count; -1 while something on it moves. Null: nothing is copied.
        public static System.Func<int[], int> stillKeySource;
        public static readonly ScreenCopy stillCopy = new ScreenCopy(kMostUnderKey + 2);
        // This frame draws from the copy; this frame's repaint takes it.
        public static bool stillFromCopy, stillCopyDue;
        private static int[] s_StillKey = new int[kMostUnderKey + 2];
        private static int s_StillKeyLength = -1;
        // A screen is copied only once its numbers have stayed the same for
        // kStillCopyFrames frames, so that a frame that only passes through
        // a still pose (a screen's first, before its buttons start to come
        // in) is not copied for nothing.
        public const int kStillCopyFrames = 3;
        private static readonly KeyWatch s_StillWatch = new KeyWatch(kMostUnderKey + 2);
        private static int s_StillDecidedFrame = -1;

        // The copy is forgotten; with release, its texture is let go too.
        public static void ResetStillCopy(bool release)
        {
            stillFromCopy = stillCopyDue = false;
            s_StillKeyLength = -1;
            s_StillWatch.Forget();
            stillCopy.Forget(release);
        }

        // Just before the background is drawn, after the popup's decision
        // (underHidden: a popup's copy is drawn in this frame): whether this
        // frame draws from the still copy or takes one. Gives whether the
        // background is left out.
        public static bool DecideStillCopy(int width, int height, bool underHidden)
        {
            stillFromCopy = stillCopyDue = false;
            s_StillDecidedFrame = Time.frameCount;
            if (stillKeySource == null)
            {
                ResetStillCopy(true);
                return false;
            }
            bool popup = s_PopupOwner != null && s_PopupOwner.popupShown;
            if (underHidden || popup || width < 1 || height < 1)
                return false;
            s_StillKeyLength = FillKey(stillKeySource, s_StillKey, width, height);
            int heldFor = s_StillWatch.Note(s_StillKey, s_StillKeyLength);
            if (heldFor < 0)
                return false;
            stillFromCopy = stillCopy.Holds(s_StillKey, s_StillKeyLength);
            stillCopyDue = !stillFromCopy && heldFor >= kStillCopyFrames;
            return stillFromCopy;
        }

        // Whether this frame's GUI passes draw the still copy in place of the
        // screen.
        public static bool StillFromCopyNow()
        {
            return stillFromCopy && stillCopy.Texture != null && s_StillDecidedFrame == Time.frameCount;
        }

        // In the repaint, in place of the screen: the copy over the whole view.
        public static void DrawStillCopy()
        {
            if (!StillFromCopyNow() || Event.current == null || Event.current.type != EventType.Repaint)
                return;
            stillCopy.Draw(new Rect(0f, 0f, stillCopy.Texture.width, stillCopy.Texture.height));
        }

        // At the end of the screen's repaint, in a frame that takes the copy.
        public static void TakeStillCopy()
        {
            if (!stillCopyDue || s_StillDecidedFrame != Time.frameCount || Event.current == null ||
                Event.current.type != EventType.Repaint)
                return;
            stillCopyDue = false;
            stillCopy.Take(s_StillKey, s_StillKeyLength, s_StillKey[0], s_StillKey[1]);
        }
    }
}
