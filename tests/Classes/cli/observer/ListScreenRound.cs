using System;
using MirelEngine;
using Vexil;

namespace VexilTests
{
    // A test screen of 100 rows over the game level, each a text row with a
    // button, in one scroll list that the player's finger drives (touch 0 of
    // the engine's touches, as the front end reads it). With rows false the
    // same screen stands without the list: its backdrop only. Logs the list's
    // offset whenever it changes, and each click:
    //   {"observation": "list", "frame": F, "offset": Y, "moving": B}
    //   {"observation": "listClick", "frame": F, "row": R}
    public class ListScreenRound
    {
        public const int kRows = 100;
        // Reference pixels of the 640 x 960 layout.
        public const int kRowHeight = 96, kLabelX = 40, kLabelWidth = 360, kButtonX = 440, kButtonY = 8,
                         kButtonWidth = 160, kButtonHeight = 80;
        public const string kButtonTexture = "hud/retrybutton";
        public static readonly Color kBackdrop = new Color(0.12f, 0.16f, 0.22f, 1f);

        private readonly bool m_WithRows;
        private GuiScrollList m_List;
        private GuiButton[] m_Buttons;
        private Texture m_Backdrop;
        private SmallDataRecord m_Pointer = new SmallDataRecord();
        private float m_LoggedOffset;

        public ListScreenRound(bool withRows)
        {
            m_WithRows = withRows;
            ApplicationController app = (ApplicationController)GameObject.Find(ApplicationController.kObjectName)
                                            .GetComponent(typeof(ApplicationController));
            PrepareMetrics(app);
            // The front end's sounds, without the music: the mix holds what
            // the screen plays.
            GameAudio.musicAvailable = false;
            GameAudio.StopMusic();
            GameAudio.LoadMenuSounds();
            m_Backdrop = FlatTexture(kBackdrop);
            m_Pointer.position = new Vector3(-10000f, -10000f, 0f);
            if (!withRows)
                return;
            Texture face = (Texture)ApplicationController.LoadResource(kButtonTexture, typeof(Texture2D));
            // The list's rest position is the top of the screen in every
            // display class (its rectangle is offset in mode 42 as well).
            m_List = new GuiScrollList(0f, -GuiMetrics.ScreenOffset.y, Screen.width, kRows * kRowHeight * GuiMetrics.Scale.y,
                                       2 * kRows);
            m_Buttons = new GuiButton[kRows];
            for (int i = 0; i < kRows; ++i)
            {
                Rect line = GuiMetrics.ScaledRect(kLabelX, i * kRowHeight, kLabelWidth, kRowHeight);
                m_List.AddItem(new GuiTextRow(line.x, line.y, line.width, line.height, new string[] { "Row " + (i + 1) },
                                              0, 3, line.x, line.y, line.width, line.height, 0f));
                Rect r = GuiMetrics.ScaledRect(kButtonX, i * kRowHeight + kButtonY, kButtonWidth, kButtonHeight);
                m_Buttons[i] = new GuiButton(r.x, r.y, r.width, r.height, r.x, r.y, r.width, r.height, 0f, "", 0, face,
                                             12f, 0.423f, new Vector2(0.1f, 0.1f));
                m_List.AddItem(m_Buttons[i]);
            }
        }

        // One colour over the screen, so that what moves shows on it.
        private static Texture2D FlatTexture(Color colour)
        {
            Texture2D texture = new Texture2D(4, 4, 5, false);
            Color[] pixels = new Color[16];
            for (int i = 0; i < pixels.Length; ++i)
                pixels[i] = colour;
            texture.SetPixels(pixels, 0);
            texture.Apply();
            return texture;
        }

        // What the front-end controller sets up at start in the game's front
        // end; the game level has no front-end controller of its own.
        private static void PrepareMetrics(ApplicationController app)
        {
            GuiMetrics.ResolutionMode = app.resolutionMode;
            GuiMetrics.ScreenOffset = app.resolutionMode == 42 ? new Vector2(64f, 32f) : Vector2.zero;
            GuiMetrics.Scale = app.resolutionMode == 42 ? new Vector2(1f, 1f)
                                                        : new Vector2(Screen.width / 640f, Screen.height / 960f);
            GUIStyle style = new GUIStyle();
            style.font = app.primaryFont;
            style.normal.textColor = Color.white;
            GuiMetrics.TextStyle = style;
            GuiMetrics.TextStyleAlt = style;
            GuiMetrics.FieldStyle = style;
            GuiMetrics.FieldStyleAlt = style;
            GuiMetrics.SmallStyle = style;
            GuiMetrics.SmallStyleAlt = style;
            GuiButton.SetAnimationScales(new Vector2(0.01f, 0.01f), new Vector2(1f, 1f), new Vector2(1.01f, 0.93f),
                                         new Vector2(0.93f, 1.01f));
            GuiButton.GlowTexture = app.sharedTexture7;
        }

        // Touch 0 as the front end's pointer record holds it: GUI pixels, y
        // down; the movement in screen pixels, y up.
        private void ReadPointer()
        {
            m_Pointer.wentDown = false;
            m_Pointer.wentUp = false;
            m_Pointer.isDown = false;
            m_Pointer.delta = Vector3.zero;
            if (Input.touchCount == 0)
                return;
            Touch touch = Input.GetTouch(0);
            m_Pointer.position = new Vector3(touch.position.x, Screen.height - touch.position.y, 0f);
            if (touch.phase == TouchPhase.Ended || touch.phase == TouchPhase.Canceled)
            {
                m_Pointer.wentUp = true;
                return;
            }
            m_Pointer.wentDown = touch.phase == TouchPhase.Began;
            m_Pointer.isDown = true;
            m_Pointer.delta = new Vector3(touch.deltaPosition.x, touch.deltaPosition.y, 0f);
        }

        public void Frame(int frame)
        {
            ReadPointer();
            if (m_List == null)
                return;
            m_List.UpdateScroll(m_Pointer);
            m_List.HandleInput(m_Pointer);
            for (int i = 0; i < kRows; ++i)
            {
                GuiButton button = m_Buttons[i];
                button.ApplyShowStep();
                if (m_List.IsMoving())
                {
                    button.Touched = false;
                    continue;
                }
                if (m_Pointer.wentDown || m_Pointer.isDown)
                    button.HandlePointer(m_Pointer.position, false);
                else if (m_Pointer.wentUp && button.HandlePointer(m_Pointer.position, true))
                    TowerObserver.Log(new TowerObserver.Json("listClick").Add("frame", frame).Add("row", i + 1));
            }
            if (m_List.Offset.y != m_LoggedOffset)
            {
                m_LoggedOffset = m_List.Offset.y;
                TowerObserver.Log(new TowerObserver.Json("list").Add("frame", frame).Add("offset", m_LoggedOffset)
                                      .Add("moving", m_List.IsMoving()));
            }
        }

        public void Draw()
        {
            if (Event.current.type == EventType.Repaint && m_Backdrop != null)
                GUI.DrawTexture(new Rect(0f, 0f, Screen.width, Screen.height), m_Backdrop);
            if (m_List != null)
                m_List.Draw();
        }
    }
}
