using System;

namespace MirelEngine
{
    // x and y are the minimum corner: left and top are the smaller edges.
    public partial struct Rect
    {
        public Rect(float left, float top, float width, float height)
        {
            x = left;
            y = top;
            this.width = width;
            this.height = height;
        }

        public Rect(Rect source)
        {
            x = source.x;
            y = source.y;
            width = source.width;
            height = source.height;
        }

        // Moving the left edge keeps the right edge where it was.
        public float left
        {
            get { return x; }
            set
            {
                float oldRight = x + width;
                x = value;
                width = oldRight - x;
            }
        }

        // Moving the top edge keeps the bottom edge where it was.
        public float top
        {
            get { return y; }
            set
            {
                float oldBottom = y + height;
                y = value;
                height = oldBottom - y;
            }
        }

        public float right
        {
            get { return x + width; }
            set { width = value - x; }
        }

        public float bottom
        {
            get { return y + height; }
            set { height = value - y; }
        }

        // The right and bottom edges are outside, so rectangles that share an
        // edge never both contain a point on it.
        public bool ContainsPoint(Vector2 point)
        {
            return point.x >= x && point.x < x + width && point.y >= y && point.y < y + height;
        }

        public static bool operator !=(Rect a, Rect b)
        {
            return a.x != b.x || a.y != b.y || a.width != b.width || a.height != b.height;
        }

        public static bool operator ==(Rect a, Rect b)
        {
            return !(a != b);
        }

        // float.Equals semantics, so a rectangle with NaN parts still equals
        // itself and can be found again in a dictionary.
        public override bool Equals(object other)
        {
            if (!(other is Rect))
                return false;
            Rect r = (Rect)other;
            return x.Equals(r.x) && y.Equals(r.y) && width.Equals(r.width) && height.Equals(r.height);
        }

        public override int GetHashCode()
        {
            return BitConverter.SingleToInt32Bits(x) ^ (BitConverter.SingleToInt32Bits(width) << 2) ^
                   (BitConverter.SingleToInt32Bits(y) >> 2) ^ (BitConverter.SingleToInt32Bits(height) >> 1);
        }

        public override string ToString()
        {
            return String.Format("(x:{0:F2}, y:{1:F2}, width:{2:F2}, height:{3:F2})", x, y, width, height);
        }
    }
}
