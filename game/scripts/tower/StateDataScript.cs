using MirelEngine;

namespace Vexil
{
    // A cyclic index over a length: Advance wraps to 0 at the length.
    public class StateDataScript : MonoBehaviour
    {
        public int value;
        public int length;
        public int index;

        public void SetValue(int newValue, int newLength)
        {
            value = newValue;
            length = newLength;
        }

        public void ResetIndex()
        {
            index = 0;
        }

        public void Advance()
        {
            index += 1;
            if (index >= length)
                index = 0;
        }
    }
}
