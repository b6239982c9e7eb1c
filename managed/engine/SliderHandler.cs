using System;

namespace MirelEngine
{
    // What a slider remembers between events: where the pointer and the
    // value were when its drag began.
    internal class SliderDragState
    {
        public float dragStartPos;
        public float dragStartValue;
        public bool isDragging;
    }

    // The behaviour behind sliders and the trough of scrollbars: built for
    // one event, it reacts to it and gives the new value. A thumb of size 0
    // makes a plain slider, which jumps to the pointer; a sized thumb pages
    // towards the pointer while the trough is held.
    internal struct SliderHandler
    {
        // The smallest thumb a finger can still take, in pixels.
        private const float kMinThumbHitSize = 12;

        private readonly Rect position;
        private readonly float currentValue;
        private readonly float size;
        private readonly float start;
        private readonly float end;
        private readonly GUIStyle slider;
        private readonly GUIStyle thumb;
        private readonly bool horiz;
        private readonly int id;
        private Rect m_ThumbArea;
        private bool m_HasThumbArea;

        public SliderHandler(Rect position, float currentValue, float size, float start, float end, GUIStyle slider,
                             GUIStyle thumb, bool horiz, int id)
        {
            this.position = position;
            this.currentValue = currentValue;
            this.size = size;
            this.start = start;
            this.end = end;
            this.slider = slider;
            this.thumb = thumb;
            this.horiz = horiz;
            this.id = id;
            m_ThumbArea = new Rect();
            m_HasThumbArea = false;
        }

        public float Process()
        {
            if (slider == null || thumb == null)
                return currentValue;
            switch (EventTypeForControl())
            {
            case EventType.MouseDown:
                return OnPress();
            case EventType.MouseUp:
                return OnRelease();
            case EventType.MouseDrag:
                return OnDragMove();
            case EventType.Repaint:
                return OnDraw();
            }
            return currentValue;
        }

        private float OnPress()
        {
            if (!position.ContainsPoint(MousePosition()) || HasEmptyRange())
                return currentValue;
            GUI.scrollTroughSide = 0;
            GUIUtility.hotControl = id;
            Event.current.Use();
            if (ThumbHitArea().ContainsPoint(MousePosition()))
            {
                // Taking the thumb does not move it.
                BeginDrag(ClampedValue());
                return currentValue;
            }
            GUI.changed = true;
            if (AllowsPaging())
            {
                DragState().isDragging = false;
                GUI.nextScrollStepTime = LocalClock.now.AddMilliseconds(250);
                GUI.scrollTroughSide = TroughSideOfPointer();
                return PagedValue();
            }
            float value = ValueAtPointer();
            BeginDrag(value);
            return ClampToRange(value);
        }

        private float OnDragMove()
        {
            SliderDragState state = DragState();
            if (GUIUtility.hotControl != id || !state.isDragging)
                return currentValue;
            GUI.changed = true;
            Event.current.Use();
            float moved = PointerOffset() - state.dragStartPos;
            return ClampToRange(state.dragStartValue + moved / PixelsPerValue());
        }

        private float OnRelease()
        {
            if (GUIUtility.hotControl == id)
            {
                Event.current.Use();
                GUIUtility.hotControl = 0;
            }
            return currentValue;
        }

        // Draws the trough and the thumb, and pages on while the trough stays
        // held, until the thumb reaches the pointer.
        private float OnDraw()
        {
            slider.Draw(position, ControlContent.none, id);
            thumb.Draw(ThumbArea(), ControlContent.none, id);
            if (GUIUtility.hotControl != id || !position.ContainsPoint(MousePosition()) || HasEmptyRange())
                return currentValue;
            if (ThumbArea().ContainsPoint(MousePosition()))
            {
                if (GUI.scrollTroughSide != 0)
                    GUIUtility.hotControl = 0;
                return currentValue;
            }
            GUI.RequestRepaint();
            DateTime now = LocalClock.now;
            if (now < GUI.nextScrollStepTime)
                return currentValue;
            if (TroughSideOfPointer() != GUI.scrollTroughSide)
                return currentValue;
            GUI.nextScrollStepTime = now.AddMilliseconds(30);
            if (AllowsPaging())
            {
                DragState().isDragging = false;
                GUI.changed = true;
                return PagedValue();
            }
            return ClampedValue();
        }

        private static Vector2 MousePosition()
        {
            return Event.current.mousePosition;
        }

