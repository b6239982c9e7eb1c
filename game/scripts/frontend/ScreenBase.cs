using MirelEngine;

namespace Vexil
{
    // The button a popup was answered with: the first (right) or second
    // (left) of two, or the one OK.
    public enum PopupAnswer
    {
        None,
        First,
        Second,
        Ok,
    }

    // What every screen of the front end shares. The front-end controller
    // adds a screen as a component of its own object; the screen finds the
    // controller when it opens, steps once a frame once it is built, draws
    // in the GUI passes (the layout and repaint passes only, unless it
    // draws in every pass) and, when it leaves, marks itself closed and
    // removes its component, so that nothing of it steps or draws again.
    //
    // Popups are answered by a typed result: a screen reads the frame's
    // answer from the front end (ReadPopupAnswer) in its step, or shows the
    // popup with a callback, which is answered here before the screen's
    // step: a release on one of its buttons hides it and hands the callback
    // which button it was. The popup's message numbers stay the keys a
    // screen tells its popups apart by.
    public abstract class ScreenBase : MonoBehaviour
    {
        public FrontEndController FrontEnd;
        public GuiRoot Root;
        public SmallDataRecord Pointer;
        public bool Closed;

        // The popup this screen showed with a callback: its message and the
        // callback, until it is answered or another popup takes its place.
        private int m_AnsweredMessage = -1;
        private System.Action<PopupAnswer> m_Answered;

        // ---- what each screen gives ----

        // Finds the front end and builds the screen (the engine's Start).
        protected abstract void OpenScreen();

        // Whether the screen has what its step and drawing need: until then
        // (and after it has left) neither runs.
        protected abstract bool IsBuilt();

        // One frame of the screen once it is built and open.
        protected abstract void StepScreen();

        // One GUI pass; repaint tells the repaint pass from the layout pass
        // (and the input passes, for a screen that draws in every pass).
        protected abstract void DrawPass(bool repaint);

        // Whether the screen draws in every GUI pass (its text fields take
        // the input passes) rather than in the layout and repaint passes.
        protected virtual bool DrawsEveryPass
        {
            get { return false; }
        }

        // ---- the engine's messages ----

        public void Start()
        {
            OpenScreen();
        }

        public void Update()
        {
            if (Closed || !IsBuilt())
                return;
            AnswerPopup();
            StepScreen();
        }

        void OnGUI()
        {
            if (Closed || !IsBuilt())
                return;
            EventType type = Event.current.type;
            if (!DrawsEveryPass && type != EventType.Repaint && type != EventType.Layout)
                return;
            // Under a popup, from the copy of what the screen drew.
            if (type == EventType.Repaint && Owns(FrontEndController.underKeySource) &&
                FrontEndController.DrawUnderFromCopy())
            {
                FrontEnd.DrawPopup();
                return;
            }
            // Standing still, from the copy of itself (no layout either).
            bool still = Owns(FrontEndController.stillKeySource);
            bool drawn = type == EventType.Repaint || type == EventType.Layout;
            if (still && drawn && FrontEndController.StillFromCopyNow())
            {
                FrontEndController.DrawStillCopy();
                return;
            }
            DrawPass(type == EventType.Repaint);
            if (still)
                FrontEndController.TakeStillCopy();
            // Standing still with no popup up: the copy under a popup, in the
            // frame that takes it.
            if (type == EventType.Repaint && Owns(FrontEndController.underKeySource))
                FrontEnd.TakeUnderCopyWhileIdle();
        }

        // ---- leaving ----

        // The screen is done: it neither steps nor draws again and its
        // component goes; what only it used is let go with the front end's
        // next unload of unused assets.
        protected void LeaveScreen()
        {
            StopCoveringBackground();
            StopCopying();
            Closed = true;
            m_Answered = null;
            Object.Destroy(this);
        }

        // ---- copies of the screen ----

        // What the screen's picture depends on while a popup is up (see
        // FrontEndController.UnderCopy): numbers written into the array,
        // their count given, that change whenever the screen would draw
        // anything differently; -1 while it moves. A screen that draws the
        // popup itself, last, in its repaint, and nothing else over it.
        protected virtual int UnderPopupKey(int[] into)
        {
            return -1;
        }

