namespace Vexil
{
    // The target game's deal for one block: its colour (0 to 3) and its
    // power-up (0 none, 1 to 4).
    public class TargetEntry
    {
        public int colour;
        public int power;
    }
}