        private EventType EventTypeForControl()
        {
            return Event.current.FilteredTypeForControl(id);
        }

        private float PointerOffset()
        {
            return horiz ? MousePosition().x - position.x : MousePosition().y - position.y;
        }

        private float PixelsPerValue()
        {
            RectInsets padding = slider.padding;
            if (horiz)
                return (position.width - padding.left - padding.right - ThumbExtent()) / (end - start);
            return (position.height - padding.top - padding.bottom - ThumbExtent()) / (end - start);
        }

        private float ThumbExtent()
        {
            if (horiz)
                return thumb.fixedWidth != 0 ? thumb.fixedWidth : thumb.padding.horizontalSum;
            return thumb.fixedHeight != 0 ? thumb.fixedHeight : thumb.padding.verticalSum;
        }

        private float LowerLimit()
        {
            return Math.Min(start, end);
        }

        private float UpperLimit()
        {
            return Math.Max(start, end) - size;
        }

        // With a thumb larger than the range the upper limit wins.
        private float ClampToRange(float value)
        {
            if (value < LowerLimit())
                value = LowerLimit();
            if (value > UpperLimit())
                value = UpperLimit();
            return value;
        }

        private float ClampedValue()
        {
            return ClampToRange(currentValue);
        }

        private bool HasEmptyRange()
        {
            return start == end;
        }

        private bool AllowsPaging()
        {
            return size != 0 && GUI.usePageScrollbars;
        }

        private Rect ThumbArea()
        {
            if (!m_HasThumbArea)
            {
                m_ThumbArea = CalcThumbArea();
                m_HasThumbArea = true;
            }
            return m_ThumbArea;
        }

        private Rect CalcThumbArea()
        {
            float p = PixelsPerValue();
            float v = ClampedValue();
            RectInsets padding = slider.padding;
            if (horiz)
            {
                float y = position.y + padding.top;
                float height = position.height - padding.top - padding.bottom;
                if (start < end)
                    return new Rect((v - start) * p + position.x + padding.left, y, size * p + ThumbExtent(), height);
                return new Rect((v + size - start) * p + position.x + padding.left, y, size * -p + ThumbExtent(),
                                height);
            }
            float x = position.x + padding.left;
            float width = position.width - padding.left - padding.right;
            if (start < end)
                return new Rect(x, (v - start) * p + position.y + padding.top, width, size * p + ThumbExtent());
            return new Rect(x, (v + size - start) * p + position.y + padding.top, width, size * -p + ThumbExtent());
        }

        // The thumb's area grown to at least the smallest hit size, about its
        // middle.
        private Rect ThumbHitArea()
        {
            Rect r = ThumbArea();
            if (r.width < kMinThumbHitSize)
            {
                r.x -= (kMinThumbHitSize - r.width) / 2;
                r.width = kMinThumbHitSize;
            }
            if (r.height < kMinThumbHitSize)
            {
                r.y -= (kMinThumbHitSize - r.height) / 2;
                r.height = kMinThumbHitSize;
            }
            return r;
        }

        private int TroughSideOfPointer()
        {
            if (horiz)
                return MousePosition().x > ThumbArea().x ? 1 : -1;
            return MousePosition().y > ThumbArea().y ? 1 : -1;
        }

        private float ThumbFarEdge()
        {
            Rect r = ThumbArea();
            return horiz ? r.x + r.width - position.x : r.y + r.height - position.y;
        }

        // The value that puts the thumb's middle under the pointer.
        private float ValueAtPointer()
        {
            float half = horiz ? ThumbArea().width * 0.5f : ThumbArea().height * 0.5f;
            return (PointerOffset() - half) / PixelsPerValue() + start - size * 0.5f;
        }

        // One page is nine tenths of the thumb, towards the pointer.
        private float PagedValue()
        {
            float direction = end < start ? -1 : 1;
            float value = ThumbFarEdge() < PointerOffset() ? currentValue + direction * size * 0.9f
                                                           : currentValue - direction * size * 0.9f;
            return ClampToRange(value);
        }

        private void BeginDrag(float value)
        {
            SliderDragState state = DragState();
            state.dragStartPos = PointerOffset();
            state.dragStartValue = value;
            state.isDragging = true;
        }

        private SliderDragState DragState()
        {
            return (SliderDragState)GUIUtility.GetStateObject(typeof(SliderDragState), id);
        }
    }
}