        // The same for the screen's whole picture while no popup is up (see
        // FrontEndController.StillCopy): -1 while anything on it moves. A
        // screen that draws nothing that follows the clock while the numbers
        // stay the same.
        protected virtual int StillKey(int[] into)
        {
            return -1;
        }

        // From now until the screen leaves, a popup over it draws what lies
        // under it from one copy while the screen stands still.
        protected void CopyUnderPopup()
        {
            FrontEndController.underKeySource = UnderPopupKey;
        }

        // From now until the screen leaves, while it stands still with no
        // popup up, frames draw one copy of it (and of the background).
        protected void CopyWhileStill()
        {
            FrontEndController.stillKeySource = StillKey;
        }

        // Whether the screen is the one that set a class-wide source.
        private bool Owns(System.Delegate source)
        {
            return source != null && source.Target == (object)this;
        }

        // Nothing is copied of the screen any more, under a popup or still.
        private void StopCopying()
        {
            if (Owns(FrontEndController.underKeySource))
            {
                FrontEndController.underKeySource = null;
                FrontEndController.ResetUnderCopy(true);
            }
            if (Owns(FrontEndController.stillKeySource))
            {
                FrontEndController.stillKeySource = null;
                FrontEndController.ResetStillCopy(true);
            }
        }

        // A button's part of a key at n, n moved past it: whether it is shown
        // and enabled, its pose, picture, place, scale, turn and tint. False
        // (n unknown) while it moves, pulses or is pressed.
        protected static bool AddButtonKey(GuiButton b, int[] into, ref int n)
        {
            if (b == null)
            {
                into[n++] = -1;
                return true;
            }
            if (!b.IsIdle() || b.Pulsing || b.Touched || b.Image == null || n + 10 > into.Length)
                return false;
            into[n++] = (b.Visible ? 1 : 0) | (b.Enabled ? 2 : 0) | (b.AnimState << 2);
            into[n++] = b.Image.Texture != null ? b.Image.Texture.GetInstanceID() : 0;
            into[n++] = KeyOf(b.Area.x);
            into[n++] = KeyOf(b.Area.y);
            into[n++] = KeyOf(b.Area.width);
            into[n++] = KeyOf(b.Area.height);
            into[n++] = KeyOf(b.Scale.x);
            into[n++] = KeyOf(b.Scale.y);
            into[n++] = KeyOf(b.Angle);
            Color tint = b.Image.Tint;
            into[n++] = (int)(tint.r * 255f) | (int)(tint.g * 255f) << 8 | (int)(tint.b * 255f) << 16 |
                        (int)(tint.a * 255f) << 24;
            return true;
        }

        // A length or angle in a key: to a 1024th.
        protected static int KeyOf(float value)
        {
            return (int)(value * 1024f);
        }

        // ---- the background under opaque panels ----

        // The screen's strips whose middle tiles are opaque all over and
        // drawn unturned and untinted in every repaint while it is open, one
        // by index, null past the last (they may be rebuilt as pages change).
        protected virtual GuiImageStrip CoveringStrip(int index)
        {
            return null;
        }

        // From now until the screen leaves, the front end's background
        // leaves out what the covering strips' tiles draw over (see
        // MenuBackground).
        protected void CoverBackground()
        {
            MenuBackground.coverSource = StripCovers;
        }

        // The screen pixels the covering strips' tiles draw in this frame.
        public int StripCovers(Rect[] into)
        {
            if (Closed || !IsBuilt())
                return 0;
            int count = 0;
            for (int i = 0; count < into.Length; ++i)
            {
                GuiImageStrip strip = CoveringStrip(i);
                if (strip == null)
                    break;
                Rect pixels;
                if (strip.GetTilePixels(out pixels))
                    into[count++] = pixels;
            }
            return count;
        }

        // The menu's panel tile at half size, several under each other,
        // sampled point by point (made by the data builder).
        public const string kMenuPanelTileName = "FrontEnd/PanelTile", kPanelTilesHalfName = "FrontEnd/PanelTilesHalf";
        public const string kOpaqueMaterialName = "FrontEnd/OpaquePicture";

