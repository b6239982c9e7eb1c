using System;

namespace MirelEngine
{
    // A layout constraint as scripts pass it to the automatic-layout
    // controls (GUILayout.Width and its siblings make them).
    public sealed class GUILayoutOption : GUILayoutConstraint
    {
        internal GUILayoutOption(GUILayoutConstraintKind kind, object value) : base(kind, value)
        {
        }
    }
}
