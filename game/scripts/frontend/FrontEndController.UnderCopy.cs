using MirelEngine;

namespace Vexil
{
    // A popup over a screen that stands still: what lies under the popup's
    // frame (the background, the screen and the dimming) is copied from the
    // screen once, in the frame that first draws it, and drawn from that
    // copy, written without blending, while the screen stays as it was: one
    // opaque picture in place of every layer under the popup.
    //
    // The shown screen says what its picture depends on (underKeySource):
    // numbers that change whenever it would draw anything differently, or
    // none while it moves. Just before the background is drawn, the frame's
    // numbers (with the view's size and the popup's own) are compared with
    // those of the copy: the same, and the background, the screen and the
    // dimming are left out and the copy drawn; otherwise the frame draws
    // them all, and a copy is taken of it after the dimming.
    public partial class FrontEndController
    {
        public const int kMostUnderKey = 128;

        // Fills the array with the shown screen's numbers and gives their
        // count; -1 while the screen moves. Null: nothing is ever copied.
        public static System.Func<int[], int> underKeySource;
        public static RenderTexture underCopy;
        // This frame draws from the copy; this frame's repaint takes it.
        public static bool underFromCopy, underCopyDue;
        private static int[] s_UnderKey = new int[kMostUnderKey + 12], s_CopyKey = new int[kMostUnderKey + 12];
        private static int s_UnderKeyLength = -1, s_CopyKeyLength = -1;
        private static FrontEndController s_PopupOwner;
        // The frame the decision is for.
        private static int s_DecidedFrame = -1;

        // The copy is forgotten; with release, its texture is let go too
        // (a popup that follows on the same screen reuses it: making it
        // again costs the driver more than the copy itself).
        public static void ResetUnderCopy(bool release)
        {
            underFromCopy = underCopyDue = false;
            s_CopyKeyLength = s_UnderKeyLength = -1;
            if (!release || underCopy == null)
                return;
            Object.Destroy(underCopy);
            underCopy = null;
        }

        // Just before the background is drawn: whether this frame draws from
        // the copy or takes one. Gives whether the background is left out.
        public static bool DecideUnderCopy(int width, int height)
        {
            underFromCopy = underCopyDue = false;
            s_DecidedFrame = Time.frameCount;
            FrontEndController owner = s_PopupOwner;
            if (owner == null || !owner.popupShown || underKeySource == null || width < 1 || height < 1)
            {
                ResetUnderCopy(underKeySource == null);
                return false;
            }
            s_UnderKeyLength = owner.FillUnderKey(s_UnderKey, width, height);
            if (s_UnderKeyLength < 0)
                return false;
            if (underCopy != null && s_CopyKeyLength >= 0 && SameKey(s_UnderKey, s_UnderKeyLength, s_CopyKey, s_CopyKeyLength))
            {
                underFromCopy = true;
                return true;
            }
            underCopyDue = true;
            return false;
        }

        private static bool SameKey(int[] a, int aLength, int[] b, int bLength)
        {
            if (aLength != bLength)
                return false;
            for (int i = 0; i < aLength; ++i)
                if (a[i] != b[i])
                    return false;
            return true;
        }

        // The view's size, the popup's and the screen's numbers; -1 while
        // the screen moves.
        private int FillUnderKey(int[] into, int width, int height)
        {
            into[0] = width;
            into[1] = height;
            into[2] = popupId;
            into[3] = dimImage != null ? 1 : 0;
            Rect hole = PanelOpaqueRect();
            into[4] = (int)hole.x;
            into[5] = (int)hole.y;
            into[6] = (int)hole.width;
            into[7] = (int)hole.height;
            int count = underKeySource(s_ScreenKey);
            if (count < 0 || count > kMostUnderKey)
                return -1;
            for (int i = 0; i < count; ++i)
                into[8 + i] = s_ScreenKey[i];
            return 8 + count;
        }

        private static int[] s_ScreenKey = new int[kMostUnderKey];

        // In the repaint, in place of the screen: the copy over the whole
        // view, when this frame draws from it.
        public static bool DrawUnderFromCopy()
        {
            if (!underFromCopy || underCopy == null || s_DecidedFrame != Time.frameCount || Event.current == null || Event.current.type != EventType.Repaint)
                return false;
            Rect whole = new Rect(0f, 0f, underCopy.width, underCopy.height);
            DrawCopy(whole);
            return true;
        }

        // While a screen that copies under popups idles, in its repaint: the
        // copy's texture made and filled once and drawn once beside the view
        // (no pixel changes), so that the first popup's frame finds the
        // texture made and the driver's code for filling and drawing it.
        // False when there is nothing to do (no screen copies, or the
        // texture is there).
        public static bool WarmUnderCopy(Rect beside)
        {
            if (underKeySource == null || underCopy != null || underFromCopy || underCopyDue || Event.current == null ||
                Event.current.type != EventType.Repaint || Screen.width < 1 || Screen.height < 1)
                return false;
            underCopy = new RenderTexture(Screen.width, Screen.height);
            // A frame whose pixels are not drawn copies nothing: the texture
            // is then made by the first popup's copy, as without this.
            if (!underCopy.GrabScreen(0, 0))
                return true;
            DrawCopy(beside);
            return true;
        }

        // The copy over RECT, written without blending.
        private static void DrawCopy(Rect rect)
        {
            Material opaque = (Material)ApplicationController.LoadResource(ScreenBase.kOpaqueMaterialName, typeof(Material));
            GuiElementOutput.Current.DrawTexture(rect, underCopy, new Rect(0f, 0f, 1f, 1f), GuiImage.kDefaultTint, opaque);
        }

        // After the dimming, in a frame that takes the copy.
        private static void TakeUnderCopy()
        {
            if (!underCopyDue || s_DecidedFrame != Time.frameCount || Event.current == null || Event.current.type != EventType.Repaint)
                return;
            underCopyDue = false;
            // Not copied (a frame whose pixels are not drawn): a later frame
            // draws every layer and tries again.
            s_CopyKeyLength = -1;
            if (!ScreenCopy.Grab(ref underCopy, s_UnderKey[0], s_UnderKey[1]))
                return;
            System.Array.Copy(s_UnderKey, s_CopyKey, s_UnderKeyLength);
            s_CopyKeyLength = s_UnderKeyLength;
        }
    }
}
