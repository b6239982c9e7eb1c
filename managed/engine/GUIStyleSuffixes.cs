namespace MirelEngine
{
    // The endings that name the styles a toolbar or a scrollbar finds in the
    // skin beside its own style: "button" + "left" is the first cell of a
    // toolbar of buttons, "horizontalscrollbar" + "thumb" the thumb of a
    // horizontal scrollbar.
    internal static class GUIStyleSuffixes
    {
        internal const string ToolbarFirst = "left";
        internal const string ToolbarMiddle = "mid";
        internal const string ToolbarLast = "right";

        internal const string ScrollbarThumb = "thumb";
        internal const string ScrollbarLeftButton = "leftbutton";
        internal const string ScrollbarRightButton = "rightbutton";
        internal const string ScrollbarUpButton = "upbutton";
        internal const string ScrollbarDownButton = "downbutton";
    }
}
