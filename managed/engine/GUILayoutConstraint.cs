using System;

namespace MirelEngine
{
    // What a layout constraint changes. Other values have no effect.
    public enum GUILayoutConstraintKind
    {
        FixedWidth = 0,
        FixedHeight = 1,
        MinWidth = 2,
        MaxWidth = 3,
        MinHeight = 4,
        MaxHeight = 5,
        StretchWidth = 6,
        StretchHeight = 7,
        Spacing = 13,
    }

    // One adjustment of a layout item's sizes: a boxed float for the sizes,
    // a boxed integer for the stretch weights and the spacing.
    public class GUILayoutConstraint
    {
        public object value;
        public GUILayoutConstraintKind kind;

        public GUILayoutConstraint(GUILayoutConstraintKind kind, object value)
        {
            this.value = value;
            this.kind = kind;
        }
    }
}
