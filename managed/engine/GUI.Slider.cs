using System;

namespace MirelEngine
{
    // Sliders, and scrollbars: a slider with a sized thumb between two end
    // buttons that step the value while held, once at once, again after a
    // first delay and then at a faster repeat.
    public partial class GUI
    {
        private static readonly int s_SliderHint = ControlContent.StringHash("Slider");

        private static float s_ScrollStepSize = 10;
        private static int s_ScrollControlID;
        private static DateTime s_NextScrollStepTime = LocalClock.now;
        private static int s_ScrollTroughSide;

        // How far one step of a scrollbar's end button moves its value.
        public static float scrollStepSize
        {
            get { return s_ScrollStepSize; }
            set { s_ScrollStepSize = value; }
        }

        // When a held end button or trough steps next; shared by all.
        internal static DateTime nextScrollStepTime
        {
            get { return s_NextScrollStepTime; }
            set { s_NextScrollStepTime = value; }
        }

        // The side of the thumb on which the trough was last pressed.
        internal static int scrollTroughSide
        {
            get { return s_ScrollTroughSide; }
            set { s_ScrollTroughSide = value; }
        }

        // Asks for another repaint while a held control repeats; the player
        // repaints every frame anyway.
        internal static void RequestRepaint()
        {
            InternalRepaintEditorWindow();
        }

        public static float HorizontalSlider(Rect position, float value, float leftValue, float rightValue)
        {
            return HorizontalSlider(position, value, leftValue, rightValue, s_Skin.horizontalSlider,
                                    s_Skin.horizontalSliderThumb);
        }

        public static float HorizontalSlider(Rect position, float value, float leftValue, float rightValue,
                                             GUIStyle slider, GUIStyle thumb)
        {
            GUIUtility.CheckOnGUI();
            int id = GUIUtility.GetControlID(s_SliderHint, GUIFocusKind.Native, position);
            return Slider(position, value, 0, leftValue, rightValue, slider, thumb, true, id);
        }

        public static float VerticalSlider(Rect position, float value, float topValue, float bottomValue)
        {
            return VerticalSlider(position, value, topValue, bottomValue, s_Skin.verticalSlider,
                                  s_Skin.verticalSliderThumb);
        }

        public static float VerticalSlider(Rect position, float value, float topValue, float bottomValue,
                                           GUIStyle slider, GUIStyle thumb)
        {
            GUIUtility.CheckOnGUI();
            int id = GUIUtility.GetControlID(s_SliderHint, GUIFocusKind.Native, position);
            return Slider(position, value, 0, topValue, bottomValue, slider, thumb, false, id);
        }

        public static float Slider(Rect position, float value, float size, float start, float end, GUIStyle slider,
                                   GUIStyle thumb, bool horiz, int id)
        {
            GUIUtility.CheckOnGUI();
            return new SliderHandler(position, value, size, start, end, slider, thumb, horiz, id).Process();
        }

        public static float HorizontalScrollbar(Rect position, float value, float size, float leftValue,
                                                float rightValue)
        {
            return Scroller(position, value, size, leftValue, rightValue, s_Skin.horizontalScrollbar,
                            s_Skin.horizontalScrollbarThumb, s_Skin.horizontalScrollbarLeftButton,
                            s_Skin.horizontalScrollbarRightButton, true);
        }

        // The thumb and the end buttons are the skin's styles named after the
        // given one.
        public static float HorizontalScrollbar(Rect position, float value, float size, float leftValue,
                                                float rightValue, GUIStyle style)
        {
            return Scroller(position, value, size, leftValue, rightValue, style,
                            s_Skin.GetStyle(style.name + GUISkinNames.ThumbSuffix),
                            s_Skin.GetStyle(style.name + GUISkinNames.LeftButtonSuffix),
                            s_Skin.GetStyle(style.name + GUISkinNames.RightButtonSuffix), true);
        }

