using MirelEngine;

namespace Vexil
{
    // The base of the front end's GUI elements: a rectangle on the screen
    // (GUI pixels, origin top-left, y downwards) and a visibility flag. A
    // screen creates its elements, hands each the frame's pointer record
    // once a frame and draws them in every GUI pass, in its own order.
    public class GuiWidget
    {
        public Rect Area;
        public bool Visible;

        public GuiWidget()
        {
            Area = new Rect(0f, 0f, 0f, 0f);
            SetVisible(true);
        }

        public virtual void SetVisible(bool visible)
        {
            Visible = visible;
        }

        public virtual void MoveBy(Vector2 offset)
        {
            Area.x += offset.x;
            Area.y += offset.y;
        }

        // Through MoveBy, so that a composite moves its parts too.
        public virtual void MoveTo(Vector2 position)
        {
            MoveBy(new Vector2(position.x - Area.x, position.y - Area.y));
        }

        // blocked: input is to be ignored this frame.
        public virtual void HandleInput(SmallDataRecord ps, bool blocked)
        {
        }

        public virtual void Draw()
        {
        }

        // Where the element may draw, for a list that leaves out what lies
        // off the screen: its rectangle, unless it draws past it.
        public virtual Rect DrawnBounds()
        {
            return Area;
        }

        // Whether the current GUI event is the repaint event, in which the
        // picture elements draw.
        public static bool IsRepaint()
        {
            Event current = Event.current;
            return current != null && current.type == EventType.Repaint;
        }
    }
}
