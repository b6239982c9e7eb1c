using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // The control IDs of one script's GUI (or of the in-game windows): the
    // same hints asked for in the same order get the same IDs in every
    // event of a frame.
    public partial class IDList
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void ResetIdx(IDList list);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int CalculateNextFromHintList(IDList list, int hint);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_SkipToControlID(IDList list, int controlID);

        public int GetNext(int hint)
        {
            return CalculateNextFromHintList(this, hint);
        }

        public void SkipToControlID(int controlID)
        {
            Internal_SkipToControlID(this, controlID);
        }

        internal static void Reset(IDList list)
        {
            ResetIdx(list);
        }
    }
}