        public static float VerticalScrollbar(Rect position, float value, float size, float topValue,
                                              float bottomValue)
        {
            return Scroller(position, value, size, topValue, bottomValue, s_Skin.verticalScrollbar,
                            s_Skin.verticalScrollbarThumb, s_Skin.verticalScrollbarUpButton,
                            s_Skin.verticalScrollbarDownButton, false);
        }

        public static float VerticalScrollbar(Rect position, float value, float size, float topValue,
                                              float bottomValue, GUIStyle style)
        {
            return Scroller(position, value, size, topValue, bottomValue, style,
                            s_Skin.GetStyle(style.name + GUISkinNames.ThumbSuffix),
                            s_Skin.GetStyle(style.name + GUISkinNames.UpButtonSuffix),
                            s_Skin.GetStyle(style.name + GUISkinNames.DownButtonSuffix), false);
        }

        internal static float Scroller(Rect position, float value, float size, float leftValue, float rightValue,
                                       GUIStyle slider, GUIStyle thumb, GUIStyle leftButton, GUIStyle rightButton,
                                       bool horiz)
        {
            GUIUtility.CheckOnGUI();
            int id = GUIUtility.GetControlID(s_SliderHint, GUIFocusKind.Passive, position);
            Rect track, minButton, maxButton;
            if (horiz)
            {
                track = new Rect(position.x + leftButton.fixedWidth, position.y,
                                 position.width - leftButton.fixedWidth - rightButton.fixedWidth, position.height);
                minButton = new Rect(position.x, position.y, leftButton.fixedWidth, position.height);
                maxButton = new Rect(position.x + position.width - rightButton.fixedWidth, position.y,
                                     rightButton.fixedWidth, position.height);
            }
            else
            {
                track = new Rect(position.x, position.y + leftButton.fixedHeight, position.width,
                                 position.height - leftButton.fixedHeight - rightButton.fixedHeight);
                minButton = new Rect(position.x, position.y, position.width, leftButton.fixedHeight);
                maxButton = new Rect(position.x, position.y + position.height - rightButton.fixedHeight,
                                     position.width, rightButton.fixedHeight);
            }
            value = Slider(track, value, size, leftValue, rightValue, slider, thumb, horiz, id);
            bool wasMouseUp = Event.current.type == EventType.MouseUp;
            float direction = leftValue < rightValue ? 1 : -1;
            if (ScrollerRepeatButton(id, minButton, leftButton))
                value -= s_ScrollStepSize * direction;
            if (ScrollerRepeatButton(id, maxButton, rightButton))
                value += s_ScrollStepSize * direction;
            if (wasMouseUp && Event.current.type == EventType.Used)
                s_ScrollControlID = 0;
            if (leftValue < rightValue)
                return Mathf.Clamp(value, leftValue, rightValue - size);
            return Mathf.Clamp(value, rightValue, leftValue - size);
        }

        // One end button: true on the first repaint it is held, then after
        // 250 ms, then every 30 ms. Both buttons of one scrollbar count as
        // one, so moving from one to the other is no first press.
        internal static bool ScrollerRepeatButton(int scrollerID, Rect rect, GUIStyle style)
        {
            bool fired = false;
            if (DoRepeatButton(rect, ControlContent.none, style, GUIFocusKind.Passive))
            {
                bool first = s_ScrollControlID != scrollerID;
                s_ScrollControlID = scrollerID;
                DateTime now = LocalClock.now;
                if (first)
                {
                    s_Changed = true;
                    fired = true;
                    s_NextScrollStepTime = now.AddMilliseconds(250);
                }
                else if (now >= s_NextScrollStepTime)
                {
                    s_Changed = true;
                    fired = true;
                    s_NextScrollStepTime = now.AddMilliseconds(30);
                }
                if (Event.current.type == EventType.Repaint)
                    RequestRepaint();
            }
            return fired;
        }
    }
}
