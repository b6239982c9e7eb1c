namespace Vexil
{
    // The root of a screen's interface: an element with hooks that the
    // screen calls at fixed points of its life; they do nothing here.
    public class GuiRoot : GuiWidget
    {
        public GuiRoot()
        {
        }

        // Once while the screen builds its interface: the reference width
        // and the screen code.
        public virtual void OnAttach(int first, int second)
        {
        }

        public virtual void OnShow()
        {
        }

        // Once per GUI pass.
        public virtual void OnPointer(SmallDataRecord ps)
        {
        }

        // When a screen changes pages.
        public virtual void OnHide()
        {
        }

        // On every pass while the screen plays its closing animation.
        public virtual void OnClose()
        {
        }
    }
}
