using System;

namespace MirelEngine
{
    // The fixed-size constraints the engine itself gives window roots.
    public static class GUIAutoLayout
    {
        public static GUILayoutConstraint Width(float width)
        {
            return new GUILayoutConstraint(GUILayoutConstraintKind.FixedWidth, width);
        }

        public static GUILayoutConstraint Height(float height)
        {
            return new GUILayoutConstraint(GUILayoutConstraintKind.FixedHeight, height);
        }
    }
}
