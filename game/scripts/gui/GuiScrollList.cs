using MirelEngine;

namespace Vexil
{
    // A vertically scrolling set of elements under a finger: the content
    // follows a drag (at most 80 px a frame), glides on after a flick losing a
    // tenth of its speed a frame, meets growing resistance past either end and
    // springs back when let go. While it moves, its items are told that their
    // input is blocked, so that a drag over a button does not press it.
    //
    // The list is not an element itself; it owns its item array, not the
    // items. Scrolling moves every item's own rectangle. Pointer deltas arrive
    // in screen pixels with y upwards; the list works in GUI pixels, y down.
    public class GuiScrollList
    {
        public const float kDragClamp = 80f;
        public const float kGlideDecay = 0.9f;
        public const float kMotionThreshold = 2f;
        public const float kStopThreshold = 1f;
        public const float kOverscrollSpan = 400f;
        public const float kSpringSpeed = 80f;
        public const float kMinimumSpringStep = 1f;

        public GuiWidget[] Items;
        public int ItemCount;
        public int Capacity;
        public Rect Bounds;
        public Vector2 Offset;
        public Vector2 Velocity;
        public bool Moving;
        public bool InOverscroll;
        public Vector2 OverscrollTravel;
        public bool Coasting;

        public GuiScrollList(float x, float y, float width, float height, int capacity)
        {
            Bounds = GuiMetrics.OffsetRect(x, y, width, height);
            Capacity = capacity;
            Items = new GuiWidget[capacity];
            ItemCount = 0;
            Offset = Vector2.zero;
            Velocity = Vector2.zero;
            OverscrollTravel = Vector2.zero;
            Moving = false;
            InOverscroll = false;
            Coasting = false;
        }

        public virtual void SetBounds(float x, float y, float width, float height)
        {
            Bounds = GuiMetrics.OffsetRect(x, y, width, height);
        }

        public virtual void HandleInput(SmallDataRecord ps)
        {
            bool blocked = IsMoving();
            for (int i = 0; i < ItemCount; ++i)
                Items[i].HandleInput(ps, blocked);
        }

        public virtual void BeginFrame(SmallDataRecord ps)
        {
        }

        public virtual void SetItemRect(int index, Rect rect)
        {
            if (index < 0 || index >= ItemCount)
                return;
            Items[index].Area = rect;
        }

        // The frame step of the touch scrolling.
        public virtual void UpdateScroll(SmallDataRecord ps)
        {
            float screenHeight = GuiElementOutput.Current.ScreenHeight();
            if (BelowGate(screenHeight))
                return;

            if (ps.isDown)
                Velocity.y = Mathf.Clamp(ps.delta.y, -kDragClamp, kDragClamp);
            else
                Velocity = Velocity * kGlideDecay;
            Vector2 step = new Vector2(0f, -Velocity.y);
            if (Mathf.Abs(Velocity.y) > kMotionThreshold)
                Moving = true;
            if (Coasting && Mathf.Abs(Velocity.y) < kStopThreshold)
            {
                Coasting = false;
                Moving = false;
                Velocity.y = 0f;
            }
            if (!ps.isDown)
                Coasting = true;

            // The content's top rests between these offsets. Content lower
            // than the screen has no such range; between 0.8 and 1.0 of the
            // screen height the two limits would cross and the springs pull
            // both ways every frame, so the bottom limit is held at the top.
            float top = Bounds.y;
            float bottom = Bounds.y + screenHeight - Bounds.height;
            if (bottom > top)
                bottom = top;

            if (top < Offset.y)
            {
                float over = Offset.y - top;
                if (!InOverscroll)
                {
                    InOverscroll = true;
                    OverscrollTravel.y = over;
                }
                else
                {
                    OverscrollTravel.y += step.y;
                }
                float spring;
                if (!ps.isDown)
                {
                    spring = GuiMetrics.Blend(0f, -kSpringSpeed, over, 0f, kOverscrollSpan);
                    if (Velocity.y == 0f && spring > -kMinimumSpringStep)
                    {
                        step.y = 0f;
                        spring = -kMinimumSpringStep;
                    }
                }
                else
                {
                    spring = GuiMetrics.Blend(0f, -step.y, OverscrollTravel.y, 0f, kOverscrollSpan);
                }
                step.y += spring;
            }
            else if (Offset.y < bottom)
            {
                float over = bottom - Offset.y;
                if (!InOverscroll)
                {
                    InOverscroll = true;
                    OverscrollTravel.y = over;
                }
                else
                {
                    OverscrollTravel.y -= step.y;
                }
                float spring;
                if (!ps.isDown)
                {
                    spring = GuiMetrics.Blend(0f, kSpringSpeed, over, 0f, kOverscrollSpan);
                    if (Velocity.y == 0f && spring < kMinimumSpringStep)
                    {
                        step.y = 0f;
                        spring = kMinimumSpringStep;
                    }
                }
                else
                {
                    spring = GuiMetrics.Blend(0f, -step.y, OverscrollTravel.y, 0f, kOverscrollSpan);
                }
                step.y += spring;
            }
            else
            {
                InOverscroll = false;
            }
            ScrollBy(step);
        }

        public virtual void ScrollTo(Vector2 target)
        {
            MoveItems(Truncate(target - Offset));
        }

        public virtual void ScrollBy(Vector2 delta)
        {
            if (BelowGate(GuiElementOutput.Current.ScreenHeight()))
                return;
            MoveItems(Truncate(delta));
        }

        public virtual bool IsMoving()
        {
            return Moving;
        }

        // Only the items that overlap the screen (where they draw: see
        // DrawnBounds) draw, in index order. An item that only touches an
        // edge (its top on the bottom edge, its bottom on the top edge) has
        // no pixel on the screen and is skipped.
        public virtual void Draw()
        {
            float screenHeight = GuiElementOutput.Current.ScreenHeight();
            for (int i = 0; i < ItemCount; ++i)
            {
                Rect area = Items[i].DrawnBounds();
                if (area.y < screenHeight && area.y + area.height > 0f)
                    Items[i].Draw();
            }
        }

        // An index past the array is a range error (IndexOutOfRangeException).
        public virtual GuiWidget GetItem(int index)
        {
            return Items[index];
        }

        public virtual Vector2 GetItemSize(int index)
        {
            if (index < 0 || index >= ItemCount)
                return Vector2.zero;
            Rect area = Items[index].Area;
            return new Vector2(area.width, area.height);
        }

        // Adding past the capacity is a range error and changes nothing.
        public virtual void AddItem(GuiWidget item)
        {
            Items[ItemCount] = item;
            ++ItemCount;
        }

        public virtual void Clear(int capacity)
        {
            Capacity = capacity;
            Items = new GuiWidget[capacity];
            ItemCount = 0;
        }

        // Content lower than 0.8 of the screen never scrolls (4/5 kept exact:
        // content of exactly 0.8 of the screen scrolls).
        private bool BelowGate(float screenHeight)
        {
            return Bounds.height * 5f < screenHeight * 4f;
        }

        // Each component towards zero to whole pixels.
        public static Vector2 Truncate(Vector2 v)
        {
            return new Vector2(v.x > 0f ? Mathf.Floor(v.x) : Mathf.Ceil(v.x), v.y > 0f ? Mathf.Floor(v.y) : Mathf.Ceil(v.y));
        }

        private void MoveItems(Vector2 delta)
        {
            Offset += delta;
            for (int i = 0; i < ItemCount; ++i)
                Items[i].MoveBy(delta);
        }
    }
}
