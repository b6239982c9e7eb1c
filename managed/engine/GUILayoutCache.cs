using System;
using System.Collections.Generic;

namespace MirelEngine
{
    // The automatic-layout tree of one script or window: its root, the
    // stacks open while its GUI code runs (the root at the bottom) and one
    // root per window laid out with it.
    public sealed class GUILayoutCache
    {
        public GUILayoutStack topLevel = new GUILayoutStack();
        public Stack<GUILayoutStack> layoutGroups = new Stack<GUILayoutStack>();
        public GUILayoutStack windows = new GUILayoutStack();

        public GUILayoutCache()
        {
            layoutGroups.Push(topLevel);
        }
    }
}