        // A strip's middle tiles (the menu's panel tile, opaque all over,
        // drawn unturned and untinted) are written without blending: the
        // pixels under them are not read back to mix in nothing of them.
        // Where they land texel for pixel on the half-size run, they are
        // drawn from it, as many at once as it holds: the pixels that
        // filtering the full-size tile gives at that scale, for a fraction
        // of the rasteriser's cost. Elsewhere they are drawn one by one.
        protected static void DrawTilesFromHalfRun(GuiImageStrip strip)
        {
            if (strip == null || strip.TileCount < 1 || strip.Angle != 0f || strip.SeamStep != 0f)
                return;
            int first = strip.HasTopCap ? 1 : 0;
            if (first >= strip.List.ItemCount)
                return;
            GuiImage piece = strip.List.Items[first] as GuiImage;
            Material opaque = OpaqueTileMaterial(piece);
            if (opaque == null)
                return;
            strip.SetTileMaterial(opaque);
            int slices;
            Texture run = HalfTileRun(piece.Area, out slices);
            if (run != null)
                strip.SetTileRun(run, slices);
        }

        // What the menu's panel tile, drawn in this image unturned and
        // untinted, draws with: the opaque picture material; null for any
        // other picture or drawing.
        protected static Material OpaqueTileMaterial(GuiImage piece)
        {
            if (piece == null || piece.Texture == null || piece.Angle != 0f ||
                piece.Texture != FrontEndController.LoadTexture(kMenuPanelTileName) ||
                !piece.Tint.Equals(GuiImage.kDefaultTint))
                return null;
            return (Material)ApplicationController.LoadResource(kOpaqueMaterialName, typeof(Material));
        }

        // The half-size run of the panel tile where a tile of this size lands
        // on it texel for pixel, and how many tiles it holds; null elsewhere.
        protected static Texture HalfTileRun(Rect tile, out int slices)
        {
            slices = 0;
            if (tile.width != Mathf.Floor(tile.width) || tile.height < 1f || tile.height != Mathf.Floor(tile.height))
                return null;
            Texture run = FrontEndController.LoadTexture(kPanelTilesHalfName);
            if (run == null || run.width != (int)tile.width || run.height % (int)tile.height != 0)
                return null;
            slices = run.height / (int)tile.height;
            return run;
        }

        void OnDestroy()
        {
            StopCoveringBackground();
            StopCopying();
        }

        protected void StopCoveringBackground()
        {
            if (MenuBackground.coverSource != null && MenuBackground.coverSource.Target == (object)this)
                MenuBackground.coverSource = null;
        }

        // ---- popups ----

        // Shows the front end's popup (message number, the screen's own text
        // or none, button style, size) and calls answered with the button
        // released on it.
        public void ShowPopup(int message, string text, int buttons, int size, System.Action<PopupAnswer> answered)
        {
            FrontEnd.ShowPopup(message, text, buttons, size);
            m_AnsweredMessage = FrontEnd.IsPopupShown() ? message : -1;
            m_Answered = FrontEnd.IsPopupShown() ? answered : null;
        }

        // Answers this screen's popup from the frame's pointer: a release on
        // one of its buttons hides it and uses the release up, so that the
        // screen's step that follows does not see it. A popup that another
        // took the place of is never answered.
        private void AnswerPopup()
        {
            if (m_Answered == null)
                return;
            if (!FrontEnd.IsPopupShown() || FrontEnd.GetPopupId() != m_AnsweredMessage)
            {
                m_Answered = null;
                return;
            }
            // Read while the finger is down too: the button under it shows
            // pressed.
            Pointer = FrontEnd.GetPointerState();
            PopupAnswer answer = FrontEnd.ReadPopupAnswer(Pointer);
            if (!Pointer.wentUp || answer == PopupAnswer.None)
                return;
            System.Action<PopupAnswer> answered = m_Answered;
            m_Answered = null;
            FrontEnd.HidePopup();
            Pointer.wentUp = false;
            answered(answer);
        }
    }
}
