namespace Vexil
{
    // A rectangle of an atlas texture in texture pixels, origin at the
    // texture's bottom-left corner (yMax is the upper edge).
    public class PixelRect
    {
        public float xMin, yMin, xMax, yMax;

        public PixelRect()
        {
        }

        public PixelRect(float left, float bottom, float right, float top)
        {
            xMin = left;
            yMin = bottom;
            xMax = right;
            yMax = top;
        }
    }
}
